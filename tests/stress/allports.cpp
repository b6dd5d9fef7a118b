// Every port opened at once, each on a window of its own, until the process runs out of what a port or a panel needs.
// It uses only the exports of Korvel.dll.
//
//     allports SEED ROUNDS
//
// Each round registers a new window for every one of the 1024 ports, opens them all with a report each, plays a stream
// with a gap into them and closes them all. Where resources run out a port may refuse to open, or run without a panel;
// nothing else is allowed. The run fails, with a line saying why, on a call that does not return (see watchdog.h), on
// any other result, on a port that is still open after its close, on a report that misses the gap, on a port refused
// or run without a panel while the address space free before and after its open was more than that needs, in a 32-bit
// process on a round in which no port was refused, on handles, threads or GDI objects above the level of a few ports
// opened and closed before, and when a port opened afterwards draws no curve.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>
#include "front/host/files.h"
#include "front/host/library.h"
#include "front/host/panel.h"
#include "front/host/port.h"
#include "stress/fault.h"
#include "stress/holdings.h"
#include "stress/panelcheck.h"
#include "stress/watchdog.h"
#include "support/screen.h"
#include "support/usage.h"

namespace stress {
namespace {

constexpr uint32_t kPorts = KORVEL_MAX_PORT + 1;
constexpr int kColumns = 32, kWindowWidth = 60, kWindowHeight = 33; // all of them on the 1920 by 1080 display
// Wine keeps the device contexts of about 30 windows for reuse, which the warm level has to include.
constexpr int kWarmPorts = 40, kPlayedFrames = 50;
// After a stream error the stream leaves out the frames after this one, which every report is to show.
constexpr int32_t kFrameBeforeGap = 10, kFramesLeftOut = 9;
constexpr char kGapInReport[] =
    "\n1                        0\nDetails\nSkip Frames 2024-03-07 08:09:10,Seq 20,Frame loss\n";
// What docs/integration.md says a port and its panel need free, in all and in one piece: with less a port may be
// refused, or run without its panel. The panels of the open ports take and give back some while they draw, so the
// address space counts as short when it was so before the open or after it.
struct Reserve {
    int64_t total, region;
};
constexpr Reserve kPortReserve{128 << 20, 16 << 20}, kPanelReserve{256 << 20, 32 << 20};

struct FreeSpace {
    int64_t total, largest;

    static FreeSpace Now() { return {test::FreeAddressSpaceBytes(), test::LargestFreeRegionBytes()}; }
    bool IsShortOf(Reserve reserve) const { return total < reserve.total || largest < reserve.region; }
};

constexpr uint32_t kCallBoundMs = 60'000, kSettleMs = 30'000;
constexpr double kMiB = 1 << 20;

class AllPorts {
public:
    explicit AllPorts(uint32_t seed) : m_random(seed) {}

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
    void Open(uint32_t port, bool print);
    void Play();
    // Marks the open ports that show a panel, until no more have shown for a while; with patience, until every port
    // without one is explained by the address space. A panel shows from its first frame on, and a frame that would
    // wait behind several others at the shared device is left out, so with a thousand panels drawing some may not
    // show for over a minute.
    void FindPanels(std::vector<bool>& panels, bool patience) const;
    bool WasShortAround(uint32_t port, Reserve reserve) const
    {
        const auto& [before, after] = m_freeAround[port];
        return before.IsShortOf(reserve) || after.IsShortOf(reserve);
    }
    // Whether an open port shows no panel though the address space was not short around its open.
    bool LacksUnexplained(const std::vector<bool>& panels) const
    {
        for (uint32_t port = 0; port < m_open.size(); ++port)
            if (m_open[port] && !panels[port] && !WasShortAround(port, kPanelReserve))
                return true;
        return false;
    }
    // Closes the ports that show a panel first, so that a panel that the others kept from drawing can show before its
    // port is closed in turn.
    void Close(bool print, std::vector<bool>& panels);
    void CheckReports(const std::vector<bool>& panels) const;
    // Every refused port and every port without a panel against the address space free around its open.
    void CheckShortfalls(const std::vector<bool>& panels) const;

    std::mt19937 m_random;
    const test::Library m_korvel;
    Watchdog m_watchdog{kCallBoundMs};
    Watchdog::Slot& m_slot = m_watchdog.NewSlot("main");

    // Of the round.
    std::vector<std::unique_ptr<test::Window>> m_windows;
    std::vector<bool> m_open;
    std::vector<std::pair<FreeSpace, FreeSpace>> m_freeAround; // before each open and after it
    std::unique_ptr<test::TempFolder> m_reports;
    ULONGLONG m_start = 0;
};

void AllPorts::Open(uint32_t port, bool print)
{
    m_windows.push_back(std::make_unique<test::Window>(kWindowWidth, kWindowHeight, port % kColumns * kWindowWidth,
                                                       port / kColumns * kWindowHeight));
    const HWND window = m_windows.back()->Handle();
    Expect("KORVEL_SetDiagHwnd", port,
           Call("KORVEL_SetDiagHwnd", port, [&] { return m_korvel.SetDiagHwnd(port, window); }), KORVEL_OK);
    const FreeSpace before = FreeSpace::Now();
    const int32_t result = Call("KORVEL_OpenDiag", port, [&] { return m_korvel.OpenDiag(port); });
    m_freeAround.emplace_back(before, FreeSpace::Now());
    if (result != KORVEL_OK && result != KORVEL_ERR_FAILED)
        Fault("KORVEL_OpenDiag(%u) gave %d", port, result);
    const bool open = result == KORVEL_OK;
    m_open.push_back(open);

    const std::string report = (*m_reports / ("port " + std::to_string(port) + ".txt")).string();
    Expect("KORVEL_ExportReport", port,
           Call("KORVEL_ExportReport", port, [&] { return m_korvel.ExportReport(port, report.c_str()); }),
           open ? KORVEL_OK : KORVEL_ERR_FAILED);
    // A panel then draws once a second, not 25 times: a thousand of them at 25 would only measure the renderer.
    Expect(
        "KORVEL_SendStatisticMessage", port,
        Call("KORVEL_SendStatisticMessage", port,
             [&] { return m_korvel.SendStatisticMessage(port, KORVEL_STAT_FRAME_DURATION, 1'000'000, 0, 0, nullptr); }),
        open ? KORVEL_OK : KORVEL_ERR_NOT_OPEN);
    Expect("KORVEL_OverlayCurve", port,
           Call("KORVEL_OverlayCurve", port, [&] { return m_korvel.OverlayCurve(port, KORVEL_CURVE_RENDER_INTERVAL); }),
           open ? KORVEL_OK : KORVEL_ERR_FAILED);
    test::PumpMessages();
    if (print && (port + 1) % 128 == 0)
        std::printf("  %u opened in %llu ms; address space %.1f MiB, largest free region %.1f MiB\n", port + 1,
                    GetTickCount64() - m_start, test::AddressSpaceBytes() / kMiB,
                    test::LargestFreeRegionBytes() / kMiB);
    std::fflush(stdout);
}

void AllPorts::Play()
{
    std::uniform_int_distribution interval(30'000, 50'000);
    for (int frame = 1; frame <= kPlayedFrames; ++frame) {
        const int32_t sequence = frame <= kFrameBeforeGap ? frame : frame + kFramesLeftOut;
        for (uint32_t port = 0; port < m_open.size(); ++port) {
            if (frame == kFrameBeforeGap + 1)
                Expect("KORVEL_SendStatisticMessage", port,
                       Call("KORVEL_SendStatisticMessage", port,
                            [&] {
                                return m_korvel.SendStatisticMessage(port, KORVEL_STAT_STREAM_ERROR, 7,
                                                                     kFrameBeforeGap + 1, 0, &test::Port::kTime);
                            }),
                       m_open[port] ? KORVEL_OK : KORVEL_ERR_NOT_OPEN);
            Expect("KORVEL_SendStatisticMessage", port,
                   Call("KORVEL_SendStatisticMessage", port,
                        [&] {
                            return m_korvel.SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, interval(m_random),
                                                                 sequence, 0, &test::Port::kTime);
                        }),
                   m_open[port] ? KORVEL_OK : KORVEL_ERR_NOT_OPEN);
        }
        test::PumpMessages();
        Sleep(test::Port::kNormalMs);
    }
    // Even a port without a panel takes the texts that a panel would print.
    for (uint32_t port = 0; port < m_open.size(); ++port)
        Expect("KORVEL_SetParam", port,
               Call("KORVEL_SetParam", port,
                    [&] { return m_korvel.SetParam(port, KORVEL_PARAM_START_TIME_SUFFIX, "UTC", 3); }),
               m_open[port] ? KORVEL_OK : KORVEL_ERR_FAILED);
}

void AllPorts::FindPanels(std::vector<bool>& panels, bool patience) const
{
    constexpr int kStableMs = 3000, kPatienceMs = 60'000;
    const RECT whole{0, 0, kWindowWidth, kWindowHeight};
    for (ULONGLONG start = GetTickCount64(), lastFound = start;
         (GetTickCount64() - lastFound < kStableMs || (patience && LacksUnexplained(panels))) &&
         GetTickCount64() - start < kPatienceMs;) {
        for (uint32_t port = 0; port < m_open.size(); ++port) {
            if (!m_open[port] || panels[port] || m_windows[port]->Capture().Count(test::kPanelBackground, whole) == 0)
                continue;
            panels[port] = true;
            lastFound = GetTickCount64();
        }
        test::PumpMessages();
        Sleep(100);
    }
}

void AllPorts::Close(bool print, std::vector<bool>& panels)
{
    const ULONGLONG start = GetTickCount64();
    uint32_t closed = 0;
    const auto close = [&](uint32_t port) {
        Expect("KORVEL_CloseDiag", port, Call("KORVEL_CloseDiag", port, [&] { return m_korvel.CloseDiag(port); }),
               KORVEL_OK);
        test::PumpMessages();
        if (print && ++closed % 128 == 0)
            std::printf("  %u closed in %llu ms\n", closed, GetTickCount64() - start);
        std::fflush(stdout);
    };
    const std::vector<bool> first = panels;
    for (uint32_t port = 0; port < m_open.size(); ++port)
        if (first[port])
            close(port);
    if (print && LacksUnexplained(panels))
        FindPanels(panels, true);
    for (uint32_t port = 0; port < m_open.size(); ++port)
        if (!first[port])
            close(port);
    for (uint32_t port = 0; port < m_open.size(); ++port)
        Expect("KORVEL_SendStatisticMessage after the close", port,
               m_korvel.SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr),
               KORVEL_ERR_NOT_OPEN);
}

// Every open port writes its report when it closes, and has analysed the gap, with its panel or without one.
void AllPorts::CheckReports(const std::vector<bool>& panels) const
{
    for (uint32_t port = 0; port < m_open.size(); ++port) {
        const std::string report = m_reports->Read("port " + std::to_string(port) + ".txt");
        if (m_open[port] && report.find("Video Analisis Report\n") != 0)
            Fault("port %u wrote no report", port);
        else if (m_open[port] && report.find(kGapInReport) == std::string::npos)
            Fault("port %u ran %s a panel, and its report misses the gap: %s", port, panels[port] ? "with" : "without",
                  report.c_str());
    }
}

void AllPorts::CheckShortfalls(const std::vector<bool>& panels) const
{
    for (uint32_t port = 0; port < m_open.size(); ++port) {
        const auto& [before, after] = m_freeAround[port];
        const bool refused = !m_open[port], withoutPanel = m_open[port] && !panels[port];
        const Reserve& needed = refused ? kPortReserve : kPanelReserve;
        if ((refused || withoutPanel) && !WasShortAround(port, needed))
            Fault("port %u %s with %.1f MiB of address space free before its open (%.1f MiB in one piece) and %.1f MiB "
                  "after it (%.1f MiB), where it needs %.0f MiB (%.0f MiB)",
                  port, refused ? "was refused" : "runs without a panel", before.total / kMiB, before.largest / kMiB,
                  after.total / kMiB, after.largest / kMiB, needed.total / kMiB, needed.region / kMiB);
    }
}

void AllPorts::Round(uint32_t count, bool print)
{
    m_reports = std::make_unique<test::TempFolder>();
    m_start = GetTickCount64();
    for (uint32_t port = 0; port < count; ++port)
        Open(port, print);
    const ULONGLONG opening = GetTickCount64() - m_start;
    Play();
    // The warm-up only has to have used the ports.
    std::vector<bool> panels = m_open;
    if (print) {
        panels.assign(m_open.size(), false);
        FindPanels(panels, false);
    }
    const ULONGLONG closingStart = GetTickCount64();
    Close(print, panels);
    const ULONGLONG closing = GetTickCount64() - closingStart;
    CheckReports(panels);
    const auto opened = std::ranges::count(m_open, true), withPanel = std::ranges::count(panels, true);
    if (print) {
        std::printf("%u ports: %d opened (%d with a panel), %d refused; opening took %llu ms, closing %llu ms\n", count,
                    static_cast<int>(opened), static_cast<int>(withPanel), static_cast<int>(count - opened), opening,
                    closing);
        CheckShortfalls(panels);
        // A 32-bit process has the address space for some tens of ports only; a round that ran short of none tried
        // nothing that it is for.
        if (sizeof(void*) == 4 && static_cast<uint32_t>(opened) == count)
            Fault("all %u ports opened in a 32-bit process: the round never ran short of address space", count);
    }
    std::fflush(stdout);
    m_windows.clear();
    m_open.clear();
    m_freeAround.clear();
    m_reports.reset();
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
    return stress::RunAndReport("allports", [&] { return stress::AllPorts(seed).Run(rounds); });
}
