#include <atomic>
#include "front/host/files.h"
#include "front/host/library.h"
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/usage.h"

namespace test {
namespace {

// A copy of the library in a folder of its own, so that its ini file reaches no other test.
class Config : public testing::Test {
protected:
    Config()
    {
        std::filesystem::copy_file(BuiltLibrary(), folder / "Korvel.dll");
        korvel.emplace(folder / "Korvel.dll");
        korvel->SetPrintOptions("OSTREL", (folder / "app").string().c_str(), -1);
    }

    void Configure(const std::string& keys) { folder.Write("OstrelConfig.ini", "[DEBUG]\r\n" + keys); }

    bool IsLogged(LogFunction function, const char* text)
    {
        const size_t before = folder.Read("app.log").size();
        Log(function, "OSTREL", text);
        return folder.Read("app.log").size() > before;
    }

    // Lines of this level are written, and none of the next.
    bool LevelIs(int level)
    {
        const LogFunction byLevel[] = {korvel->LogFatal, korvel->LogError, korvel->LogWarn,
                                       korvel->LogInfo,  korvel->LogTrace, korvel->LogDebug};
        return IsLogged(byLevel[level - 1], "text") && (level == 6 || !IsLogged(byLevel[level], "text"));
    }

    bool IsOpen(uint32_t port) { return korvel->SendStatisticMessage(port, 0, 0, 0, 0, nullptr) == KORVEL_OK; }

    // Returns once a whole pass has read these keys. A pass reads the level first, so the pass that read one level is
    // over once another pass has read the next.
    void AwaitPassWith(const std::string& keys)
    {
        for (const int level : {KORVEL_LEVEL_INFO, KORVEL_LEVEL_TRACE}) {
            Configure(keys + "loglevel=" + std::to_string(level) + "\r\n");
            ASSERT_TRUE(WaitUntil([&] { return LevelIs(level); })) << level;
        }
    }

    const TempFolder folder;
    std::optional<Library> korvel;
};

TEST_F(Config, LogSettingsOverrideTheHostsAndGarbageCountsAsZero)
{
    Configure("LogLevel=5\r\nprintlogport=7\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return IsLogged(korvel->LogTrace, "port:7") && !IsLogged(korvel->LogTrace, "port:8"); }));
    EXPECT_FALSE(IsLogged(korvel->LogDebug, "port:7"));

    korvel->SetLogLevel("OSTREL", KORVEL_LEVEL_DEBUG);
    Configure("\xFF\x01=\r\nprintlogport=\r\nloglevel=" + std::string(5000, 'x'));
    ASSERT_TRUE(WaitUntil([&] { return !IsLogged(korvel->LogFatal, "port:7"); }));
    // Had the empty port counted as 0, no line of port 7 would pass again.
    Configure("printlogport=\r\nloglevel=1\r\n");
    EXPECT_TRUE(WaitUntil([&] { return IsLogged(korvel->LogFatal, "port:7"); })) << "an empty value must be skipped";
    EXPECT_FALSE(IsLogged(korvel->LogFatal, "port:8"));
}

// As far as its digits go, whatever the case and blanks of the names, in ANSI, UTF-8 or UTF-16; the first of two keys.
TEST_F(Config, AValueIsReadAsFarAsItsDigitsGo)
{
    folder.Write("OstrelConfig.ini", "[ debug ]\r\n LOGLEVEL = +5x ; trace\r\nloglevel=2\r\n");
    ASSERT_TRUE(WaitUntil([&] { return LevelIs(KORVEL_LEVEL_TRACE); }));

    const std::u16string wide = u"\xFEFF[DEBUG]\r\nloglevel=\"3\"\r\n";
    folder.Write("OstrelConfig.ini", {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)});
    ASSERT_TRUE(WaitUntil([&] { return LevelIs(KORVEL_LEVEL_WARN); }));

    // Past the range of an int is its end: every line passes, of port 0, which "0x4" names.
    folder.Write("OstrelConfig.ini", "\xEF\xBB\xBF[DEBUG]\nloglevel=4294967300\nprintlogport=0x4\n");
    ASSERT_TRUE(WaitUntil([&] { return IsLogged(korvel->LogDebug, "port:0"); }));
    EXPECT_FALSE(IsLogged(korvel->LogFatal, "port:4"));
}

// As a restored copy comes back. The system may keep what it read of an ini file for as long as the file's time stays
// the same; a pass that read the file while a host was rewriting it kept the emptied file under its new time.
TEST_F(Config, AFileRewrittenWithItsOldTimeIsReadAgain)
{
    const std::filesystem::file_time_type lastHour =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    for (const int level : {KORVEL_LEVEL_TRACE, KORVEL_LEVEL_WARN}) {
        Configure("loglevel=" + std::to_string(level) + "\r\n");
        std::filesystem::last_write_time(folder / "OstrelConfig.ini", lastHour);
        ASSERT_TRUE(WaitUntil([&] { return LevelIs(level); })) << level;
    }
    // Reading it leaves it as it was.
    EXPECT_EQ(folder.Read("OstrelConfig.ini"), "[DEBUG]\r\nloglevel=3\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(folder / "OstrelConfig.ini"), lastHour);
}

TEST_F(Config, TheLargestWindowGetsDiagnosticsWhileItIsLargeEnough)
{
    const Window narrow(449, 1000), smaller(450, 450, 450, 500);
    Window largest(500, 500, 450), twin(500, 500, 950);
    uint32_t port = 0;
    for (const HWND window : {narrow.Handle(), smaller.Handle(), largest.Handle(), twin.Handle()})
        korvel->SetDiagHwnd(port++, window);
    Configure("enablegraphicsanalyze=1\r\ngraphicscurvetype=2\r\n");
    ASSERT_TRUE(WaitUntil([&] { return IsOpen(2); }));
    AwaitPassWith("enablegraphicsanalyze=1\r\ngraphicscurvetype=2\r\n");
    EXPECT_FALSE(IsOpen(0) || IsOpen(1) || IsOpen(3));
    SendSamples(*korvel, 2, KORVEL_STAT_FLOW_SENT_INTERVAL, 100, 40);
    EXPECT_TRUE(largest.Shows(HasCurve));

    korvel->SetDiagHwnd(1, narrow.Handle());
    twin.Destroy();
    largest.Resize(500, 449);
    EXPECT_TRUE(WaitUntil([&] { return !IsOpen(2); }));
}

// The watcher closes only diagnostics that it opened itself and that nobody has closed since. A host's port on the
// largest window was closed once the window shrank, its report written early and every later statistic refused.
TEST_F(Config, TheWatcherClosesOnlyWhatItOpened)
{
    constexpr char kEnabled[] = "enablegraphicsanalyze=1\r\n";
    Window hosts(500, 500), watchers(460, 460, 500);
    ASSERT_EQ(korvel->SetDiagHwnd(0, hosts.Handle()), 0);
    ASSERT_EQ(korvel->OpenDiag(0), 0);
    ASSERT_EQ(korvel->ExportReport(0, (folder / "host.txt").string().c_str()), 0);
    AwaitPassWith(kEnabled);
    hosts.Resize(500, 449);
    AwaitPassWith(kEnabled);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_EQ(folder.Read("host.txt"), "");

    ASSERT_EQ(korvel->SetDiagHwnd(1, watchers.Handle()), 0);
    ASSERT_TRUE(WaitUntil([&] { return IsOpen(1); }));
    // Too small first, so that no pass can open the port again between the host's close and open.
    watchers.Resize(460, 449);
    ASSERT_EQ(korvel->CloseDiag(1), 0);
    ASSERT_EQ(korvel->OpenDiag(1), 0);
    AwaitPassWith(kEnabled);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_TRUE(IsOpen(1));

    ASSERT_EQ(korvel->CloseDiag(0), 0);
    EXPECT_THAT(folder.Read("host.txt"), testing::StartsWith("Video Analisis Report\n"));
}

// The host's open of a port that the watcher opened makes the port the host's. The watcher closed it once its window
// shrank: the host's report was written early, and every later statistic refused.
TEST_F(Config, AHostsOpenOfAPortThatTheWatcherOpenedMakesItTheHosts)
{
    constexpr char kEnabled[] = "enablegraphicsanalyze=1\r\n";
    Window window(500, 500);
    ASSERT_EQ(korvel->SetDiagHwnd(7, window.Handle()), 0);
    Configure(kEnabled);
    ASSERT_TRUE(WaitUntil([&] { return IsOpen(7); }));
    ASSERT_EQ(korvel->OpenDiag(7), 0);
    ASSERT_EQ(korvel->ExportReport(7, (folder / "host.txt").string().c_str()), 0);
    window.Resize(500, 449);
    AwaitPassWith(kEnabled);
    EXPECT_TRUE(IsOpen(7));
    EXPECT_EQ(folder.Read("host.txt"), "");
    ASSERT_EQ(korvel->CloseDiag(7), 0);
    EXPECT_THAT(folder.Read("host.txt"), testing::StartsWith("Video Analisis Report\n"));
}

// While the file enables the analysis, a port that the host closes on the largest window is opened again, and is then
// the watcher's own: closed once the window is too small.
TEST_F(Config, APortThatTheHostClosesOnTheLargestWindowIsOpenedAgain)
{
    Window window(500, 500);
    ASSERT_EQ(korvel->SetDiagHwnd(4, window.Handle()), 0);
    ASSERT_EQ(korvel->OpenDiag(4), 0);
    AwaitPassWith("enablegraphicsanalyze=1\r\n");
    ASSERT_EQ(korvel->CloseDiag(4), 0);
    ASSERT_FALSE(IsOpen(4));
    ASSERT_TRUE(WaitUntil([&] { return IsOpen(4); }));
    window.Resize(500, 449);
    EXPECT_TRUE(WaitUntil([&] { return !IsOpen(4); }));
}

// Any other curve would find no samples to draw. A pass reads the level first and the curve last, so a pass is over
// once the next one has set its level; and each value stays for two passes, since a file written in between may be
// read by the end of the one before.
TEST_F(Config, CurveTypesOtherThanTheThreeCurvesAreIgnored)
{
    const Window window(450, 450);
    korvel->SetDiagHwnd(0, window.Handle());
    bool curveChosen = false;
    for (const auto& [curve, level] : {std::pair{0, 4}, {0, 5}, {4, 6}, {4, 3}}) {
        Configure("enablegraphicsanalyze=1\r\ngraphicscurvetype=" + std::to_string(curve) +
                  "\r\nloglevel=" + std::to_string(level) + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return LevelIs(level); })) << level;
        if (!std::exchange(curveChosen, true)) {
            ASSERT_TRUE(WaitUntil([&] { return IsOpen(0); }));
            EXPECT_EQ(korvel->OverlayCurve(0, KORVEL_CURVE_FLOW_SENT_INTERVAL), 0);
        }
    }
    SendSamples(*korvel, 0, KORVEL_STAT_FLOW_SENT_INTERVAL, 100, 40);
    EXPECT_TRUE(window.Shows(HasCurve));
}

TEST_F(Config, UnloadingEndsTheWorkerOfAPortThatTheWatcherOpened)
{
    const Window window(450, 450);
    korvel->SetDiagHwnd(9, window.Handle());
    Configure("enablegraphicsanalyze=1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return IsOpen(9); }));
    const int threads = ThreadCount();
    korvel.reset();
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads - 2; }));
}

// For the rest of unloading, on an emulated processor too.
constexpr ULONGLONG kUnloadSlackMs = 2000;

// Ends one thread in the middle of OutputDebugStringA, which leaves its log module locked for good.
LONG CALLBACK KillLoggingThread(EXCEPTION_POINTERS* exception)
{
    static std::atomic<bool> done = false;
    if (exception->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C && !done.exchange(true))
        ExitThread(0);
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST_F(Config, UnloadingEndsAWatcherThatIsStuck)
{
    korvel->SetLogLevel("LOCKED", KORVEL_LEVEL_INFO);
    AddVectoredExceptionHandler(TRUE, KillLoggingThread);
    const auto log = [](void* function)
                         WINAPI -> DWORD { return Log(reinterpret_cast<LogFunction>(function), "LOCKED", ""); };
    const platform::UniqueHandle thread(
        CreateThread(nullptr, 0, log, reinterpret_cast<void*>(korvel->LogInfo), 0, nullptr));
    WaitForSingleObject(thread.get(), INFINITE);

    // The level needs no module's lock; the port, which is applied next, does.
    Configure("loglevel=4\r\nprintlogport=-1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return IsLogged(korvel->LogInfo, "text"); }));
    const int threads = ThreadCount();
    const ULONGLONG start = GetTickCount64();
    korvel.reset();
    // The watcher is given three seconds, and its termination one more.
    EXPECT_LT(GetTickCount64() - start, 3000u + 1000u + kUnloadSlackMs);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() < threads; }));
    EXPECT_EQ(Library(folder / "Korvel.dll").CloseDiag(0), KORVEL_OK);
}

} // namespace
} // namespace test
