/*
 * Pins down the arithmetic and the rules by which playback samples are judged. The first tests
 * cover conversions and summaries; the later ones cover DetectAnomaly, which names the kind of
 * anomaly, and ExplainUnsmooth and ExplainSkip, which find its cause. Many table rows sit just on
 * either side of a limit, so a moved threshold fails a specific row.
 */
#include <gmock/gmock.h>
#include "diag/classification.h"

namespace Korvel {
namespace {

// The parameters are not in the order of StatSample's fields; all three are int32_t, so a swap
// would compile.
StatSample Sample(int32_t frameSeq, int32_t valueMs, int32_t index = 0)
{
    return {index, valueMs, frameSeq, {}};
}

TEST(Statistics, MicrosecondsAreTruncatedAndNeverWrap)
{
    // Truncation is towards zero, so -1.5 ms gives -1; results beyond 32 bits stop at the nearest
    // limit.
    EXPECT_EQ(ToMilliseconds(1'999'999), 1999);
    EXPECT_EQ(ToMilliseconds(-1500), -1);
    EXPECT_EQ(ToMilliseconds(INT64_MAX), INT32_MAX);
    EXPECT_EQ(ToMilliseconds(INT64_MIN), INT32_MIN);
}

TEST(Statistics, FrameDurationsFromAMillisecondToASecondCount)
{
    // The last value would pass as 40,000 if it were cut to 32 bits before the range check.
    for (const int64_t refused : std::initializer_list<int64_t>{0, -40'000, 999, 1'000'001, (1LL << 32) + 40'000})
        EXPECT_FALSE(TimingOfFrameDuration(refused)) << refused;
    // 29.97 frames a second count as 29, whose frames last 34.48 ms, and so 34.
    for (const auto& [duration, rate, interval] : {std::tuple{33'366, 29, 34}, {1000, 1000, 1}, {1'000'000, 1, 1000}}) {
        EXPECT_EQ(TimingOfFrameDuration(duration).value().frameRate, rate);
        EXPECT_EQ(TimingOfFrameDuration(duration).value().intervalMs, interval);
    }
}

TEST(Statistics, StreamErrorCodesBecomeCauses)
{
    // Codes 1 to 14 become causes 7 to 20; the rest, 0 and negatives included, become 21.
    for (int32_t code = -3; code <= 16; ++code)
        EXPECT_EQ(MapPlayerErrorCode(code), AnomalyCause{code >= 1 && code <= 14 ? code + 6 : 21}) << code;
}

TEST(Statistics, TheAverageSurvivesNegativeAndHugeSums)
{
    const auto summaryOf = [](int32_t a, int32_t b, int32_t c) {
        return Summarise({{Sample(0, a), Sample(0, b), Sample(0, c)}});
    };
    // The fields are top, bottom and average: 122 / 3 is cut to 40.
    EXPECT_EQ(summaryOf(30, 50, 42), (CurveSummary{50, 30, 40}));
    // The chart's top is never below 0, so a curve that is all below hangs from it.
    EXPECT_EQ(summaryOf(-10, -20, -60), (CurveSummary{0, -60, -30}));
    // This sum is about 6.4 billion, more than 32 bits hold.
    EXPECT_EQ(summaryOf(INT32_MAX, INT32_MAX, INT32_MAX), (CurveSummary{INT32_MAX, INT32_MAX, INT32_MAX}));
}

TEST(Classification, Thresholds)
{
    using enum AnomalyType;
    // At 25 frames a second a step of 3 is a skip and one of 2 is not, while at 10 a step of 2
    // already is. A skip outranks a long wait, as the 900 ms row shows. A step backwards is no
    // anomaly, but INT32_MAX to INT32_MIN counts as a step of 1.
    const struct {
        int32_t from, to, valueMs, repeats, frameRate;
        AnomalyType expected;
    } cases[] = {
        {10, 12, 40, 0, 25, None},
        {10, 13, 40, 0, 25, SkipFrames},
        {10, 13, 900, 0, 25, SkipFrames},
        {10, 13, 33, 0, 30, SkipFrames},
        {10, 11, 199, 0, 25, None},
        {10, 11, 200, 0, 25, Unsmooth},
        {10, 10, 40, 4, 25, None},
        {10, 10, 40, 5, 25, Unsmooth},
        {10, 2, 40, 0, 25, None},
        {10, 11, 100, 0, 10, None},
        {10, 11, 1000, 0, 1, None},
        {10, 12, 100, 0, 10, SkipFrames},
        {INT32_MAX, INT32_MIN, 40, 0, 25, None},
        {INT32_MAX, INT32_MIN + 2, 40, 0, 25, SkipFrames},
    };
    for (const auto& [from, to, valueMs, repeats, rate, expected] : cases)
        EXPECT_EQ(DetectAnomaly(Sample(from, 40), Sample(to, valueMs), repeats, {rate, 1000 / rate}), expected)
            << from << " to " << to << " after " << valueMs << " ms at " << rate;
}

TEST(Classification, TheFirstRuleThatHoldsExplainsAStall)
{
    using enum AnomalyCause;
    const StatSample stall = Sample(10, 300, 7);
    // The first list is matched by index 7, where 40 ms suffices and 39 does not; the second by
    // frame 10, where 20 ms suffices, and a 19 ms entry after one of 90 does not. After those, the
    // fourth field must lie in 20 to 35 and the fifth be below 20 for DecodeCapability; otherwise
    // the cause is Network.
    const struct {
        UnsmoothEvidence evidence;
        AnomalyCause cause;
    } cases[] = {
        {{{Sample(0, 40, 7)}, {Sample(10, 20)}, 40, 25, 15}, RenderTime},
        {{{Sample(0, 39, 7), Sample(10, 90, 8)}, {Sample(10, 20)}, 40, 25, 15}, AuxiliaryTime},
        {{{}, {Sample(10, 90), Sample(10, 19), Sample(11, 90)}, 40, 25, 15}, DecodeCapability},
        {{{}, {}, 40, 20, 15}, DecodeCapability},
        {{{}, {}, 40, 35, 15}, DecodeCapability},
        {{{}, {}, 40, 19, 15}, Network},
        {{{}, {}, 40, 36, 15}, Network},
        {{{}, {}, 40, 25, 20}, Network},
        {{{}, {}, 40, 25, std::nullopt}, Network},
    };
    for (const auto& row : cases) {
        const DiagAnomaly anomaly = ExplainUnsmooth(stall, row.evidence);
        EXPECT_EQ(anomaly.cause, row.cause) << "case " << &row - cases;
        // DecodeCapability reports the evidence's fifth field, 15; other causes report the stall's
        // own 300 ms.
        EXPECT_EQ(anomaly.value, row.cause == DecodeCapability ? 15 : 300);
    }
}

TEST(Classification, OnlyErrorsAtTheMissingFramesExplainASkip)
{
    using enum AnomalyCause;
    const auto at = [](AnomalyCause cause, int32_t frame) { return StatEvent{cause, frame, {}}; };
    // Between samples 10 and 20 the missing frames are 11 to 19. Decode errors and the third list
    // count only there, whereas a render error counts at 20, the frame that arrived, and not at
    // 15.
    const struct {
        SkipEvidence evidence;
        AnomalyCause cause;
    } cases[] = {
        {{{at(RenderError, 20)}, {at(DecodeError, 15)}, {}}, RenderError},
        {{{at(RenderError, 15)}, {at(DecodeError, 19)}, {at(FrameLoss, 11)}}, DecodeError},
        {{{}, {at(DecodeError, 10), at(DecodeError, 20)}, {at(FrameLoss, 12), at(Watermark, 11)}}, FrameLoss},
        {{{}, {}, {at(FrameLoss, 20)}}, None},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ExplainSkip(Sample(10, 40), Sample(20, 40), row.evidence).cause, row.cause)
            << "case " << &row - cases;
}

} // namespace
} // namespace Korvel
