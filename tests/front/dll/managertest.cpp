// How the ports of one library meet: each opens, closes and takes its statistics without waiting for another.
#include <atomic>
#include <functional>
#include <optional>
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
            m_holding = true;
            WaitForSingleObject(m_letGo.get(), INFINITE);
        }
        return m_act == Act::Fail;
    }

    bool IsHolding() const { return m_holding; }
    void LetGo() { SetEvent(m_letGo.get()); }

private:
    std::atomic<Act> m_act = Act::Pass;
    std::atomic<DWORD> m_thread = 0;
    std::atomic<bool> m_holding = false;
    const platform::UniqueHandle m_letGo{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

// Each port's worker is a thread of a pool of its own, and its wake-up an event; a report is written with WriteFile.
// A panel looks up its window's thread as it is made, to watch the window with a hook there, and gives the hook up as
// it is destroyed once no port names the window.
ThreadRule g_pools, g_events, g_writes, g_threadLookups, g_unhooks;
void *g_createThreadpool, *g_createEvent, *g_writeFile, *g_windowThread, *g_unhook;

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

class Ports : public Test {
protected:
    Ports()
    {
        g_pools.Set(ThreadRule::Act::Pass);
        g_events.Set(ThreadRule::Act::Pass);
        g_writes.Set(ThreadRule::Act::Pass);
    }

    // Every call on port 0 that a host makes while it plays, answered while `busy` holds port 1 up on another thread.
    void ExpectPort0Answers(const std::function<void()>& busy, ThreadRule& holding)
    {
        std::atomic<bool> done = false;
        // Whatever it does with port 1's window may need this thread, which owns the window, to take its messages.
        const std::jthread other([&] {
            busy();
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return holding.IsHolding(); }));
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
            g_writes.Set(ThreadRule::Act::Hold);
            closing.Close();
        },
        g_writes);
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
        s_call = std::move(call);
        s_inOuter = false;
        s_calledInside = false;
        s_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(windows[0].Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
        holding.Set(ThreadRule::Act::Hold, 0);
        const std::jthread sender([&] {
            if (WaitUntil([&] { return holding.IsHolding(); })) {
                DWORD_PTR ignored = 0;
                SendMessageTimeoutA(windows[0].Handle(), WM_APP, 0, 0, SMTO_NORMAL, 10'000, &ignored);
            }
            holding.Set(ThreadRule::Act::Pass, 0);
            holding.LetGo();
        });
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

TEST_F(Reentry, AnOpenDuringItsThreadsCloseFails)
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
    EXPECT_EQ(s_innerResult, KORVEL_ERR_FAILED);
    EXPECT_FALSE(IsOpen(0));
    EXPECT_THAT(folder.Read("0.txt"), StartsWith("Video Analisis Report\n"));
    EXPECT_EQ(korvel.OpenDiag(0), KORVEL_OK);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_EQ(korvel.CloseDiag(0), KORVEL_OK);
    SetEvent(done.get());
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
