/*
 * Turns UTF-8 into UTF-16 in a buffer that the converter owns.
 */
#include "util/nxstreamconvert.h"

#include <windows.h>

namespace Korvel {

const wchar_t* CNxStreamConvert::Utf8ToWide(std::string_view text)
{
    const int bytes = static_cast<int>(text.size());
    // Counts first; empty text gives 0 and so an empty string.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    m_wide.assign(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, m_wide.data(), units);
    return m_wide.c_str();
}

} // namespace Korvel
