// The text of the analysis report. Tools read it, so its spelling and spacing stay as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "diag/records.h"

namespace Korvel {

struct ReportContent {
    std::string channelId;
    std::string deviceId;
    TimeStamp enterTime;
    bool playback;
    int32_t skipCount;
    int32_t unsmoothCount;
    std::vector<DiagAnomaly> anomalies;
    std::string timeSuffix;
    bool withCauseTexts;
};

std::string FormatReport(const ReportContent& content);

// "7__x" gives "7", "" and "x". An empty last piece is no field, and a text without the delimiter has none at all.
std::vector<std::string> SplitByDelimiter(std::string_view text, char delimiter);

} // namespace Korvel
