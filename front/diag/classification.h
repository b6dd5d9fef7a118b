// The rules that say whether a rendering interval is an anomaly, and why.
#pragma once

#include <optional>
#include "diag/records.h"
#include "diag/statistics.h"

namespace Korvel {

// repeatCount is how many new samples of this pass, this one included, showed their predecessor's frame again.
AnomalyType DetectAnomaly(const StatSample& previous, const StatSample& sample, int32_t repeatCount,
                          FrameTiming timing);

struct UnsmoothEvidence {
    std::vector<StatSample> renderTimes;
    std::vector<StatSample> auxiliaryTimes;
    int32_t frameIntervalMs;
    int32_t inputFrameRate;
    std::optional<int32_t> decodeCapability;
};

// The network gets the blame when nothing else explains the stall.
DiagAnomaly ExplainUnsmooth(const StatSample& sample, const UnsmoothEvidence& evidence);

struct SkipEvidence {
    std::vector<StatEvent> renderErrors;
    std::vector<StatEvent> decodeErrors;
    std::vector<StatEvent> streamErrors;
};

// The cause is None when no reported error fits the frames that are missing.
DiagAnomaly ExplainSkip(const StatSample& previous, const StatSample& sample, const SkipEvidence& evidence);

} // namespace Korvel
