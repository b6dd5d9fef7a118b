#include <atomic>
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

} // namespace
} // namespace test
