#pragma once

#include "base/renderbase/renderbaseinterface.h"
#include "characterdraw/imp/characterdrawimpinterface.h"

namespace render {

// Text through GDI, in the device context that the back end lends. Its height is uFontHeight, not FontSize. It measures
// nothing, so lines are never wrapped.
class CCharacterDrawerGDIImp : public ICharacterDrawImpInterfaec {
public:
    explicit CCharacterDrawerGDIImp(const std::weak_ptr<IRenderBase>& pRenderBase);

    int Draw(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle) override;
    CharactersOccupancy GetCharactersOccupancy(const FontInfo&, std::u16string_view) override { return {}; }

private:
    std::weak_ptr<IRenderBase> m_wpRenderBase;
};

} // namespace render
