#pragma once

#include <string>
#include <string_view>

namespace Korvel {

class CNxStreamConvert {
public:
    // The result lasts until the converter's next use or its end. Invalid bytes become replacement characters.
    const wchar_t* Utf8ToWide(std::string_view text);

private:
    std::wstring m_wide;
};

} // namespace Korvel
