/*
 * Draws one line of text with a GDI font made for that call, in the render base's device context.
 * Draw needs the render base to be still alive and reports an error once it is gone.
 */
#include "characterdraw/imp/characterdrawergdiimp.h"

#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

// Any other FontType gets GDI's default face.
constexpr std::string_view mapFontTypeFaceName[] = {"Tahoma", "FixedSys", "Tahoma"};

LOGFONTA MakeLogFont(const FontInfo& font, float angle)
{
    LOGFONTA logFont{};
    // A positive height asks GDI for the height of the character cell, not of the letters alone.
    logFont.lfHeight = static_cast<LONG>(font.uFontHeight);
    logFont.lfWidth = font.FontWidth;
    // 45 degrees become 450.
    logFont.lfEscapement = ToInt32(angle * 10.0); // tenths of a degree
    logFont.lfWeight = font.FontWeight;
    logFont.lfPitchAndFamily = FIXED_PITCH;
    if (font.FontType >= 0 && font.FontType < std::ssize(mapFontTypeFaceName))
        mapFontTypeFaceName[font.FontType].copy(logFont.lfFaceName, LF_FACESIZE - 1);
    return logFont;
}

} // namespace

CCharacterDrawerGDIImp::CCharacterDrawerGDIImp(const std::weak_ptr<IRenderBase>& pRenderBase)
    : m_wpRenderBase(pRenderBase)
{
    if (pRenderBase.expired())
        throw "the pRenderBase is nullptr";
}

int CCharacterDrawerGDIImp::Draw(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle)
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_wpRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "the renderbase ptr is invalid!\n");
    HDC dc = pRenderBase->GetRenderDC();

    const LOGFONTA logFont = MakeLogFont(font, angle);
    const platform::UniqueGdiObject<HFONT> gdiFont(CreateFontIndirectA(&logFont));
    // Declared after the font and so destroyed before it: a GDI font must not be deleted while a
    // device context has it selected.
    const platform::SelectedObject selected(dc, gdiFont.get());
    // RGB carries no alpha, so stColor.a has no effect here.
    const COLORREF previousColor = SetTextColor(dc, RGB(font.stColor.r, font.stColor.g, font.stColor.b));
    SetBkMode(dc, TRANSPARENT);
    // The length is passed because a view need not end in a null character.
    TextOutW(dc, x, y, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
    SetTextColor(dc, previousColor);
    return RENDER_OK;
}

} // namespace render
