/*
 * Turns raw microseconds, error codes and sample lists into the values that the diagnostics use.
 * The functions keep no state and none calls another, so threads may run them side by side.
 */
#include "diag/statistics.h"

#include <algorithm>

namespace Korvel {
namespace {

constexpr int32_t kMillisecondUs = 1000, kSecondUs = 1'000'000, kSecondMs = 1000;

struct StreamError {
    int32_t code;
    AnomalyCause cause;
};

using enum AnomalyCause;
constexpr StreamError StreamErrorMap[] = {
    {1, Timestamp},        {2, FrameLength},    {3, HeaderCheck}, {4, DataCheck},     {5, HeaderMissing},
    {6, UnknownError},     {7, FrameLoss},      {8, Watermark},   {9, StreamError9},  {10, StreamUnsupported},
    {11, FrameIncomplete}, {12, StreamError12}, {13, Decryption}, {14, EncodingData},
};

} // namespace

int32_t ToMilliseconds(int64_t microseconds)
{
    // Clamped before the cast, since narrowing alone would turn a huge value into an unrelated
    // number.
    return static_cast<int32_t>(std::clamp<int64_t>(microseconds / kMillisecondUs, INT32_MIN, INT32_MAX));
}

std::optional<FrameTiming> TimingOfFrameDuration(int64_t microseconds)
{
    if (microseconds < kMillisecondUs || microseconds > kSecondUs)
        return std::nullopt;
    // The limits above keep the rate within 1 to 1000, so the next division never meets zero. The
    // interval follows from the truncated rate, not from the duration: 600000 gives rate 1 and
    // 1000 ms.
    const auto frameRate = static_cast<int32_t>(kSecondUs / microseconds);
    return FrameTiming{frameRate, kSecondMs / frameRate};
}

AnomalyCause MapPlayerErrorCode(int32_t code)
{
    const auto found = std::ranges::find(StreamErrorMap, code, &StreamError::code);
    return found != std::end(StreamErrorMap) ? found->cause : OtherStreamError;
}

CurveSummary Summarise(std::span<const StatSample> samples)
{
    CurveSummary summary{0, INT32_MAX, 0};
    int64_t sum = 0;
    for (const StatSample& sample : samples) {
        summary.max = std::max(summary.max, sample.valueMs);
        summary.min = std::min(summary.min, sample.valueMs);
        sum += sample.valueMs;
    }
    // Needs at least one sample: an empty span would divide by zero.
    summary.average = static_cast<int32_t>(sum / std::ssize(samples));
    return summary;
}

} // namespace Korvel
