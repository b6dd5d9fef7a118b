/*
 * Cuts text into pieces, decodes UTF-8 and breaks measured lines at a pixel width. The pieces are
 * views into the caller's text, which must outlive them; decoded and wrapped lines are copies.
 */
#include "characterdraw/textlayout.h"

#include <algorithm>
#include <utility>

namespace render {

std::vector<std::string_view> SplitString(std::string_view text, char delimiter)
{
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find(delimiter)) != std::string_view::npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

std::u16string Utf8ToUtf16(std::string_view text, size_t byteLimit)
{
    std::u16string decoded;
    size_t at = 0;
    while (at < byteLimit && at < text.size()) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        // A sequence cut off by the end of the text is dropped, so the loop below never reads past
        // it.
        if (at + length > text.size())
            break;
        constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F};
        uint32_t code = lead & kLeadBits[length];
        // Six bits from each further byte: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
        for (size_t i = 1; i < length; ++i)
            code = code << 6 | (text[at + i] & 0x3F);
        decoded.push_back(static_cast<char16_t>(code));
        at += length;
    }
    if (at >= byteLimit && !decoded.empty())
        decoded.pop_back();
    // An over-long form can decode to a zero, which ends the line like any other.
    decoded.resize(std::min(decoded.size(), decoded.find(u'\0')));
    return decoded;
}

int32_t WrapLine(std::u16string_view line, const CharactersOccupancy& measured, int64_t boxWidth,
                 std::vector<std::u16string>& lines)
{
    if (measured.width <= boxWidth) {
        lines.emplace_back(line);
        return measured.width;
    }

    std::u16string current;
    int32_t used = 0, widest = 0;
    for (size_t i = 0; i < std::min(line.size(), measured.charWidths.size()); ++i) {
        const int32_t width = measured.charWidths[i];
        // With a box of 25 and three widths of 10, the third would reach 30, so two characters
        // form the first line, the third starts the next, and the result is 20.
        if (used + width > boxWidth) {
            lines.push_back(std::exchange(current, {}));
            used = 0;
            if (width > boxWidth)
                continue;
        }
        current.push_back(line[i]);
        used += width;
        widest = std::max(widest, used);
    }
    if (!current.empty())
        lines.push_back(current);
    return widest;
}

} // namespace render
