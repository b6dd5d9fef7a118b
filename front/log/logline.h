// What a log line says, and which lines the port filter keeps.
#pragma once

#include <cstdint>
#include <string_view>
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

// The digits after the last "port:" or "Port:" of a text; empty when there are none.
std::string_view LastPortNamedIn(std::string_view text);

} // namespace Korvel
