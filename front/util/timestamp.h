#pragma once

#include <cstdint>
#include "util/boundedtext.h"

namespace Korvel {

// A SYSTEMTIME, for code that includes no Windows header.
struct TimeStamp {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct Date {
    int32_t year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
};

// "2024-03-07 08:09:10", as the panel and the report print a time.
inline ShortText FormatDateTime(const TimeStamp& time)
{
    ShortText text;
    text.Append("%d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
    return text;
}

} // namespace Korvel
