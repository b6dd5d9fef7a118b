// What korvel.h and docs/integration.md promise where a host goes beyond the usual: levels outside 1 to 6, no memory
// for a module, more errors than a port keeps, encodings other than 0 and 1, a window that goes before its port, and
// a process short of address space.
#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/importpatch.h"
#include "support/usage.h"

namespace test {
namespace {

using namespace testing;

// How many lines of the six levels pass at a module level.
TEST(Limits, ALevelAbove6LetsEveryLineThroughAndOneBelow1None)
{
    const TempFolder folder;
    const Library korvel;
    const LogFunction exports[] = {korvel.LogFatal, korvel.LogError, korvel.LogWarn,
                                   korvel.LogInfo,  korvel.LogTrace, korvel.LogDebug};
    const struct {
        int32_t level;
        size_t passed;
    } cases[] = {{7, 6}, {INT32_MAX, 6}, {6, 6}, {1, 1}, {0, 0}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& [level, passed] : cases) {
        const std::string module = "L" + std::to_string(level);
        ASSERT_EQ(korvel.SetPrintOptions(module.c_str(), (folder / module).string().c_str(), 0), 0);
        ASSERT_EQ(korvel.SetLogLevel(module.c_str(), level), 0);
        for (const LogFunction function : exports)
            ASSERT_EQ(Log(function, module.c_str(), "line\n"), 0);
        EXPECT_EQ(std::ranges::count(folder.Read(module + ".log"), '\n'), passed) << level;
    }
}

// Fails the allocations of the thread that made it, in the library alone, while it lives.
class NoMemory {
public:
    explicit NoMemory(const Library& korvel)
        : m_patch(korvel.Handle(), "malloc", reinterpret_cast<void*>(&Refuse), s_malloc)
    {
        s_thread = GetCurrentThreadId();
    }
    ~NoMemory() { s_thread = 0; }

private:
    static void* __cdecl Refuse(size_t bytes)
    {
        return GetCurrentThreadId() == s_thread ? nullptr : reinterpret_cast<decltype(&Refuse)>(s_malloc)(bytes);
    }

    static inline void* s_malloc = nullptr;
    static inline std::atomic<DWORD> s_thread = 0;
    const ImportPatch m_patch;
};

TEST(Limits, AModuleThatCannotBeMadeGivesNoMemoryAndIsMadeByTheNextCall)
{
    const TempFolder folder;
    const Library korvel;
    const Window window(320, 180);
    ASSERT_EQ(Log(korvel.LogInfo, "EARLIER", "the registry exists"), 0);
    ASSERT_EQ(korvel.SetDiagHwnd(0, window.Handle()), KORVEL_OK);
    const std::string path = (folder / "new").string();
    const std::function<int32_t()> calls[] = {
        [&] { return korvel.SetPrintOptions("NEW", path.c_str(), 0); },
        [&] { return korvel.SetPrintPort("NEW", 3); },
        [&] { return korvel.SetLogLevel("NEW", KORVEL_LEVEL_INFO); },
        [&] { return Log(korvel.LogInfo, "NEW", "line"); },
    };
    {
        const NoMemory none(korvel);
        for (const auto& call : calls)
            EXPECT_EQ(call(), KORVEL_ERR_NO_MEMORY) << &call - calls;
        EXPECT_EQ(korvel.SetLogLevel(nullptr, KORVEL_LEVEL_INFO), KORVEL_OK) << "needs no module";
        // A port that cannot be made stays closed.
        EXPECT_EQ(korvel.OpenDiag(0), KORVEL_ERR_FAILED);
    }
    EXPECT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 40'000, 1, 0, nullptr), KORVEL_ERR_NOT_OPEN);
    EXPECT_THAT(folder.Files(), IsEmpty());
    for (const auto& call : calls)
        EXPECT_EQ(call(), KORVEL_OK) << &call - calls;
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("new.log", EndsWith("line"))));
}

// A window painted black, so that no curve from an earlier window at its place can pass for one of its own.
class BlankWindow : public Window {
public:
    BlankWindow() : Window(320, 180)
    {
        const HDC context = GetDC(Handle());
        RECT area{0, 0, 320, 180};
        FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(Handle(), context);
        if (!WaitUntil([&] { return !HasCurve(Capture()); }))
            throw std::runtime_error("the window could not be blanked");
    }
};

// A port on a window of its own, whose report is given once the curve shows that everything sent was analysed.
class Reported : public Test {
protected:
    std::string ReportOf(const std::function<void(Port&)>& script)
    {
        const BlankWindow window;
        Port port(korvel, 0, window.Handle());
        port.ReportTo(folder / "report.txt");
        script(port);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        EXPECT_TRUE(window.Shows(HasCurve));
        port.Close();
        return folder.Read("report.txt");
    }

    const TempFolder folder;
    const Library korvel;
};

// A port whose panel shows that passes have run: each tick moves its curve from the left half of its chart to the
// right, or back, and waits until that shows. Other ports' workers pass at the same intervals.
class Clock {
public:
    static constexpr uint32_t kPort = 1;

    explicit Clock(const Library& korvel)
        : m_korvel(korvel), m_window(320, 180, 1500), m_port(korvel, kPort, m_window.Handle())
    {
        m_port.Show(KORVEL_CURVE_AUXILIARY_TIME);
    }
    ~Clock() { EXPECT_EQ(m_korvel.CloseDiag(kPort), KORVEL_OK); }
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    testing::AssertionResult Tick()
    {
        m_high = !m_high;
        for (int i = 0; i < 200; ++i)
            m_port.SendMs(KORVEL_STAT_AUXILIARY_TIME, (i < 100) == m_high ? 50 : 40);
        return m_window.Shows([&](const Picture& picture) {
            const bool upper = picture.Count(kPanelCyan, Scaled(picture, {29, 110, 700, 185})) > 0,
                       lower = picture.Count(kPanelCyan, Scaled(picture, {29, 620, 700, 690})) > 0;
            return upper == m_high && lower == !m_high;
        });
    }

private:
    const Library& m_korvel;
    const Window m_window;
    const Port m_port;
    bool m_high = false;
};

// An error explains the skip over its frame only while it is among the 200 newest of its kind.
TEST_F(Reported, The200NewestErrorsOfEachKindAreKept)
{
    constexpr int kKept = 200;
    const struct {
        KorvelStatistic type;
        int64_t value;
        int32_t frame; // of the error that explains the skip from frame 2 to 20
        const char* cause;
    } errors[] = {{KORVEL_STAT_DECODE_ERROR, 0, 10, "Decoding error"},
                  {KORVEL_STAT_STREAM_ERROR, 7, 10, "Frame loss"},
                  {KORVEL_STAT_RENDER_ERROR, 0, 20, "An error occurred while rendering"}};
    for (const auto& [type, value, frame, cause] : errors) {
        for (const int newer : {kKept - 1, kKept}) {
            const std::string report = ReportOf([&](Port& port) {
                port.Play(2);
                korvel.SendStatisticMessage(0, type, value, frame, 0, &Port::kTime);
                for (int i = 0; i < newer; ++i)
                    korvel.SendStatisticMessage(0, type, value, 1000 + i, 0, &Port::kTime);
                port.Drop(17);
                port.Play(1);
            });
            const bool listed = newer < kKept;
            EXPECT_THAT(report,
                        EndsWith(std::string("\n1                        0\nDetails\n") +
                                 (listed ? "Skip Frames 2024-03-07 08:09:10,Seq 20," + std::string(cause) + "\n" : "")))
                << type << " with " << newer << " newer";
        }
    }
}

TEST_F(Reported, EveryEncodingButOneMeansAnsi)
{
    ASSERT_EQ(GetACP(), 1252u);
    const Window window(320, 180);
    const Port port(korvel, 0, window.Handle());
    // "été" in UTF-8, which in ANSI reads as four other characters.
    const std::string bytes = "\xC3\xA9t\xC3\xA9";
    for (const int32_t type :
         {int32_t{KORVEL_ENCODING_UTF8}, int32_t{KORVEL_ENCODING_ANSI}, 2, -1, INT32_MIN, INT32_MAX}) {
        ASSERT_EQ(korvel.SetFileNameEncodeType(type), KORVEL_OK);
        const std::string folderName = std::to_string(type);
        ASSERT_EQ(korvel.ExportReport(0, ((folder / folderName).string() + "\\" + bytes + ".txt").c_str()), KORVEL_OK);
        const std::u8string expected = type == KORVEL_ENCODING_UTF8 ? u8"été.txt" : u8"Ã©tÃ©.txt";
        EXPECT_TRUE(std::filesystem::exists(folder / folderName / expected)) << type;
    }
    port.Close();
}

// Without its window a port shows nothing, but analyses, takes its texts and writes its report. Nothing of its own
// shows whether a pass has run, so the stream ends some passes of the clock's before the close.
TEST_F(Reported, APortWhoseWindowWentStillAnalysesAndReports)
{
    Clock clock(korvel);
    ASSERT_TRUE(clock.Tick());
    for (const bool beforeOpening : {true, false}) {
        SCOPED_TRACE(beforeOpening ? "gone before opening" : "gone while open");
        BlankWindow window;
        int32_t frame = 1;
        const auto play = [&](int frames, int32_t milliseconds) {
            for (int i = 0; i < frames; ++i, ++frame)
                ASSERT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, milliseconds * 1000, frame, 0,
                                                      &Port::kTime),
                          KORVEL_OK);
        };
        ASSERT_EQ(korvel.SetDiagHwnd(0, window.Handle()), KORVEL_OK);
        if (beforeOpening)
            window.Destroy();
        ASSERT_EQ(korvel.OpenDiag(0), KORVEL_OK);
        ASSERT_EQ(korvel.ExportReport(0, (folder / "report.txt").string().c_str()), KORVEL_OK);
        ASSERT_EQ(korvel.OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL), KORVEL_OK);
        play(10, Port::kNormalMs);
        if (!beforeOpening) {
            ASSERT_TRUE(window.Shows(HasCurve));
            window.Destroy();
        }
        EXPECT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC", 3), KORVEL_OK);
        play(1, 240);
        play(10, Port::kNormalMs);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(clock.Tick());
        ASSERT_EQ(korvel.CloseDiag(0), KORVEL_OK);
        EXPECT_THAT(folder.Read("report.txt"),
                    EndsWith("\n0                        1\nDetails\nUnSmooth    2024-03-07 08:09:10,UTC,Seq 11,"
                             "Network fluctuation reaches 240 ms\n"));
    }
}

// Holds all of the process's free address space but some pieces of a size, each between two held regions, while it
// lives.
class AddressSpaceHold {
public:
    static constexpr uint64_t kMiB = 1 << 20;

    AddressSpaceHold(uint64_t freeBytes, uint64_t pieceBytes)
    {
        // The pieces are carved out of the largest free region, and held until the rest is.
        auto [base, size] = LargestFreeRegion();
        std::vector<char*> pieces;
        for (uint64_t left = freeBytes; left > 0 && size >= kGranule;) {
            const uint64_t piece = std::min({left, pieceBytes, size - kGranule});
            if (char* held = Reserve(base, piece))
                pieces.push_back(held);
            Hold(base + piece, kGranule);
            base += piece + kGranule;
            size -= piece + kGranule;
            left -= piece;
        }
        MEMORY_BASIC_INFORMATION region;
        for (char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
             at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
            if (region.State != MEM_FREE)
                continue;
            const auto begin = reinterpret_cast<uintptr_t>(region.BaseAddress);
            const uintptr_t aligned = (begin + kGranule - 1) / kGranule * kGranule;
            const uint64_t end = begin + uint64_t{region.RegionSize};
            if (end > aligned + kGranule)
                Hold(reinterpret_cast<char*>(aligned), (end - aligned) / kGranule * kGranule);
        }
        for (char* piece : pieces)
            VirtualFree(piece, 0, MEM_RELEASE);
    }
    ~AddressSpaceHold()
    {
        for (char* held : m_held)
            VirtualFree(held, 0, MEM_RELEASE);
    }
    AddressSpaceHold(const AddressSpaceHold&) = delete;
    AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;

private:
    static constexpr uint64_t kGranule = 64 << 10; // where a reservation may begin

    static char* Reserve(char* base, uint64_t size)
    {
        return static_cast<char*>(VirtualAlloc(base, size, MEM_RESERVE, PAGE_NOACCESS));
    }

    // In halves where the whole cannot be had, as Wine refuses the largest reservations of a 64-bit process.
    void Hold(char* base, uint64_t size)
    {
        if (char* held = Reserve(base, size)) {
            m_held.push_back(held);
        } else if (size > 1024 * kMiB) {
            const uint64_t half = size / 2 / kGranule * kGranule;
            Hold(base, half);
            Hold(base + half, size - half);
        }
    }

    static std::pair<char*, uint64_t> LargestFreeRegion()
    {
        std::pair<char*, uint64_t> largest{nullptr, 0};
        MEMORY_BASIC_INFORMATION region;
        for (char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
             at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
            const auto begin = reinterpret_cast<uintptr_t>(region.BaseAddress);
            const uintptr_t aligned = (begin + kGranule - 1) / kGranule * kGranule;
            const uint64_t end = begin + uint64_t{region.RegionSize};
            if (region.State == MEM_FREE && end > aligned && end - aligned > largest.second)
                largest = {reinterpret_cast<char*>(aligned), end - aligned};
        }
        return largest;
    }

    std::vector<char*> m_held;
};

// Only a 32-bit process can hold all of its address space: a 64-bit one that tries is killed under Wine, for the
// memory that the records of so many pages take.
using AddressSpace = Reported;

// A port on a window that is blank before it opens, played a stall, and closed with a report, while the process has
// only some address space left. Another port, whose panel was made before, shows whether frames are drawn meanwhile.
TEST_F(AddressSpace, WithoutEnoughAPortShowsNoPanelAndThenDoesNotOpen)
{
    constexpr uint64_t kMiB = AddressSpaceHold::kMiB;
    Clock clock(korvel);
    ASSERT_TRUE(clock.Tick());

    const struct {
        uint64_t freeBytes, pieceBytes;
        bool opens, panel;
    } cases[] = {
        {320 * kMiB, 320 * kMiB, true, true},  {320 * kMiB, 24 * kMiB, true, false},
        {176 * kMiB, 176 * kMiB, true, false}, {320 * kMiB, 8 * kMiB, false, false},
        {96 * kMiB, 96 * kMiB, false, false},
    };
    for (const auto& [freeBytes, pieceBytes, opens, panel] : cases) {
        SCOPED_TRACE(testing::Message() << freeBytes / kMiB << " MiB free in pieces of " << pieceBytes / kMiB);
        const BlankWindow window;
        ASSERT_EQ(korvel.SetDiagHwnd(0, window.Handle()), KORVEL_OK);
        int32_t opened = 0;
        int64_t measured = 0, largest = 0;
        {
            const AddressSpaceHold hold(freeBytes, pieceBytes);
            measured = FreeAddressSpaceBytes();
            largest = LargestFreeRegionBytes();
            opened = korvel.OpenDiag(0);
        }
        SCOPED_TRACE(testing::Message() << "held, " << measured / kMiB << " MiB were free, at most " << largest / kMiB
                                        << " in one piece");
        if (!opens) {
            EXPECT_EQ(opened, KORVEL_ERR_FAILED);
            EXPECT_EQ(korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 0, 0, 0, nullptr),
                      KORVEL_ERR_NOT_OPEN);
            korvel.CloseDiag(0);
            continue;
        }
        ASSERT_EQ(opened, KORVEL_OK);
        Port port(korvel, 0, window.Handle());
        port.ReportTo(folder / "report.txt");
        EXPECT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC", 3), KORVEL_OK);
        port.Play(10);
        port.Play(1, 240);
        port.Play(10);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        if (panel) {
            EXPECT_TRUE(window.Shows(HasCurve));
        } else {
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(clock.Tick());
            EXPECT_FALSE(HasCurve(window.Capture()));
        }
        port.Close();
        EXPECT_THAT(folder.Read("report.txt"), EndsWith("\nUnSmooth    2024-03-07 08:09:10,UTC,Seq 11,Network "
                                                        "fluctuation reaches 240 ms\n"));
    }
}

} // namespace
} // namespace test
