// What a host cannot bring about at will: midnight, and a thread that does not end.
#include <gmock/gmock.h>
#include "front/host/files.h"
#include "log/logmodule.h"
#include "support/screen.h"
#include "util/nxthread.h"

namespace Korvel {
namespace {

using testing::ElementsAre, testing::EndsWith, testing::Pair;

void Write(LogModule& module, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    module.Write(LogLevel::Info, nullptr, 0, "M", format, args);
    va_end(args);
}

TEST(LogModule, ALimitOfZeroRollsOnANewDate)
{
    const test::TempFolder folder;
    LogModule module;
    module.SetLevel(LogLevel::Info);
    module.SetPrintOptions("M", (folder / "app").string().c_str(), 4194304);
    Write(module, "earlier");
    module.OpenFile({2001, 2, 3});
    Write(module, "one");
    Write(module, "two");
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("app.log", testing::ContainsRegex("one.*two$")),
                                            Pair("app.log_2001-02-03_0", EndsWith("earlier")),
                                            Pair("app.log_" + test::Today() + "_1", "")));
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

// Its end writes to the holder's record, which must outlive it; one that has yet to begin may also be called off.
TEST(Thread, OneThatIsStillHeldIsWaitedForWhenTheHolderGoes)
{
    struct Progress {
        std::atomic<bool> entered = false, returning = false;
    };
    const auto run = [](void* argument) WINAPI -> DWORD {
        auto& progress = *static_cast<Progress*>(argument);
        progress.entered = true;
        Sleep(100);
        progress.returning = true;
        return 0;
    };
    for (const bool started : {true, false}) {
        Progress progress;
        {
            CNxThread thread;
            ASSERT_TRUE(thread.Start(run, &progress));
            if (started) {
                ASSERT_TRUE(test::WaitUntil([&] { return progress.entered.load(); }));
            }
        }
        EXPECT_EQ(progress.returning.load(), progress.entered.load()) << started;
    }
}

} // namespace
} // namespace Korvel
