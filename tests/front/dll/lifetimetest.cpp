#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"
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

} // namespace
} // namespace test
