#include "log/callertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace Korvel {
namespace {

// Widths and precisions written in the format stop growing here, far past any line, so that arithmetic on them cannot
// overflow.
constexpr uint64_t kHugeCount = 1'000'000'000'000'000;
// The C library formats a real number with at most this precision: more than any line holds, with a margin for the
// digits that a rounding carries. A double's decimal digits end long before it, so past it come only zeros.
constexpr uint64_t kMostRealPrecision = 4160;
// %g shows no more digits than the number has: a double has at most 767, within the precision above, and a long double
// fewer than this (the smallest has 11495). So with any larger precision %g writes the same bytes. For a long double
// the precision above would not do: from 1e4160 on, the precision also decides between the styles of %f and %e.
constexpr uint64_t kMostLongDoubleDigits = 12000;

// The bytes that fit, and what the whole text would have been.
class Output {
public:
    Output(char* out, size_t room) : m_out(out), m_room(room) {}

    void Put(std::string_view bytes)
    {
        if (bytes.empty())
            return;
        const size_t count = std::min(bytes.size(), Room());
        std::memcpy(m_out + m_length, bytes.data(), count);
        m_length += count;
        m_cut |= count < bytes.size();
        m_endsInLineFeed = bytes.back() == '\n';
    }

    // Padding, which may be far longer than the line.
    void Repeat(char byte, uint64_t count)
    {
        if (count == 0)
            return;
        const size_t fitting = static_cast<size_t>(std::min<uint64_t>(count, Room()));
        std::memset(m_out + m_length, byte, fitting);
        m_length += fitting;
        m_cut |= fitting < count;
        m_endsInLineFeed = false;
    }

    // Bytes past the room, of which only the last one is known.
    void Skipped(char last)
    {
        m_cut = true;
        m_endsInLineFeed = last == '\n';
    }

    // For the C library, which writes a terminator after what fits: the free room holds one.
    char* End() const { return m_out + m_length; }
    size_t Room() const { return m_room - m_length; }
    // The C library wrote `written` bytes at End(), or the first ones of them, of a field of `whole` bytes.
    void Wrote(uint64_t written, uint64_t whole)
    {
        const size_t kept = static_cast<size_t>(std::min<uint64_t>(written, Room()));
        m_length += kept;
        m_cut |= kept < whole;
        m_endsInLineFeed = false;
    }

    CallerText Result() const { return {m_length, m_cut, m_endsInLineFeed}; }

private:
    char* const m_out;
    const size_t m_room;
    size_t m_length = 0;
    bool m_cut = false;
    bool m_endsInLineFeed = false;
};

class Arguments {
public:
    explicit Arguments(va_list args) { va_copy(m_args, args); }
    ~Arguments() { va_end(m_args); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    template <typename T>
    T Next()
    {
        return va_arg(m_args, T);
    }

private:
    va_list m_args;
};

enum class Length {
    None,
    Char,
    Short,
    Long,
    LongLong,
    IntMax,
    Size,
    PtrDiff,
    Pointer,
    Bits32,
    Bits64,
    LongDouble,
    Wide
};

struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    bool grouping = false;
    bool widthGiven = false, precisionGiven = false; // by "*", from the arguments
    bool widthWritten = false;
    uint64_t width = 0;
    bool hasPrecision = false;
    uint64_t precision = 0;
    Length length = Length::None;
    char conversion = '\0';
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

uint64_t ParseCount(const char*& at)
{
    uint64_t count = 0;
    for (; IsDigit(*at); ++at)
        count = std::min(count * 10 + static_cast<uint64_t>(*at - '0'), kHugeCount);
    return count;
}

// Tried in this order, so that "hh" comes before "h" and "I64" before "I".
constexpr std::pair<std::string_view, Length> kLengths[] = {
    {"hh", Length::Char},  {"h", Length::Short},    {"ll", Length::LongLong}, {"l", Length::Long},
    {"j", Length::IntMax}, {"z", Length::Size},     {"t", Length::PtrDiff},   {"L", Length::LongDouble},
    {"w", Length::Wide},   {"I64", Length::Bits64}, {"I32", Length::Bits32},  {"I", Length::Pointer},
};

Length ParseLength(const char*& at)
{
    for (const auto& [text, length] : kLengths)
        if (*at == text[0] && std::strncmp(at, text.data(), text.size()) == 0) {
            at += text.size();
            return length;
        }
    return Length::None;
}

// What MinGW's printf took before and MSVC's takes: an "L" on an integer changes nothing, "h" and "l" choose the narrow
// or the wide text of %s, %S, %c and %C, and "w" is MSVC's "l" for those.
bool Understood(char conversion, Length length)
{
    constexpr std::string_view kIntegers = "diuoxXn", kTexts = "cCsS", kReals = "fFeEgGaA";
    if (kIntegers.find(conversion) != kIntegers.npos)
        return length != Length::Wide;
    if (kTexts.find(conversion) != kTexts.npos)
        return length == Length::None || length == Length::Short || length == Length::Long || length == Length::Wide;
    if (kReals.find(conversion) != kReals.npos)
        return length == Length::None || length == Length::Long || length == Length::LongDouble;
    return (conversion == 'p' || conversion == '%') && length == Length::None;
}

// The conversion after a "%", and where the format goes on; null when it is not understood.
const char* ParseSpec(const char* at, Spec& spec)
{
    for (;; ++at) {
        switch (*at) {
        case '-':
            spec.left = true;
            continue;
        case '+':
            spec.plus = true;
            continue;
        case ' ':
            spec.space = true;
            continue;
        case '#':
            spec.alternate = true;
            continue;
        case '0':
            spec.zero = true;
            continue;
        case '\'':
            spec.grouping = true; // which MinGW's printf accepted and ignored
            continue;
        default:
            break;
        }
        break;
    }
    if (*at == '*') {
        spec.widthGiven = true;
        ++at;
    } else {
        spec.widthWritten = IsDigit(*at);
        spec.width = ParseCount(at);
    }
    if (*at == '.') {
        spec.hasPrecision = true;
        if (*++at == '*') {
            spec.precisionGiven = true;
            ++at;
        } else {
            spec.precision = ParseCount(at);
        }
    }
    spec.length = ParseLength(at);
    spec.conversion = *at;
    return Understood(spec.conversion, spec.length) ? at + 1 : nullptr;
}

void TakeWidthAndPrecision(Spec& spec, Arguments& arguments)
{
    if (spec.widthGiven) {
        const int width = arguments.Next<int>();
        spec.left |= width < 0;
        // The most negative width has no positive counterpart; MinGW's printf took it for none.
        spec.width = width == std::numeric_limits<int>::min() ? 0 : static_cast<uint64_t>(width < 0 ? -width : width);
    }
    if (spec.precisionGiven) {
        const int precision = arguments.Next<int>();
        spec.hasPrecision = precision >= 0;
        spec.precision = spec.hasPrecision ? static_cast<uint64_t>(precision) : 0;
    }
}

// prefix, then zeros, then digits, padded to the width.
void PutField(Output& output, const Spec& spec, std::string_view prefix, uint64_t zeros, std::string_view digits,
              bool padWithZeros)
{
    const uint64_t length = prefix.size() + zeros + digits.size();
    const uint64_t padding = spec.width > length ? spec.width - length : 0;
    if (!spec.left && !padWithZeros)
        output.Repeat(' ', padding);
    output.Put(prefix);
    output.Repeat('0', zeros + (padWithZeros && !spec.left ? padding : 0));
    output.Put(digits);
    if (spec.left)
        output.Repeat(' ', padding);
}

void PutText(Output& output, const Spec& spec, std::string_view text)
{
    PutField(output, spec, {}, 0, text, false);
}

void PutInteger(Output& output, const Spec& spec, uint64_t magnitude, std::string_view prefix, int base)
{
    char buffer[24];
    std::string_view digits;
    if (magnitude != 0 || !spec.hasPrecision || spec.precision != 0) {
        char* const end = std::to_chars(std::begin(buffer), std::end(buffer), magnitude, base).ptr;
        if (spec.conversion == 'X')
            std::transform(buffer, end, buffer, [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
        digits = {buffer, end};
    }
    uint64_t zeros = spec.hasPrecision && spec.precision > digits.size() ? spec.precision - digits.size() : 0;
    // As in MinGW's printf, "#" gives a leading 0 to an octal number other than zero only.
    if (base == 8 && spec.alternate && magnitude != 0 && zeros == 0)
        zeros = 1;
    PutField(output, spec, prefix, zeros, digits, spec.zero && !spec.hasPrecision);
}

int64_t NextSigned(Arguments& arguments, Length length)
{
    switch (length) {
    case Length::Char:
        return static_cast<signed char>(arguments.Next<int>());
    case Length::Short:
        return static_cast<short>(arguments.Next<int>());
    case Length::Long:
        return arguments.Next<long>();
    case Length::LongLong:
        return arguments.Next<long long>();
    case Length::IntMax:
        return arguments.Next<intmax_t>();
    case Length::Size:
        return static_cast<std::make_signed_t<size_t>>(arguments.Next<size_t>());
    case Length::PtrDiff:
        return arguments.Next<ptrdiff_t>();
    case Length::Pointer:
        return arguments.Next<intptr_t>();
    case Length::Bits32:
        return arguments.Next<int32_t>();
    case Length::Bits64:
        return arguments.Next<int64_t>();
    default:
        return arguments.Next<int>();
    }
}

uint64_t NextUnsigned(Arguments& arguments, Length length)
{
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(arguments.Next<unsigned>());
    case Length::Short:
        return static_cast<unsigned short>(arguments.Next<unsigned>());
    case Length::Long:
        return arguments.Next<unsigned long>();
    case Length::LongLong:
        return arguments.Next<unsigned long long>();
    case Length::IntMax:
        return arguments.Next<uintmax_t>();
    case Length::Size:
        return arguments.Next<size_t>();
    case Length::PtrDiff:
        return static_cast<std::make_unsigned_t<ptrdiff_t>>(arguments.Next<ptrdiff_t>());
    case Length::Pointer:
        return arguments.Next<uintptr_t>();
    case Length::Bits32:
        return arguments.Next<uint32_t>();
    case Length::Bits64:
        return arguments.Next<uint64_t>();
    default:
        return arguments.Next<unsigned>();
    }
}

void PutSigned(Output& output, const Spec& spec, int64_t value)
{
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string_view sign = value < 0 ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    PutInteger(output, spec, magnitude, sign, 10);
}

void PutUnsigned(Output& output, const Spec& spec, uint64_t value)
{
    const bool hex = spec.conversion == 'x' || spec.conversion == 'X';
    std::string_view prefix;
    if (hex && spec.alternate && value != 0)
        prefix = spec.conversion == 'x' ? "0x" : "0X";
    // MinGW's printf gave %u the blank of " ", though not the sign of "+".
    if (spec.conversion == 'u' && spec.space)
        prefix = " ";
    PutInteger(output, spec, value, prefix, hex ? 16 : spec.conversion == 'o' ? 8 : 10);
}

// As MinGW's printf wrote it: in lower-case hex like %x, with all of its digits unless a flag, a width written in the
// format or a precision is given. A width from "*" keeps them, but a negative one is the flag "-".
void PutPointer(Output& output, Spec spec, uintptr_t value)
{
    const bool flagged = spec.left || spec.plus || spec.space || spec.alternate || spec.zero || spec.grouping;
    if (!flagged && !spec.widthWritten && !spec.hasPrecision && !spec.precisionGiven) {
        spec.hasPrecision = true;
        spec.precision = 2 * sizeof value;
    }
    spec.conversion = 'x';
    PutUnsigned(output, spec, value);
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Gives use the narrow bytes of each character that fits in the precision, until use declines; returns their count.
// The text need not end within the precision, so no unit is read once the precision is full: not the next one, nor the
// second of a pair whose first one came too late.
template <typename Use>
uint64_t WalkWideText(const char16_t* text, const Spec& spec, NarrowCharacter narrow, Use use)
{
    const uint64_t limit = spec.hasPrecision ? spec.precision : std::numeric_limits<uint64_t>::max();
    uint64_t bytes = 0;
    for (const char16_t* at = text; bytes < limit && *at;) {
        const size_t units = IsHighSurrogate(at[0]) && IsLowSurrogate(at[1]) ? 2 : 1;
        char narrowed[kMaxNarrowBytes];
        const size_t count = std::min(narrow({at, units}, narrowed), kMaxNarrowBytes);
        if (count > limit - bytes)
            break;
        bytes += count;
        at += units;
        if (!use(std::string_view(narrowed, count), at))
            break;
    }
    return bytes;
}

void PutWideText(Output& output, const Spec& spec, const char16_t* text, NarrowCharacter narrow)
{
    uint64_t padding = 0;
    if (!spec.left && spec.width > 0) {
        const uint64_t length =
            WalkWideText(text, spec, narrow, [&](std::string_view, const char16_t*) { return true; });
        padding = spec.width > length ? spec.width - length : 0;
        output.Repeat(' ', padding);
    }
    const uint64_t length = WalkWideText(text, spec, narrow, [&](std::string_view bytes, const char16_t* rest) {
        output.Put(bytes);
        if (output.Room() > 0 || spec.hasPrecision || spec.left || !*rest)
            return true;
        // The room is full, and only the last character still counts, for the line feed.
        output.Skipped(rest[std::char_traits<char16_t>::length(rest) - 1] == u'\n' ? '\n' : ' ');
        return false;
    });
    if (spec.left)
        output.Repeat(' ', spec.width > length ? spec.width - length : 0);
}

void PutNarrowOrWide(Output& output, const Spec& spec, Arguments& arguments, NarrowCharacter narrow)
{
    const bool text = spec.conversion == 's' || spec.conversion == 'S';
    const bool wide = spec.conversion == 'S' || spec.conversion == 'C'
                          ? spec.length != Length::Short
                          : spec.length == Length::Long || spec.length == Length::Wide;
    // As MinGW's printf wrote a null string.
    constexpr std::string_view kNull = "(null)";
    const auto cut = [&spec](std::string_view whole) {
        return spec.hasPrecision
                   ? whole.substr(0, static_cast<size_t>(std::min<uint64_t>(spec.precision, whole.size())))
                   : whole;
    };
    if (text && wide) {
        const auto* string = arguments.Next<const char16_t*>();
        if (string)
            PutWideText(output, spec, string, narrow);
        else
            PutText(output, spec, cut(kNull));
    } else if (text) {
        const char* string = arguments.Next<const char*>();
        size_t length = 0;
        if (!string)
            PutText(output, spec, cut(kNull));
        else if (!spec.hasPrecision)
            PutText(output, spec, string);
        else {
            // The text need not end within the precision.
            while (length < spec.precision && string[length])
                ++length;
            PutText(output, spec, {string, length});
        }
    } else if (wide) {
        const auto unit = static_cast<char16_t>(arguments.Next<int>());
        char narrowed[kMaxNarrowBytes];
        PutText(output, spec, {narrowed, std::min(narrow({&unit, 1}, narrowed), kMaxNarrowBytes)});
    } else {
        const auto byte = static_cast<char>(arguments.Next<int>());
        PutText(output, spec, {&byte, 1});
    }
}

// printf's own format for this one conversion, with the given width and precision.
template <typename Real>
uint64_t FormatReal(char* out, size_t size, const Spec& spec, uint64_t width, uint64_t precision, Real value)
{
    char format[64];
    char* at = format;
    *at++ = '%';
    for (const auto& [flag, character] :
         {std::pair{spec.left, '-'}, {spec.plus, '+'}, {spec.space, ' '}, {spec.alternate, '#'}, {spec.zero, '0'}})
        if (flag)
            *at++ = character;
    if (width > 0)
        at = std::to_chars(at, std::end(format), width).ptr;
    if (spec.hasPrecision) {
        *at++ = '.';
        at = std::to_chars(at, std::end(format), precision).ptr;
    }
    if constexpr (std::is_same_v<Real, long double>)
        *at++ = 'L';
    *at++ = spec.conversion;
    *at = '\0';
    return static_cast<uint64_t>(std::max(std::snprintf(out, size, format, value), 0));
}

// Left to the C library, so that every byte is what it always was. A width or precision far past what any line shows
// is handed on only as far as it still changes the bytes that the room holds.
template <typename Real>
void PutReal(Output& output, const Spec& spec, Real value)
{
    if (output.Room() == 0) {
        output.Wrote(0, 1);
        return;
    }
    const bool general = spec.conversion == 'g' || spec.conversion == 'G';
    const bool longGeneral = general && std::is_same_v<Real, long double>;
    const uint64_t precision = std::min(spec.precision, longGeneral ? kMostLongDoubleDigits : kMostRealPrecision);
    // Past that precision each further digit is one more byte, except where %g drops the zeros at the end.
    const uint64_t moreDigits = std::isfinite(value) && (spec.alternate || !general) ? spec.precision - precision : 0;
    if (moreDigits == 0) {
        // MinGW's %g pads a number such as 1e17 not at all below a width that depends on its digits, at most twice
        // its length. A width past that and past the room fills the room as any larger width does.
        const uint64_t shown = spec.width > output.Room() ? FormatReal<Real>(nullptr, 0, spec, 0, precision, value) : 0;
        const uint64_t width = std::min(spec.width, 2 * shown + output.Room() + 1);
        const uint64_t written = FormatReal(output.End(), output.Room() + 1, spec, width, precision, value);
        output.Wrote(written, width < spec.width ? spec.width : written);
        return;
    }
    // The first bytes of the digits are those of the shorter precision, which fill the room.
    const uint64_t shown = FormatReal<Real>(nullptr, 0, spec, 0, precision, value);
    const uint64_t length = shown + moreDigits;
    const uint64_t padding = spec.width > length ? spec.width - length : 0;
    // As much padding as the room: whether it goes first, last or after the sign, the room's bytes are the same.
    const uint64_t width = padding > 0 ? shown + std::min<uint64_t>(padding, output.Room()) : 0;
    output.Wrote(FormatReal(output.End(), output.Room() + 1, spec, width, precision, value), length + padding);
}

void Convert(Output& output, Spec& spec, Arguments& arguments, NarrowCharacter narrow)
{
    TakeWidthAndPrecision(spec, arguments);
    switch (spec.conversion) {
    case 'd':
    case 'i':
        PutSigned(output, spec, NextSigned(arguments, spec.length));
        break;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        PutUnsigned(output, spec, NextUnsigned(arguments, spec.length));
        break;
    case 'p':
        PutPointer(output, spec, reinterpret_cast<uintptr_t>(arguments.Next<void*>()));
        break;
    case 'n':
        arguments.Next<void*>();
        break;
    case 'c':
    case 'C':
    case 's':
    case 'S':
        PutNarrowOrWide(output, spec, arguments, narrow);
        break;
    case '%':
        output.Put("%");
        break;
    default:
        if (spec.length == Length::LongDouble)
            PutReal(output, spec, arguments.Next<long double>());
        else
            PutReal(output, spec, arguments.Next<double>());
    }
}

} // namespace

CallerText FormatCallerText(char* out, size_t room, const char* format, va_list args, NarrowCharacter narrow)
{
    Output output(out, room);
    Arguments arguments(args);
    for (const char* at = format; *at;) {
        const char* const percent = std::strchr(at, '%');
        if (!percent) {
            output.Put(at);
            break;
        }
        output.Put({at, percent});
        Spec spec;
        const char* const next = ParseSpec(percent + 1, spec);
        if (!next) {
            output.Put(percent);
            break;
        }
        Convert(output, spec, arguments, narrow);
        at = next;
    }
    return output.Result();
}

} // namespace Korvel
