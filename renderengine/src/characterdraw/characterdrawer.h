#pragma once

#include "base/renderbase/renderbaseinterface.h"
#include "characterdraw/imp/characterdrawimpinterface.h"

namespace render {

// The text of one handle: keeps the font, breaks a text into lines and hands each to the implementation that fits the
// render type.
class CCharacterDrawer {
public:
    CCharacterDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    int SetFontInfo(const FontInfo& stFontInfo);
    // As RENDER_DrawCharactersByRect.
    int Draw(const char* pText, const RenderRect& box, float angle, int32_t* pCorners);
    RenderRect GetCharactersOccupancy(const char* pText);

private:
    int CreateImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);
    int CheckLocation(const RenderRect& box);
    // The widest line's width, or -1 for an empty line.
    int32_t SplitWString(int64_t boxWidth, std::u16string_view line, std::vector<std::u16string>& lines);

    FontInfo m_stFontInfo{0, 14, {255, 255, 255, 255}, 0, 0, 0};
    std::shared_ptr<ICharacterDrawImpInterfaec> m_pDrawerImp;
    std::weak_ptr<IRenderBase> m_wpRenderBase;
};

} // namespace render
