#include <gmock/gmock.h>
#include "diag/anomalytext.h"
#include "diag/report.h"

namespace Korvel {
namespace {

using testing::ElementsAre, testing::EndsWith, testing::IsEmpty;

constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 45};

DiagAnomaly Anomaly(int32_t cause, AnomalyType type = AnomalyType::SkipFrames, TimeStamp time = kTime)
{
    return {0, AnomalyCause{cause}, type, 12, 85, time};
}

TEST(AnomalyText, SomeCausesHaveNone)
{
    for (int32_t cause = -1; cause <= 22; ++cause) {
        const bool silent = cause < 1 || cause == 4 || cause == 15 || cause == 18 || cause > 20;
        EXPECT_EQ(FormatAnomalyText(Anomaly(cause)).View().empty(), silent) << cause;
    }
}

TEST(Report, DetailLinesLeaveOutWhatIsMissing)
{
    ReportContent content{};
    content.anomalies = {Anomaly(5), Anomaly(21), Anomaly(2, AnomalyType::Unsmooth, {})};
    content.withCauseTexts = true;
    EXPECT_THAT(FormatReport(content), EndsWith("Details\n"
                                                "Skip Frames 2024-03-07 08:09:10,Seq 12,Decoding error\n"
                                                "Skip Frames 2024-03-07 08:09:10,Seq 12,\n"
                                                "UnSmooth    Seq 12,Network fluctuation reaches 85 ms\n"));
    content.withCauseTexts = false;
    EXPECT_THAT(FormatReport(content), EndsWith("UnSmooth    Seq 12,\n"));
}

TEST(Report, OverLongTextsAreCut)
{
    ReportContent content{};
    content.channelId = std::string(5000, 'c');
    content.timeSuffix = std::string(5000, 'z');
    content.anomalies = {Anomaly(5)};
    const std::string report = FormatReport(content);
    EXPECT_THAT(report, testing::HasSubstr("\n  " + std::string(4091, 'c') + "          RealTime\n"));
    EXPECT_THAT(report, EndsWith("\nSkip Frames 2024-03-07 08:09:10," + std::string(1023 - 32, 'z') + "\n"));
}

TEST(Report, FileNamesSplitIntoIds)
{
    EXPECT_THAT(SplitByDelimiter("7_AB12_live.txt", '_'), ElementsAre("7", "AB12", "live.txt"));
    EXPECT_THAT(SplitByDelimiter("_9_x", '_'), ElementsAre("", "9", "x"));
    EXPECT_THAT(SplitByDelimiter("5_", '_'), ElementsAre("5"));
    EXPECT_THAT(SplitByDelimiter("report.txt", '_'), IsEmpty());
}

} // namespace
} // namespace Korvel
