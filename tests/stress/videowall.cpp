// A player showing a wall of streams, each with its panel, while everything that a player does to its windows, ports,
// logs and settings happens at once. It uses only the exports of Korvel.dll.
//
//     videowall SEED SECONDS
//
// Four feeders play 25 frames a second into each of the 16 tiles, four loggers write lines and change their settings,
// a churner opens and closes ports, and the main thread, which owns the windows, resizes, minimises, destroys and
// recreates them, opens and closes ports too, and rewrites OstrelConfig.ini, whose watcher opens and closes ports of
// its own. After the warm-up everything pauses at a quiet moment with every port closed, and what the process holds is
// the warm level; at the end the same is measured again.
//
// Windows are destroyed under open ports, as a player may, and their panels let go of them as they go.
//
// The run fails, with a line saying why, on a call that does not return (see watchdog.h), on a result that the header
// does not allow, on handles, threads or GDI objects above the warm level, on memory growing faster than the bound
// below, and when a port opened afterwards draws no curve.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>
#include <platform/mutex.h>
#include "front/host/files.h"
#include "front/host/library.h"
#include "stress/fault.h"
#include "stress/holdings.h"
#include "stress/panelcheck.h"
#include "stress/random.h"
#include "stress/watchdog.h"
#include "support/screen.h"

namespace stress {
namespace {

namespace fs = std::filesystem;

constexpr int kTiles = 16, kColumns = 4;
constexpr int kTileWidth = 480, kTileHeight = 270; // 16 of them fill the 1920 by 1080 display
constexpr int kFeeders = 4, kLoggers = 4;
constexpr int32_t kFrameMs = 40;
// A deadlock is for ever. Under user-mode emulation, making a device and awaiting its first present takes seconds.
constexpr uint32_t kCallBoundMs = 60'000;
constexpr uint32_t kSettleMs = 30'000;

// The heaps may grow by 1 MiB a minute after warm-up. A short run is still warming up when it ends: glyphs of texts
// not drawn before, reports and log files rolled over for the first time. So it gets at least this much.
constexpr double kGrowthPerMinute = 1 << 20;
constexpr int64_t kShortRunGrowth = 2 << 20;

constexpr const char* kModules[] = {"OSTREL", "PLAYER", "NETWORK", "DECODER"};

// Lets the main thread stop the others at the top of their loops, for a quiet moment or for good.
class Pause {
public:
    // Blocks while paused. False once the run is over.
    bool Continue()
    {
        std::unique_lock lock(m_lock);
        if (m_paused) {
            ++m_parked;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_paused; });
            --m_parked;
        }
        return !m_finished;
    }

    // Pumps the main thread's messages while it waits, since a thread making a panel may need its windows to answer.
    void Hold(int threads)
    {
        std::unique_lock lock(m_lock);
        m_paused = true;
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_parked == threads; })) {
            lock.unlock();
            test::PumpMessages();
            lock.lock();
        }
    }

    void Release(bool finished = false)
    {
        const std::scoped_lock lock(m_lock);
        m_paused = false;
        m_finished = finished;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_paused = false, m_finished = false;
    int m_parked = 0;
};

struct Counts {
    std::atomic<int64_t> statistics = 0, lines = 0, opened = 0, refused = 0, closed = 0, windowChanges = 0,
                         iniChanges = 0;
};

class VideoWall {
public:
    VideoWall(uint32_t seed, int seconds) : m_seed(seed), m_seconds(seconds)
    {
        fs::create_directories(m_folder / "logs");
        fs::create_directories(m_folder / "reports");
        // A copy of its own, so that its ini file reaches nothing else.
        fs::copy_file(test::BuiltLibrary(), m_folder / "Korvel.dll");
        m_korvel.emplace(m_folder / "Korvel.dll");
        for (int tile = 0; tile < kTiles; ++tile)
            m_windows[tile] = MakeWindow(tile);
    }

    int Run();

private:
    using Slot = Watchdog::Slot;

    static HWND MakeWindow(int tile)
    {
        return test::MakeShownWindow(kTileWidth, kTileHeight, tile % kColumns * kTileWidth,
                                     tile / kColumns * kTileHeight);
    }

    // Each of these checks its result against what the header allows.
    void Register(Slot& slot, uint32_t port, HWND window);
    void Open(Slot& slot, Random& random, uint32_t port, HWND window);
    void Close(Slot& slot, uint32_t port);

    void Feed(int feeder);
    void Log(int logger);
    void Churn();
    void ChangeWindows(Slot& slot, Random& random);
    void ChangeIni(Random& random);

    // Pauses the other threads, brings every tile back to its first state, closes every port and lets the process
    // settle.
    void Quieten(Slot& slot);
    bool AnyPortOpen(Slot& slot);

    const uint32_t m_seed;
    const int m_seconds;
    // Held by the churner while it opens a tile's port. The system's locks: a contended std::mutex of MinGW's thread
    // library makes an event, and keeps it while the mutex lives, which the handle count would take for a leak.
    std::array<platform::Mutex, kTiles> m_opening;
    const test::TempFolder m_folder;
    std::optional<test::Library> m_korvel;
    Watchdog m_watchdog{kCallBoundMs};
    Pause m_pause;
    Counts m_counts;
    std::array<std::atomic<HWND>, kTiles> m_windows{}; // null while destroyed; only the main thread changes them
    std::array<bool, kTiles> m_minimised{};
};

void VideoWall::Register(Slot& slot, uint32_t port, HWND window)
{
    const int32_t result = slot.Time("KORVEL_SetDiagHwnd", port, [&] { return m_korvel->SetDiagHwnd(port, window); });
    // The main thread may have destroyed the window in between.
    if (result != KORVEL_OK && !(result == KORVEL_ERR_FAILED && !IsWindow(window)))
        Fault("KORVEL_SetDiagHwnd(%u) gave %d for a window that exists", port, result);
}

void VideoWall::Open(Slot& slot, Random& random, uint32_t port, HWND window)
{
    Register(slot, port, window);
    const int32_t result = slot.Time("KORVEL_OpenDiag", port, [&] { return m_korvel->OpenDiag(port); });
    if (result == KORVEL_OK)
        ++m_counts.opened;
    else if (result == KORVEL_ERR_FAILED && !IsWindow(window))
        ++m_counts.refused;
    else
        Fault("KORVEL_OpenDiag(%u) gave %d for a registered window that exists", port, result);

    // The port may be closed again by now, by another thread or by the ini file's watcher.
    const auto allow = [&](const char* what, int32_t given) {
        if (given != KORVEL_OK && given != KORVEL_ERR_FAILED)
            Fault("%s(%u) gave %d", what, port, given);
    };
    const uint32_t curve = Uniform(random, KORVEL_CURVE_AUXILIARY_TIME, KORVEL_CURVE_RENDER_TIME);
    allow("KORVEL_OverlayCurve",
          slot.Time("KORVEL_OverlayCurve", port, [&] { return m_korvel->OverlayCurve(port, curve); }));
    if (Chance(random, 0.3)) {
        static constexpr const char* kSuffixes[] = {"UTC", "GMT+8", "\xE5\x8C\x97\xE4\xBA\xAC", ""};
        const char* suffix = kSuffixes[Uniform(random, 0, std::size(kSuffixes) - 1)];
        const int32_t id = Chance(random, 0.5) ? KORVEL_PARAM_ANOMALY_TIME_SUFFIX : KORVEL_PARAM_START_TIME_SUFFIX;
        allow("KORVEL_SetParam",
              slot.Time("KORVEL_SetParam", port, [&] { return m_korvel->SetParam(port, id, suffix, 1); }));
    }
    if (Chance(random, 0.2)) {
        const std::string path = (m_folder / "reports" / (std::to_string(port) + "_7_wall.txt")).string();
        allow("KORVEL_ExportReport",
              slot.Time("KORVEL_ExportReport", port, [&] { return m_korvel->ExportReport(port, path.c_str()); }));
    }
}

void VideoWall::Close(Slot& slot, uint32_t port)
{
    const int32_t result = slot.Time("KORVEL_CloseDiag", port, [&] { return m_korvel->CloseDiag(port); });
    if (result != KORVEL_OK)
        Fault("KORVEL_CloseDiag(%u) gave %d", port, result);
    ++m_counts.closed;
}

// Mostly smooth frames, with late ones, skipped ones and the errors that explain them, and now and then a setting.
void VideoWall::Feed(int feeder)
{
    Slot& slot = m_watchdog.NewSlot("feeder " + std::to_string(feeder));
    Random random(m_seed * 31 + feeder);
    std::array<int32_t, kTiles> frames{};
    frames.fill(1);
    const auto send = [&](uint32_t port, int32_t type, int64_t value) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        const SYSTEMTIME* time = Chance(random, 0.5) ? &now : nullptr;
        const int32_t result = slot.Time("KORVEL_SendStatisticMessage", port, [&] {
            return m_korvel->SendStatisticMessage(port, type, value, frames[port], 0, time);
        });
        if (result != KORVEL_OK && result != KORVEL_ERR_NOT_OPEN)
            Fault("KORVEL_SendStatisticMessage(%u, %d) gave %d", port, type, result);
        ++m_counts.statistics;
    };
    for (ULONGLONG next = GetTickCount64(); m_pause.Continue();) {
        for (uint32_t port = feeder; port < kTiles; port += kFeeders) {
            int64_t interval = Uniform(random, 35'000, 45'000);
            if (Chance(random, 0.02)) {
                send(port, Chance(random, 0.5) ? KORVEL_STAT_DECODE_ERROR : KORVEL_STAT_STREAM_ERROR,
                     Uniform(random, 1, 14));
                frames[port] += Uniform(random, 1, 4);
                interval = Uniform(random, 80'000, 400'000);
            }
            if (Chance(random, 0.005))
                send(port, KORVEL_STAT_RENDER_ERROR, 0);
            send(port, KORVEL_STAT_FLOW_SENT_INTERVAL, Uniform(random, 30'000, 50'000));
            send(port, KORVEL_STAT_AUXILIARY_TIME, Uniform(random, 0, 30'000));
            send(port, KORVEL_STAT_RENDER_TIME, Uniform(random, 2'000, 20'000));
            send(port, KORVEL_STAT_RENDER_INTERVAL, interval);
            if (Chance(random, 0.003)) {
                static constexpr int32_t kSettings[] = {KORVEL_STAT_DECODE_CAPABILITY, KORVEL_STAT_PLAY_MODE,
                                                        KORVEL_STAT_FRAME_DURATION, KORVEL_STAT_INPUT_FRAME_RATE};
                const int32_t setting = kSettings[Uniform(random, 0, std::size(kSettings) - 1)];
                send(port, setting, setting == KORVEL_STAT_FRAME_DURATION ? Uniform(random, 20'000, 50'000) : 25);
            }
            ++frames[port];
        }
        next += kFrameMs;
        const ULONGLONG now = GetTickCount64();
        if (next > now)
            Sleep(static_cast<DWORD>(next - now));
        else
            next = now;
    }
}

void VideoWall::Log(int logger)
{
    Slot& slot = m_watchdog.NewSlot("logger " + std::to_string(logger));
    Random random(m_seed * 37 + logger);
    const test::LogFunction functions[] = {m_korvel->LogFatal, m_korvel->LogError, m_korvel->LogWarn,
                                           m_korvel->LogInfo,  m_korvel->LogTrace, m_korvel->LogDebug};
    const auto expectOk = [&](const char* what, int32_t result) {
        if (result != KORVEL_OK)
            Fault("%s gave %d on the logger %d", what, result, logger);
    };
    const std::string padding(600, 'x');
    for (int line = 0; m_pause.Continue(); ++line) {
        const char* module = kModules[Uniform(random, 0, std::size(kModules) - 1)];
        const int action = Uniform(random, 0, 199);
        if (action == 0) {
            const int32_t level = Uniform(random, KORVEL_LEVEL_OFF, KORVEL_LEVEL_DEBUG);
            const char* target = Chance(random, 0.3) ? nullptr : module;
            expectOk("KORVEL_SetLogLevel",
                     slot.Time("KORVEL_SetLogLevel", level, [&] { return m_korvel->SetLogLevel(target, level); }));
        } else if (action == 1) {
            const int32_t port = Uniform(random, -1, kTiles);
            const char* target = Chance(random, 0.3) ? nullptr : module;
            expectOk("KORVEL_SetPrintPort",
                     slot.Time("KORVEL_SetPrintPort", port, [&] { return m_korvel->SetPrintPort(target, port); }));
        } else if (action == 2) {
            static constexpr int32_t kSizes[] = {16, 64, 0, -1};
            const int32_t size = kSizes[Uniform(random, 0, std::size(kSizes) - 1)];
            const std::string path = (m_folder / "logs" / (module + std::to_string(Uniform(random, 0, 1)))).string();
            expectOk("KORVEL_SetPrintOptions", slot.Time("KORVEL_SetPrintOptions", size, [&] {
                return m_korvel->SetPrintOptions(module, path.c_str(), size);
            }));
        } else {
            const test::LogFunction function = functions[Uniform(random, 0, std::size(functions) - 1)];
            const int length = Uniform(random, 0, static_cast<int>(padding.size()));
            expectOk("a log line", slot.Time("KORVEL_Log", line, [&] {
                return test::Log(function, module, "logger %d line %d port:%d %.*s\n", logger, line,
                                 Uniform(random, 0, kTiles - 1), length, padding.c_str());
            }));
            ++m_counts.lines;
        }
        Sleep(Uniform(random, 0, 3));
    }
}

// Opens and closes ports from a thread that owns no window.
void VideoWall::Churn()
{
    Slot& slot = m_watchdog.NewSlot("churner");
    Random random(m_seed * 41);
    while (m_pause.Continue()) {
        Sleep(Uniform(random, 10, 120));
        const uint32_t port = Uniform(random, 0, kTiles - 1);
        if (Chance(random, 0.5))
            Close(slot, port);
        else if (const std::scoped_lock lock(m_opening[port]); const HWND window = m_windows[port])
            Open(slot, random, port, window);
    }
}

void VideoWall::ChangeWindows(Slot& slot, Random& random)
{
    const int tile = Uniform(random, 0, kTiles - 1);
    const HWND window = m_windows[tile];
    const int action = Uniform(random, 0, 9);
    ++m_counts.windowChanges;
    if (!window) {
        m_windows[tile] = MakeWindow(tile);
        Register(slot, tile, m_windows[tile]);
    } else if (action < 4) {
        // At times large enough for the ini file's watcher to choose it.
        const int width = Uniform(random, 40, 700), height = Uniform(random, 30, 560);
        slot.Time("SetWindowPos", tile, [&] {
            return SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    } else if (action < 6) {
        m_minimised[tile] = !m_minimised[tile];
        slot.Time("ShowWindow", tile,
                  [&] { return ShowWindow(window, m_minimised[tile] ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE); });
    } else if (action < 7) {
        // Its port, if open, goes on analysing without a panel until it is closed.
        m_windows[tile] = nullptr;
        m_minimised[tile] = false;
        slot.Time("DestroyWindow", tile, [&] { return DestroyWindow(window); });
    } else if (action < 8) {
        Close(slot, tile);
    } else {
        Open(slot, random, tile, window);
    }
}

void VideoWall::ChangeIni(Random& random)
{
    ++m_counts.iniChanges;
    const fs::path path = m_folder / "OstrelConfig.ini";
    if (Chance(random, 0.1)) {
        fs::remove(path);
        return;
    }
    std::string text = "[DEBUG]\r\n";
    if (Chance(random, 0.1))
        text += "loglevel=\xFF\xFE\r\n=\r\nprintlogport\r\n";
    if (Chance(random, 0.7))
        text += "loglevel=" + std::to_string(Uniform(random, -1, 7)) + "\r\n";
    if (Chance(random, 0.5))
        text += "printlogport=" + std::to_string(Uniform(random, -1, kTiles)) + "\r\n";
    if (Chance(random, 0.6))
        text += "enablegraphicsanalyze=" + std::to_string(Uniform(random, 0, 1)) + "\r\n";
    if (Chance(random, 0.6))
        text += "graphicscurvetype=" + std::to_string(Uniform(random, 0, 4)) + "\r\n";
    // Written in place, as an editor would, so the watcher may read it half written.
    std::ofstream(path, std::ios::binary) << text;
}

bool VideoWall::AnyPortOpen(Slot& slot)
{
    for (uint32_t port = 0; port < kTiles; ++port)
        if (slot.Time("KORVEL_SendStatisticMessage", port, [&] {
                return m_korvel->SendStatisticMessage(port, KORVEL_STAT_PLAY_MODE, 0, 0, 0, nullptr);
            }) == KORVEL_OK)
            return true;
    return false;
}

void VideoWall::Quieten(Slot& slot)
{
    m_pause.Hold(kFeeders + kLoggers + 1);
    // No tile qualifies for the watcher once they are back at their size, and without the file it does nothing.
    for (int tile = 0; tile < kTiles; ++tile) {
        if (!m_windows[tile])
            m_windows[tile] = MakeWindow(tile);
        m_minimised[tile] = false;
        ShowWindow(m_windows[tile], SW_SHOWNOACTIVATE);
        SetWindowPos(m_windows[tile], nullptr, 0, 0, kTileWidth, kTileHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Register(slot, tile, m_windows[tile]);
    }
    fs::remove(m_folder / "OstrelConfig.ini");
    // A pass of the watcher that began earlier may still open one.
    do {
        test::PumpMessages();
        Sleep(200);
        for (uint32_t port = 0; port < kTiles; ++port)
            Close(slot, port);
    } while (AnyPortOpen(slot));
    // Threads of the ports and of the driver take a moment to go; wait until the count stays put for a second.
    Holdings last = Measure();
    for (int steady = 0; steady < 10; last = Measure()) {
        test::PumpMessages();
        Sleep(100);
        steady = Measure().threads == last.threads ? steady + 1 : 0;
    }
}

int VideoWall::Run()
{
    Slot& slot = m_watchdog.NewSlot("main");
    Random random(m_seed);
    for (const char* module : kModules) {
        m_korvel->SetPrintOptions(module, (m_folder / "logs" / module).string().c_str(), 64);
        m_korvel->SetLogLevel(module, KORVEL_LEVEL_DEBUG);
    }
    for (int tile = 0; tile < kTiles; ++tile)
        Open(slot, random, tile, m_windows[tile]);

    std::vector<std::thread> threads;
    for (int feeder = 0; feeder < kFeeders; ++feeder)
        threads.emplace_back([this, feeder] { Feed(feeder); });
    for (int logger = 0; logger < kLoggers; ++logger)
        threads.emplace_back([this, logger] { Log(logger); });
    threads.emplace_back([this] { Churn(); });

    // A fifth of the run, and at most a minute, warms up.
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG warmUpMs = std::min<ULONGLONG>(60'000, m_seconds * 1000ULL / 5);
    const auto runUntil = [&](ULONGLONG end) {
        for (ULONGLONG nextIni = 0; GetTickCount64() < end;) {
            test::PumpMessages();
            Sleep(Uniform(random, 5, 60));
            ChangeWindows(slot, random);
            if (GetTickCount64() >= nextIni) {
                ChangeIni(random);
                nextIni = GetTickCount64() + Uniform(random, 500, 4000);
            }
        }
    };
    runUntil(start + warmUpMs);
    Quieten(slot);
    const Holdings warm = Measure();
    const ULONGLONG warmAt = GetTickCount64();
    std::printf("warm: %s\n", Describe(warm).c_str());
    std::fflush(stdout);

    m_pause.Release();
    runUntil(start + m_seconds * 1000ULL);
    Quieten(slot);
    const Holdings end = SettleTo(warm, kSettleMs);
    const double minutes = (GetTickCount64() - warmAt) / 60'000.0;
    m_pause.Release(true);
    for (std::thread& thread : threads)
        thread.join();

    std::printf("end:  %s\n", Describe(end).c_str());
    const int64_t growth = end.heapBytes - warm.heapBytes;
    const int64_t allowed = std::max<int64_t>(kGrowthPerMinute * minutes, kShortRunGrowth);
    const auto perMinute = [&](int64_t bytes) { return bytes / 1024.0 / minutes; };
    std::printf("growth in %.2f minutes after warm-up: all heaps %+.1f KiB a minute (allowed %.1f KiB in all), malloc "
                "%+.1f KiB a minute, address space %+.1f KiB a minute\n",
                minutes, perMinute(growth), allowed / 1024.0, perMinute(end.runtimeHeapBytes - warm.runtimeHeapBytes),
                perMinute(end.addressSpaceBytes - warm.addressSpaceBytes));
    std::printf("calls: %lld statistics, %lld log lines, %lld ports opened, %lld refused on a dead window, %lld "
                "closes, %lld window changes, %lld ini changes\n",
                m_counts.statistics.load(), m_counts.lines.load(), m_counts.opened.load(), m_counts.refused.load(),
                m_counts.closed.load(), m_counts.windowChanges.load(), m_counts.iniChanges.load());
    if (const std::string excess = Excess(end, warm); !excess.empty())
        Fault("after the ports closed the process holds more than at warm-up: %s", excess.c_str());
    if (growth > allowed)
        Fault("the heaps grew by %lld bytes, more than %lld", static_cast<long long>(growth),
              static_cast<long long>(allowed));
    if (!slot.Time("a panel afterwards", 0, [&] { return DrawsAPanel(*m_korvel, 0); }))
        Fault("a port opened after the run draws no curve");
    slot.Time("FreeLibrary", 0, [&] {
        m_korvel.reset();
        return 0;
    });
    return ExitCode();
}

} // namespace
} // namespace stress

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: videowall SEED SECONDS\n");
        return 2;
    }
    const uint32_t seed = std::strtoul(argv[1], nullptr, 10);
    const int seconds = std::atoi(argv[2]);
    std::printf("videowall: seed %u, %d seconds, %d tiles\n", seed, seconds, stress::kTiles);
    std::fflush(stdout);
    return stress::RunAndReport("videowall", [&] { return stress::VideoWall(seed, seconds).Run(); });
}
