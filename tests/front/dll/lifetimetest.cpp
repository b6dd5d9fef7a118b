#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/importpatch.h"
#include "support/usage.h"

namespace test {
namespace {

using namespace testing;

// Runs a round until the system's own caches are warm, and then some more times, which must cost nothing.
void ExpectNoLeak(int rounds, int64_t (&heapBytes)(), const std::function<void()>& round)
{
    constexpr int64_t kHeapNoise = 2048, kAddressSpaceNoise = 8 << 20;
    ASSERT_GT(rounds, kKernelHandleNoise) << "too few rounds to tell a leaked handle from Wine's own";
    const int threads = ThreadCount();
    const auto run = [&](int count) {
        for (int i = 0; i < count; ++i) {
            round();
            ASSERT_EQ(GetModuleHandleA("Korvel.dll"), nullptr);
        }
        EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }));
    };
    FreeTlsSlotCount();
    run(3);
    const int handles = KernelHandleCount(), tlsSlots = FreeTlsSlotCount();
    const int64_t heap = heapBytes(), addressSpace = AddressSpaceBytes();
    run(rounds);
    EXPECT_LE(KernelHandleCount() - handles, kKernelHandleNoise);
    EXPECT_EQ(FreeTlsSlotCount(), tlsSlots);
    EXPECT_LE(heapBytes() - heap, kHeapNoise);
    EXPECT_LE(AddressSpaceBytes() - addressSpace, kAddressSpaceNoise);
}

TEST(Lifetime, UnloadingAtOnceLeaksNothing)
{
    ExpectNoLeak(200, HeapBytes, [] { FreeLibrary(LoadLibraryW(BuiltLibrary().c_str())); });
}

TEST(Lifetime, EachLoadTakesTheSameLogFileAndLeaksNothing)
{
    const TempFolder folder;
    ExpectNoLeak(200, HeapBytes, [&] {
        const Library korvel;
        korvel.SetPrintOptions("M", (folder / "app").string().c_str(), 0);
        korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);
        Log(korvel.LogInfo, "M", "%f\n", 1e300);
    });
    EXPECT_THAT(folder.Files(), AllOf(SizeIs(6), Each(Key(StartsWith("app.log")))));
}

// In the first round the graphics driver is still starting up.
TEST(Lifetime, APortJustOpenedGetsNoReportAndLeaksNothing)
{
    const TempFolder folder;
    const Window window(320, 180);
    ExpectNoLeak(5, RuntimeHeapBytes, [&] {
        const Library korvel;
        Port(korvel, 0, window.Handle()).ReportTo(folder / "report.txt");
    });
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("report.txt", "")));
}

// The procedure of a window that opens port 0 as it answers a message that another thread sends, so that the open
// returns at once, and the host unloads the library 20 ms later, while the worker is still making the panel.
// Unloading waited three seconds for the worker, which needed the loader lock, and terminated it; the next load's
// open of a port on a new window then never returned.
std::atomic<const Library*> g_opener = nullptr;
std::atomic<int32_t> g_openedInside = 99;
WNDPROC g_previousProcedure = nullptr;

LRESULT CALLBACK OpeningProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && g_opener)
        g_openedInside = g_opener.load()->OpenDiag(0);
    return CallWindowProcA(g_previousProcedure, window, message, wParam, lParam);
}

// Opens port 0 on a thread of its own, and gives the result, or nothing when the open has not returned within the
// time that WaitUntil allows; such a thread and its library are then left as they are.
std::optional<int32_t> OpenWithinTime(const Library& korvel)
{
    auto result = std::make_shared<std::atomic<int32_t>>(99);
    std::thread([&korvel, result] { *result = korvel.OpenDiag(0); }).detach();
    if (!WaitUntil([&] { return *result != 99; }))
        return std::nullopt;
    return result->load();
}

TEST(Lifetime, UnloadingAPortThatIsBeingOpenedLeavesTheNextLoadsOpenWorking)
{
    const Window window(320, 180);
    g_previousProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OpeningProcedure)));
    auto* korvel = new Library;
    ASSERT_EQ(korvel->SetDiagHwnd(0, window.Handle()), 0);
    g_opener = korvel;
    g_openedInside = 99;
    std::atomic<bool> sent = false;
    std::jthread sender([&] {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(window.Handle(), WM_APP, 0, 0, SMTO_NORMAL, 10'000, &ignored);
        sent = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return sent.load(); }));
    g_opener = nullptr;
    ASSERT_EQ(g_openedInside, KORVEL_OK);
    Sleep(20);
    delete korvel;
    // Once the panel is made.
    ASSERT_TRUE(WaitUntil([] { return GetModuleHandleA("Korvel.dll") == nullptr; }));

    auto* again = new Library;
    const Window other(320, 180, 340, 0);
    ASSERT_EQ(again->SetDiagHwnd(0, other.Handle()), 0);
    const std::optional<int32_t> opened = OpenWithinTime(*again);
    ASSERT_TRUE(opened) << "the open of the next load did not return";
    EXPECT_EQ(*opened, KORVEL_OK);
    {
        Port port(*again, 0, other.Handle());
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        port.Play(20);
        EXPECT_TRUE(other.Shows(HasCurve));
        port.Close();
    }
    delete again;
}

// A panel that has drawn, its port closed by the host or left open for the unloading: each path is judged by itself,
// in rounds enough that a handle leaked in each stands out of Wine's noise by more than the noise itself.
void ExpectADrawnPanelLeaksNothing(bool closed)
{
    constexpr int kRounds = 3 * kKernelHandleNoise;
    ExpectNoLeak(kRounds, RuntimeHeapBytes, [&] {
        const Window window(320, 180);
        const Library korvel;
        Port port(korvel, 0, window.Handle());
        ASSERT_TRUE(window.Shows(std::not_fn(HasCurve))) << "the last round still shows";
        port.Send(KORVEL_STAT_FRAME_DURATION, 1000);
        port.Play(200, 4);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        ASSERT_TRUE(window.Shows(HasCurve));
        if (closed)
            port.Close();
    });
}

TEST(Lifetime, PanelsThatHaveDrawnLeakNothingClosed)
{
    ExpectADrawnPanelLeaksNothing(true);
}

TEST(Lifetime, PanelsThatHaveDrawnLeakNothingLeftOpen)
{
    ExpectADrawnPanelLeaksNothing(false);
}

// A window's thread destroys the window of a port left open, and waits in Korvel's hook for the panel to let go, which
// its worker, held in a frame, does not do; meanwhile another thread unloads Korvel. The hook's thread waited out its
// five seconds and then returned into the unmapped library.
HANDLE g_letWorkerGo = nullptr;
std::atomic<bool> g_holdWorker = false;
std::atomic<int> g_heldWorkers = 0;
void* g_isWindow = nullptr;
// Set by a hook that the window's thread had before Korvel's, which Korvel's calls on once its wait is over.
std::atomic<bool> g_leftKorvelsHook = false, g_loadedThen = false, g_unloaded = false;

LRESULT CALLBACK AfterKorvelsHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND) {
        // Not GetModuleHandle, which waits for the loader's lock that the unloading holds.
        g_loadedThen = !g_unloaded;
        g_leftKorvelsHook = true;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI HeldIsWindow(HWND window)
{
    if (g_holdWorker) {
        ++g_heldWorkers;
        WaitForSingleObject(g_letWorkerGo, 30'000);
    }
    return reinterpret_cast<decltype(&IsWindow)>(g_isWindow)(window);
}

TEST(Lifetime, UnloadingFirstLetsGoOfAThreadInsideTheWindowHook)
{
    const platform::UniqueHandle letGo{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_letWorkerGo = letGo.get();
    std::optional<Library> korvel(std::in_place);
    std::optional<ImportPatch> patch(std::in_place, korvel->Handle(), "IsWindow",
                                     reinterpret_cast<void*>(&HeldIsWindow), g_isWindow);
    std::atomic<HWND> window = nullptr;
    std::atomic<bool> destroy = false;
    g_leftKorvelsHook = false;
    std::jthread owner([&] {
        const HHOOK hook = SetWindowsHookExA(WH_CBT, AfterKorvelsHook, nullptr, GetCurrentThreadId());
        const HWND made = MakeShownWindow(320, 180);
        window = made;
        WaitUntil([&] { return destroy.load(); });
        DestroyWindow(made);
        UnhookWindowsHookEx(hook);
    });
    ASSERT_TRUE(WaitUntil([&] { return window.load() != nullptr; }));
    ASSERT_EQ(korvel->SetDiagHwnd(0, window), 0);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &ignored));
    ASSERT_EQ(korvel->OpenDiag(0), KORVEL_OK);
    g_holdWorker = true;
    ASSERT_TRUE(WaitUntil([&] { return g_heldWorkers > 0; }));
    g_holdWorker = false;
    destroy = true;
    Sleep(500);
    EXPECT_FALSE(g_leftKorvelsHook) << "the destruction did not wait for the panel";
    patch.reset(); // the worker waits in this program's code
    g_unloaded = false;
    std::jthread unloader([&] {
        korvel.reset();
        g_unloaded = true;
    });
    // Unloading waits for the held worker, for three seconds at most.
    EXPECT_TRUE(WaitUntil([&] { return g_leftKorvelsHook.load(); }));
    SetEvent(letGo.get());
    unloader.join();
    owner.join();
    EXPECT_TRUE(g_loadedThen) << "the hook's thread went on only once the library was gone";
    EXPECT_EQ(GetModuleHandleA("Korvel.dll"), nullptr);
}

// Counts the faults at addresses of a library's image, also once it has been unloaded: Wine catches one that a hook
// procedure meets, logs it and goes on, so that it shows neither as a crash nor to the test.
class FaultsInLibrary {
public:
    explicit FaultsInLibrary(HMODULE module)
    {
        auto* base = reinterpret_cast<const BYTE*>(module);
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        s_begin = reinterpret_cast<uintptr_t>(base);
        s_end = s_begin + nt->OptionalHeader.SizeOfImage;
        s_count = 0;
        m_handler = AddVectoredExceptionHandler(1, &Note);
    }
    ~FaultsInLibrary() { RemoveVectoredExceptionHandler(m_handler); }
    FaultsInLibrary(const FaultsInLibrary&) = delete;
    FaultsInLibrary& operator=(const FaultsInLibrary&) = delete;

    int Count() const { return s_count; }

private:
    static LONG CALLBACK Note(EXCEPTION_POINTERS* exception)
    {
        const auto address = reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress);
        if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && address >= s_begin &&
            address < s_end)
            ++s_count;
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static inline std::atomic<uintptr_t> s_begin = 0, s_end = 0;
    static inline std::atomic<int> s_count = 0;
    void* m_handler;
};

// A port draws on a window of a thread that keeps making and destroying windows, and has a hook of its own, set before
// Korvel's, that takes 20 ms a call; the library is unloaded at a moment that each round moves on. A thread that had
// entered Korvel's hook before it was removed returned into the library after it had gone.
LRESULT CALLBACK SlowHook(int code, WPARAM wParam, LPARAM lParam)
{
    Sleep(20);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(Lifetime, UnloadingWhileTheWindowsThreadKeepsMakingWindows)
{
    constexpr int kRounds = 10;
    int madeWhileLoaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::optional<Library> korvel(std::in_place);
        const FaultsInLibrary faults(korvel->Handle());
        std::atomic<HWND> window = nullptr;
        std::atomic<bool> stop = false;
        std::atomic<int> made = 0;
        std::jthread owner([&] {
            const HHOOK hook = SetWindowsHookExA(WH_CBT, SlowHook, nullptr, GetCurrentThreadId());
            const HWND shown = MakeShownWindow(320, 180);
            window = shown;
            while (!stop) {
                DestroyWindow(MakeShownWindow(32, 32, 400, 0));
                ++made;
                PumpMessages();
            }
            DestroyWindow(shown);
            UnhookWindowsHookEx(hook);
        });
        ASSERT_TRUE(WaitUntil([&] { return window.load() != nullptr; }));
        ASSERT_EQ(korvel->SetDiagHwnd(0, window), 0);
        ASSERT_EQ(korvel->OpenDiag(0), KORVEL_OK);
        const int madeBefore = made;
        Sleep(20 + 13 * round);
        korvel.reset();
        madeWhileLoaded += made - madeBefore;
        stop = true;
        owner.join();
        EXPECT_EQ(faults.Count(), 0) << "round " << round << ": a thread returned into the unloaded library";
        EXPECT_EQ(GetModuleHandleA("Korvel.dll"), nullptr);
    }
    EXPECT_GT(madeWhileLoaded, 0) << "the thread made no window while a port was open";
}

} // namespace

// Each of these has unloading terminate a worker, after which the process makes no more panels: each runs in a process
// of its own.
namespace terminated {

using namespace testing;

// Unloading waits three seconds for a worker held in a frame, and meanwhile the window's thread makes a window. Its
// own hook, set before Korvel's and waiting here until the library has gone, was called on by Korvel's, which was
// still set, and so returned into the unmapped library.
std::atomic<bool> g_unloadingBegun = false, g_libraryGone = false;
std::atomic<int> g_callsWhileUnloading = 0;

LRESULT CALLBACK HookThatWaitsForTheUnloading(int code, WPARAM wParam, LPARAM lParam)
{
    if (g_unloadingBegun && !g_libraryGone) {
        ++g_callsWhileUnloading;
        for (const ULONGLONG end = GetTickCount64() + 20'000; !g_libraryGone && GetTickCount64() < end;)
            Sleep(5);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Holds the port's worker in a frame, in this program's code, so that unloading will terminate it.
void HoldWorkerInAFrame(const Library& korvel)
{
    g_heldWorkers = 0;
    const ImportPatch patch(korvel.Handle(), "IsWindow", reinterpret_cast<void*>(&HeldIsWindow), g_isWindow);
    g_holdWorker = true;
    ASSERT_TRUE(WaitUntil([&] { return g_heldWorkers > 0; }));
    g_holdWorker = false;
}

class Terminated : public Test {
protected:
    void SetUp() override
    {
        letGo.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        g_letWorkerGo = letGo.get();
    }
    // The held worker has been terminated by then.
    void TearDown() override { SetEvent(letGo.get()); }

    platform::UniqueHandle letGo;
};

TEST_F(Terminated, NoThreadEntersTheWindowHookOnceUnloadingHasBegun)
{
    std::optional<Library> korvel(std::in_place);
    const FaultsInLibrary faults(korvel->Handle());
    std::atomic<HWND> window = nullptr;
    std::atomic<bool> makeAnother = false, done = false;
    std::jthread owner([&] {
        const HHOOK hook = SetWindowsHookExA(WH_CBT, HookThatWaitsForTheUnloading, nullptr, GetCurrentThreadId());
        const HWND shown = MakeShownWindow(320, 180);
        window = shown;
        WaitUntil([&] { return makeAnother.load(); });
        DestroyWindow(MakeShownWindow(32, 32, 400, 0));
        WaitUntil([&] { return done.load(); });
        DestroyWindow(shown);
        UnhookWindowsHookEx(hook);
    });
    ASSERT_TRUE(WaitUntil([&] { return window.load() != nullptr; }));
    ASSERT_EQ(korvel->SetDiagHwnd(0, window), 0);
    ASSERT_EQ(korvel->OpenDiag(0), KORVEL_OK);
    HoldWorkerInAFrame(*korvel);
    g_unloadingBegun = true;
    std::jthread unloader([&] {
        korvel.reset();
        g_libraryGone = true;
    });
    Sleep(1000); // unloading waits for the held worker by now
    makeAnother = true;
    unloader.join();
    done = true;
    owner.join();
    g_unloadingBegun = false;
    EXPECT_GT(g_callsWhileUnloading, 0) << "the window's thread made no window while the library was unloaded";
    EXPECT_EQ(faults.Count(), 0) << "the window's thread returned into the unloaded library";
    EXPECT_EQ(GetModuleHandleA("Korvel.dll"), nullptr);
}

// The terminated worker may have held a lock of the graphics runtime. A later load's ports work, and the report is
// written, but no panel is drawn.
TEST_F(Terminated, LaterLoadsOpenPortsWithoutAPanel)
{
    {
        const Window window(320, 180);
        const Library korvel;
        const Port port(korvel, 0, window.Handle());
        HoldWorkerInAFrame(korvel);
    }
    ASSERT_EQ(GetModuleHandleA("Korvel.dll"), nullptr);

    const TempFolder folder;
    const Window window(320, 180);
    auto* korvel = new Library;
    ASSERT_EQ(korvel->SetDiagHwnd(0, window.Handle()), 0);
    const std::optional<int32_t> opened = OpenWithinTime(*korvel);
    ASSERT_TRUE(opened) << "the open of the next load did not return";
    EXPECT_EQ(*opened, KORVEL_OK);
    {
        Port port(*korvel, 0, window.Handle());
        port.ReportTo(folder / "report.txt");
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        port.Play(40, 4);
        Sleep(1000);
        EXPECT_FALSE(HasCurve(window.Capture()));
        EXPECT_EQ(Ink(window.Capture(), {0, 0, 1920, 1080}), 0);
        port.Close();
    }
    EXPECT_THAT(folder.Read("report.txt"), StartsWith("Video Analisis Report\n"));
    delete korvel;
}

} // namespace terminated
} // namespace test
