#include "diag/report.h"

#include "diag/anomalytext.h"

namespace Korvel {
namespace {

ShortText FormatDetail(const DiagAnomaly& anomaly, const ReportContent& content)
{
    ShortText line;
    if (anomaly.type != AnomalyType::None)
        line.Append(anomaly.type == AnomalyType::Unsmooth ? "UnSmooth    " : "Skip Frames ");
    if (anomaly.time.year != 0) {
        line.Append("%s,", FormatDateTime(anomaly.time).CStr());
        if (!content.timeSuffix.empty())
            line.Append("%s,", content.timeSuffix.c_str());
    }
    line.Append("Seq %d,", anomaly.frameSeq);
    if (content.withCauseTexts)
        line.Append("%s", FormatAnomalyText(anomaly).CStr());
    return line;
}

} // namespace

std::string FormatReport(const ReportContent& content)
{
    const ShortText enterTime = FormatDateTime(content.enterTime);
    std::string report = "Video Analisis Report\n"
                         "\n"
                         "Basic Infomation\n"
                         "Channel ID        DeviceID         Enter Time        PlayMode\n";
    report += FileText()
                  .Append("  %s          %s         %s     ", content.channelId.c_str(), content.deviceId.c_str(),
                          enterTime.CStr())
                  .View();
    report += FileText().Append("          %s\n", content.playback ? "PlayBack" : "RealTime").View();
    report += "Statistics\n"
              "Enter Time\n";
    report += FileText().Append("%s\n", enterTime.CStr()).View();
    report += "Skip Frames            No Smooth \n";
    report += FileText().Append("%d                        %d\n", content.skipCount, content.unsmoothCount).View();
    report += "Details\n";
    for (const DiagAnomaly& anomaly : content.anomalies)
        report.append(FormatDetail(anomaly, content).View()).append("\n");
    return report;
}

std::vector<std::string> SplitByDelimiter(std::string_view text, char delimiter)
{
    std::vector<std::string> fields;
    for (size_t end; (end = text.find(delimiter)) != text.npos; text.remove_prefix(end + 1))
        fields.emplace_back(text.substr(0, end));
    if (!fields.empty() && !text.empty())
        fields.emplace_back(text);
    return fields;
}

} // namespace Korvel
