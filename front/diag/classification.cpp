/*
 * Decides from a rendering interval and the one before it whether playback skipped or stalled, and
 * picks a cause from the evidence passed in. DetectAnomaly names the type, and ExplainUnsmooth and
 * ExplainSkip each build the record for one type. The first cause that fits wins, so the order of
 * the checks is their precedence. Nothing is kept between calls.
 */
#include "diag/classification.h"

#include <algorithm>

namespace Korvel {
namespace {

constexpr double kSkipSeconds = 0.1;   // this much of the stream missing is a skip
constexpr int32_t kStallIntervals = 5; // a frame shown this many intervals late, or this often, is a stall
constexpr int32_t kRateSlackBelow = 5, kRateSlackAbove = 10; // frames a second

bool RenderingWasSlow(const StatSample& sample, const UnsmoothEvidence& evidence)
{
    const auto found = std::ranges::find(evidence.renderTimes, sample.index, &StatSample::index);
    return found != evidence.renderTimes.end() && found->valueMs >= evidence.frameIntervalMs;
}

bool AuxiliaryStepWasSlow(const StatSample& sample, const UnsmoothEvidence& evidence)
{
    const auto& times = evidence.auxiliaryTimes;
    // Searched from the back, so that the last entry for a frame counts. The limit is half an
    // interval: 20 ms at 40 ms a frame.
    const auto newest = std::ranges::find(times.rbegin(), times.rend(), sample.frameSeq, &StatSample::frameSeq);
    return newest != times.rend() && newest->valueMs >= evidence.frameIntervalMs / 2;
}

// Frames arrive at about the nominal rate, and the decoder manages clearly less.
bool DecoderIsTooSlow(const UnsmoothEvidence& evidence)
{
    // The interval must not be 0. 40 ms gives a nominal 25 frames a second, so an input rate of 20
    // to 35 passes, and the decoder is too slow below 20.
    const int32_t nominal = 1000 / evidence.frameIntervalMs;
    const int32_t lowest = nominal - kRateSlackBelow, highest = nominal + kRateSlackAbove;
    return evidence.inputFrameRate >= lowest && evidence.inputFrameRate <= highest && evidence.decodeCapability &&
           *evidence.decodeCapability < lowest;
}

AnomalyCause SkipCause(int32_t previousFrame, int32_t frame, const SkipEvidence& evidence)
{
    // A render error has to name the shown frame itself, while decode and stream errors have to
    // name a missing one: between frames 100 and 104 those are 101 to 103.
    if (std::ranges::count(evidence.renderErrors, frame, &StatEvent::frameSeq) > 0)
        return AnomalyCause::RenderError;
    for (const auto* events : {&evidence.decodeErrors, &evidence.streamErrors})
        for (const StatEvent& event : *events)
            if (previousFrame < event.frameSeq && event.frameSeq < frame)
                return event.cause;
    return AnomalyCause::None;
}

} // namespace

AnomalyType DetectAnomaly(const StatSample& previous, const StatSample& sample, int32_t repeatCount, FrameTiming timing)
{
    // At ten frames a second and below, even the next frame lies a tenth of a second on.
    const int32_t gap = WrappingDifference(sample.frameSeq, previous.frameSeq);
    // At 25 frames a second the limit is 2.5, so a gap of 3 is a skip and a gap of 2 is not.
    if (gap > 1 && gap >= kSkipSeconds * timing.frameRate)
        return AnomalyType::SkipFrames;
    if (repeatCount >= kStallIntervals || sample.valueMs >= kStallIntervals * timing.intervalMs)
        return AnomalyType::Unsmooth;
    return AnomalyType::None;
}

DiagAnomaly ExplainUnsmooth(const StatSample& sample, const UnsmoothEvidence& evidence)
{
    const auto causedBy = [&](AnomalyCause cause, int32_t value) {
        return DiagAnomaly{sample.index, cause, AnomalyType::Unsmooth, sample.frameSeq, value, sample.time};
    };
    if (RenderingWasSlow(sample, evidence))
        return causedBy(AnomalyCause::RenderTime, sample.valueMs);
    if (AuxiliaryStepWasSlow(sample, evidence))
        return causedBy(AnomalyCause::AuxiliaryTime, sample.valueMs);
    if (DecoderIsTooSlow(evidence))
        return causedBy(AnomalyCause::DecodeCapability, *evidence.decodeCapability);
    return causedBy(AnomalyCause::Network, sample.valueMs);
}

DiagAnomaly ExplainSkip(const StatSample& previous, const StatSample& sample, const SkipEvidence& evidence)
{
    const AnomalyCause cause = SkipCause(previous.frameSeq, sample.frameSeq, evidence);
    return {sample.index, cause, AnomalyType::SkipFrames, sample.frameSeq, 0, sample.time};
}

} // namespace Korvel
