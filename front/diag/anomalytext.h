#pragma once

#include "diag/records.h"
#include "util/boundedtext.h"

namespace Korvel {

// The words for an anomaly's cause, for the panel and the report alike. Some causes have none.
ShortText FormatAnomalyText(const DiagAnomaly& anomaly);

} // namespace Korvel
