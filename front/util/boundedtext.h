#pragma once

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace Korvel {

// A text of at most MaxLength bytes, built by printf formats without allocating. What does not fit is cut.
template <size_t MaxLength>
class BoundedText {
public:
    BoundedText() { m_text[0] = '\0'; }

    [[gnu::format(gnu_printf, 2, 3)]] BoundedText& Append(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        AppendList(format, args);
        va_end(args);
        return *this;
    }

    // On Windows this is MinGW's own vsnprintf, which unlike the system's knows %zu as well as %I64d.
    void AppendList(const char* format, va_list args)
    {
        const int wanted = std::vsnprintf(m_text + m_length, sizeof m_text - m_length, format, args);
        m_length += std::min<size_t>(std::max(wanted, 0), MaxLength - m_length);
        m_text[m_length] = '\0';
    }

    // Lets write(char* at, size_t room) put at most room bytes after the text, with room for a terminator after them;
    // it gives the count of its bytes.
    template <typename Writer>
    BoundedText& AppendWritten(Writer&& write)
    {
        m_length += std::min<size_t>(write(m_text + m_length, MaxLength - m_length), MaxLength - m_length);
        m_text[m_length] = '\0';
        return *this;
    }

    // Makes the last byte a line feed.
    void EndWithLineFeed()
    {
        if (m_length > 0)
            m_text[m_length - 1] = '\n';
    }

    // As much of the text as fits. Without a format to parse, this is many times faster than Append.
    BoundedText& AppendText(std::string_view text)
    {
        const size_t count = std::min(text.size(), MaxLength - m_length);
        std::copy_n(text.data(), count, m_text + m_length);
        m_length += count;
        m_text[m_length] = '\0';
        return *this;
    }

    // A number in decimal, as "%d" prints it.
    BoundedText& AppendNumber(int64_t value)
    {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        return AppendText({digits, end});
    }

    // A number with zeros in front up to a width, as "%0<width>u" prints it: AppendDigits(7, 2) gives "07".
    BoundedText& AppendDigits(uint32_t value, size_t width)
    {
        char digits[16];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        const std::string_view number(digits, end);
        constexpr std::string_view kZeros = "0000000000";
        AppendText(kZeros.substr(0, width > number.size() ? width - number.size() : 0));
        return AppendText(number);
    }

    const char* CStr() const { return m_text; }
    std::string_view View() const { return {m_text, m_length}; }

private:
    char m_text[MaxLength + 1];
    size_t m_length = 0;
};

// A line of a log or a piece of a report.
using FileText = BoundedText<4093>;
// A text on the panel or a detail line of a report.
using ShortText = BoundedText<1023>;

} // namespace Korvel
