/*
 * Draws lines, ellipses and bitmaps with GDI calls. Each draw checks its input, borrows the device
 * context from the render base, selects what it needs and paints at once, so nothing waits for the
 * present. Pens and brushes are made on first use and kept in maps under a key of style, size and
 * colour, so that repeated shapes share them. The render base is held weakly and locked again for
 * each draw.
 */
#include "elementdrawer/imp/elementdrawgdimp.h"

#include "numeric.h"

namespace render {
namespace {

// DrawLines hands its point array to Polyline through a cast, which needs both structs to be
// equally large.
static_assert(sizeof(RenderPoint2D_) == sizeof(POINT));
// GetPen gives the line type to CreatePen unchanged, so these values must equal GDI's pen styles.
static_assert(LINE_TYPE_SOLID == PS_SOLID && LINE_TYPE_DOTTED == PS_DASH);

COLORREF ToColorRef(const RenderColor& color)
{
    return RGB(color.r, color.g, color.b);
}

uint64_t MakeKey(uint32_t lineType, uint32_t size, const RenderColor& color)
{
    // The colour fills the low 24 bits, with the size from bit 24 and the line type from bit 32. A
    // solid line of size 2 in pure red gives 0x020000FF.
    return uint64_t{lineType} << 32 | size << 24 | ToColorRef(color);
}

} // namespace

CElementDrawGDImp::CElementDrawGDImp(const std::weak_ptr<IRenderBase>& pRenderBase) : m_pRenderBase(pRenderBase)
{
    if (pRenderBase.expired())
        throw "the pRenderBase is nullptr";
}

int CElementDrawGDImp::GetRenderDC(HDC& dc)
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "the renderbase ptr is invalid!\n");
    dc = pRenderBase->GetRenderDC();
    return RENDER_OK;
}

HPEN CElementDrawGDImp::GetPen(const ElementInfo& style)
{
    auto& pen = m_mapPens[MakeKey(style.eLineType, style.uiSize, style.stObjColor)];
    if (!pen)
        pen.reset(CreatePen(style.eLineType, static_cast<int>(style.uiSize), ToColorRef(style.stObjColor)));
    return pen.get();
}

HBRUSH CElementDrawGDImp::GetBrush(const ElementInfo& style)
{
    // The hollow brush is a stock object that needs no deletion, so it stays out of the map.
    if (!style.pFillingColor)
        return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    auto& brush = m_mapBrushes[MakeKey(0, style.uiSize, *style.pFillingColor)];
    if (!brush)
        brush.reset(CreateHatchBrush(static_cast<int>(style.uiSize), ToColorRef(*style.pFillingColor)));
    return brush.get();
}

int CElementDrawGDImp::DrawLines(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums)
{
    RENDER_LOG_TRACE("Enter GDI DrawLines\n");
    RENDER_RETURN_IF_FAILED(CheckPoints(pPoints, uPointNums));
    HDC dc = nullptr;
    RENDER_RETURN_IF_FAILED(GetRenderDC(dc));

    const platform::SelectedObject pen(dc, GetPen(stElementInfo));
    Polyline(dc, reinterpret_cast<const POINT*>(pPoints), static_cast<int>(uPointNums));
    return RENDER_OK;
}

int CElementDrawGDImp::DrawEllipse(const ElementInfo& stElementInfo, const RenderRect& stCircumRect)
{
    RENDER_LOG_TRACE("Enter GDI DrawEllipse\n");
    if (stCircumRect.top == stCircumRect.bottom || stCircumRect.left == stCircumRect.right)
        return RENDER_FAIL(RENDER_ERR_NULL, "stCircumRect invalid!\n");
    HDC dc = nullptr;
    RENDER_RETURN_IF_FAILED(GetRenderDC(dc));

    const platform::SelectedObject brush(dc, GetBrush(stElementInfo));
    const platform::SelectedObject pen(dc, GetPen(stElementInfo));
    Ellipse(dc, stCircumRect.left, stCircumRect.top, stCircumRect.right, stCircumRect.bottom);
    return RENDER_OK;
}

int CElementDrawGDImp::DrawBitmap(const ElementInfo&, const RenderImage& stImage, const RenderRect*,
                                  RenderRect stDestRect)
{
    RENDER_LOG_TRACE("Enter GDI DrawBitmap\n");
    if (!stImage.pData[0])
        return RENDER_ERR_NULL;
    HDC dc = nullptr;
    RENDER_RETURN_IF_FAILED(GetRenderDC(dc));
    const platform::UniqueMemoryDC memory(CreateCompatibleDC(dc));
    if (!memory)
        return RENDER_ERR_UNSUPPORTED;

    const LONG width = ToInt32(stImage.uWidth[0]), height = ToInt32(stImage.uHeight[0]);
    BITMAPINFO info{};
    // The positive height tells GDI that the rows run bottom-up. At 32 bits a pixel, a row 3
    // pixels wide takes 12 bytes, so rows need no padding to a multiple of four.
    info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const platform::UniqueGdiObject<HBITMAP> bitmap(
        CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, stImage.pData[0], &info, DIB_RGB_COLORS));
    // Locals are destroyed in reverse order: first the selection, then the bitmap, then the memory
    // context. Keep this order, as GDI wants a bitmap out of a context before it is deleted.
    const platform::SelectedObject selected(memory.get(), bitmap.get());
    // The sides are subtracted as doubles, since the difference of two far-apart 32-bit edges may
    // not fit in 32 bits.
    TransparentBlt(dc, stDestRect.left, stDestRect.top,
                   ToInt32(static_cast<double>(stDestRect.right) - stDestRect.left),
                   ToInt32(static_cast<double>(stDestRect.bottom) - stDestRect.top), memory.get(), 0, 0, width, height,
                   RGB(255, 255, 255));
    return RENDER_OK;
}

} // namespace render
