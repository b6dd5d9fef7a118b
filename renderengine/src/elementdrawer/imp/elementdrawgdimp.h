#pragma once

#include <unordered_map>
#include "elementdrawer/imp/elementdrawimpinterface.h"

namespace render {

// Shapes through GDI, in the device context that the back end lends. There are no polygons and no alpha, a dotted line
// has GDI's own dashes, and an ellipse is filled with the hatch pattern whose number is the line width. GDI's
// failures are not reported.
class CElementDrawGDImp : public IElementDrawImpInterface {
public:
    explicit CElementDrawGDImp(const std::weak_ptr<IRenderBase>& pRenderBase);

    int DrawLines(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums) override;
    int DrawEllipse(const ElementInfo& stElementInfo, const RenderRect& stCircumRect) override;
    // The whole picture, whose rows have no gaps and run bottom-up; pure white is transparent.
    int DrawBitmap(const ElementInfo&, const RenderImage& stImage, const RenderRect*, RenderRect stDestRect) override;
    int DrawPolygon(const ElementInfo&, const RenderPoint2D_*, uint32_t) override { return RENDER_ERR_UNSUPPORTED; }

private:
    int GetRenderDC(HDC& dc);
    HPEN GetPen(const ElementInfo& style);
    HBRUSH GetBrush(const ElementInfo& style);

    std::weak_ptr<IRenderBase> m_pRenderBase;
    std::unordered_map<uint64_t, platform::UniqueGdiObject<HPEN>> m_mapPens;
    std::unordered_map<uint64_t, platform::UniqueGdiObject<HBRUSH>> m_mapBrushes;
};

} // namespace render
