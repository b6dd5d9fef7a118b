/*
 * Pins the text of the anomaly report: the wording for each cause, the layout of the detail lines,
 * and where over-long texts are cut. Most tests fill a ReportContent with anomalies from one
 * helper, format it and compare only the end of the result, so the sections above the details may
 * change without failing them. The splitting of file names into ids is checked on its own.
 */
#include <string>
#include <utility>
#include <gmock/gmock.h>
#include "diag/anomalytext.h"
#include "diag/report.h"

namespace Korvel {
namespace {

using testing::ElementsAre, testing::EndsWith, testing::IsEmpty;

constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 45};

// The fixed 12 and 85 come back in the texts as the frame number and as the value that some causes
// quote.
DiagAnomaly Anomaly(int32_t cause, AnomalyType type = AnomalyType::SkipFrames, TimeStamp time = kTime)
{
    return {0, AnomalyCause{cause}, type, 12, 85, time};
}

TEST(AnomalyText, SomeCausesHaveNone)
{
    // The range goes past both ends of the causes with a text, 1 to 20, so that unknown numbers
    // are seen to give an empty text rather than fail.
    for (int32_t cause = -1; cause <= 22; ++cause) {
        const bool silent = cause < 1 || cause == 4 || cause == 15 || cause == 18 || cause > 20;
        EXPECT_EQ(FormatAnomalyText(Anomaly(cause)).View().empty(), silent) << cause;
    }
}

// Tools search reports for these texts, so each is pinned as the report writes it, with the value 85.
TEST(Report, EachCauseHasItsText)
{
    constexpr std::pair<int32_t, const char*> kTexts[] = {
        {1, "Insufficient decoding capability. You can only decode up to 85 FPS"},
        {2, "Network fluctuation reaches 85 ms"},
        {3, "Rendering takes a long time"},
        {4, ""},
        {5, "Decoding error"},
        {6, "An error occurred while rendering"},
        {7, "Frame timestamp is abnormal"},
        {8, "Frame length is incorrect"},
        {9, "Failed to verify the frame header"},
        {10, "Failed to verify the frame data"},
        {11, "Missing frame header data"},
        {12, "Unknown error"},
        {13, "Frame loss"},
        {14, "Abnormal watermark frame verification"},
        {15, ""},
        {16, "Stream not supported"},
        {17, "Incomplete frame data"},
        {18, ""},
        {19, "Failed to decrypt the frame"},
        {20, "Abnormal frame encoding data"},
        {21, ""},
    };
    ReportContent content{};
    content.withCauseTexts = true;
    std::string details = "Details\n";
    for (const auto& [cause, text] : kTexts) {
        content.anomalies.push_back(Anomaly(cause));
        // A cause without a text still gets its line, which then ends in the comma after the frame
        // number.
        details += "Skip Frames 2024-03-07 08:09:10,Seq 12," + std::string(text) + "\n";
    }
    EXPECT_THAT(FormatReport(content), EndsWith(details));
}

TEST(Report, DetailLinesLeaveOutWhatIsMissing)
{
    ReportContent content{};
    // The empty time of the third anomaly takes its own comma along, so the frame number follows
    // the padded type name directly.
    content.anomalies = {Anomaly(5), Anomaly(21), Anomaly(2, AnomalyType::Unsmooth, {})};
    content.withCauseTexts = true;
    EXPECT_THAT(FormatReport(content), EndsWith("Details\n"
                                                "Skip Frames 2024-03-07 08:09:10,Seq 12,Decoding error\n"
                                                "Skip Frames 2024-03-07 08:09:10,Seq 12,\n"
                                                "UnSmooth    Seq 12,Network fluctuation reaches 85 ms\n"));
    // Switching the texts off leaves the same comma behind as a cause that has none.
    content.withCauseTexts = false;
    EXPECT_THAT(FormatReport(content), EndsWith("UnSmooth    Seq 12,\n"));
}

TEST(Report, OverLongTextsAreCut)
{
    ReportContent content{};
    content.channelId = std::string(5000, 'c');
    // The line of the ids is written in two pieces, of which the first is cut at kMostPiece characters.
    constexpr size_t kMostPiece = 4093;
    // Two blanks and 4091 letters make up the 4093 characters. The second piece must still follow,
    // as the cut applies to each piece and not to the line.
    const std::string idsPiece = "  " + std::string(kMostPiece - 2, 'c');
    EXPECT_THAT(FormatReport(content), testing::HasSubstr("\n" + idsPiece + "          RealTime\n"));
}

// A detail line is cut at 1023 bytes; the time's suffix gives way, by whole characters of UTF-8, so that the frame
// number and the cause stay.
TEST(Report, ALongTimeSuffixMakesRoomForTheFrameAndCause)
{
    const std::string head = "Skip Frames 2024-03-07 08:09:10,", tail = ",Seq 12,Decoding error";
    // The head takes 32 bytes and the tail 22, which leaves 969 for the suffix. Characters of two
    // or four bytes fill only 968 of them, while those of three bytes fill all 969.
    const size_t room = 1023 - head.size() - tail.size();
    const auto repeated = [](const std::string& unit, size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text += unit;
        // This may cut the last character in two, which does no harm at 5000 bytes, since the
        // report keeps far fewer.
        return text.substr(0, bytes);
    };
    const struct {
        std::string suffix;
        size_t kept;
    } cases[] = {
        {repeated("z", room), room}, // fills the line exactly, as it always did
        {repeated("z", room + 1), room},
        {repeated("z", 5000), room},
        {repeated("\xC3\xA9", 5000), room / 2 * 2},
        {repeated("\xE6\x97\xB6", 5000), room / 3 * 3},
        {repeated("\xF0\x9F\x8E\xAC", 5000), room / 4 * 4},
        {repeated("\x80", 5000), room}, // no characters to keep whole
    };
    ReportContent content{};
    content.withCauseTexts = true;
    content.anomalies = {Anomaly(5)};
    for (const auto& [suffix, kept] : cases) {
        content.timeSuffix = suffix;
        // The tail is matched right behind the kept bytes, so a suffix cut too early, too late or
        // inside a character fails here.
        EXPECT_THAT(FormatReport(content), EndsWith("\n" + head + suffix.substr(0, kept) + tail + "\n"))
            << suffix.size() << " bytes of " << int{static_cast<unsigned char>(suffix[0])};
    }
}

// An empty piece is kept at the front but dropped at the end, and a name without the delimiter
// gives no pieces at all, not itself as one. Code that takes ids by position has to check the
// count first.
TEST(Report, FileNamesSplitIntoIds)
{
    EXPECT_THAT(SplitByDelimiter("7_AB12_live.txt", '_'), ElementsAre("7", "AB12", "live.txt"));
    EXPECT_THAT(SplitByDelimiter("_9_x", '_'), ElementsAre("", "9", "x"));
    EXPECT_THAT(SplitByDelimiter("5_", '_'), ElementsAre("5"));
    EXPECT_THAT(SplitByDelimiter("report.txt", '_'), IsEmpty());
}

} // namespace
} // namespace Korvel
