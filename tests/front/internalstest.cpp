// What a host cannot bring about at will: midnight, a thread that does not end, and a panel given what the exports
// filter out.
#include <optional>
#include <gmock/gmock.h>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "log/logmodule.h"
#include "panel/diagdraw.h"
#include "support/allocations.h"
#include "support/importpatch.h"
#include "support/screen.h"
#include "util/nxthread.h"

namespace Korvel {
namespace {

using testing::ContainsRegex, testing::ElementsAre, testing::EndsWith, testing::Pair;

void Write(LogModule& module, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    module.Write(LogLevel::Info, nullptr, 0, "M", format, args);
    va_end(args);
}

// The clock of the program, which has the logger linked in, as a host's would show it on three days.
SYSTEMTIME g_today{};

void WINAPI TodayIs(SYSTEMTIME* time)
{
    *time = g_today;
}

TEST(LogModule, ALimitOfZeroRollsOnANewDate)
{
    void* localTime = nullptr;
    const test::ImportPatch clock(GetModuleHandleW(nullptr), "GetLocalTime", reinterpret_cast<void*>(&TodayIs),
                                  localTime);
    const test::TempFolder folder;
    LogModule module;
    module.SetLevel(LogLevel::Info);
    module.SetPrintOptions("M", (folder / "app").string().c_str(), 4194304);
    g_today = {2001, 2, 6, 3, 23, 59, 59, 999};
    Write(module, "one|");
    Write(module, "two|");
    g_today = {2001, 2, 0, 4, 0, 0, 0, 0};
    Write(module, "three|");
    g_today = {2001, 3, 4, 7, 12, 0, 0, 0};
    Write(module, "four|");
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("app.log", EndsWith("four|")),
                                            Pair("app.log_2001-02-04_0", ContainsRegex("one\\|.*two\\|$")),
                                            Pair("app.log_2001-03-07_1", EndsWith("three|"))));
}

TEST(Thread, OneThatIsStuckIsTerminatedAndSaidToBe)
{
    std::atomic<bool> entered = false;
    CNxThread thread;
    const auto hang = [](void* flag) WINAPI -> DWORD {
        *static_cast<std::atomic<bool>*>(flag) = true;
        return SleepEx(INFINITE, FALSE);
    };
    ASSERT_TRUE(thread.Start(hang, &entered));
    EXPECT_FALSE(thread.Start(hang, &entered));
    ASSERT_TRUE(test::WaitUntil([&] { return entered.load(); }));
    EXPECT_FALSE(thread.Stop(10));
    EXPECT_TRUE(thread.Stop(10));
}

HANDLE WINAPI NoThreadHandle(DWORD, BOOL, DWORD)
{
    return nullptr;
}

// Without a handle of its own, a thread cannot be terminated. It goes on, and so must what it will write to.
TEST(Thread, OneThatCannotBeTerminatedKeepsItsRecord)
{
    void* openThread = nullptr;
    std::optional<test::ImportPatch> noHandle(std::in_place, GetModuleHandleW(nullptr), "OpenThread",
                                              reinterpret_cast<void*>(&NoThreadHandle), openThread);
    struct Progress {
        std::atomic<bool> entered = false, returning = false;
        platform::UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    } progress;
    const auto stuck = [](void* argument) WINAPI -> DWORD {
        auto& held = *static_cast<Progress*>(argument);
        held.entered = true;
        WaitForSingleObject(held.release.get(), INFINITE);
        held.returning = true;
        return 0;
    };
    {
        CNxThread thread;
        ASSERT_TRUE(thread.Start(stuck, &progress));
        ASSERT_TRUE(test::WaitUntil([&] { return progress.entered.load(); }));
        noHandle.reset();

        const test::ThreadAllocations allocations;
        EXPECT_FALSE(thread.Stop(10));
        EXPECT_EQ(allocations.Frees(), 0);
        EXPECT_TRUE(thread.Stop(10));
    }
    SetEvent(progress.release.get());
    EXPECT_TRUE(test::WaitUntil([&] { return progress.returning.load(); }));
}

struct Progress {
    std::atomic<bool> entered = false, returning = false;
};

DWORD WINAPI RunForAWhile(void* argument)
{
    auto& progress = *static_cast<Progress*>(argument);
    progress.entered = true;
    Sleep(100);
    progress.returning = true;
    return 0;
}

// Its end writes to the holder's record, which must outlive it.
TEST(Thread, OneThatIsStillHeldIsWaitedForWhenTheHolderGoes)
{
    Progress progress;
    {
        CNxThread thread;
        ASSERT_TRUE(thread.Start(RunForAWhile, &progress));
        ASSERT_TRUE(test::WaitUntil([&] { return progress.entered.load(); }));
    }
    EXPECT_TRUE(progress.returning);
}

void* g_openThread = nullptr;
std::atomic<bool> g_threadArrived = false, g_holderGoing = false;

// The pool's thread opens a handle to itself before it looks whether it is still wanted. This one waits there until
// the holder has begun to go, and gives it time to call the thread off.
HANDLE WINAPI LateThreadHandle(DWORD access, BOOL inherit, DWORD id)
{
    constexpr ULONGLONG kPatienceMs = 30'000;
    constexpr DWORD kCallingOffMs = 500;
    g_threadArrived = true;
    for (const ULONGLONG deadline = GetTickCount64() + kPatienceMs; !g_holderGoing && GetTickCount64() < deadline;)
        Sleep(1);
    Sleep(kCallingOffMs);
    return reinterpret_cast<decltype(&OpenThread)>(g_openThread)(access, inherit, id);
}

TEST(Thread, OneThatHasYetToBeginIsCalledOffWhenTheHolderGoes)
{
    g_threadArrived = g_holderGoing = false;
    Progress progress;
    {
        const test::ImportPatch late(GetModuleHandleW(nullptr), "OpenThread",
                                     reinterpret_cast<void*>(&LateThreadHandle), g_openThread);
        CNxThread thread;
        ASSERT_TRUE(thread.Start(RunForAWhile, &progress));
        ASSERT_TRUE(test::WaitUntil([&] { return g_threadArrived.load(); }));
        g_holderGoing = true;
    }
    EXPECT_FALSE(progress.entered) << "a thread that had not begun was let run";
}

// A panel filling the screen, and a steady curve of rendering intervals.
class PanelDrawing : public testing::Test {
protected:
    PanelDrawing()
    {
        snapshot.curveType = CurveType::RenderInterval;
        for (int32_t i = 0; i < 200; ++i) {
            const StatSample sample{i, 40 + i % 2 * 10, i, kTime};
            snapshot.samples.push_back(sample);
            snapshot.points.push_back({AnomalyCause::None, AnomalyType::None, sample.valueMs, sample});
        }
        snapshot.max = 50;
        snapshot.min = snapshot.average = 40;
    }

    // Draws a frame for every look, as the port's worker would.
    testing::AssertionResult Shows(const std::function<bool(const test::Picture&)>& condition)
    {
        return window.Shows([&](const test::Picture& picture) {
            panel.Draw(snapshot);
            return condition(picture);
        });
    }

    static constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 0};
    static constexpr RECT kStartTime{1444, 832, 1600, 858}, kAfterStartTime{1700, 832, 1900, 858};

    test::Window window{1920, 1080};
    CDiagDraw panel{window.Handle(), 200, kTime};
    QoeSnapshot snapshot;
};

TEST_F(PanelDrawing, OnlyTheTwoTextIdsChangeATimeSuffix)
{
    for (const int id : {0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX - 1, KORVEL_PARAM_START_TIME_SUFFIX + 1})
        panel.SetParam(static_cast<KorvelParam>(id), "Coordinated Universal Time");
    EXPECT_TRUE(Shows([](const test::Picture& picture) {
        return test::Ink(picture, kStartTime) > 0 && test::Ink(picture, kAfterStartTime) == 0;
    }));
    panel.SetParam(KORVEL_PARAM_START_TIME_SUFFIX, "Coordinated Universal Time");
    EXPECT_TRUE(Shows([](const test::Picture& picture) { return test::Ink(picture, kAfterStartTime) > 0; }));
}

TEST_F(PanelDrawing, ACurveWithFewerPointsThanSamplesMarksOnlyThoseItHas)
{
    snapshot.points = {}; // with no storage at all
    EXPECT_TRUE(Shows(test::HasCurve));

    snapshot.points.resize(100, {AnomalyCause::Network, AnomalyType::Unsmooth, 40, {}});
    EXPECT_TRUE(Shows([](const test::Picture& picture) {
        constexpr RECT kFirstHalf{100, 150, 700, 707}, kSecondHalf{780, 97, 1400, 707};
        return picture.Count(test::kPanelAmber, kFirstHalf) > 0 && picture.Count(test::kPanelAmber, kSecondHalf) == 0;
    }));
}

} // namespace
} // namespace Korvel
