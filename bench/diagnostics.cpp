// Korvel.dll's diagnostics on a wall of 16 panels: a statistic filed while all of them draw, against one filed while
// only one draws; closing a port that shows 1 frame a second, against one that shows 25; the longest statistic filed
// on one port while another opens and closes, against the shortest of those opens; and the destruction of a window that
// a panel draws into while other ports open and close, against such a destruction while no other port opens, at the
// 90th percentile of 75 of each, and, as a figure without a target, against the shortest of those opens.
#include "measure.h"

#include "front/host/library.h"
#include "front/host/panel.h"
#include "support/screen.h"

#include <x86intrin.h>

#include <atomic>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int COLUMNS = 4, ROWS = 4, PORTS = COLUMNS * ROWS;
constexpr int TILE_WIDTH = 1920 / COLUMNS, TILE_HEIGHT = 1080 / ROWS;
constexpr int32_t INTERVAL_US = 40000;
constexpr int32_t ONE_A_SECOND_US = 1000000, TWENTY_FIVE_A_SECOND_US = 40000;
constexpr double SEND_TARGET = 2.0, CLOSE_TARGET = 2.0, BESIDE_OPEN_TARGET = 0.1, DESTROY_TARGET = 1.5;
constexpr SYSTEMTIME TIME{2024, 3, 4, 7, 8, 9, 10, 45};

using bench::Require;

void Require(int32_t result, const char* what)
{
    Require(result == KORVEL_OK, what);
}

// Gives the port a curve of 200 rendering intervals, some of them late, so that its panel has markers and rows.
void Fill(const test::Library& korvel, uint32_t port)
{
    for (int frame = 1; frame <= 200; ++frame) {
        const int32_t interval = frame % 20 == 10 ? 6 * INTERVAL_US : INTERVAL_US + frame % 5 * 1000;
        Require(korvel.SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, interval, frame, 0, &TIME), "send");
    }
}

// Spins rather than sleeps, so that the sending thread stays on its processor as a busy player's would.
void SpinUntil(std::chrono::steady_clock::time_point end)
{
    while (std::chrono::steady_clock::now() < end)
        test::PumpMessages();
}

// The clock steps by 100 ns here, about a third of a call, so single calls are timed by the processor's counter.
class CycleClock {
public:
    CycleClock() : m_startCycles(__rdtsc()), m_start(std::chrono::steady_clock::now()) {}
    static uint64_t Now() { return __rdtsc(); }
    // Valid once a good while has passed since construction.
    double SecondsPerCycle() const
    {
        const bench::Seconds elapsed = std::chrono::steady_clock::now() - m_start;
        return elapsed.count() / static_cast<double>(__rdtsc() - m_startCycles);
    }

private:
    const uint64_t m_startCycles;
    const std::chrono::steady_clock::time_point m_start;
};

bench::Seconds Percentile(std::vector<bench::Seconds> times, double fraction)
{
    const auto at = times.begin() + static_cast<ptrdiff_t>(fraction * static_cast<double>(times.size() - 1));
    std::ranges::nth_element(times, at);
    return *at;
}

// One port's statistic, timed call by call, spaced as a wall of players would send them.
void TimeSends(const test::Library& korvel, int calls, std::vector<uint64_t>& cycles)
{
    constexpr auto SPACING = 40us;
    for (int call = 0; call < calls; ++call) {
        const auto next = std::chrono::steady_clock::now() + SPACING;
        const uint64_t start = CycleClock::Now();
        korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_TIME, 5000, call, 0, &TIME);
        cycles.push_back(CycleClock::Now() - start);
        SpinUntil(next);
    }
}

std::vector<bench::Seconds> InSeconds(const std::vector<uint64_t>& cycles, double secondsPerCycle)
{
    std::vector<bench::Seconds> times;
    for (const uint64_t count : cycles)
        times.emplace_back(static_cast<double>(count) * secondsPerCycle);
    return times;
}

void BenchSending(const test::Library& korvel, const std::vector<std::unique_ptr<test::Window>>& windows)
{
    for (uint32_t port = 0; port < PORTS; ++port) {
        Require(korvel.SetDiagHwnd(port, windows[port]->Handle()), "register a window");
        Require(korvel.OpenDiag(port), "open a port");
        Fill(korvel, port);
    }
    // A port whose curve has no samples draws nothing; the others keep theirs.
    const auto drawOn = [&](uint32_t ports) {
        for (uint32_t port = 0; port < PORTS; ++port)
            korvel.OverlayCurve(port, port < ports ? KORVEL_CURVE_RENDER_INTERVAL : KORVEL_CURVE_AUXILIARY_TIME);
        // The workers see the change at their next frame.
        SpinUntil(std::chrono::steady_clock::now() + 100ms);
    };

    drawOn(PORTS);
    for (const auto& window : windows)
        Require(static_cast<bool>(window->Shows(test::HasCurve)), "see every panel's curve");

    constexpr int ROUNDS = 41, CALLS = 1000;
    const CycleClock clock;
    std::vector<uint64_t> allCycles, oneCycles;
    for (int round = 0; round < ROUNDS; ++round) {
        drawOn(PORTS);
        TimeSends(korvel, CALLS, allCycles);
        drawOn(1);
        TimeSends(korvel, CALLS, oneCycles);
    }
    const std::vector<bench::Seconds> all = InSeconds(allCycles, clock.SecondsPerCycle()),
                                      one = InSeconds(oneCycles, clock.SecondsPerCycle());
    bench::PrintRow({"a statistic, 16 ports drawing: median", Percentile(all, 0.5), "1 port drawing",
                     Percentile(one, 0.5), SEND_TARGET});
    const bench::Seconds allTail = Percentile(all, 0.99), oneTail = Percentile(one, 0.99);
    bench::PrintFigure("  99th percentile", allTail, "", oneTail);
    for (uint32_t port = 0; port < PORTS; ++port)
        Require(korvel.CloseDiag(port), "close a port");
}

// Opens port 0 at a frame rate, lets it draw for a while that ends at no particular point of a frame, and closes it.
bench::Seconds TimeClose(const test::Library& korvel, int32_t frameDurationUs, std::mt19937& random)
{
    Require(korvel.OpenDiag(0), "open a port");
    Require(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), "choose a curve");
    Require(korvel.SendStatisticMessage(0, KORVEL_STAT_FRAME_DURATION, frameDurationUs, 0, 0, nullptr), "send");
    Fill(korvel, 0);
    SpinUntil(std::chrono::steady_clock::now() + 200ms + std::chrono::milliseconds(random() % 40));
    const auto start = std::chrono::steady_clock::now();
    Require(korvel.CloseDiag(0), "close a port");
    return std::chrono::steady_clock::now() - start;
}

void BenchClosing(const test::Library& korvel, const test::Window& window)
{
    Require(korvel.SetDiagHwnd(0, window.Handle()), "register a window");
    std::mt19937 random(6);
    constexpr int ROUNDS = 31;
    std::vector<bench::Seconds> slow, fast;
    for (int round = 0; round < ROUNDS; ++round) {
        slow.push_back(TimeClose(korvel, ONE_A_SECOND_US, random));
        fast.push_back(TimeClose(korvel, TWENTY_FIVE_A_SECOND_US, random));
    }
    bench::PrintRow(
        {"closing a port at 1 frame a second", Percentile(slow, 0.5), "at 25", Percentile(fast, 0.5), CLOSE_TARGET});
}

// A player's render thread sends on port 0 while another of its threads opens and closes port 1, whose panel is made
// and destroyed each time. The sends are timed on the thread that owns the windows, which takes their messages in
// between, as a player's would: a thread that makes a panel may need them answered.
void BenchSendingBesideOpening(const test::Library& korvel, const test::Window& sending, const test::Window& opening)
{
    constexpr int OPENS = 25;
    Require(korvel.SetDiagHwnd(0, sending.Handle()), "register a window");
    Require(korvel.SetDiagHwnd(1, opening.Handle()), "register a window");
    Require(korvel.OpenDiag(0), "open a port");
    Require(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), "choose a curve");
    Fill(korvel, 0);

    std::vector<bench::Seconds> opens;
    std::atomic<bool> done = false;
    std::thread opener([&] {
        for (int round = 0; round < OPENS; ++round) {
            const auto start = std::chrono::steady_clock::now();
            Require(korvel.OpenDiag(1), "open a port");
            opens.emplace_back(std::chrono::steady_clock::now() - start);
            Require(korvel.CloseDiag(1), "close a port");
        }
        done = true;
    });
    const CycleClock clock;
    uint64_t longest = 0;
    for (int32_t call = 0; !done; ++call) {
        const uint64_t start = CycleClock::Now();
        korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, INTERVAL_US, call, 0, &TIME);
        longest = std::max(longest, CycleClock::Now() - start);
        test::PumpMessages();
    }
    opener.join();
    const bench::Seconds longestSend(static_cast<double>(longest) * clock.SecondsPerCycle());
    bench::PrintRow({"the longest statistic beside another's open", longestSend, "shortest open",
                     std::ranges::min(opens), BESIDE_OPEN_TARGET});
    Require(korvel.CloseDiag(0), "close a port");
}

// A destruction of a window that a panel draws into, the panel's port opened just before.
bench::Seconds TimeDestruction(const test::Library& korvel, std::mt19937& random)
{
    constexpr uint32_t DESTROYED_PORT = 3;
    const HWND window = test::MakeShownWindow(TILE_WIDTH, TILE_HEIGHT, 2 * TILE_WIDTH, TILE_HEIGHT);
    Require(korvel.SetDiagHwnd(DESTROYED_PORT, window), "register a window");
    Require(korvel.OpenDiag(DESTROYED_PORT), "open a port");
    Require(korvel.OverlayCurve(DESTROYED_PORT, KORVEL_CURVE_RENDER_INTERVAL), "choose a curve");
    Fill(korvel, DESTROYED_PORT);
    SpinUntil(std::chrono::steady_clock::now() + 50ms + std::chrono::milliseconds(random() % 40));
    const auto start = std::chrono::steady_clock::now();
    DestroyWindow(window);
    const bench::Seconds time = std::chrono::steady_clock::now() - start;
    Require(korvel.CloseDiag(DESTROYED_PORT), "close a port");
    return time;
}

// Another thread of the player's opens and closes ports 1 and 2 over and over, until it is held between two rounds.
class Opener {
public:
    Opener(const test::Library& korvel, const test::Window& first, const test::Window& second) : m_korvel(korvel)
    {
        Require(korvel.SetDiagHwnd(1, first.Handle()), "register a window");
        Require(korvel.SetDiagHwnd(2, second.Handle()), "register a window");
        m_thread = std::thread([this] { Run(); });
    }
    ~Opener() { Stop(); }
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;

    // Returns once both ports are closed; they stay so until Resume. The thread that owns their windows takes its
    // messages meanwhile, which an open may need.
    void Hold()
    {
        m_holdWanted = true;
        while (!m_round.try_lock())
            test::PumpMessages();
    }
    void Resume()
    {
        m_round.unlock();
        m_holdWanted = false;
    }

    // Waits for the round under way, which the thread that owns the windows may have to answer.
    void Stop()
    {
        m_done = true;
        if (!m_thread.joinable())
            return;
        while (!m_ended)
            test::PumpMessages();
        m_thread.join();
    }
    // Once it has stopped.
    bench::Seconds ShortestOpen() const { return std::ranges::min(m_opens); }

private:
    void Run()
    {
        while (!m_done) {
            {
                const std::lock_guard lock(m_round);
                for (const uint32_t port : {1u, 2u}) {
                    const auto start = std::chrono::steady_clock::now();
                    Require(m_korvel.OpenDiag(port), "open a port");
                    m_opens.emplace_back(std::chrono::steady_clock::now() - start);
                }
                Require(m_korvel.CloseDiag(1), "close a port");
                Require(m_korvel.CloseDiag(2), "close a port");
            }
            while (m_holdWanted && !m_done)
                std::this_thread::sleep_for(1ms);
        }
        m_ended = true;
    }

    const test::Library& m_korvel;
    std::mutex m_round; // held for a round of opens and closes, and while the opener is held
    std::atomic<bool> m_holdWanted = false, m_done = false, m_ended = false;
    std::vector<bench::Seconds> m_opens; // read once the thread has ended
    std::thread m_thread;
};

// A player's thread destroys the window of an open port, whose panel lets go of it first, while another of its threads
// opens and closes two other ports; and then with no other port open. No destruction may wait for another port's open
// or close, so the one is held to the other. The two take turns, so that a busy spell of the machine hits both alike,
// and the 90th percentile of 75 of each counts: a stall of the machine, which takes a destruction four times as long,
// decides nothing unless it hits more than seven of them. One destruction in five or so begins while the other port's
// swap chain is being made or released, and waits for that, since the runtime carries out one at a time; the longest
// of 25, in the best of three trials, is shown for it. A destruction takes longer than an open by itself (the panel's
// worker releases the swap chain first, and Wine's destruction of a window takes over a millisecond), so its ratio to
// the shortest open is shown without a target.
void BenchDestroyingBesideOpening(const test::Library& korvel, const test::Window& first, const test::Window& second)
{
    constexpr int TRIALS = 3, DESTRUCTIONS = 25;
    std::vector<bench::Seconds> besides, alones, longestBesides, longestAlones;
    Opener opener(korvel, first, second);
    std::mt19937 random(7);
    for (int trial = 0; trial < TRIALS; ++trial) {
        for (int round = 0; round < DESTRUCTIONS; ++round) {
            besides.push_back(TimeDestruction(korvel, random));
            opener.Hold();
            alones.push_back(TimeDestruction(korvel, random));
            opener.Resume();
        }
        longestBesides.push_back(*std::max_element(besides.end() - DESTRUCTIONS, besides.end()));
        longestAlones.push_back(*std::max_element(alones.end() - DESTRUCTIONS, alones.end()));
    }
    opener.Stop();
    const bench::Seconds beside = Percentile(besides, 0.9), alone = Percentile(alones, 0.9);
    bench::PrintRow(
        {"DestroyWindow beside others' opens: 90th percentile", beside, "none opening", alone, DESTROY_TARGET});
    bench::PrintFigure("  median", Percentile(besides, 0.5), "", Percentile(alones, 0.5));
    bench::PrintFigure("  the longest of 25, best of three", std::ranges::min(longestBesides), "",
                       std::ranges::min(longestAlones));
    bench::PrintFigure("  90th percentile", beside, "shortest open", opener.ShortestOpen());
}

} // namespace

int main()
{
    std::vector<std::unique_ptr<test::Window>> windows;
    for (int tile = 0; tile < PORTS; ++tile)
        windows.push_back(std::make_unique<test::Window>(TILE_WIDTH, TILE_HEIGHT, tile % COLUMNS * TILE_WIDTH,
                                                         tile / COLUMNS * TILE_HEIGHT));
    const test::Library korvel;
    bench::PrintHeading("Diagnostics, a wall of 16 panels of 480x270");
    BenchSending(korvel, windows);
    BenchClosing(korvel, *windows.front());
    BenchSendingBesideOpening(korvel, *windows[0], *windows[1]);
    BenchDestroyingBesideOpening(korvel, *windows[0], *windows[1]);
}
