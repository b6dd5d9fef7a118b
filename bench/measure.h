// Timing for the benchmarks. A speed is only ever stated as a ratio to a peer that was timed in the same run.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

using Seconds = std::chrono::duration<double>;

struct Plan {
    int rounds = 51;
    int callsPerRound = 1; // enough to make a round long against the clock's step
    // Untimed calls open each turn for at least this long. One call puts the caches right for work of microseconds;
    // work that streams megabytes can run slowly for a few calls after another contender's, and twice as slowly after
    // some peers' as after others'.
    std::chrono::microseconds warmUp{0};
};

// The median time of one call of each contender. They take turns, so that a busy spell of the machine hits all alike,
// and each turn opens with an untimed call, or more as the plan says, so that none pays for the caches that another
// left.
//   const auto [ours, theirs] = MedianTimes({}, [&] { ... }, [&] { ... });
template <typename... Contenders>
std::array<Seconds, sizeof...(Contenders)> MedianTimes(Plan plan, Contenders&&... contenders)
{
    const auto timeTurn = [&](auto& contender) {
        const auto warm = std::chrono::steady_clock::now() + plan.warmUp;
        do
            contender();
        while (std::chrono::steady_clock::now() < warm);
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < plan.callsPerRound; ++call)
            contender();
        return Seconds(std::chrono::steady_clock::now() - start) / plan.callsPerRound;
    };
    std::vector<std::array<Seconds, sizeof...(Contenders)>> rounds;
    rounds.reserve(plan.rounds);
    for (int round = 0; round < plan.rounds; ++round)
        rounds.push_back({timeTurn(contenders)...});

    std::array<Seconds, sizeof...(Contenders)> medians;
    const auto middle = rounds.begin() + plan.rounds / 2;
    for (size_t i = 0; i < medians.size(); ++i) {
        std::ranges::nth_element(rounds, middle, {}, [i](const auto& times) { return times[i]; });
        medians[i] = (*middle)[i];
    }
    return medians;
}

// Ends the benchmark when what it needs cannot be had: "could not <what>".
inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "could not %s\n", what);
        std::exit(EXIT_FAILURE);
    }
}

struct Row {
    std::string work;
    Seconds ours;
    std::string peer;
    Seconds theirs;
    double target; // the highest ratio of our time to the peer's that meets it
};

inline std::string FormatTime(Seconds time)
{
    constexpr const char* UNITS[] = {"ns", "us", "ms"};
    constexpr double STEP = 1000;
    double value = std::chrono::duration<double, std::nano>(time).count();
    size_t unit = 0;
    for (; value >= STEP && unit + 1 < std::size(UNITS); ++unit)
        value /= STEP;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

// All benchmarks print the same columns, so that their output reads as one table.
inline void PrintHeading(const char* title)
{
    std::printf("\n%-44s %10s  %-14s %10s %7s %7s\n", title, "Korvel", "peer", "its time", "ratio", "target");
}

inline void PrintRow(const Row& row)
{
    const double ratio = row.ours / row.theirs;
    std::printf("%-44s %10s  %-14s %10s %7.2f %7.2f  %s\n", row.work.c_str(), FormatTime(row.ours).c_str(),
                row.peer.c_str(), FormatTime(row.theirs).c_str(), ratio, row.target,
                ratio <= row.target ? "met" : "MISSED");
    std::fflush(stdout);
}

// A ratio that is shown for what it tells, with no target to meet.
inline void PrintFigure(const std::string& work, Seconds ours, const std::string& peer, Seconds theirs)
{
    std::printf("%-44s %10s  %-14s %10s %7.2f\n", work.c_str(), FormatTime(ours).c_str(), peer.c_str(),
                FormatTime(theirs).c_str(), ours / theirs);
    std::fflush(stdout);
}

} // namespace bench
