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

// Every written line has a header, so it is put together piece by piece: a printf format would cost a good part of
// the line's own time.
FileText FormatLogHeader(const LogOrigin& origin)
{
    const TimeStamp& time = origin.time;
    FileText header;
    const auto field = [&header](std::string_view before, uint32_t value, size_t width) {
        header.AppendText(before).AppendDigits(value, width);
    };
    field("[", time.year, 4);
    field("-", time.month, 2);
    field("-", time.day, 2);
    field("T", time.hour, 2);
    field(":", time.minute, 2);
    field(":", time.second, 2);
    field(":", time.milliseconds, 3);
    header.AppendText(" ").AppendText(NameOf(origin.level)).AppendText(" ").AppendText(origin.module).AppendText(" ");
    header.AppendText(origin.file ? FileNameOf(origin.file) : "").AppendText(":").AppendNumber(origin.line);
    header.AppendText("] ");
    if (origin.threadId > 0)
        header.AppendText("tid:").AppendNumber(origin.threadId).AppendText(", ");
    return header;
}

LogLine ComposeLogLine(const LogOrigin& origin, const char* format, va_list args, NarrowCharacter narrow)
{
    LogLine line{FormatLogHeader(origin), 0};
    line.headerLength = line.text.View().size();
    CallerText caller;
    line.text.AppendWritten([&](char* at, size_t room) {
        caller = FormatCallerText(at, room, format, args, narrow);
        return caller.length;
    });
    if (caller.cut && caller.endsInLineFeed)
        line.text.EndWithLineFeed();
    return line;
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
