// Every port opened at once, each on a window of its own, until the process runs out of what a panel needs. It uses
// only the exports of Korvel.dll.
//
//     allports SEED ROUNDS
//
// Each round registers a window for every one of the 1024 ports, opens them all, plays into them for a while and
// closes them all. Where resources run out a port may refuse to open, or run without a panel; nothing else is allowed.
// The run fails, with a line saying why, on a call that does not return (see watchdog.h), on any other result, on
// handles, threads or GDI objects above the level of a few ports opened and closed before, and when a port opened
// afterwards draws no curve.
#include <cstdio>
#include <random>
#include <vector>
#include "front/host/library.h"
#include "front/host/port.h"
#include "stress/fault.h"
#include "stress/holdings.h"
#include "stress/panelcheck.h"
#include "stress/watchdog.h"
#include "support/screen.h"

namespace stress {
namespace {

constexpr uint32_t kPorts = KORVEL_MAX_PORT + 1;
constexpr int kColumns = 32, kWindowWidth = 60, kWindowHeight = 33; // all of them on the 1920 by 1080 display
constexpr int kWarmPorts = 16, kPlayedFrames = 50;
constexpr uint32_t kCallBoundMs = 60'000, kSettleMs = 30'000;

class AllPorts {
public:
    explicit AllPorts(uint32_t seed) : m_random(seed)
    {
        for (uint32_t port = 0; port < kPorts; ++port)
            m_windows.push_back(std::make_unique<test::Window>(
                kWindowWidth, kWindowHeight, port % kColumns * kWindowWidth, port / kColumns * kWindowHeight));
    }

    int Run(int rounds);

private:
    int32_t Call(const char* what, uint32_t port, const std::function<int32_t()>& call)
    {
        return m_slot.Time(what, port, call);
    }
    void Expect(const char* what, uint32_t port, int32_t result, int32_t allowed)
    {
        if (result != allowed)
            Fault("%s(%u) gave %d", what, port, result);
    }

    // Opens the ports below count, plays into those that opened and closes them all.
    void Round(uint32_t count, bool print);

    std::mt19937 m_random;
    const test::Library m_korvel;
    Watchdog m_watchdog{kCallBoundMs};
    Watchdog::Slot& m_slot = m_watchdog.NewSlot("main");
    std::vector<std::unique_ptr<test::Window>> m_windows;
};

void AllPorts::Round(uint32_t count, bool print)
{
    std::vector<bool> open(count);
    int opened = 0, withPanel = 0;
    const ULONGLONG start = GetTickCount64();
    for (uint32_t port = 0; port < count; ++port) {
        const HWND window = m_windows[port]->Handle();
        Expect("KORVEL_SetDiagHwnd", port,
               Call("KORVEL_SetDiagHwnd", port, [&] { return m_korvel.SetDiagHwnd(port, window); }), KORVEL_OK);
        const int32_t result = Call("KORVEL_OpenDiag", port, [&] { return m_korvel.OpenDiag(port); });
        if (result != KORVEL_OK && result != KORVEL_ERR_FAILED)
            Fault("KORVEL_OpenDiag(%u) gave %d", port, result);
        open[port] = result == KORVEL_OK;
        opened += open[port];
        // A panel then draws once a second, not 25 times: a thousand of them at 25 would only measure the renderer.
        if (open[port])
            Expect("KORVEL_SendStatisticMessage", port,
                   Call("KORVEL_SendStatisticMessage", port,
                        [&] {
                            return m_korvel.SendStatisticMessage(port, KORVEL_STAT_FRAME_DURATION, 1'000'000, 0, 0,
                                                                 nullptr);
                        }),
                   KORVEL_OK);
        if (open[port])
            Expect("KORVEL_OverlayCurve", port,
                   Call("KORVEL_OverlayCurve", port,
                        [&] { return m_korvel.OverlayCurve(port, KORVEL_CURVE_RENDER_INTERVAL); }),
                   KORVEL_OK);
        test::PumpMessages();
        if (print && (port + 1) % 128 == 0)
            std::printf("  %u opened in %llu ms\n", port + 1, GetTickCount64() - start);
        std::fflush(stdout);
    }
    const ULONGLONG opening = GetTickCount64() - start;

    std::uniform_int_distribution interval(30'000, 50'000);
    for (int frame = 1; frame <= kPlayedFrames; ++frame) {
        for (uint32_t port = 0; port < count; ++port)
            Expect("KORVEL_SendStatisticMessage", port,
                   Call("KORVEL_SendStatisticMessage", port,
                        [&] {
                            return m_korvel.SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, interval(m_random),
                                                                 frame, 0, &test::Port::kTime);
                        }),
                   open[port] ? KORVEL_OK : KORVEL_ERR_NOT_OPEN);
        test::PumpMessages();
        Sleep(test::Port::kNormalMs);
    }
    // Only a port with a panel takes the texts that the panel prints.
    for (uint32_t port = 0; port < count; ++port) {
        const int32_t result = Call("KORVEL_SetParam", port,
                                    [&] { return m_korvel.SetParam(port, KORVEL_PARAM_START_TIME_SUFFIX, "UTC", 3); });
        if (result != KORVEL_OK && !(result == KORVEL_ERR_FAILED))
            Fault("KORVEL_SetParam(%u) gave %d", port, result);
        withPanel += result == KORVEL_OK;
        if (result == KORVEL_OK && !open[port])
            Fault("KORVEL_SetParam(%u) succeeded on a port that did not open", port);
    }
    const ULONGLONG closingStart = GetTickCount64();
    for (uint32_t port = 0; port < count; ++port) {
        Expect("KORVEL_CloseDiag", port, Call("KORVEL_CloseDiag", port, [&] { return m_korvel.CloseDiag(port); }),
               KORVEL_OK);
        test::PumpMessages();
        if (print && (port + 1) % 128 == 0)
            std::printf("  %u closed in %llu ms\n", port + 1, GetTickCount64() - closingStart);
        std::fflush(stdout);
    }
    if (print)
        std::printf("%u ports: %d opened (%d with a panel), %u refused; opening took %llu ms, closing %llu ms\n", count,
                    opened, withPanel, count - opened, opening, GetTickCount64() - closingStart);
    std::fflush(stdout);
}

int AllPorts::Run(int rounds)
{
    Round(kWarmPorts, false);
    const Holdings warm = SettleTo(Measure(), kSettleMs);
    std::printf("warm: %s\n", Describe(warm).c_str());
    for (int round = 0; round < rounds; ++round) {
        Round(kPorts, true);
        const Holdings end = SettleTo(warm, kSettleMs);
        std::printf("end:  %s\n", Describe(end).c_str());
        if (const std::string excess = Excess(end, warm); !excess.empty())
            Fault("after the ports closed the process holds more than before: %s", excess.c_str());
    }
    m_windows.clear();
    if (!m_slot.Time("a panel afterwards", 0, [&] { return DrawsAPanel(m_korvel, kPorts - 1); }))
        Fault("a port opened after the rounds draws no curve");
    return ExitCode();
}

} // namespace
} // namespace stress

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: allports SEED ROUNDS\n");
        return 2;
    }
    const uint32_t seed = std::strtoul(argv[1], nullptr, 10);
    const int rounds = std::atoi(argv[2]);
    std::printf("allports: seed %u, %d rounds\n", seed, rounds);
    std::fflush(stdout);
    try {
        const int result = stress::AllPorts(seed).Run(rounds);
        std::printf(result == 0 ? "allports: passed\n" : "allports: FAILED\n");
        return result;
    } catch (const std::exception& error) {
        std::printf("allports: FAILED: %s\n", error.what());
        return 1;
    }
}
