/*
 * Drives the library's diagnostic ports with scripted statistics and checks return codes, drawn
 * curves and the text report. Many tests hand a script to the fixture, which opens port 0, names a
 * report file, runs the script, waits for the curve to appear, closes the port and reads the file.
 * That order matters, because a report file stays empty until its port closes. The other tests
 * call the library themselves, to cover closed ports, reopening, a change of window, report paths
 * and two threads that race a close.
 */
#include <cstring>
#include <regex>
#include <sstream>
#include <thread>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

using namespace testing;

// Members are destroyed in reverse order, so the library goes before the window it draws on, and
// the folder with the reports goes last. A Port made inside a test is gone before any of them.
class Diagnostics : public Test {
protected:
    // Plays a script into a new port and gives the report, with the time of opening replaced by "<entered>". A window
    // that showed a curve before keeps it on the screen, so each report of a test needs a window of its own.
    std::string ReportOf(const std::function<void(Port&)>& script, const std::filesystem::path& name = "report.txt",
                         const Window* on = nullptr)
    {
        const Window& target = on ? *on : window;
        Port port(korvel, 0, target.Handle());
        port.ReportTo(folder / name);
        script(port);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        // The expectation is not fatal: if no curve appears, the port is still closed and its
        // report still compared.
        EXPECT_TRUE(target.Shows(HasCurve));
        port.Close();
        // Today's date is part of the pattern, so the fixed 2024 times of scripted frames stay as
        // they are. An anomaly stamped with the current time is replaced too, and shows as
        // "<entered>" in a detail line.
        return std::regex_replace(folder.Read(name), std::regex(Today() + R"( \d\d:\d\d:\d\d)"), "<entered>");
    }

    // Hands the path over byte for byte and returns the raw result, for tests of paths that may be
    // refused.
    int32_t Export(const std::string& path) const { return korvel.ExportReport(0, path.c_str()); }

    const TempFolder folder;
    Window window{640, 360};
    const Library korvel;
};

TEST_F(Diagnostics, ArgumentsOutOfRangeGive2)
{
    // 1024 is the first number past the range, as the next test opens port 1023. UINT32_MAX would
    // pass a check that took the number as signed.
    for (const uint32_t port : {1024u, UINT32_MAX}) {
        EXPECT_THAT(
            (std::array{korvel.SetDiagHwnd(port, window.Handle()), korvel.OpenDiag(port), korvel.CloseDiag(port),
                        korvel.OverlayCurve(port, 1), korvel.ExportReport(port, "C:\\r"),
                        korvel.SetParam(port, 144, "x", 1), korvel.SendStatisticMessage(port, 5, 0, 0, 0, nullptr)}),
            Each(2));
    }
    // Port 0 is valid but not open here, and the answer is still 2 and not the -2 of a closed
    // port: arguments are judged before the port's state.
    EXPECT_THAT((std::array{korvel.OverlayCurve(0, 4), korvel.SetParam(0, 146, "x", 1),
                            korvel.SetParam(0, 144, nullptr, 1), korvel.SetParam(0, 145, "x", 0)}),
                Each(2));
}

TEST_F(Diagnostics, APortNeedsALiveWindowAndTakesNothingWhileClosed)
{
    constexpr uint32_t kPort = 1023;
    // Used both before the first open and after the close, so a port that was never open and one
    // closed again must answer alike. A statistic is turned away with 1, not -2, and closing a
    // closed port succeeds.
    const auto expectClosed = [&] {
        EXPECT_THAT((std::array{korvel.OverlayCurve(kPort, 1), korvel.SetParam(kPort, 144, "x", 1),
                                korvel.ExportReport(kPort, (folder / "r").string().c_str())}),
                    Each(-2));
        EXPECT_EQ(korvel.SendStatisticMessage(kPort, 5, 0, 0, 0, nullptr), 1);
        EXPECT_EQ(korvel.CloseDiag(kPort), 0);
    };
    // The temporary window is destroyed at the end of this statement, which leaves a handle that
    // once was valid.
    const HWND dead = Window(10, 10).Handle();
    EXPECT_EQ(korvel.SetDiagHwnd(kPort, nullptr), -2);
    EXPECT_EQ(korvel.OpenDiag(kPort), -2);
    expectClosed();

    EXPECT_EQ(korvel.SetDiagHwnd(kPort, window.Handle()), 0);
    // The refused handle must not displace the live window set just before, or the open that
    // follows would fail.
    EXPECT_EQ(korvel.SetDiagHwnd(kPort, dead), -2);
    EXPECT_EQ(korvel.OpenDiag(kPort), 0);
    // Opens are not counted: after two of them, the single close below leaves the port closed.
    EXPECT_EQ(korvel.OpenDiag(kPort), 0);
    // An open port accepts a statistic of an unknown kind with 0.
    EXPECT_EQ(korvel.SendStatisticMessage(kPort, 12345, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(korvel.CloseDiag(kPort), 0);
    expectClosed();
    // The exports refused on the closed port must not have left a file behind.
    EXPECT_THAT(folder.Files(), IsEmpty());
}

TEST_F(Diagnostics, AScriptedStreamGivesItsReportUnderANonAsciiPath)
{
    const auto script = [&](Port& port) {
        // The last argument does not cut the text: the report shows all of "UTC+8" although 1 is
        // passed.
        korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, "UTC+8", 1);
        port.Send(KORVEL_STAT_PLAY_MODE, 1);
        // The third time, 60 ms, belongs to the third frame, which is why the report blames
        // rendering for frame 3 and not for frames 1 or 2.
        for (const int32_t renderMs : {5, 5, 60})
            port.SendMs(KORVEL_STAT_RENDER_TIME, renderMs);
        port.Play(2);
        port.Play(1, 250); // frame 3, whose rendering was slow
        // Frame 4 follows this and is listed without a cause, while frame 5, with nothing sent
        // before it, is put down to the network.
        port.SendMs(KORVEL_STAT_AUXILIARY_TIME, 20);
        port.Play(1, 260);
        port.Play(1, 270);
        port.Send(KORVEL_STAT_DECODE_ERROR, 0);
        // Leaves out frames 6 to 9, so the gap is noticed at frame 10 and takes the decoding error
        // sent before it as its cause.
        port.Drop(4);
        port.Play(1); // frame 10
        port.Send(KORVEL_STAT_STREAM_ERROR, 7);
        port.Drop(9);
        port.Play(1);
        port.Drop(9);
        port.Send(KORVEL_STAT_RENDER_ERROR, 0);
        port.Play(1);
        // Frame 40 ends this gap. It makes the count of skips 4, while the details list just those
        // at 10, 20 and 30.
        port.Drop(9); // without an error: counted, but not listed
        port.Play(1);
    };
    // The file name supplies the channel, 7, and the device, the part between the two underscores.
    EXPECT_EQ(ReportOf(script, u8"отчёты/视频/7_摄像头_live.txt"),
              "Video Analisis Report\n"
              "\n"
              "Basic Infomation\n"
              "Channel ID        DeviceID         Enter Time        PlayMode\n"
              "  7          摄像头         <entered>               PlayBack\n"
              "Statistics\n"
              "Enter Time\n"
              "<entered>\n"
              "Skip Frames            No Smooth \n"
              "4                        3\n"
              "Details\n"
              "UnSmooth    2024-03-07 08:09:10,UTC+8,Seq 3,Rendering takes a long time\n"
              "UnSmooth    2024-03-07 08:09:10,UTC+8,Seq 4,\n"
              "UnSmooth    2024-03-07 08:09:10,UTC+8,Seq 5,Network fluctuation reaches 270 ms\n"
              "Skip Frames 2024-03-07 08:09:10,UTC+8,Seq 10,Decoding error\n"
              "Skip Frames 2024-03-07 08:09:10,UTC+8,Seq 20,Frame loss\n"
              "Skip Frames 2024-03-07 08:09:10,UTC+8,Seq 30,An error occurred while rendering\n");
}

// A detail line holds 1023 bytes, and a suffix of about 950 took its frame number and cause. Now the suffix gives way,
// and only by whole characters.
TEST_F(Diagnostics, ALongTimeSuffixLeavesEachDetailItsFrameAndCause)
{
    std::string suffix;
    // Each of the two characters takes three bytes, so the loop adds six at a time and stops at
    // 2004, far more than a line can hold.
    while (suffix.size() < 2000)
        suffix += "时区";
    const auto script = [&](Port& port) {
        // A failed ASSERT leaves this lambda alone. ReportOf carries on, and the comparisons below
        // then fail as well.
        ASSERT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, suffix.c_str(), 1), 0);
        for (const int32_t renderMs : {5, 5, 60})
            port.SendMs(KORVEL_STAT_RENDER_TIME, renderMs);
        port.Play(2);
        port.Play(1, 250); // frame 3, whose rendering was slow
        port.Send(KORVEL_STAT_DECODE_ERROR, 0);
        port.Drop(4);
        port.Play(1); // frame 8
        port.Play(1, 300);
    };
    const std::string report = ReportOf(script);
    // 8 is the length of "Details\n", so the text starts with the first anomaly.
    const std::string details = report.substr(report.find("Details\n") + 8);
    const std::pair<const char*, const char*> tails[] = {{"UnSmooth    ", ",Seq 3,Rendering takes a long time"},
                                                         {"Skip Frames ", ",Seq 8,Decoding error"},
                                                         {"UnSmooth    ", ",Seq 9,Network fluctuation reaches 300 ms"}};
    std::istringstream lines(details);
    for (const auto& [type, tail] : tails) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << details;
        const std::string head = type + std::string("2024-03-07 08:09:10,");
        // Less than one three-byte character may stay unused. For frame 3 the head takes 32 bytes
        // and the tail 34, so 957 are left, exactly 319 characters. For frame 8 the tail takes 21
        // and leaves 970, of which 969 are used, and the line ends at 1022 bytes.
        ASSERT_THAT(line, AllOf(StartsWith(head), EndsWith(tail), SizeIs(Le(1023)), SizeIs(Gt(1023 - 3))));
        // What stands between head and tail is the shortened suffix. The sizes checked above keep
        // this subtraction from going below zero.
        const std::string kept = line.substr(head.size(), line.size() - head.size() - std::strlen(tail));
        EXPECT_EQ(kept.size() % 3, 0u) << line;
        EXPECT_EQ(kept, suffix.substr(0, kept.size())) << line;
    }
    // Three line ends mean that no suffix spilled into a further line and no other anomaly was
    // listed.
    EXPECT_EQ(std::ranges::count(details, '\n'), 3) << details;
}

// The last frame comes without a time, or with one of year 0: both stand for now.
TEST_F(Diagnostics, ASlowStreamSkipsNothingAndItsDecoderCanBeBlamed)
{
    // Apart from the year this is a full date and time, so the year alone must make it count as
    // missing.
    constexpr SYSTEMTIME kYearZero{0, 3, 4, 7, 8, 9, 10, 45};
    for (const SYSTEMTIME* time : {static_cast<const SYSTEMTIME*>(nullptr), &kYearZero}) {
        const auto script = [&](Port& port) {
            // 100,000 us make ten frames a second, or 100 ms a frame. Five of those are 500 ms, so
            // the twenty intervals of 499 ms pass and the 500 ms of frame 21 do not. The stream
            // brings 10 frames a second and the decoder manages 4, hence the blame.
            port.Send(KORVEL_STAT_FRAME_DURATION, 100'000);
            port.Send(KORVEL_STAT_INPUT_FRAME_RATE, 10);
            port.Send(KORVEL_STAT_DECODE_CAPABILITY, 4);
            port.Play(20, 499);
            // Sent past the Port helper because this frame needs a time of its own choosing.
            korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, 500'000, 21, 0, time);
        };
        const Window fresh(640, 360, 640, 0);
        EXPECT_THAT(ReportOf(script, "report.txt", &fresh),
                    EndsWith("\n0                        1\nDetails\nUnSmooth    <entered>,Seq "
                             "21,Insufficient decoding capability. You can only decode up to 4 FPS\n"))
            << (time ? "year 0" : "no time");
    }
}

// The repeats have ordinary intervals, so it is the unchanged frame number that makes the one
// stall. No skip is counted.
TEST_F(Diagnostics, AFrameRepeatedFiveTimesIsAStall)
{
    const auto script = [](Port& port) {
        port.Play(1);
        port.Repeat(5);
    };
    EXPECT_THAT(ReportOf(script), HasSubstr("\n0                        1\n"));
}

// Each report of these has a window of its own, in the free places of a 1920 by 1080 screen.
const POINT kFreePlaces[] = {{640, 0}, {1280, 0}, {0, 360}, {640, 360}, {1280, 360}, {0, 720}, {640, 720}, {1280, 720}};

TEST_F(Diagnostics, SettingsAndStreamErrorsCountByTheirLow32Bits)
{
    constexpr int64_t k2To32 = int64_t{1} << 32;
    const auto script = [](Port& port) {
        // The low half is 0, which means RealTime. Taken whole, the value would not be 0.
        port.Send(KORVEL_STAT_PLAY_MODE, k2To32);
        port.Send(KORVEL_STAT_DECODE_CAPABILITY, k2To32 + 15);
        // The low halves give 25 frames a second against a capability of 15, which is why frame 5
        // is blamed on the decoder.
        port.Send(KORVEL_STAT_INPUT_FRAME_RATE, k2To32 + 25);
        port.Play(1);
        port.Send(KORVEL_STAT_STREAM_ERROR, k2To32 + 7);
        // Leaves out frames 2 and 3, so the skip is reported at frame 4.
        port.Drop(2);
        port.Play(1);
        port.Play(1, 400);
    };
    EXPECT_THAT(ReportOf(script),
                AllOf(HasSubstr(" RealTime\n"),
                      EndsWith("\n1                        1\nDetails\n"
                               "Skip Frames 2024-03-07 08:09:10,Seq 4,Frame loss\n"
                               "UnSmooth    2024-03-07 08:09:10,Seq 5,Insufficient decoding capability. You can only "
                               "decode up to 15 FPS\n")));
}

// Through a whole frame rate: 41667 us are 23 frames a second of 43 ms, and all above 0.5 s act as 1 s.
TEST_F(Diagnostics, AFrameDurationActsThroughAWholeFrameRate)
{
    // The divisions drop their remainders: 1,000,000 / 41,667 gives 23, 1000 / 23 gives 43, and
    // five times 43 is 215. For 500,001 us the first division gives 1, so a frame lasts 1000 ms
    // and a stall 5000.
    const struct {
        int64_t durationUs;
        int32_t stallMs; // five frame intervals
    } cases[] = {{41'667, 215}, {500'000, 2500}, {500'001, 5000}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto script = [&](Port& port) {
            port.Send(KORVEL_STAT_FRAME_DURATION, cases[i].durationUs);
            port.Play(1);
            // One millisecond short of the limit must pass, so that frame 3, exactly at the limit,
            // is the sole anomaly. Frame 1 is there because the oldest interval is not judged.
            port.Play(1, cases[i].stallMs - 1);
            port.Play(1, cases[i].stallMs);
        };
        const Window fresh(640, 360, kFreePlaces[i].x, kFreePlaces[i].y);
        EXPECT_THAT(ReportOf(script, "report.txt", &fresh),
                    EndsWith("\n0                        1\nDetails\nUnSmooth    2024-03-07 08:09:10,Seq 3,Network "
                             "fluctuation reaches " +
                             std::to_string(cases[i].stallMs) + " ms\n"))
            << cases[i].durationUs;
    }
}

// Frame numbers are compared with the one before as they come, and rendering times paired with intervals by count.
TEST_F(Diagnostics, TheAnalysisTakesTheNumbersAsTheyCome)
{
    // Sends chosen frame numbers straight to the library, since these cases need jumps and repeats
    // that do not follow a running count.
    const auto frames = [&](std::initializer_list<int32_t> numbers, int64_t intervalUs = 40'000) {
        for (const int32_t frame : numbers)
            korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, intervalUs, frame, 0, &Port::kTime);
    };
    const struct {
        const char* what;
        std::function<void(Port&)> script;
        std::string details;
    } cases[] = {
        {"wrapping round",
         [&](Port&) {
             // The step from INT32_MAX to INT32_MIN counts as one frame forward, so nothing is
             // skipped.
             frames({INT32_MAX - 1, INT32_MAX, INT32_MIN, INT32_MIN + 1});
         },
         "\n0                        0\nDetails\n"},
        {"a seek back and one forward",
         [&](Port&) {
             // Going back from 11 to 5 is no skip. The jump from 6 to 1000 is one skip, however
             // many numbers it passes.
             frames({10, 11, 5, 6});
             korvel.SendStatisticMessage(0, KORVEL_STAT_DECODE_ERROR, 0, 999, 0, &Port::kTime);
             frames({1000});
         },
         "\n1                        0\nDetails\nSkip Frames 2024-03-07 08:09:10,Seq 1000,Decoding error\n"},
        {"intervals past the range of 32-bit milliseconds, below 0 and below 1 ms",
         [&](Port&) {
             frames({1});
             // This is 2,147,483,648 ms, one more than 32 bits can hold, and it is reported as
             // 2,147,483,647 instead of turning negative.
             frames({2}, int64_t{INT32_MAX} * 1000 + 1000);
             // Neither a negative interval nor one that comes to 0 ms counts as unsmooth.
             frames({3}, -5'000);
             frames({4}, 999);
         },
         "\n0                        1\nDetails\nUnSmooth    2024-03-07 08:09:10,Seq 2,Network fluctuation reaches "
         "2147483647 ms\n"},
        {"the rendering time of frame 2 not sent",
         [&](Port& port) {
             port.SendMs(KORVEL_STAT_RENDER_TIME, 5);
             port.Play(1);
             port.Play(1, 250);
             // Meant for frame 3, but it is the second rendering time, so it is paired with the
             // second interval. Frame 2 is therefore blamed on rendering, and frame 3 on the
             // network.
             port.SendMs(KORVEL_STAT_RENDER_TIME, 60);
             port.Play(1, 250);
         },
         "\n0                        2\nDetails\nUnSmooth    2024-03-07 08:09:10,Seq 2,Rendering takes a long time\n"
         "UnSmooth    2024-03-07 08:09:10,Seq 3,Network fluctuation reaches 250 ms\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Window fresh(640, 360, kFreePlaces[i].x, kFreePlaces[i].y);
        EXPECT_THAT(ReportOf(cases[i].script, "report.txt", &fresh), EndsWith(cases[i].details)) << cases[i].what;
    }
}

TEST_F(Diagnostics, EachOpenStartsFromTheFirstSettings)
{
    // One missing frame is a skip at ten frames a second but not at the rate a port starts with.
    // The same script therefore shows whether the earlier frame duration survived the close.
    const auto frames1To3WithADecodingErrorAt2 = [](Port& port) {
        port.Play(1);
        port.Send(KORVEL_STAT_DECODE_ERROR, 0);
        port.Drop(1);
        port.Play(1);
    };
    const auto atTenFramesASecond = [&](Port& port) {
        port.Send(KORVEL_STAT_FRAME_DURATION, 100'000);
        port.Send(KORVEL_STAT_PLAY_MODE, 1);
        frames1To3WithADecodingErrorAt2(port);
    };
    EXPECT_THAT(ReportOf(atTenFramesASecond),
                AllOf(HasSubstr(" PlayBack\n"), EndsWith("\n1                        0\nDetails\nSkip Frames "
                                                         "2024-03-07 08:09:10,Seq 3,Decoding error\n")));
    const Window fresh(640, 360, kFreePlaces[0].x, kFreePlaces[0].y);
    EXPECT_THAT(ReportOf(frames1To3WithADecodingErrorAt2, "report.txt", &fresh),
                AllOf(HasSubstr(" RealTime\n"), EndsWith("\n0                        0\nDetails\n")));
}

TEST_F(Diagnostics, OpeningAnOpenPortAgainKeepsWhatItHasTaken)
{
    Port port(korvel, 0, window.Handle());
    port.Send(KORVEL_STAT_PLAY_MODE, 1);
    port.Play(1);
    port.Repeat(5);
    // A reset at this point would show below as RealTime and a stall count of 0.
    ASSERT_EQ(korvel.OpenDiag(0), 0);
    port.ReportTo(folder / "report.txt");
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    EXPECT_TRUE(window.Shows(HasCurve));
    port.Close();
    EXPECT_THAT(folder.Read("report.txt"),
                AllOf(HasSubstr(" PlayBack\n"), HasSubstr("\n0                        1\n")));
}

TEST_F(Diagnostics, ANewWindowForAnOpenPortIsUsedFromTheNextOpen)
{
    const Window next(640, 360, 700);
    Port port(korvel, 0, window.Handle());
    // Accepted with 0 although the port is open, yet the panel stays in its old window until the
    // port is closed and opened again.
    ASSERT_EQ(korvel.SetDiagHwnd(0, next.Handle()), 0);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    port.Play(20);
    ASSERT_TRUE(window.Shows(HasCurve));
    // Looked at after the old window has shown its curve. Earlier, an empty window would prove
    // nothing, as the panel might not have drawn yet.
    EXPECT_FALSE(HasCurve(next.Capture()));
    port.Close();

    // Opened by a direct call, so the window used is the one named while the port was still open.
    ASSERT_EQ(korvel.OpenDiag(0), 0);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    port.Play(20);
    EXPECT_TRUE(next.Shows(HasCurve));
    port.Close();
}

// Every interval of five frame intervals is unsmooth, but the oldest interval kept, which has none before it to be
// compared with. The report lists the newest anomalies, oldest first, after its eleven lines.
TEST_F(Diagnostics, The200NewestSamplesAnd100NewestAnomaliesAreKept)
{
    // Of frames 1 to 300 the samples 101 to 300 stay. Frame 101 has none before it, which leaves
    // 199 unsmooth ones. The list keeps the last 100 of these and so starts at 300 - 100 + 1 =
    // 201.
    constexpr int kPlayed = 300, kKeptSamples = 200, kKeptAnomalies = 100, kFixedLines = 11;
    const std::string report = ReportOf([](Port& port) { port.Play(kPlayed, 5 * Port::kNormalMs); });
    EXPECT_THAT(report, HasSubstr("\n0                        " + std::to_string(kKeptSamples - 1) +
                                  "\nDetails\nUnSmooth    2024-03-07 08:09:10,Seq " +
                                  std::to_string(kPlayed - kKeptAnomalies + 1) + ","));
    EXPECT_EQ(std::ranges::count(report, '\n'), kFixedLines + kKeptAnomalies);
}

TEST_F(Diagnostics, TheReportGoesToTheLastFileThatCouldBeMade)
{
    const Port port(korvel, 0, window.Handle());
    port.ReportTo(folder / "1_first_a.txt");
    port.ReportTo(folder / "2_");
    // A file that is still held cannot be deleted, so this shows that the second export let go of
    // the first.
    EXPECT_TRUE(DeleteFileW((folder / "1_first_a.txt").c_str())) << "the first file is still open";

    EXPECT_EQ(korvel.ExportReport(0, nullptr), -2);
    // Most of these names would give channel 3 and device x. The report below must show neither,
    // so a refused path may not change what an earlier one set.
    const std::string refused[] = {"", "rep\\3_x_.txt", "Q:\\3_x_.txt", (folder / "2_/3_x_.txt").string(),
                                   (folder / "new" / std::string(1024, 'x')).string()};
    for (const std::string& path : refused)
        EXPECT_EQ(Export(path), -2) << path;
    // The path that is too long is refused before its folder is made.
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));

    EXPECT_THAT(folder.Files(), ElementsAre(Pair("2_", "")));
    port.Close();
    // "2_" supplies a channel but no device, so the device "first" from the earlier name remains.
    EXPECT_THAT(folder.Read("2_"),
                AllOf(HasSubstr("\n  2          first   "), HasSubstr(" RealTime\n"), EndsWith("Details\n")));
}

TEST_F(Diagnostics, AReportFileIsEmptiedAtOnceAndHeldUntilTheClose)
{
    folder.Write("1_2_report.txt", "an earlier report");
    const Port port(korvel, 0, window.Handle());
    port.ReportTo(folder / "1_2_report.txt");
    EXPECT_EQ(folder.Read("1_2_report.txt"), "");
    EXPECT_FALSE(DeleteFileW((folder / "1_2_report.txt").c_str()));
    EXPECT_FALSE(MoveFileW((folder / "1_2_report.txt").c_str(), (folder / "moved.txt").c_str()));
    // The reader has to share writing, because the port still holds the file open for writing.
    // Without FILE_SHARE_WRITE, Windows would refuse this open.
    EXPECT_TRUE(
        platform::AdoptFile(CreateFileW((folder / "1_2_report.txt").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)))
        << "others may read it";
    port.Close();
    EXPECT_THAT(folder.Read("1_2_report.txt"), StartsWith("Video Analisis Report\n"));
    EXPECT_TRUE(DeleteFileW((folder / "1_2_report.txt").c_str()));
}

// The path is Windows' to read: a drive's own current directory, device names and a dot that ends a name.
TEST_F(Diagnostics, AReportPathMeansWhatItMeansToWindows)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // "C:rel.txt" below is resolved against the current directory of drive C, so the folder has to
    // be on that drive.
    ASSERT_EQ(folder.operator/("").root_name(), "C:");
    std::filesystem::current_path(folder / "");
    const Port port(korvel, 0, window.Handle());
    EXPECT_EQ(Export("C:rel.txt"), 0);
    // Output to NUL leaves no file, but the missing folder "devices" is created on the way.
    EXPECT_EQ(Export((folder / "devices" / "NUL").string()), 0);
    EXPECT_EQ(Export((folder / "report.").string()), 0);
    port.Close();
    // Restored before the test ends, since Windows does not remove a directory that is a process's
    // current one.
    std::filesystem::current_path(before);
    // "rel.txt" was replaced as the target before the close and stays empty. Windows drops the
    // final dot of "report.", and that file gets the report.
    EXPECT_THAT(folder.Files(), UnorderedElementsAre(Pair("rel.txt", ""), Pair("report", StartsWith("Video"))));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "devices"));
}

TEST_F(Diagnostics, ReportPathsCanBeAnsi)
{
    // The byte E9 stands for é in code page 1252, and may stand for another character elsewhere.
    ASSERT_EQ(GetACP(), 1252u);
    const Port port(korvel, 0, window.Handle());
    EXPECT_EQ(korvel.SetFileNameEncodeType(KORVEL_ENCODING_ANSI), 0);
    EXPECT_EQ(Export((folder / "").string() + "\xE9t\xE9/r.txt"), 0);
    port.Close();
    EXPECT_THAT(folder.Read(u8"été/r.txt"), StartsWith("Video"));
}

TEST_F(Diagnostics, StatisticsRacingACloseAreFiledOrRefused)
{
    std::atomic<int> filed = 0, refused = 0, other = 0;
    const auto send = [&](const std::stop_token& stop) {
        // The numbers run 0, 1, 3, 7, 11 and on in fours, so the stream keeps leaving gaps while
        // ports open and close.
        for (int32_t frame = 0; !stop.stop_requested(); frame += 1 + frame % 4, Sleep(0)) {
            const int32_t result =
                korvel.SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, frame, frame, 0, nullptr);
            ++(result == 0 ? filed : result == 1 ? refused : other);
        }
    };
    // Declared after the counters and the lambda, so even when an ASSERT ends the test early, both
    // threads are stopped and joined before what they use is destroyed.
    const std::jthread first(send), second(send);
    for (int round = 0; round < 20; ++round) {
        const Port port(korvel, 0, window.Handle());
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        // The count is captured when the wait begins, so each round needs more than ten statistics
        // filed into its own port.
        ASSERT_TRUE(WaitUntil([&, before = filed.load()] { return filed > before + 10; }));
        port.Close();
        // At least one refusal after the close proves that the threads also met the closed port.
        ASSERT_TRUE(WaitUntil([&, before = refused.load()] { return refused > before; }));
    }
    EXPECT_EQ(other, 0);
}

} // namespace
} // namespace test
