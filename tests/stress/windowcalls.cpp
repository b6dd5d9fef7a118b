// A player whose window procedures call Korvel, as players do: they register a window when it is sized, draw a
// statistic when it paints, change the curve on a timer, and close the window's port when it is destroyed. It uses
// only the exports of Korvel.dll.
//
//     windowcalls SEED SECONDS [BOUND_MS]
//
// Four ports; ten threads that own no window make random calls on them; six window threads each make a window, give it
// to a port, resize it and destroy it, again and again, and their window procedures call in on WM_TIMER, WM_SIZE,
// WM_PAINT and WM_WINDOWPOSCHANGED, and close the port on WM_DESTROY. The main thread rewrites OstrelConfig.ini, so
// that its watcher opens and closes ports too. The graphics runtime sends a message to a window's thread whenever it
// asks for the area of a window of another thread, as Windows' may (see sendingruntime.h), and the procedures answer
// it, and the messages that the host's threads send to each other's windows, with calls on any port: so calls run
// inside other calls of their thread, and inside sent messages.
//
// The run fails, with a line naming the call, when any call has not returned within BOUND_MS (5000 by default; see
// watchdog.h), when a message that the runtime sent was not taken within BOUND_MS, on a result that the header does not
// allow (an open fails only before the port has a window, or inside a sent message), when no call nested, and when a
// port opened afterwards draws no curve.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>
#include "front/host/files.h"
#include "front/host/library.h"
#include "stress/fault.h"
#include "stress/panelcheck.h"
#include "stress/random.h"
#include "stress/watchdog.h"
#include "support/screen.h"
#include "support/sendingruntime.h"

namespace stress {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPorts = 4;
constexpr int kCallers = 10, kWindowThreads = 6;
constexpr uint32_t kDefaultBoundMs = 5000;
// Sent by one thread of the host to another's window, which answers it with a call on any port.
constexpr UINT kCallMessage = WM_APP + 7;

// The longest call of each kind, for the summary.
class Longest {
public:
    void Note(const char* what, ULONGLONG ms)
    {
        const std::scoped_lock lock(m_lock);
        ULONGLONG& longest = m_ms[what];
        longest = std::max(longest, ms);
    }

    void Print() const
    {
        std::printf("longest calls:");
        for (const auto& [what, ms] : m_ms)
            std::printf(" %s %llu ms,", what.c_str(), ms);
        std::printf("\n");
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, ULONGLONG> m_ms;
};

// The calls of one thread. A window procedure may run inside a call of the same thread, while that call takes sent
// messages, so each depth of nesting has a slot of its own, and the outer call stays timed.
class Caller {
public:
    Caller(Watchdog& watchdog, Longest& longest, std::string name, uint32_t seed)
        : random(seed), m_watchdog(watchdog), m_longest(longest), m_name(std::move(name))
    {
    }

    // Whether a call of this thread is under way further up its stack.
    bool InsideACall() const { return m_depth > 0; }

    template <typename Call>
    auto Time(const char* what, int64_t argument, Call&& call)
    {
        if (m_slots.size() <= m_depth)
            m_slots.push_back(&m_watchdog.NewSlot(m_name + " depth " + std::to_string(m_depth)));
        Watchdog::Slot& slot = *m_slots[m_depth];
        ++m_depth;
        const ULONGLONG start = GetTickCount64();
        struct End {
            Caller& caller;
            const char* what;
            ULONGLONG start;
            ~End()
            {
                --caller.m_depth;
                caller.m_longest.Note(what, GetTickCount64() - start);
            }
        } end{*this, what, start};
        return slot.Time(what, argument, std::forward<Call>(call));
    }

    Random random;

private:
    Watchdog& m_watchdog;
    Longest& m_longest;
    const std::string m_name;
    std::vector<Watchdog::Slot*> m_slots;
    size_t m_depth = 0;
};

struct Counts {
    std::atomic<int64_t> calls = 0, windows = 0, opened = 0, closed = 0, fromWindowProcedures = 0, inSentMessages = 0,
                         insideCalls = 0, fromRuntime = 0, sentByHost = 0;
};

class WindowCalls {
public:
    WindowCalls(uint32_t seed, int seconds, uint32_t boundMs)
        : m_seed(seed), m_seconds(seconds), m_boundMs(boundMs), m_watchdog(boundMs), m_runtime(boundMs)
    {
        fs::create_directories(m_folder / "reports");
        // A copy of its own, so that its ini file reaches nothing else.
        fs::copy_file(test::BuiltLibrary(), m_folder / "Korvel.dll");
        m_korvel.emplace(m_folder / "Korvel.dll");
    }

    int Run();

private:
    struct WindowState {
        WindowCalls& host;
        Caller& caller;
        uint32_t port;
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static const char* WindowClass();

    // Each of these checks its result against what the header allows.
    void Register(Caller& caller, uint32_t port, HWND window);
    void Open(Caller& caller, uint32_t port);
    void Close(Caller& caller, uint32_t port);
    void AnyCall(Caller& caller, uint32_t port);
    void Expect(const char* what, uint32_t port, int32_t result, std::initializer_list<int32_t> allowed);

    void CallAtRandom(int index);
    void OwnWindows(int index);
    void ChangeIni(Random& random);
    bool TracesPass();
    void AwaitPassWithoutAnalysis();

    const uint32_t m_seed;
    const int m_seconds;
    const uint32_t m_boundMs;
    const test::TempFolder m_folder;
    std::optional<test::Library> m_korvel;
    Watchdog m_watchdog;
    const test::SendingRuntime m_runtime;
    Longest m_longest;
    Counts m_counts;
    int m_traces = 0;
    std::atomic<bool> m_finished = false;
    std::array<std::atomic<HWND>, kWindowThreads> m_windows{}; // each window thread's, null between windows
    std::array<std::atomic<bool>, kPorts> m_named{};           // a window has been given to the port
};

void WindowCalls::Expect(const char* what, uint32_t port, int32_t result, std::initializer_list<int32_t> allowed)
{
    ++m_counts.calls;
    if (std::ranges::find(allowed, result) == allowed.end())
        Fault("%s(%u) gave %d", what, port, result);
}

void WindowCalls::Register(Caller& caller, uint32_t port, HWND window)
{
    const int32_t result = caller.Time("KORVEL_SetDiagHwnd", port, [&] { return m_korvel->SetDiagHwnd(port, window); });
    // Its thread may have destroyed the window in between.
    if (result != KORVEL_OK && !(result == KORVEL_ERR_FAILED && !IsWindow(window)))
        Fault("KORVEL_SetDiagHwnd(%u) gave %d for a window that exists", port, result);
    if (result == KORVEL_OK)
        m_named[port] = true;
    ++m_counts.calls;
}

// A port is refused only while it has no window, or, from a procedure answering a message that another thread sent,
// while it is being closed.
void WindowCalls::Open(Caller& caller, uint32_t port)
{
    const bool hadWindow = m_named[port];
    const bool inSentMessage = InSendMessage();
    const int32_t result = caller.Time("KORVEL_OpenDiag", port, [&] { return m_korvel->OpenDiag(port); });
    if (hadWindow && !inSentMessage)
        Expect("KORVEL_OpenDiag", port, result, {KORVEL_OK});
    else
        Expect("KORVEL_OpenDiag", port, result, {KORVEL_OK, KORVEL_ERR_FAILED});
    m_counts.opened += result == KORVEL_OK;
}

void WindowCalls::Close(Caller& caller, uint32_t port)
{
    Expect("KORVEL_CloseDiag", port, caller.Time("KORVEL_CloseDiag", port, [&] { return m_korvel->CloseDiag(port); }),
           {KORVEL_OK});
    ++m_counts.closed;
}

void WindowCalls::AnyCall(Caller& caller, uint32_t port)
{
    Random& random = caller.random;
    switch (Uniform(random, 0, 19)) {
    case 0:
    case 1:
    case 2:
        return Open(caller, port);
    case 3:
    case 4:
        return Close(caller, port);
    case 5: {
        const uint32_t curve = Uniform(random, KORVEL_CURVE_AUXILIARY_TIME, KORVEL_CURVE_RENDER_TIME);
        return Expect("KORVEL_OverlayCurve", port,
                      caller.Time("KORVEL_OverlayCurve", port, [&] { return m_korvel->OverlayCurve(port, curve); }),
                      {KORVEL_OK, KORVEL_ERR_FAILED});
    }
    case 6: {
        const std::string path = (m_folder / "reports" / (std::to_string(port) + "_7_calls.txt")).string();
        return Expect(
            "KORVEL_ExportReport", port,
            caller.Time("KORVEL_ExportReport", port, [&] { return m_korvel->ExportReport(port, path.c_str()); }),
            {KORVEL_OK, KORVEL_ERR_FAILED});
    }
    case 7: {
        const int32_t id = Chance(random, 0.5) ? KORVEL_PARAM_ANOMALY_TIME_SUFFIX : KORVEL_PARAM_START_TIME_SUFFIX;
        return Expect("KORVEL_SetParam", port,
                      caller.Time("KORVEL_SetParam", port, [&] { return m_korvel->SetParam(port, id, "UTC", 3); }),
                      {KORVEL_OK, KORVEL_ERR_FAILED});
    }
    case 8:
    case 9:
        if (const HWND window = m_windows[Uniform(random, 0, kWindowThreads - 1)])
            Register(caller, port, window);
        return;
    case 11:
    case 12:
        if (const HWND window = m_windows[Uniform(random, 0, kWindowThreads - 1)]) {
            ++m_counts.sentByHost;
            if (Chance(random, 0.5)) {
                SendNotifyMessageA(window, kCallMessage, 0, 0);
            } else {
                DWORD_PTR ignored = 0;
                caller.Time("SendMessageTimeout", port, [&] {
                    return SendMessageTimeoutA(window, kCallMessage, 0, 0, SMTO_NORMAL, m_boundMs, &ignored);
                });
            }
        }
        return;
    case 10:
        return Expect("a log line", 0,
                      caller.Time("KORVEL_LogInfo", port,
                                  [&] { return test::Log(m_korvel->LogInfo, "PLAYER", "port:%u call\n", port); }),
                      {KORVEL_OK});
    default: {
        static constexpr int32_t kTypes[] = {KORVEL_STAT_RENDER_INTERVAL, KORVEL_STAT_FLOW_SENT_INTERVAL,
                                             KORVEL_STAT_RENDER_TIME, KORVEL_STAT_AUXILIARY_TIME,
                                             KORVEL_STAT_STREAM_ERROR};
        const int32_t type = kTypes[Uniform(random, 0, std::size(kTypes) - 1)];
        const int64_t value = Uniform(random, 20'000, 200'000);
        const int32_t frame = Uniform(random, 0, 100'000);
        return Expect("KORVEL_SendStatisticMessage", port,
                      caller.Time("KORVEL_SendStatisticMessage", port,
                                  [&] { return m_korvel->SendStatisticMessage(port, type, value, frame, 0, nullptr); }),
                      {KORVEL_OK, KORVEL_ERR_NOT_OPEN});
    }
    }
}

LRESULT CALLBACK WindowCalls::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    WindowCalls& host = state->host;
    Caller& caller = state->caller;
    const auto count = [&] {
        ++host.m_counts.fromWindowProcedures;
        if (InSendMessage())
            ++host.m_counts.inSentMessages;
        if (caller.InsideACall())
            ++host.m_counts.insideCalls;
    };
    switch (message) {
    case WM_NULL: // the graphics runtime's, as it works for a port on this window, or another's
        if (!InSendMessage() || !Chance(caller.random, 0.5))
            break;
        ++host.m_counts.fromRuntime;
        [[fallthrough]];
    case kCallMessage: // from another thread of the host
        count();
        host.AnyCall(caller, Uniform(caller.random, 0, kPorts - 1));
        return 0;
    case WM_TIMER:
        count();
        host.AnyCall(caller, Chance(caller.random, 0.7) ? state->port : Uniform(caller.random, 0, kPorts - 1));
        return 0;
    case WM_SIZE:
        count();
        host.Register(caller, state->port, window);
        if (Chance(caller.random, 0.2))
            host.Open(caller, state->port);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        count();
        host.AnyCall(caller, state->port);
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        count();
        if (Chance(caller.random, 0.5))
            host.AnyCall(caller, state->port);
        break; // on to DefWindowProc, which sends WM_SIZE
    case WM_DESTROY:
        count();
        host.Close(caller, state->port);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* WindowCalls::WindowClass()
{
    static const char* const name = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = "KorvelWindowCalls";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

void WindowCalls::CallAtRandom(int index)
{
    Caller caller(m_watchdog, m_longest, "caller " + std::to_string(index), m_seed * 31 + index);
    while (!m_finished) {
        AnyCall(caller, Uniform(caller.random, 0, kPorts - 1));
        Sleep(Uniform(caller.random, 0, 15));
    }
}

// Each thread keeps to a column of the display.
void WindowCalls::OwnWindows(int index)
{
    Caller caller(m_watchdog, m_longest, "window thread " + std::to_string(index), m_seed * 37 + index);
    Random& random = caller.random;
    const int left = index * (1920 / kWindowThreads);
    const auto pump = [&] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    };
    while (!m_finished) {
        WindowState state{*this, caller, static_cast<uint32_t>(Uniform(random, 0, kPorts - 1))};
        // At times large enough for the watcher to choose it.
        const HWND window = caller.Time("CreateWindowEx", index, [&] {
            return CreateWindowExA(0, WindowClass(), "video", WS_POPUP, left, Uniform(random, 0, 400),
                                   Uniform(random, 100, 500), Uniform(random, 100, 560), nullptr, nullptr, nullptr,
                                   nullptr);
        });
        if (!window) {
            Fault("no window could be made");
            return;
        }
        ++m_counts.windows;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
        caller.Time("ShowWindow", index, [&] { return ShowWindow(window, SW_SHOWNOACTIVATE); });
        SetTimer(window, 1, Uniform(random, 5, 40), nullptr);
        m_windows[index] = window;
        Register(caller, state.port, window);
        if (Chance(random, 0.7))
            Open(caller, state.port);

        for (const ULONGLONG end = GetTickCount64() + Uniform(random, 100, 1000); GetTickCount64() < end;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, Uniform(random, 1, 30), QS_ALLINPUT);
            pump();
            const int action = Uniform(random, 0, 9);
            if (action < 3) {
                const int width = Uniform(random, 40, 500), height = Uniform(random, 30, 560);
                caller.Time("SetWindowPos", state.port, [&] {
                    return SetWindowPos(window, nullptr, 0, 0, width, height,
                                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                });
            } else if (action < 5) {
                InvalidateRect(window, nullptr, FALSE);
            } else if (action < 6) {
                state.port = Uniform(random, 0, kPorts - 1);
                Register(caller, state.port, window);
            }
        }
        m_windows[index] = nullptr;
        caller.Time("DestroyWindow", state.port, [&] { return DestroyWindow(window); });
        pump();
    }
}

// Whether a trace line of PLAYER now reaches its file.
bool WindowCalls::TracesPass()
{
    const std::string line = "trace " + std::to_string(++m_traces) + "\n";
    test::Log(m_korvel->LogTrace, "PLAYER", "%s", line.c_str());
    return m_folder.Read("player.log").find(line) != std::string::npos;
}

// Returns once a whole pass of the watcher has read a file that opens no port. A pass reads the level first, so the
// pass that read one level is over once another pass has read the next.
void WindowCalls::AwaitPassWithoutAnalysis()
{
    const fs::path path = m_folder / "OstrelConfig.ini";
    for (const int level : {KORVEL_LEVEL_TRACE, KORVEL_LEVEL_INFO}) {
        std::ofstream(path, std::ios::binary) << "[DEBUG]\r\nloglevel=" << level << "\r\n";
        const ULONGLONG deadline = GetTickCount64() + 30'000;
        while (TracesPass() != (level == KORVEL_LEVEL_TRACE)) {
            if (GetTickCount64() > deadline) {
                Fault("the watcher read no level %d within 30 s", level);
                return;
            }
            Sleep(50);
        }
    }
    fs::remove(path);
}

void WindowCalls::ChangeIni(Random& random)
{
    const fs::path path = m_folder / "OstrelConfig.ini";
    if (Chance(random, 0.2)) {
        fs::remove(path);
        return;
    }
    std::ofstream(path, std::ios::binary) << "[DEBUG]\r\nenablegraphicsanalyze=" << Uniform(random, 0, 1)
                                          << "\r\ngraphicscurvetype=" << Uniform(random, 0, 3) << "\r\n";
}

int WindowCalls::Run()
{
    Caller main(m_watchdog, m_longest, "main", m_seed);
    m_korvel->SetPrintOptions("PLAYER", (m_folder / "player").string().c_str(), 256);
    m_korvel->SetLogLevel("PLAYER", KORVEL_LEVEL_INFO);
    std::vector<std::thread> threads;
    for (int index = 0; index < kCallers; ++index)
        threads.emplace_back([this, index] { CallAtRandom(index); });
    for (int index = 0; index < kWindowThreads; ++index)
        threads.emplace_back([this, index] { OwnWindows(index); });

    const ULONGLONG start = GetTickCount64();
    for (ULONGLONG nextReport = start + 10'000; GetTickCount64() < start + m_seconds * 1000ULL;) {
        ChangeIni(main.random);
        test::PumpMessages();
        Sleep(Uniform(main.random, 500, 3000));
        if (GetTickCount64() >= nextReport) {
            std::printf("%llu s: %lld calls, %lld from window procedures\n", (GetTickCount64() - start) / 1000,
                        m_counts.calls.load(), m_counts.fromWindowProcedures.load());
            std::fflush(stdout);
            nextReport += 10'000;
        }
    }
    fs::remove(m_folder / "OstrelConfig.ini");
    m_finished = true;
    for (std::thread& thread : threads)
        thread.join();
    // A pass of the watcher that began earlier may still open one.
    AwaitPassWithoutAnalysis();
    for (uint32_t port = 0; port < kPorts; ++port)
        Close(main, port);

    std::printf(
        "%lld calls, %lld of them from window procedures (%lld inside a sent message, %lld inside another call "
        "of their thread; %lld answering the runtime; %lld messages sent by the host); %lld windows, %lld ports "
        "opened, %lld closes\n",
        m_counts.calls.load(), m_counts.fromWindowProcedures.load(), m_counts.inSentMessages.load(),
        m_counts.insideCalls.load(), m_counts.fromRuntime.load(), m_counts.sentByHost.load(), m_counts.windows.load(),
        m_counts.opened.load(), m_counts.closed.load());
    if (m_counts.inSentMessages == 0 || m_counts.insideCalls == 0 || m_counts.fromRuntime == 0)
        Fault("no call nested: %lld inside a sent message, %lld inside another call, %lld answering the runtime",
              m_counts.inSentMessages.load(), m_counts.insideCalls.load(), m_counts.fromRuntime.load());
    m_longest.Print();
    std::printf("the runtime sent %d messages to windows' threads\n", m_runtime.Sent());
    if (m_runtime.Untaken() > 0)
        Fault("%d messages that the runtime sent to a window's thread were not taken", m_runtime.Untaken());
    if (!main.Time("a panel afterwards", 0, [&] { return DrawsAPanel(*m_korvel, 0); }))
        Fault("a port opened after the run draws no curve");
    main.Time("FreeLibrary", 0, [&] {
        m_korvel.reset();
        return 0;
    });
    return ExitCode();
}

} // namespace
} // namespace stress

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: windowcalls SEED SECONDS [BOUND_MS]\n");
        return 2;
    }
    const uint32_t seed = std::strtoul(argv[1], nullptr, 10);
    const int seconds = std::atoi(argv[2]);
    const uint32_t bound = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : stress::kDefaultBoundMs;
    std::printf("windowcalls: seed %u, %d seconds, calls bound to %u ms\n", seed, seconds, bound);
    std::fflush(stdout);
    return stress::RunAndReport("windowcalls", [&] { return stress::WindowCalls(seed, seconds, bound).Run(); });
}
