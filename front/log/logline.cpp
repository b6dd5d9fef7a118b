#include "log/logline.h"

#include <array>
#include "util/path.h"

namespace Korvel {
namespace {

constexpr std::array LogLevelNames{"unknown", "fatal", "error", "warn ", "info ", "trace", "debug"};

const char* NameOf(LogLevel level)
{
    const auto index = static_cast<size_t>(level);
    return LogLevelNames[index < LogLevelNames.size() ? index : 0];
}

} // namespace

FileText FormatLogHeader(const LogOrigin& origin)
{
    const TimeStamp& time = origin.time;
    const char* fileName = origin.file ? FileNameOf(origin.file).data() : "";
    FileText header;
    header.Append("[%04d-%02d-%02dT%02d:%02d:%02d:%03d %s %s %s:%d] ", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, time.milliseconds, NameOf(origin.level), origin.module, fileName,
                  origin.line);
    if (origin.threadId > 0)
        header.Append("tid:%d, ", origin.threadId);
    return header;
}

std::string_view LastPortNamedIn(std::string_view text)
{
    std::string_view digits;
    constexpr std::string_view kTail = "ort:";
    for (size_t at = 0; (at = text.find(kTail, at + 1)) != text.npos;) {
        if (text[at - 1] != 'p' && text[at - 1] != 'P')
            continue;
        const std::string_view rest = text.substr(at + kTail.size());
        digits = rest.substr(0, rest.find_first_not_of("0123456789"));
    }
    return digits;
}

} // namespace Korvel
