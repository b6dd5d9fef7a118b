// Arithmetic on the numbers that the host sends. Every value is safe.
#pragma once

#include <optional>
#include <span>
#include "diag/records.h"

namespace Korvel {

struct FrameTiming {
    int32_t frameRate;  // 1 to 1000
    int32_t intervalMs; // 1 to 1000
};

struct CurveSummary {
    int32_t max, min, average;
    bool operator==(const CurveSummary&) const = default;
};

// Frame numbers and sample indices wrap round, and so do the distances between them.
constexpr int32_t WrappingDifference(int32_t later, int32_t earlier)
{
    return static_cast<int32_t>(int64_t{later} - earlier);
}

constexpr int32_t WrappingNext(int32_t count)
{
    return static_cast<int32_t>(int64_t{count} + 1);
}

// Truncates towards zero, and stops at the ends of the 32-bit range.
int32_t ToMilliseconds(int64_t microseconds);

// Nothing for a duration below a millisecond or above a second.
std::optional<FrameTiming> TimingOfFrameDuration(int64_t microseconds);

AnomalyCause MapPlayerErrorCode(int32_t code);

// Of one sample or more. The maximum is never below 0.
CurveSummary Summarise(std::span<const StatSample> samples);

} // namespace Korvel
