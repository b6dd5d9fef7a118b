// What a log line says, and which lines the port filter keeps.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>
#include "log/callertext.h"
#include "util/boundedtext.h"
#include "util/timestamp.h"

namespace Korvel {

enum class LogLevel : int32_t {
    Off = 0,
    Fatal = 1,
    Error = 2,
    Warn = 3,
    Info = 4,
    Trace = 5,
    Debug = 6,
};

struct LogOrigin {
    TimeStamp time;
    LogLevel level;
    const char* module;
    const char* file; // may be null
    int32_t line;
    int32_t threadId;
};

// "[2024-03-07T08:09:10:045 info  M b.cpp:42] tid:5000, "
FileText FormatLogHeader(const LogOrigin& origin);

struct LogLine {
    FileText text;
    size_t headerLength;
};

// The header and the caller's text, cut at 4093 bytes. A line that was cut keeps the line feed that its text ended in,
// so that the next line still starts on a line of its own.
LogLine ComposeLogLine(const LogOrigin& origin, const char* format, va_list args, NarrowCharacter narrow);

// The digits after the last "port:" or "Port:" of a text; empty when there are none.
std::string_view LastPortNamedIn(std::string_view text);

} // namespace Korvel
