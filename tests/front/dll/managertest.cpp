// How the ports of one library meet: each opens, closes and takes its statistics without waiting for another.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/importpatch.h"
#include "support/sendingruntime.h"

namespace test {
namespace {

using namespace testing;

// What the calls of a patched system function on one thread do: pass, fail, or wait until let go.
class ThreadRule {
public:
    enum class Act {
        Pass,
        Fail,
        Hold
    };

    // Also forgets an earlier hold and its letting go, so that a test run again holds as it did the first time.
    void Set(Act act, DWORD thread = GetCurrentThreadId())
    {
        ResetEvent(m_letGo.get());
        m_holding = false;
        m_held = 0;
        m_act = act;
        m_thread = thread;
    }

    // For the replacement: whether to fail this call, once it has been held for as long as it is to be. A rule for
    // thread 0 holds for every thread.
    bool Fails()
    {
        if (m_thread != 0 && GetCurrentThreadId() != m_thread)
            return false;
        if (m_act == Act::Hold) {
            ++m_held;
            m_holding = true;
            WaitForSingleObject(m_letGo.get(), INFINITE);
        }
        return m_act == Act::Fail;
    }

    bool IsHolding() const { return m_holding; }
    // Whether a call of this thread would be held now.
    bool Holds() const { return m_act == Act::Hold && (m_thread == 0 || GetCurrentThreadId() == m_thread); }
    // How many calls it has held since it was set.
    int Held() const { return m_held; }
    void LetGo() { SetEvent(m_letGo.get()); }

private:
    std::atomic<Act> m_act = Act::Pass;
    std::atomic<DWORD> m_thread = 0;
    std::atomic<bool> m_holding = false;
    std::atomic<int> m_held = 0;
    const platform::UniqueHandle m_letGo{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

// Each port's worker is a thread of a pool of its own, and its wake-up an event; a report is written with WriteFile.
// A panel looks up its window's thread as it is made, to watch the window with a hook there, and gives the hook up as
// it is destroyed once no port names the window.
// A panel checks that its window is still there before each frame.
// A report's file is made with CreateFileW.
ThreadRule g_pools, g_events, g_writes, g_threadLookups, g_unhooks, g_windowChecks, g_fileCreations;
void *g_createThreadpool, *g_createEvent, *g_writeFile, *g_windowThread, *g_unhook, *g_isWindow, *g_createFile;

PTP_POOL WINAPI RuledCreateThreadpool(PVOID reserved)
{
    return g_pools.Fails() ? nullptr : reinterpret_cast<decltype(&CreateThreadpool)>(g_createThreadpool)(reserved);
}

HANDLE WINAPI RuledCreateEvent(SECURITY_ATTRIBUTES* security, BOOL manual, BOOL initial, const char* name)
{
    return g_events.Fails() ? nullptr
                            : reinterpret_cast<decltype(&CreateEventA)>(g_createEvent)(security, manual, initial, name);
}

BOOL WINAPI RuledWriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped)
{
    return !g_writes.Fails() &&
           reinterpret_cast<decltype(&WriteFile)>(g_writeFile)(file, bytes, size, written, overlapped);
}

DWORD WINAPI RuledWindowThread(HWND window, DWORD* process)
{
    return g_threadLookups.Fails()
               ? 0
               : reinterpret_cast<decltype(&GetWindowThreadProcessId)>(g_windowThread)(window, process);
}

BOOL WINAPI RuledUnhookWindowsHook(HHOOK hook)
{
    return !g_unhooks.Fails() && reinterpret_cast<decltype(&UnhookWindowsHookEx)>(g_unhook)(hook);
}

HANDLE WINAPI RuledCreateFile(const wchar_t* path, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                              DWORD disposition, DWORD attributes, HANDLE model)
{
    return g_fileCreations.Fails() ? INVALID_HANDLE_VALUE
                                   : reinterpret_cast<decltype(&CreateFileW)>(g_createFile)(
                                         path, access, sharing, security, disposition, attributes, model);
}

// While set, a window check that was held then sends the window's thread a message and waits for it to be taken, for
// up to 40 s, as Windows' graphics runtime may while it presents a frame into a window of another thread.
std::atomic<bool> g_askAfterHold = false;
std::atomic<int> g_asked = 0, g_untaken = 0;

BOOL WINAPI RuledIsWindow(HWND window)
{
    const bool asks = g_askAfterHold && g_windowChecks.Holds();
    if (g_windowChecks.Fails())
        return FALSE;
    if (asks && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        ++g_asked;
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 40'000, &ignored))
            ++g_untaken;
    }
    return reinterpret_cast<decltype(&IsWindow)>(g_isWindow)(window);
}

class Ports : public Test {
protected:
    Ports()
    {
        g_pools.Set(ThreadRule::Act::Pass);
        g_events.Set(ThreadRule::Act::Pass);
        g_writes.Set(ThreadRule::Act::Pass);
        g_fileCreations.Set(ThreadRule::Act::Pass);
    }

    // Every call on port 0 that a host makes while it plays, answered while `busy` holds port 1 up on another thread,
    // once `ready` too.
    void ExpectPort0Answers(
        const std::function<void()>& busy, ThreadRule& holding,
        const std::function<bool()>& ready = [] { return true; })
    {
        std::atomic<bool> done = false;
        // Whatever it does with port 1's window may need this thread, which owns the window, to take its messages.
        const std::jthread other([&] {
            busy();
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return holding.IsHolding() && ready(); }));
        std::atomic<bool> answered = false;
        std::jthread player([&] {
            EXPECT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr), 0);
            EXPECT_EQ(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), 0);
            EXPECT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC", 3), 0);
            EXPECT_EQ(korvel.ExportReport(0, (folder / "0.txt").string().c_str()), 0);
            EXPECT_EQ(korvel.SetDiagHwnd(2, windows[0].Handle()), 0);
            answered = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return answered.load(); })) << "port 0 waited for port 1";
        holding.LetGo();
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    }

    const TempFolder folder;
    const Window windows[2] = {{320, 180}, {320, 180, 320}};
    const Library korvel;
};

TEST_F(Ports, NoneWaitsForAnotherToOpen)
{
    const ImportPatch patch(korvel.Handle(), "CreateThreadpool", reinterpret_cast<void*>(&RuledCreateThreadpool),
                            g_createThreadpool);
    const Port port(korvel, 0, windows[0].Handle());
    ASSERT_EQ(korvel.SetDiagHwnd(1, windows[1].Handle()), 0);
    ExpectPort0Answers(
        [&] {
            g_pools.Set(ThreadRule::Act::Hold);
            EXPECT_EQ(korvel.OpenDiag(1), 0);
        },
        g_pools);
    port.Close();
}

TEST_F(Ports, NoneWaitsForAnotherToClose)
{
    const ImportPatch patch(korvel.Handle(), "WriteFile", reinterpret_cast<void*>(&RuledWriteFile), g_writeFile);
    const Port port(korvel, 0, windows[0].Handle()), closing(korvel, 1, windows[1].Handle());
    closing.ReportTo(folder / "1.txt");
    ExpectPort0Answers(
        [&] {
            // The port's own thread writes the report.
            g_writes.Set(ThreadRule::Act::Hold, 0);
            closing.Close();
        },
        g_writes);
    port.Close();
    EXPECT_THAT(folder.Read("1.txt"), StartsWith("Video Analisis Report\n"));
}

// Port 1's report file is made on a slow share, and another thread sets port 1's curve and text meanwhile. Those held
// the manager's lock while they waited for the lock under which the file was being made, and every port waited.
TEST_F(Ports, NoneWaitsForAnotherToMakeItsReportFile)
{
    const ImportPatch patch(korvel.Handle(), "CreateFileW", reinterpret_cast<void*>(&RuledCreateFile), g_createFile);
    const Port port(korvel, 0, windows[0].Handle()), reporting(korvel, 1, windows[1].Handle());
    std::atomic<bool> settingsBegun = false, settingsTaken = false;
    std::jthread settings;
    ExpectPort0Answers(
        [&] {
            g_fileCreations.Set(ThreadRule::Act::Hold);
            settings = std::jthread([&] {
                WaitUntil([] { return g_fileCreations.IsHolding(); });
                settingsBegun = true;
                EXPECT_EQ(korvel.OverlayCurve(1, KORVEL_CURVE_RENDER_INTERVAL), 0);
                EXPECT_EQ(korvel.SetParam(1, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC", 3), 0);
                settingsTaken = true;
            });
            reporting.ReportTo(folder / "1.txt");
        },
        g_fileCreations,
        [&] {
            if (!settingsBegun)
                return false;
            Sleep(100); // for the settings to wait, if they do
            return true;
        });
    settings.join();
    EXPECT_TRUE(settingsTaken);
    g_fileCreations.Set(ThreadRule::Act::Pass);
    reporting.Close();
    port.Close();
    EXPECT_THAT(folder.Read("1.txt"), StartsWith("Video Analisis Report\n"));
}

// The runtime may send a message to a window's thread as it makes a swap chain for that window on another thread. This
// thread owns both windows, and closes port 0, without having taken messages, just as port 1's panel is being made for
// its window. The close waited for the lock under which that panel was being made, and the making for this thread's
// message: neither ever ended.
TEST_F(Ports, ACloseOnTheThreadOfAWindowThatAnotherOpenNeedsTakesItsMessages)
{
    const Port port(korvel, 0, windows[0].Handle());
    const SendingRuntime runtime;
    std::optional<Port> other;
    std::atomic<bool> opened = false;
    const std::jthread opening([&] {
        other.emplace(korvel, 1, windows[1].Handle());
        opened = true;
    });
    // As a busy thread does: not a message taken.
    for (const ULONGLONG end = GetTickCount64() + 20'000; !runtime.IsSending() && GetTickCount64() < end;)
        Sleep(1);
    ASSERT_TRUE(runtime.IsSending()) << "the open sent this thread no message";
    port.Close();
    EXPECT_TRUE(WaitUntil([&] { return opened.load(); }));
    EXPECT_EQ(runtime.Untaken(), 0) << "the close took no message while it waited";

    other->Show(KORVEL_CURVE_RENDER_INTERVAL);
    other->Play(20);
    EXPECT_TRUE(windows[1].Shows(HasCurve));
    other->Close();
}

// A port is opened while its window, on a thread where no panel was, is being destroyed: the thread sits in the
// window's WM_DESTROY, taking sent messages. The destruction had begun unseen, and the panel was made on the window
// and drawn into it; Wine then turned to the window from its own thread as it went, and the X server ended the
// process. A swap chain made for the window would have the runtime ask for its area.
TEST_F(Ports, OneOpenedAsItsWindowIsDestroyedOnAThreadWithoutPanelsMakesNoPanelOnIt)
{
    static HANDLE s_destroying = nullptr, s_opened = nullptr;
    static WNDPROC s_previous = nullptr;
    const platform::UniqueHandle destroying{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    const platform::UniqueHandle opened{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    s_destroying = destroying.get();
    s_opened = opened.get();
    std::atomic<HWND> window = nullptr;
    std::jthread owner([&] {
        const HWND made = MakeShownWindow(320, 180, 700);
        s_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                if (message == WM_DESTROY) {
                    SetEvent(s_destroying);
                    WaitUntil([] { return WaitForSingleObject(s_opened, 0) == WAIT_OBJECT_0; });
                }
                return CallWindowProcA(s_previous, hwnd, message, wParam, lParam);
            })));
        window = made;
        WaitUntil([&] { return window == nullptr; });
        DestroyWindow(made);
    });
    ASSERT_TRUE(WaitUntil([&] { return window.load() != nullptr; }));
    ASSERT_EQ(korvel.SetDiagHwnd(0, window), 0);
    // Under Wine a thread learns of a hook that another thread set for it from the next message that it is given.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &ignored));
    const SendingRuntime runtime;
    window = nullptr; // the owner destroys it now
    ASSERT_EQ(WaitForSingleObject(destroying.get(), 20'000), WAIT_OBJECT_0);
    EXPECT_EQ(korvel.OpenDiag(0), KORVEL_OK);
    EXPECT_EQ(runtime.Sent(), 0) << "a swap chain was made for the window";
    SetEvent(opened.get());
    owner.join();
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
}

// A call from a window procedure of the thread that is opening or closing the same port, as a player's close on
// WM_DESTROY or open on WM_SIZE may come, now that such a thread takes sent messages while it waits. Both gave 0 and
// did nothing: a port that its host had closed stayed open, and one that it had opened stayed closed.
class Reentry : public Ports {
protected:
    // The window procedure of windows[0] runs `call` when another thread sends it WM_APP while `holding` holds up the
    // port's worker, and `outer` runs on this thread.
    int32_t CallInside(const std::function<int32_t()>& outer, ThreadRule& holding, std::function<int32_t()> call)
    {
        Arm(std::move(call));
        holding.Set(ThreadRule::Act::Hold, 0);
        const std::jthread sender([&] {
            if (WaitUntil([&] { return holding.IsHolding(); }))
                SendCallThenLetGo(holding);
            else
                LetGo(holding);
        });
        return RunOuter(outer);
    }

    // As CallInside, while `busy` runs on another thread and is held up by `holding`, so that `outer` waits behind it.
    // With heldFirst, `holding` holds before `busy` begins.
    int32_t CallInsideWhileBusy(const std::function<int32_t()>& busy, ThreadRule& holding, bool heldFirst,
                                const std::function<int32_t()>& outer, std::function<int32_t()> call,
                                int32_t& busyResult)
    {
        Arm(std::move(call));
        holding.Set(ThreadRule::Act::Hold, 0);
        if (heldFirst) {
            EXPECT_TRUE(WaitUntil([&] { return holding.IsHolding(); }));
        }
        std::atomic<int32_t> busyDone = 99;
        std::jthread other([&] { busyDone = busy(); });
        EXPECT_TRUE(WaitUntil([&] { return holding.IsHolding(); }));
        Sleep(200); // for `busy` to be under way
        std::jthread sender([&] {
            WaitUntil([&] { return s_inOuter.load(); });
            Sleep(100); // for the outer call to be waiting
            SendCallThenLetGo(holding);
        });
        const int32_t result = RunOuter(outer);
        sender.join();
        other.join();
        busyResult = busyDone;
        return result;
    }

    // The procedure of windows[0] runs `call` on the next WM_APP. It is subclassed once: a second time would make the
    // procedure its own predecessor.
    void Arm(std::function<int32_t()> call)
    {
        s_call = std::move(call);
        s_inOuter = false;
        s_calledInside = false;
        const auto procedure = reinterpret_cast<LONG_PTR>(&Procedure);
        if (GetWindowLongPtrA(windows[0].Handle(), GWLP_WNDPROC) != procedure)
            s_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(windows[0].Handle(), GWLP_WNDPROC, procedure));
    }

    void SendCallThenLetGo(ThreadRule& holding)
    {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(windows[0].Handle(), WM_APP, 0, 0, SMTO_NORMAL, 10'000, &ignored);
        LetGo(holding);
    }

    static void LetGo(ThreadRule& holding)
    {
        holding.Set(ThreadRule::Act::Pass, 0);
        holding.LetGo();
    }

    static int32_t RunOuter(const std::function<int32_t()>& outer)
    {
        s_inOuter = true;
        const int32_t result = outer();
        s_inOuter = false;
        return result;
    }

    bool IsOpen(uint32_t port) const
    {
        return korvel.SendStatisticMessage(port, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr) == KORVEL_OK;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_APP)
            return CallWindowProcA(s_previous, window, message, wParam, lParam);
        s_calledInside = s_inOuter.load();
        s_innerResult = s_call();
        return 0;
    }

    static inline std::function<int32_t()> s_call;
    static inline WNDPROC s_previous = nullptr;
    static inline std::atomic<bool> s_inOuter = false, s_calledInside = false;
    static inline std::atomic<int32_t> s_innerResult = 0;
};

TEST_F(Reentry, ACloseDuringItsThreadsOpenClosesThePortOnceItIsOpen)
{
    const ImportPatch patch(korvel.Handle(), "GetWindowThreadProcessId", reinterpret_cast<void*>(&RuledWindowThread),
                            g_windowThread);
    ASSERT_EQ(korvel.SetDiagHwnd(0, windows[0].Handle()), 0);
    const int32_t opened =
        CallInside([&] { return korvel.OpenDiag(0); }, g_threadLookups, [&] { return korvel.CloseDiag(0); });
    EXPECT_EQ(opened, KORVEL_OK);
    EXPECT_TRUE(s_calledInside) << "the open took no sent message";
    EXPECT_EQ(s_innerResult, KORVEL_OK);
    EXPECT_FALSE(IsOpen(0));

    Port port(korvel, 0, windows[0].Handle());
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    port.Play(20);
    EXPECT_TRUE(windows[0].Shows(HasCurve));
    port.Close();
}

TEST_F(Reentry, AnOpenDuringItsThreadsCloseOpensThePortOnceItIsClosed)
{
    const ImportPatch patch(korvel.Handle(), "UnhookWindowsHookEx", reinterpret_cast<void*>(&RuledUnhookWindowsHook),
                            g_unhook);
    const Port port(korvel, 0, windows[0].Handle());
    port.ReportTo(folder / "0.txt");
    // Once the port names a window of another thread, the panel's hook is the last one on this thread.
    const platform::UniqueHandle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<HWND> elsewhere = nullptr;
    const std::jthread owner([&] {
        elsewhere = MakeShownWindow(64, 64, 900);
        WaitUntil([&] { return WaitForSingleObject(done.get(), 0) == WAIT_OBJECT_0; });
        DestroyWindow(elsewhere);
    });
    ASSERT_TRUE(WaitUntil([&] { return elsewhere.load() != nullptr; }));
    ASSERT_EQ(korvel.SetDiagHwnd(0, elsewhere), 0);
    const int32_t closed =
        CallInside([&] { return korvel.CloseDiag(0); }, g_unhooks, [&] { return korvel.OpenDiag(0); });
    EXPECT_EQ(closed, KORVEL_OK);
    EXPECT_TRUE(s_calledInside) << "the close took no sent message";
    EXPECT_EQ(s_innerResult, KORVEL_OK);
    EXPECT_TRUE(WaitUntil([&] { return IsOpen(0); })) << "the thread's last call on the port was an open";
    EXPECT_THAT(folder.Read("0.txt"), StartsWith("Video Analisis Report\n"));
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
    EXPECT_FALSE(IsOpen(0));
    SetEvent(done.get());
}

TEST_F(Reentry, ACloseAndThenAnOpenDuringItsThreadsOpenLeaveThePortOpen)
{
    const ImportPatch patch(korvel.Handle(), "GetWindowThreadProcessId", reinterpret_cast<void*>(&RuledWindowThread),
                            g_windowThread);
    ASSERT_EQ(korvel.SetDiagHwnd(0, windows[0].Handle()), 0);
    int32_t statistic = 0, opened = 0;
    const int32_t outer =
        CallInside([&] { return korvel.OpenDiag(0); }, g_threadLookups,
                   [&] {
                       const int32_t closed = korvel.CloseDiag(0);
                       statistic = korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr);
                       opened = korvel.OpenDiag(0);
                       return closed;
                   });
    EXPECT_TRUE(s_calledInside) << "the open took no sent message";
    EXPECT_EQ(outer, KORVEL_OK);
    EXPECT_EQ(s_innerResult, KORVEL_OK);
    EXPECT_EQ(statistic, KORVEL_ERR_NOT_OPEN);
    EXPECT_EQ(opened, KORVEL_OK);
    EXPECT_TRUE(IsOpen(0)) << "the host's last call on the port was an open";
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
}

// This thread's open waits behind another thread's close of the port, and a procedure of this thread closes the port
// meanwhile. The close ran first and found the port closed, and the open then opened it: the host's last call was the
// close. And the other way round, a close waiting behind another's open, and an open inside it.
TEST_F(Reentry, AnOpenOrCloseInsideThisThreadsWaitForThePortIsTheOneThatCounts)
{
    const ImportPatch windowChecks(korvel.Handle(), "IsWindow", reinterpret_cast<void*>(&RuledIsWindow), g_isWindow);
    const ImportPatch threadLookups(korvel.Handle(), "GetWindowThreadProcessId",
                                    reinterpret_cast<void*>(&RuledWindowThread), g_windowThread);
    ASSERT_EQ(korvel.SetDiagHwnd(0, windows[0].Handle()), 0);
    ASSERT_EQ(korvel.OpenDiag(0), 0);
    ASSERT_EQ(korvel.ExportReport(0, (folder / "0.txt").string().c_str()), 0);
    int32_t closed = 99;
    // The other thread's close waits for the worker's frame.
    const int32_t opened =
        CallInsideWhileBusy([&] { return korvel.CloseDiag(0); }, g_windowChecks, true,
                            [&] { return korvel.OpenDiag(0); }, [&] { return korvel.CloseDiag(0); }, closed);
    EXPECT_TRUE(s_calledInside) << "the open took no sent message";
    EXPECT_EQ(closed, KORVEL_OK);
    EXPECT_EQ(opened, KORVEL_OK);
    EXPECT_EQ(s_innerResult, KORVEL_OK);
    EXPECT_FALSE(IsOpen(0)) << "the port's last call on this thread was a close";
    EXPECT_THAT(folder.Read("0.txt"), StartsWith("Video Analisis Report\n"));

    // The other thread's open waits for the worker to make the panel.
    int32_t reopened = 99;
    const int32_t closedAgain =
        CallInsideWhileBusy([&] { return korvel.OpenDiag(0); }, g_threadLookups, false,
                            [&] { return korvel.CloseDiag(0); }, [&] { return korvel.OpenDiag(0); }, reopened);
    EXPECT_TRUE(s_calledInside) << "the close took no sent message";
    EXPECT_EQ(reopened, KORVEL_OK);
    EXPECT_EQ(closedAgain, KORVEL_OK);
    EXPECT_EQ(s_innerResult, KORVEL_OK);
    EXPECT_TRUE(IsOpen(0)) << "the port's last call on this thread was an open";
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
}

// A thread names a window and ends, and its record stays, since no port names another window. A later thread that got
// the same id would find the record and go without a hook: its window's destruction would go unseen, and a port opened
// from the window's WM_DESTROY would make a panel on the dying window, which the runtime's asking for its area shows.
// The record keeps the ended thread's handle open, so that no thread gets its id; and none of the 3000 started here
// does, so on sound code the scenario never runs and the expectations at the end hold of themselves. What the test
// holds is that the id does not come back: the scenario runs only in a thread that got it, which found the record, and
// so fails. With a record that let go of the handle, the id came back to the 461st thread, and a swap chain was made
// for the dying window.
TEST_F(Ports, AThreadThatGetsTheIdOfOneThatNamedAWindowStillHasItsDestructionsSeen)
{
    static std::atomic<int32_t> s_opened = 99;
    static WNDPROC s_previous = nullptr;
    static const Library* s_korvel = nullptr;
    s_korvel = &korvel;
    std::atomic<DWORD> first = 0;
    std::thread([&] {
        const HWND window = MakeShownWindow(64, 64, 900);
        EXPECT_EQ(korvel.SetDiagHwnd(2, window), 0);
        DestroyWindow(window);
        first = GetCurrentThreadId();
    }).join();
    const SendingRuntime runtime;
    int threads = 0, reused = 0;
    for (; threads < 3000 && reused == 0; ++threads) {
        std::thread([&] {
            if (GetCurrentThreadId() != first)
                return;
            ++reused;
            const HWND window = MakeShownWindow(320, 180, 700);
            s_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                window, GWLP_WNDPROC,
                reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                    if (message == WM_DESTROY)
                        s_opened = s_korvel->OpenDiag(3);
                    return CallWindowProcA(s_previous, hwnd, message, wParam, lParam);
                })));
            EXPECT_EQ(korvel.SetDiagHwnd(3, window), 0);
            PumpMessages();
            DestroyWindow(window);
        }).join();
    }
    std::printf("%d threads started; %d of them had the id of the first\n", threads, reused);
    if (reused > 0) {
        EXPECT_EQ(s_opened, KORVEL_OK);
    }
    EXPECT_EQ(runtime.Sent(), 0) << "a swap chain was made for the dying window";
    EXPECT_EQ(korvel.CloseDiag(3), KORVEL_OK);
}

// A window on a thread of its own, which takes its messages. Its procedure runs a call of the test's on WM_APP, and on
// the WM_NULL that the sending runtime sends once armed.
class WindowThread {
public:
    explicit WindowThread(int x)
    {
        m_thread = std::jthread([this, x] {
            std::optional<Window> window;
            window.emplace(320, 180, x);
            SetWindowLongPtrA(window->Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(window->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
            m_window = &*window;
            while (!m_stop) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                PumpMessages();
            }
            m_window = nullptr;
        });
        WaitUntil([&] { return m_window.load() != nullptr; });
    }

    ~WindowThread() { m_stop = true; }

    const Window& View() const { return *m_window; }
    HWND Handle() const { return m_window.load()->Handle(); }

    void OnApp(std::function<void()> call) { m_onApp = std::move(call); }
    // For WM_APP + 1, which is to be posted.
    void OnPosted(std::function<void()> call) { m_onPosted = std::move(call); }
    // For the next message that the runtime sends.
    void OnRuntimeMessage(std::function<void()> call)
    {
        m_onRuntime = std::move(call);
        m_armed = true;
    }
    // For the next `message` that another thread sends, such as the WM_SIZE of its SetWindowPos, before the window's
    // own procedure sees it.
    void OnSent(UINT message, std::function<void()> call)
    {
        m_onSent = std::move(call);
        m_sentMessage = message;
    }
    int Calls() const { return m_calls; }

private:
    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
        if (message == WM_APP + 1 && self->m_onPosted) {
            self->m_onPosted();
            ++self->m_calls;
            return 0;
        }
        if (message == WM_APP && self->m_onApp) {
            self->m_onApp();
            ++self->m_calls;
            return 0;
        }
        if (message == self->m_sentMessage && InSendMessage() && self->m_onSent) {
            self->m_sentMessage = 0;
            self->m_onSent();
            ++self->m_calls;
        }
        if (message == WM_NULL && InSendMessage() && self->m_armed.exchange(false)) {
            self->m_onRuntime();
            ++self->m_calls;
            return 0;
        }
        return CallWindowProcA(self->m_previous, handle, message, wParam, lParam);
    }

    std::atomic<Window*> m_window = nullptr;
    std::atomic<bool> m_stop = false, m_armed = false;
    std::atomic<int> m_calls = 0;
    std::atomic<UINT> m_sentMessage = 0;
    WNDPROC m_previous = nullptr;
    std::function<void()> m_onApp, m_onPosted, m_onRuntime, m_onSent;
    std::jthread m_thread;
};

// Under Wine a thread learns of a hook that another thread set for it from the next message that it is given.
void NameWindow(const Library& korvel, uint32_t port, HWND window)
{
    ASSERT_EQ(korvel.SetDiagHwnd(port, window), 0);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &ignored));
}

using Nesting = Reentry;

// Another thread opens the port of this window, and the runtime sends the window's thread a message as it makes the
// panel's swap chain; the window's procedure answers it with a call on the same port. That call waited for the open,
// which waited for the worker, which waited for the answer: the runtime's message went untaken until it gave up.
TEST_F(Nesting, ACallAnsweringTheRuntimeDuringItsPortsOpenWaitsForNothing)
{
    struct Case {
        const char* call;
        std::function<int32_t(const Library&, const std::string&)> make;
        bool openAfterwards;
    };
    const Case cases[] = {
        {"a curve",
         [](const Library& k, const std::string&) { return k.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL); }, true},
        {"a text",
         [](const Library& k, const std::string&) { return k.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC", 3); },
         true},
        {"a report", [](const Library& k, const std::string& path) { return k.ExportReport(0, path.c_str()); }, true},
        {"an open", [](const Library& k, const std::string&) { return k.OpenDiag(0); }, true},
        {"a close", [](const Library& k, const std::string&) { return k.CloseDiag(0); }, false},
    };
    const WindowThread owner(0);
    NameWindow(korvel, 0, owner.Handle());
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.call);
        const std::string path = (folder / "0_CAM_nested.txt").string();
        const SendingRuntime runtime(3000);
        std::atomic<int32_t> inner = 99;
        const int callsBefore = owner.Calls();
        const_cast<WindowThread&>(owner).OnRuntimeMessage([&] { inner = tried.make(korvel, path); });
        EXPECT_EQ(korvel.OpenDiag(0), KORVEL_OK);
        EXPECT_EQ(owner.Calls(), callsBefore + 1) << "the runtime sent the window's thread no message";
        EXPECT_EQ(runtime.Untaken(), 0) << "the window's thread could not answer the runtime";
        EXPECT_EQ(inner, KORVEL_OK);
        EXPECT_TRUE(WaitUntil([&] { return IsOpen(0) == tried.openAfterwards; }));
        if (tried.openAfterwards) {
            EXPECT_EQ(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), KORVEL_OK);
            SendSamples(korvel, 0, KORVEL_STAT_RENDER_INTERVAL, 20, 40);
            EXPECT_TRUE(owner.View().Shows(HasCurve));
        }
        EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
        if (std::string(tried.call) == "a report") {
            EXPECT_THAT(folder.Read("0_CAM_nested.txt"), StartsWith("Video Analisis Report\n"));
        }
    }
}

// The window's procedure destroys the window as it answers the runtime, which is making the panel's swap chain for it.
// The hook waited for that panel to let go, and the panel's making waited for the answer: the runtime's message went
// untaken until it gave up.
TEST_F(Nesting, ADestructionAnsweringTheRuntimeDuringItsWindowsOpenWaitsForNoPanel)
{
    const WindowThread owner(0);
    NameWindow(korvel, 0, owner.Handle());
    const HWND window = owner.Handle();
    const SendingRuntime runtime(3000);
    const_cast<WindowThread&>(owner).OnRuntimeMessage([&] { DestroyWindow(window); });
    EXPECT_EQ(korvel.OpenDiag(0), KORVEL_OK);
    EXPECT_EQ(owner.Calls(), 1) << "the runtime sent the window's thread no message";
    EXPECT_EQ(runtime.Untaken(), 0) << "the destruction waited for the panel that was being made";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr), KORVEL_OK);
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
}

// Two threads close a port each, and a message sent to each one's window meanwhile closes the other's port. Each
// close waited for the lock that the other held, for good. The workers are held in a frame until both messages
// have been taken, and each port draws into the window of the thread that does not close it: once let go, each worker
// asks that other thread something, as the runtime may as it presents, and that thread must still take sent messages.
// A close inside a message of another thread, whether its sender waits or not, returns at once, while the workers are
// still held.
TEST_F(Nesting, TwoThreadsClosingEachOthersPortsFromTheirProceduresBothEnd)
{
    const ImportPatch patch(korvel.Handle(), "IsWindow", reinterpret_cast<void*>(&RuledIsWindow), g_isWindow);
    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify ? "SendNotifyMessage" : "SendMessage");
        g_asked = g_untaken = 0;
        g_askAfterHold = true;
        const struct End {
            ~End() { g_askAfterHold = false; }
        } end;
        const WindowThread first(0), second(400);
        WindowThread* owners[] = {const_cast<WindowThread*>(&first), const_cast<WindowThread*>(&second)};
        std::atomic<int32_t> results[4] = {99, 99, 99, 99};
        std::atomic<bool> closing[2] = {false, false}, began[2] = {false, false}, insideClose[2] = {false, false},
                          answeredWhileHeld[2] = {false, false};
        for (uint32_t port : {0u, 1u}) {
            ASSERT_EQ(korvel.SetDiagHwnd(port, owners[1 - port]->Handle()), 0);
            ASSERT_EQ(korvel.OpenDiag(port), 0);
            ASSERT_EQ(korvel.ExportReport(port, (folder / (std::to_string(port) + ".txt")).string().c_str()), 0);
            // Each owner closes one port from a posted message, and the other, its window's, from a sent one
            // meanwhile.
            owners[port]->OnPosted([&, port] {
                closing[port] = began[port] = true;
                results[port] = korvel.CloseDiag(port);
                closing[port] = false;
            });
            owners[port]->OnApp([&, port] {
                insideClose[port] = closing[port].load();
                results[2 + port] = korvel.CloseDiag(1 - port);
                answeredWhileHeld[port] = g_windowChecks.IsHolding();
            });
        }
        // Both workers inside a frame, which a close does not cut short.
        g_windowChecks.Set(ThreadRule::Act::Hold, 0);
        ASSERT_TRUE(WaitUntil([&] { return g_windowChecks.Held() >= 2; }));
        for (WindowThread* owner : owners)
            PostMessageA(owner->Handle(), WM_APP + 1, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return began[0] && began[1]; }));
        Sleep(200);
        for (WindowThread* owner : owners) {
            if (notify) {
                SendNotifyMessageA(owner->Handle(), WM_APP, 0, 0);
            } else {
                std::thread([handle = owner->Handle()] {
                    DWORD_PTR ignored = 0;
                    SendMessageTimeoutA(handle, WM_APP, 0, 0, SMTO_NORMAL, 20'000, &ignored);
                }).detach();
            }
        }
        Sleep(500);
        g_windowChecks.Set(ThreadRule::Act::Pass, 0);
        g_windowChecks.LetGo();
        ASSERT_TRUE(WaitUntil([&] { return first.Calls() == 2 && second.Calls() == 2; })) << "a close never ended";
        EXPECT_GE(g_asked, 2) << "a worker held in its frame asked nothing of its window's thread";
        EXPECT_EQ(g_untaken, 0);
        for (uint32_t port : {0u, 1u}) {
            EXPECT_TRUE(insideClose[port]) << "the message came after the close of port " << port << ", result "
                                           << results[port] << " " << results[2 + port];
            EXPECT_TRUE(answeredWhileHeld[port]) << "the close inside the message waited for the port's worker";
            EXPECT_FALSE(IsOpen(port));
            EXPECT_THAT(folder.Read(std::to_string(port) + ".txt"), StartsWith("Video Analisis Report\n"));
        }
        for (const std::atomic<int32_t>& result : results)
            EXPECT_EQ(result, KORVEL_OK);
    }
}

// A window's procedure opens its port as it answers a message of another thread while a third closes the port, whose
// worker is held in a frame. Whatever the kind of message, the open waits for nothing, gives 0, and opens the port once
// the close is done: with any of them the thread may still be answering a sender further up its stack that waits.
void CALLBACK IgnoreAnswer(HWND, UINT, ULONG_PTR, LRESULT) {}

TEST_F(Nesting, AnOpenInAnyMessageOfAnotherThreadWaitsForNoCloseAndOpensThePortOnceItIsDone)
{
    struct Case {
        const char* kind;
        bool replyFirst;
        void (*send)(HWND);
    };
    static constexpr auto sendAndWait = [](HWND window) {
        std::thread([window] {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(window, WM_APP, 0, 0, SMTO_NORMAL, 20'000, &ignored);
        }).detach();
    };
    const Case cases[] = {
        {"SendMessage", false, sendAndWait},
        {"SendMessage answered with ReplyMessage first", true, sendAndWait},
        {"SendNotifyMessage", false, [](HWND window) { SendNotifyMessageA(window, WM_APP, 0, 0); }},
        {"SendMessageCallback", false,
         [](HWND window) { SendMessageCallbackA(window, WM_APP, 0, 0, IgnoreAnswer, 0); }},
    };
    const ImportPatch patch(korvel.Handle(), "IsWindow", reinterpret_cast<void*>(&RuledIsWindow), g_isWindow);
    const WindowThread owner(0);
    NameWindow(korvel, 0, owner.Handle());
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.kind);
        const std::string report = std::string(tried.kind) + ".txt";
        ASSERT_EQ(korvel.OpenDiag(0), KORVEL_OK);
        ASSERT_EQ(korvel.ExportReport(0, (folder / report).string().c_str()), KORVEL_OK);
        std::atomic<int32_t> inner = 99;
        const_cast<WindowThread&>(owner).OnApp([&] {
            if (tried.replyFirst)
                ReplyMessage(0);
            inner = korvel.OpenDiag(0);
        });
        g_windowChecks.Set(ThreadRule::Act::Hold, 0);
        ASSERT_TRUE(WaitUntil([&] { return g_windowChecks.Held() > 0; }));
        std::atomic<int32_t> closed = 99;
        std::jthread closer([&] { closed = korvel.CloseDiag(0); });
        ASSERT_TRUE(WaitUntil([&] { return !IsOpen(0); })) << "the close did not begin";
        tried.send(owner.Handle());
        EXPECT_TRUE(WaitUntil([&] { return inner != 99; })) << "the open waited for the close";
        EXPECT_EQ(inner, KORVEL_OK);
        g_windowChecks.Set(ThreadRule::Act::Pass, 0);
        g_windowChecks.LetGo();
        closer.join();
        EXPECT_EQ(closed, KORVEL_OK);
        EXPECT_TRUE(WaitUntil([&] { return IsOpen(0); })) << "the port's last call was an open";
        EXPECT_THAT(folder.Read(report), StartsWith("Video Analisis Report\n"));
        EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
    }
}

// The window's procedure answers the runtime, which makes the panel's swap chain for it, by sending a message to
// another thread's window; that procedure sends a notify message back, and the window's thread takes it as it waits
// for the answer. An open there, in a message whose sender goes on at once, waited for the panel, whose making waited
// for the runtime, which waited for the thread: the runtime's message went untaken until it gave up.
TEST_F(Nesting, AnOpenInANotifyMessageTakenInsideTheRuntimesMessageWaitsForNothing)
{
    const WindowThread owner(0), other(400);
    NameWindow(korvel, 0, owner.Handle());
    const HWND ownerWindow = owner.Handle(), otherWindow = other.Handle();
    std::atomic<int32_t> inner = 99;
    const_cast<WindowThread&>(owner).OnApp([&] { inner = korvel.OpenDiag(0); });
    const_cast<WindowThread&>(other).OnApp([&] {
        SendNotifyMessageA(ownerWindow, WM_APP, 0, 0);
        Sleep(200); // for the owner to take it while it waits for this answer
    });
    const SendingRuntime runtime(3000);
    const_cast<WindowThread&>(owner).OnRuntimeMessage([&] {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(otherWindow, WM_APP, 0, 0, SMTO_NORMAL, 10'000, &ignored);
    });
    EXPECT_EQ(korvel.OpenDiag(0), KORVEL_OK);
    EXPECT_EQ(owner.Calls(), 2) << "the runtime's message, or the notify message inside it, was not answered";
    EXPECT_EQ(runtime.Untaken(), 0) << "the window's thread could not answer the runtime";
    EXPECT_EQ(inner, KORVEL_OK);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
}

// Players close their port and open it again as its window is sized or painted, and another thread's SetWindowPos or
// RedrawWindow sends those messages. The open came while the close was under way, gave -2, and left the port closed.
TEST_F(Nesting, ACloseAndThenAnOpenAnsweringAnotherThreadLeaveThePortOpen)
{
    struct Case {
        const char* by;
        UINT message;
        void (*send)(HWND);
    };
    const Case cases[] = {
        {"SetWindowPos", WM_SIZE,
         [](HWND window) {
             RECT area{};
             GetClientRect(window, &area);
             SetWindowPos(window, nullptr, 0, 0, area.right, area.bottom + 1, SWP_NOMOVE | SWP_NOZORDER);
         }},
        {"RedrawWindow", WM_PAINT,
         [](HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    };
    const WindowThread owner(0);
    NameWindow(korvel, 0, owner.Handle());
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.by);
        const std::string report = std::string(tried.by) + ".txt";
        Port port(korvel, 0, owner.Handle());
        port.ReportTo(folder / report);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        port.Play(20);
        ASSERT_TRUE(owner.View().Shows(HasCurve));
        std::atomic<int32_t> closed = 99, opened = 99;
        const_cast<WindowThread&>(owner).OnSent(tried.message, [&] {
            closed = korvel.CloseDiag(0);
            opened = korvel.OpenDiag(0);
        });
        tried.send(owner.Handle());
        EXPECT_EQ(closed, KORVEL_OK);
        EXPECT_EQ(opened, KORVEL_OK);
        // The new panel is made once the close is done, without a further call, and clears the window to its colour,
        // where the old one's last frame stayed, or the window went dark.
        EXPECT_TRUE(owner.View().Shows([](const Picture& picture) {
            return !HasCurve(picture) && IsNear(picture.At(picture.width / 2, picture.height / 2), kPanelBackground);
        }));
        EXPECT_THAT(folder.Read(report), StartsWith("Video Analisis Report\n"));
        EXPECT_TRUE(WaitUntil([&] { return IsOpen(0); }));
        EXPECT_EQ(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), KORVEL_OK);
        SendSamples(korvel, 0, KORVEL_STAT_RENDER_INTERVAL, 20, 40);
        EXPECT_TRUE(owner.View().Shows(HasCurve));
        EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
    }
}

// Such a port would give 0 to every statistic and never analyse one.
TEST_F(Ports, OneThatCanHaveNoWorkerStaysClosed)
{
    const ImportPatch pools(korvel.Handle(), "CreateThreadpool", reinterpret_cast<void*>(&RuledCreateThreadpool),
                            g_createThreadpool);
    const ImportPatch events(korvel.Handle(), "CreateEventA", reinterpret_cast<void*>(&RuledCreateEvent),
                             g_createEvent);
    ASSERT_EQ(korvel.SetDiagHwnd(0, windows[0].Handle()), 0);
    for (ThreadRule* missing : {&g_pools, &g_events}) {
        missing->Set(ThreadRule::Act::Fail);
        EXPECT_EQ(korvel.OpenDiag(0), -2);
        missing->Set(ThreadRule::Act::Pass);
        EXPECT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr), 1);
        EXPECT_EQ(korvel.ExportReport(0, (folder / "r.txt").string().c_str()), -2);
    }
    Port port(korvel, 0, windows[0].Handle());
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    port.Play(20);
    EXPECT_TRUE(windows[0].Shows(HasCurve));
    port.Close();
}

} // namespace
} // namespace test
