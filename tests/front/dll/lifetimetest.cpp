#include "front/host/files.h"
#include "front/host/port.h"
#include "front/host/usage.h"
#include "support/screen.h"

namespace test {
namespace {

using namespace testing;

// Runs a round until the system's own caches are warm, and then some more times, which must cost nothing.
void ExpectNoLeak(int rounds, const std::function<void()>& round)
{
    constexpr int64_t kHeapNoise = 2048, kAddressSpaceNoise = 8 << 20;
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
    const int64_t heap = HeapBytes(), addressSpace = AddressSpaceBytes();
    run(rounds);
    EXPECT_EQ(KernelHandleCount(), handles);
    EXPECT_EQ(FreeTlsSlotCount(), tlsSlots);
    EXPECT_LE(HeapBytes() - heap, kHeapNoise);
    EXPECT_LE(AddressSpaceBytes() - addressSpace, kAddressSpaceNoise);
}

TEST(Lifetime, UnloadingAtOnceLeaksNothing)
{
    ExpectNoLeak(200, [] { FreeLibrary(LoadLibraryW(BuiltLibrary().c_str())); });
}

TEST(Lifetime, EachLoadTakesTheSameLogFileAndLeaksNothing)
{
    const TempFolder folder;
    ExpectNoLeak(200, [&] {
        const Library korvel;
        korvel.SetPrintOptions("M", (folder / "app").string().c_str(), 0);
        korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);
        Log(korvel.LogInfo, "M", "%f\n", 1e300);
    });
    EXPECT_THAT(folder.Files(), AllOf(SizeIs(6), Each(Key(StartsWith("app.log")))));
}

TEST(Lifetime, PortsLeftOpenGetNoReportAndLeakNothing)
{
    const TempFolder folder;
    const Window window(320, 180), other(320, 180, 320);
    ExpectNoLeak(20, [&] {
        const Library korvel;
        Port closed(korvel, 0, window.Handle()), open(korvel, 1, other.Handle());
        closed.ReportTo(folder / "closed.txt");
        open.ReportTo(folder / "open.txt");
        for (Port* port : {&closed, &open}) {
            port->Play(10, 200);
            port->Show(KORVEL_CURVE_RENDER_INTERVAL);
        }
        closed.Close();
    });
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("closed.txt", StartsWith("Video")), Pair("open.txt", "")));
}

} // namespace
} // namespace test
