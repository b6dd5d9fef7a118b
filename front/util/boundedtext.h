#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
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
