#include "diag/report.h"

#include "diag/anomalytext.h"

namespace Korvel {
namespace {

constexpr size_t kDetailLength = 1023;

// How much of a text fits in a room without splitting one of its UTF-8 characters. A text that is not UTF-8 there is
// cut where the room ends.
size_t WholeCharactersIn(std::string_view text, size_t room)
{
    if (text.size() <= room)
        return text.size();
    constexpr size_t kLongestCharacter = 4;
    for (size_t at = room; at > 0 && room - at < kLongestCharacter - 1;) {
        const auto byte = static_cast<unsigned char>(text[--at]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return at + length > room ? at : room;
    }
    return room;
}

// "UnSmooth    2024-03-07 08:09:10,UTC+8,Seq 25,Network fluctuation reaches 260 ms". The time's suffix gives way to the
// frame number and the cause when the line would be longer than its 1023 bytes.
ShortText FormatDetail(const DiagAnomaly& anomaly, const ReportContent& content)
{
    ShortText line;
    if (anomaly.type != AnomalyType::None)
        line.Append(anomaly.type == AnomalyType::Unsmooth ? "UnSmooth    " : "Skip Frames ");
    ShortText tail;
    tail.Append("Seq %d,", anomaly.frameSeq);
    if (content.withCauseTexts)
        tail.AppendText(FormatAnomalyText(anomaly).View());
    if (anomaly.time.year != 0) {
        line.Append("%s,", FormatDateTime(anomaly.time).CStr());
        if (const std::string_view suffix = content.timeSuffix; !suffix.empty()) {
            const size_t used = line.View().size() + tail.View().size() + 1;
            const size_t room = used < kDetailLength ? kDetailLength - used : 0;
            line.AppendText(suffix.substr(0, WholeCharactersIn(suffix, room))).AppendText(",");
        }
    }
    line.AppendText(tail.View());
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
