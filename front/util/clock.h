/*
 * Reads the local time as a TimeStamp.
 */
#pragma once

#include <bit>
#include <windows.h>
#include "util/timestamp.h"

namespace Korvel {

inline TimeStamp LocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Copies the bytes as they are, so TimeStamp must keep SYSTEMTIME's order of fields.
    return std::bit_cast<TimeStamp>(now);
}

inline TimeStamp LocalTimeInSeconds()
{
    TimeStamp now = LocalTime();
    now.dayOfWeek = now.milliseconds = 0;
    return now;
}

} // namespace Korvel
