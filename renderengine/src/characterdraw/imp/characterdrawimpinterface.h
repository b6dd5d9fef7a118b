#pragma once

#include <render/types.h>
#include "characterdraw/textlayout.h"

namespace render {

// Draws and measures single lines on one kind of back end.
class ICharacterDrawImpInterfaec {
public:
    // (x, y) is the line's top left corner; the angle is in degrees, counter-clockwise.
    virtual int Draw(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle) = 0;
    virtual CharactersOccupancy GetCharactersOccupancy(const FontInfo& font, std::u16string_view text) = 0;
    virtual ~ICharacterDrawImpInterfaec() = default;
};

} // namespace render
