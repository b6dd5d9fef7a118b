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
// it, and the messages that the host's threads send to each other's windows (with SendMessageTimeout,
// SendNotifyMessage and SendMessageCallback), with calls on any port: so calls run inside other calls of their thread,
// and inside sent messages. The host's threads also resize and repaint each other's windows, and a procedure that is
// sent WM_SIZE or WM_PAINT so at times closes its port and opens it again, as a player that starts its diagnostics
// afresh for a new size does.
//
// Two more ports are each kept for one pair of threads, so that the stage their calls leave can be known: a window
// thread whose procedure runs a short sequence of opens and closes of the port on a message that a checking thread
// sends it (WM_SIZE from SetWindowPos, WM_PAINT from RedrawWindow, or a message of its own, sent, sent and answered
// at once with ReplyMessage, or sent without waiting), while the window thread itself calls on the four other ports.
// The checking thread then checks that the port is closed within BOUND_MS when the last call was a close, and open
// when it was an open. Their windows are too small for the watcher, which leaves them alone.
//
// The run fails, with a line naming the call, when any call has not returned within BOUND_MS (5000 by default; see
// watchdog.h), when a message that the runtime sent was not taken within BOUND_MS, on a result that the header does not
// allow (an open of a port that has a window always succeeds), when a kept port is left in the wrong stage, when no
// window procedure ran inside a Korvel call of its thread, when no message sent without waiting was answered, when no
// procedure closed and reopened a port inside a message whose sender waits, and when a port opened afterwards draws no
// curve.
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
// Ports kPorts and up: one for each pair of a window thread and a checking thread.
constexpr int kKeptPorts = 2;
constexpr int kCallers = 10, kWindowThreads = 6;
constexpr uint32_t kDefaultBoundMs = 5000;
// Sent by one thread of the host to another's window, which answers it with a call on any port. Its wParam says how.
constexpr UINT kCallMessage = WM_APP + 7;
enum Sending : WPARAM {
    kSentWaiting,
    kSentNotifying,
    kSentWithCallback
};
// Sent by a checking thread to its window thread's window, which answers it with the sequence of calls that waits.
// With wParam kReplyFirst the procedure answers the sender before it calls.
constexpr UINT kSequenceMessage = WM_APP + 8;
constexpr WPARAM kReplyFirst = 1;

// For SendMessageCallback: the answer comes back to the sending thread as it next takes messages, and is dropped.
void CALLBACK DropAnswer(HWND, UINT, ULONG_PTR, LRESULT) {}

// Whether this thread answers a message whose sender waits for the answer: not one from SendNotifyMessage or
// SendMessageCallback, nor one that the procedure has already answered with ReplyMessage.
bool SenderWaits()
{
    return (InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_REPLIED)) == ISMEX_SEND;
}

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

    // Whether a call of this thread, the host's own or Korvel's, is under way further up its stack.
    bool InsideACall() const { return m_depth > 0; }
    // While the thread answers the graphics runtime's message; see WindowProcedure.
    int answeringRuntime = 0;
    // Whether a Korvel call of this thread is: a procedure runs inside one only when Korvel lets it.
    bool InsideAKorvelCall() const { return m_korvelDepth > 0; }
    // As Time, for a call of Korvel's.
    template <typename Call>
    auto CallKorvel(const char* what, int64_t argument, Call&& call)
    {
        ++m_korvelDepth;
        struct End {
            size_t& depth;
            ~End() { --depth; }
        } end{m_korvelDepth};
        return Time(what, argument, std::forward<Call>(call));
    }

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
    size_t m_depth = 0, m_korvelDepth = 0;
};

struct Counts {
    std::atomic<int64_t> calls = 0, windows = 0, opened = 0, closed = 0, fromWindowProcedures = 0, inSentMessages = 0,
                         insideCalls = 0, insideKorvelCalls = 0, fromRuntime = 0, sentByHost = 0, notifies = 0,
                         callbacks = 0, reopensWhileSenderWaits = 0, sequences = 0, sequencesWhileSenderWaits = 0,
                         sequencesInsideKorvelCalls = 0, stageChecks = 0;
};

// The port of a window thread and a checking thread, which alone call on it. The checking thread publishes a sequence
// and sends the message that the window's procedure runs it on; the procedure marks it done.
struct KeptPort {
    enum class Trigger {
        Resize,          // WM_SIZE, from SetWindowPos
        Repaint,         // WM_PAINT, from RedrawWindow with RDW_UPDATENOW
        Send,            // kSequenceMessage, from SendMessageTimeout
        SendAndReply,    // likewise, answered with ReplyMessage before the calls
        Notify,          // kSequenceMessage, from SendNotifyMessage
        SendWithCallback // kSequenceMessage, from SendMessageCallback
    };
    static constexpr const char* kTriggerNames[] = {"SetWindowPos",       "RedrawWindow",
                                                    "SendMessageTimeout", "SendMessageTimeout and ReplyMessage",
                                                    "SendNotifyMessage",  "SendMessageCallback"};
    static constexpr int kLongest = 3;

    uint32_t port = 0;
    std::atomic<HWND> window = nullptr;
    // Written by the checking thread before it raises `published`.
    Trigger trigger = Trigger::Send;
    int length = 0;
    std::array<bool, kLongest> opens{}; // each call: an open, else a close
    std::atomic<int64_t> published = 0, done = 0;
    // The last sequence that the procedure began: a message that the procedure takes while it waits inside the
    // sequence, WM_PAINT among them, does not run it again.
    int64_t begun = 0;
    std::atomic<bool> checked = false; // the checking thread has ended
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
        KeptPort* kept = nullptr; // for the window of a kept port
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For each procedure that calls in.
    void CountProcedure(const Caller& caller);
    static LRESULT KeptWindowProcedure(WindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static const char* WindowClass();

    // Each of these checks its result against what the header allows.
    void Register(Caller& caller, uint32_t port, HWND window);
    void Open(Caller& caller, uint32_t port);
    void Close(Caller& caller, uint32_t port);
    // A close and then an open, from a procedure.
    void Reopen(Caller& caller, uint32_t port);
    void AnyCall(Caller& caller, uint32_t port);
    void Expect(const char* what, uint32_t port, int32_t result, std::initializer_list<int32_t> allowed);
    // Resizes or repaints a window of another thread, whose procedure is then sent WM_SIZE or WM_PAINT.
    void Disturb(Caller& caller, HWND window);

    void CallAtRandom(int index);
    void OwnWindows(int index);
    void OwnKeptWindow(KeptPort& kept, int index);
    void RunSequence(WindowState& state);
    void CheckStages(KeptPort& kept, int index);
    void Trigger(Caller& caller, KeptPort& kept, bool& wide);
    void ExpectStage(Caller& caller, const KeptPort& kept, bool open, const std::string& calls);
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
    std::array<std::atomic<HWND>, kWindowThreads> m_windows{};    // each window thread's, null between windows
    std::array<std::atomic<bool>, kPorts + kKeptPorts> m_named{}; // a window has been given to the port
    std::array<KeptPort, kKeptPorts> m_kept;
};

void WindowCalls::Expect(const char* what, uint32_t port, int32_t result, std::initializer_list<int32_t> allowed)
{
    ++m_counts.calls;
    if (std::ranges::find(allowed, result) == allowed.end())
        Fault("%s(%u) gave %d", what, port, result);
}

void WindowCalls::Register(Caller& caller, uint32_t port, HWND window)
{
    const int32_t result =
        caller.CallKorvel("KORVEL_SetDiagHwnd", port, [&] { return m_korvel->SetDiagHwnd(port, window); });
    // Its thread may have destroyed the window in between.
    if (result != KORVEL_OK && !(result == KORVEL_ERR_FAILED && !IsWindow(window)))
        Fault("KORVEL_SetDiagHwnd(%u) gave %d for a window that exists", port, result);
    if (result == KORVEL_OK)
        m_named[port] = true;
    ++m_counts.calls;
}

// A port is refused only while it has no window. Inside a message whose sender waits, an open that finds the port
// being closed succeeds too: the port opens again once the close is done.
void WindowCalls::Open(Caller& caller, uint32_t port)
{
    const bool hadWindow = m_named[port];
    const int32_t result = caller.CallKorvel("KORVEL_OpenDiag", port, [&] { return m_korvel->OpenDiag(port); });
    if (hadWindow)
        Expect("KORVEL_OpenDiag", port, result, {KORVEL_OK});
    else
        Expect("KORVEL_OpenDiag", port, result, {KORVEL_OK, KORVEL_ERR_FAILED});
    m_counts.opened += result == KORVEL_OK;
}

void WindowCalls::Close(Caller& caller, uint32_t port)
{
    Expect("KORVEL_CloseDiag", port,
           caller.CallKorvel("KORVEL_CloseDiag", port, [&] { return m_korvel->CloseDiag(port); }), {KORVEL_OK});
    ++m_counts.closed;
}

void WindowCalls::Reopen(Caller& caller, uint32_t port)
{
    const bool senderWaits = SenderWaits();
    Close(caller, port);
    Open(caller, port);
    m_counts.reopensWhileSenderWaits += senderWaits;
}

void WindowCalls::Disturb(Caller& caller, HWND window)
{
    if (Chance(caller.random, 0.5)) {
        const int width = Uniform(caller.random, 40, 500), height = Uniform(caller.random, 30, 560);
        caller.Time("SetWindowPos", 0, [&] {
            return SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    } else {
        caller.Time("RedrawWindow", 0,
                    [&] { return RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
    }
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
        return Expect(
            "KORVEL_OverlayCurve", port,
            caller.CallKorvel("KORVEL_OverlayCurve", port, [&] { return m_korvel->OverlayCurve(port, curve); }),
            {KORVEL_OK, KORVEL_ERR_FAILED});
    }
    case 6: {
        const std::string path = (m_folder / "reports" / (std::to_string(port) + "_7_calls.txt")).string();
        return Expect(
            "KORVEL_ExportReport", port,
            caller.CallKorvel("KORVEL_ExportReport", port, [&] { return m_korvel->ExportReport(port, path.c_str()); }),
            {KORVEL_OK, KORVEL_ERR_FAILED});
    }
    case 7: {
        const int32_t id = Chance(random, 0.5) ? KORVEL_PARAM_ANOMALY_TIME_SUFFIX : KORVEL_PARAM_START_TIME_SUFFIX;
        return Expect(
            "KORVEL_SetParam", port,
            caller.CallKorvel("KORVEL_SetParam", port, [&] { return m_korvel->SetParam(port, id, "UTC", 3); }),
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
            switch (Uniform(random, 0, 3)) {
            case 0:
                SendNotifyMessageA(window, kCallMessage, kSentNotifying, 0);
                break;
            case 1:
                SendMessageCallbackA(window, kCallMessage, kSentWithCallback, 0, DropAnswer, 0);
                break;
            default: {
                DWORD_PTR ignored = 0;
                caller.Time("SendMessageTimeout", port, [&] {
                    return SendMessageTimeoutA(window, kCallMessage, kSentWaiting, 0, SMTO_NORMAL, m_boundMs, &ignored);
                });
            }
            }
        }
        return;
    case 13:
        if (caller.answeringRuntime == 0)
            if (const HWND window = m_windows[Uniform(random, 0, kWindowThreads - 1)])
                Disturb(caller, window);
        return;
    case 10:
        return Expect("a log line", 0,
                      caller.CallKorvel("KORVEL_LogInfo", port,
                                        [&] { return test::Log(m_korvel->LogInfo, "PLAYER", "port:%u call\n", port); }),
                      {KORVEL_OK});
    default: {
        static constexpr int32_t kTypes[] = {KORVEL_STAT_RENDER_INTERVAL, KORVEL_STAT_FLOW_SENT_INTERVAL,
                                             KORVEL_STAT_RENDER_TIME, KORVEL_STAT_AUXILIARY_TIME,
                                             KORVEL_STAT_STREAM_ERROR};
        const int32_t type = kTypes[Uniform(random, 0, std::size(kTypes) - 1)];
        const int64_t value = Uniform(random, 20'000, 200'000);
        const int32_t frame = Uniform(random, 0, 100'000);
        return Expect(
            "KORVEL_SendStatisticMessage", port,
            caller.CallKorvel("KORVEL_SendStatisticMessage", port,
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
    const auto count = [&] { host.CountProcedure(caller); };
    if (state->kept)
        return KeptWindowProcedure(*state, window, message, wParam, lParam);
    switch (message) {
    case WM_NULL: // the graphics runtime's, as it works for a port on this window, or another's
        if (!InSendMessage() || !Chance(caller.random, 0.5))
            break;
        ++host.m_counts.fromRuntime;
        count();
        // Not a SetWindowPos or RedrawWindow of another thread's window here: under Wine such a resize or repaint,
        // asked while the stand-in runtime waits for this answer with Wine's Direct3D lock held, stalled the whole
        // host until the runtime gave up (one run in about ten), with every port's thread waiting for that lock. The
        // runtime of Wine itself sends no such message.
        ++caller.answeringRuntime;
        host.AnyCall(caller, Uniform(caller.random, 0, kPorts - 1));
        --caller.answeringRuntime;
        return 0;
    case kCallMessage: // from another thread of the host
        count();
        host.m_counts.notifies += wParam == kSentNotifying;
        host.m_counts.callbacks += wParam == kSentWithCallback;
        host.AnyCall(caller, Uniform(caller.random, 0, kPorts - 1));
        return 0;
    case WM_TIMER:
        count();
        host.AnyCall(caller, Chance(caller.random, 0.7) ? state->port : Uniform(caller.random, 0, kPorts - 1));
        return 0;
    case WM_SIZE:
        count();
        host.Register(caller, state->port, window);
        if (SenderWaits() && Chance(caller.random, 0.3))
            host.Reopen(caller, state->port);
        else if (Chance(caller.random, 0.2))
            host.Open(caller, state->port);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        count();
        if (SenderWaits() && Chance(caller.random, 0.3))
            host.Reopen(caller, state->port);
        else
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

void WindowCalls::CountProcedure(const Caller& caller)
{
    ++m_counts.fromWindowProcedures;
    if (InSendMessage())
        ++m_counts.inSentMessages;
    if (caller.InsideACall())
        ++m_counts.insideCalls;
    if (caller.InsideAKorvelCall())
        ++m_counts.insideKorvelCalls;
}

// Only the sequences of its checking thread call on the kept port; the runtime's messages are answered on the others.
LRESULT WindowCalls::KeptWindowProcedure(WindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const KeptPort& kept = *state.kept;
    // Asked once the window is painted: a RedrawWindow that comes before BeginPaint is answered by this WM_PAINT.
    const auto published = [&] { return kept.published != kept.begun; };
    switch (message) {
    case WM_NULL:
        if (!InSendMessage())
            break;
        ++state.host.m_counts.fromRuntime;
        state.host.CountProcedure(state.caller);
        state.host.AnyCall(state.caller, Uniform(state.caller.random, 0, kPorts - 1));
        return 0;
    case WM_SIZE:
        if (published() && kept.trigger == KeptPort::Trigger::Resize)
            state.host.RunSequence(state);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (published() && kept.trigger == KeptPort::Trigger::Repaint)
            state.host.RunSequence(state);
        return 0;
    }
    case kSequenceMessage:
        if (wParam == kReplyFirst)
            ReplyMessage(0);
        if (published())
            state.host.RunSequence(state);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WindowCalls::RunSequence(WindowState& state)
{
    KeptPort& kept = *state.kept;
    const int64_t sequence = kept.begun = kept.published;
    const bool senderWaits = SenderWaits();
    CountProcedure(state.caller);
    ++m_counts.sequences;
    m_counts.sequencesWhileSenderWaits += senderWaits;
    m_counts.sequencesInsideKorvelCalls += state.caller.InsideAKorvelCall();
    for (int index = 0; index < kept.length; ++index) {
        if (kept.opens[index])
            Open(state.caller, kept.port);
        else
            Close(state.caller, kept.port);
        const bool reopened = index > 0 && kept.opens[index] && !kept.opens[index - 1];
        m_counts.reopensWhileSenderWaits += reopened && senderWaits;
    }
    kept.done = sequence;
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

// Below the watcher's least side, in the bottom row of the display, which the window threads leave alone.
void WindowCalls::OwnKeptWindow(KeptPort& kept, int index)
{
    Caller caller(m_watchdog, m_longest, "kept window thread " + std::to_string(index), m_seed * 41 + index);
    WindowState state{*this, caller, kept.port, &kept};
    const HWND window = caller.Time("CreateWindowEx", index, [&] {
        return CreateWindowExA(0, WindowClass(), "kept", WS_POPUP, 400 * index, 960, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    });
    if (!window) {
        Fault("no window could be made");
        return;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    caller.Time("ShowWindow", index, [&] { return ShowWindow(window, SW_SHOWNOACTIVATE); });
    Register(caller, kept.port, window);
    kept.window = window;
    // Its own calls go to the other ports, so that the sequences run inside them at times.
    while (!kept.checked) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, Uniform(caller.random, 1, 20), QS_ALLINPUT);
        test::PumpMessages();
        AnyCall(caller, Uniform(caller.random, 0, kPorts - 1));
    }
    kept.window = nullptr;
    Close(caller, kept.port);
    caller.Time("DestroyWindow", kept.port, [&] { return DestroyWindow(window); });
}

// Publishes a sequence of opens and closes of the kept port, has its window's procedure run it, and checks the stage
// that it leaves. Now and then it goes on to the next sequence first, so that a sequence finds the port still being
// opened or closed by the one before; the check then looks at the last call of both.
void WindowCalls::CheckStages(KeptPort& kept, int index)
{
    Caller caller(m_watchdog, m_longest, "checking thread " + std::to_string(index), m_seed * 43 + index);
    Random& random = caller.random;
    struct End {
        KeptPort& kept;
        ~End() { kept.checked = true; }
    } end{kept};
    while (!kept.window && !m_finished)
        Sleep(10);
    bool wide = false, lastOpens = false;
    std::string calls;
    while (!m_finished) {
        kept.length = Uniform(random, 1, KeptPort::kLongest);
        for (int step = 0; step < kept.length; ++step) {
            kept.opens[step] = Chance(random, 0.5);
            calls += kept.opens[step] ? "open " : "close ";
        }
        lastOpens = kept.opens[kept.length - 1];
        kept.trigger = static_cast<KeptPort::Trigger>(Uniform(random, 0, std::size(KeptPort::kTriggerNames) - 1));
        calls += std::string("from ") + KeptPort::kTriggerNames[static_cast<int>(kept.trigger)] + "; ";
        const int64_t sequence = kept.published + 1;
        kept.published = sequence;
        Trigger(caller, kept, wide);
        // A message that its thread takes only as it next takes messages, or one sent without waiting.
        const ULONGLONG deadline = GetTickCount64() + 2 * m_boundMs;
        while (kept.done != sequence && GetTickCount64() < deadline) {
            test::PumpMessages();
            Sleep(1);
        }
        if (kept.done != sequence) {
            Fault("kept port %u: the procedure did not run %swithin %u ms", kept.port, calls.c_str(), 2 * m_boundMs);
            return;
        }
        if (Chance(random, 0.7)) {
            ExpectStage(caller, kept, lastOpens, calls);
            calls.clear();
        }
        Sleep(Uniform(random, 0, 10));
    }
    if (!calls.empty())
        ExpectStage(caller, kept, lastOpens, calls);
}

void WindowCalls::Trigger(Caller& caller, KeptPort& kept, bool& wide)
{
    const HWND window = kept.window;
    DWORD_PTR ignored = 0;
    switch (kept.trigger) {
    case KeptPort::Trigger::Resize:
        wide = !wide;
        caller.Time("SetWindowPos", kept.port, [&] {
            return SetWindowPos(window, nullptr, 0, 0, wide ? 260 : 200, 100,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        return;
    case KeptPort::Trigger::Repaint:
        caller.Time("RedrawWindow", kept.port,
                    [&] { return RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
        return;
    case KeptPort::Trigger::Send:
    case KeptPort::Trigger::SendAndReply: {
        const WPARAM reply = kept.trigger == KeptPort::Trigger::SendAndReply ? kReplyFirst : 0;
        caller.Time("SendMessageTimeout", kept.port, [&] {
            return SendMessageTimeoutA(window, kSequenceMessage, reply, 0, SMTO_NORMAL, m_boundMs, &ignored);
        });
        return;
    }
    case KeptPort::Trigger::Notify:
        SendNotifyMessageA(window, kSequenceMessage, 0, 0);
        return;
    case KeptPort::Trigger::SendWithCallback:
        SendMessageCallbackA(window, kSequenceMessage, 0, 0, DropAnswer, 0);
        return;
    }
}

// Statistics are refused while the port is being opened or closed, so a port still being opened for a close that
// follows would pass as closed: a curve, which waits for an open or close under way outside a sent message, tells
// the stage once it has settled.
void WindowCalls::ExpectStage(Caller& caller, const KeptPort& kept, bool open, const std::string& calls)
{
    const uint32_t port = kept.port;
    const int32_t expected = open ? KORVEL_OK : KORVEL_ERR_NOT_OPEN;
    const auto statistic = [&] {
        return caller.CallKorvel("KORVEL_SendStatisticMessage", port, [&] {
            return m_korvel->SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr);
        });
    };
    int32_t first = statistic();
    for (const ULONGLONG deadline = GetTickCount64() + m_boundMs; first != expected && GetTickCount64() < deadline;) {
        Sleep(2);
        first = statistic();
    }
    const int32_t curve = caller.CallKorvel("KORVEL_OverlayCurve", port,
                                            [&] { return m_korvel->OverlayCurve(port, KORVEL_CURVE_RENDER_INTERVAL); });
    const int32_t settled = statistic();
    ++m_counts.stageChecks;
    if (first != expected || curve != (open ? KORVEL_OK : KORVEL_ERR_FAILED) || settled != expected)
        Fault("kept port %u was left %s by %s(a statistic gave %d within %u ms, then a curve %d and a statistic %d)",
              port, open ? "closed" : "open", calls.c_str(), first, m_boundMs, curve, settled);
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
    std::vector<std::thread> checkers;
    for (int index = 0; index < kKeptPorts; ++index) {
        KeptPort& kept = m_kept[index];
        kept.port = kPorts + index;
        threads.emplace_back([this, &kept, index] { OwnKeptWindow(kept, index); });
        checkers.emplace_back([this, &kept, index] { CheckStages(kept, index); });
    }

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
    for (std::thread& thread : checkers)
        thread.join();
    for (std::thread& thread : threads)
        thread.join();
    // A pass of the watcher that began earlier may still open one.
    AwaitPassWithoutAnalysis();
    for (uint32_t port = 0; port < kPorts; ++port)
        Close(main, port);

    const Counts& counts = m_counts;
    std::printf(
        "%lld calls, %lld of them from window procedures (%lld inside a sent message, %lld inside another call "
        "of their thread, %lld inside a Korvel call of their thread; %lld answering the runtime; %lld messages sent by "
        "the host, %lld answered without a sender waiting and %lld with a callback; %lld closes and reopens inside a "
        "message whose sender waits); %lld windows, %lld ports opened, %lld "
        "closes\n",
        counts.calls.load(), counts.fromWindowProcedures.load(), counts.inSentMessages.load(),
        counts.insideCalls.load(), counts.insideKorvelCalls.load(), counts.fromRuntime.load(), counts.sentByHost.load(),
        counts.notifies.load(), counts.callbacks.load(), counts.reopensWhileSenderWaits.load(), counts.windows.load(),
        counts.opened.load(), counts.closed.load());
    std::printf("kept ports: %lld sequences (%lld inside a message whose sender waits, %lld inside a Korvel call of "
                "their thread), %lld stages checked\n",
                counts.sequences.load(), counts.sequencesWhileSenderWaits.load(),
                counts.sequencesInsideKorvelCalls.load(), counts.stageChecks.load());
    if (counts.inSentMessages == 0 || counts.insideKorvelCalls == 0 || counts.fromRuntime == 0)
        Fault("no call nested: %lld inside a sent message, %lld inside a Korvel call, %lld answering the runtime",
              counts.inSentMessages.load(), counts.insideKorvelCalls.load(), counts.fromRuntime.load());
    if (counts.notifies == 0 || counts.callbacks == 0)
        Fault("%lld messages sent without waiting and %lld with a callback were answered", counts.notifies.load(),
              counts.callbacks.load());
    if (counts.reopensWhileSenderWaits == 0 || counts.sequencesWhileSenderWaits == 0 || counts.stageChecks == 0)
        Fault(
            "%lld closes and reopens and %lld kept sequences inside a message whose sender waits, %lld stages checked",
            counts.reopensWhileSenderWaits.load(), counts.sequencesWhileSenderWaits.load(), counts.stageChecks.load());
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
