// The caller's text of a log line: a printf format and its arguments, as a host built with MSVC or MinGW writes them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace Korvel {

// The most bytes that one character of wide text may take in the line's narrow text.
constexpr size_t kMaxNarrowBytes = 8;

// Writes the narrow bytes of one character of wide text (one UTF-16 unit, or a surrogate pair) to out and gives their
// count, 1 to kMaxNarrowBytes.
using NarrowCharacter = size_t (*)(std::u16string_view character, char* out);

struct CallerText {
    size_t length = 0;           // of what was written
    bool cut = false;            // the whole text did not fit
    bool endsInLineFeed = false; // the whole text, what was cut included, ends in "\n"
};

// Writes the text to out, which has room for room bytes and a terminator, and cuts what does not fit. No width or
// precision costs more than the room. The conversions understood are C99's and MSVC's, as korvel.h lists them; from
// one that is not, the rest of the format is written as it stands and no further argument is read. %n writes nothing.
// out is not terminated.
CallerText FormatCallerText(char* out, size_t room, const char* format, va_list args, NarrowCharacter narrow);

} // namespace Korvel
