#pragma once

#include "elementdrawer/imp/elementdrawimpinterface.h"

namespace render {

// The shapes of one handle: keeps the style, builds arrows, and hands each shape to the implementation that fits the
// render type. The RENDER_* functions have checked the points and the arrow's parameters.
class CElementDrawer {
public:
    CElementDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);
    CElementDrawer(const CElementDrawer&) = delete;
    CElementDrawer& operator=(const CElementDrawer&) = delete;

    // Must come before the first shape.
    void SetPresentNotify(const std::shared_ptr<CPresentNotify>& pPresentNotify);

    int SetElementInfo(const ElementInfo* pElementInfo);
    int DrawLines(const RenderPoint2D_* pPoints, uint32_t uPointsNum);
    int DrawPolygon(const RenderPoint2D_* pPoints, uint32_t uPointsNum);
    int DrawEllipse(RenderRect stCircumRect);
    int DrawArrow(ArrowType eArrowType, const RenderPoint2D_* pPoints, uint32_t uPointsNum, float fRate);

private:
    int CreateImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);
    int CheckWindows();

    std::shared_ptr<IElementDrawImpInterface> m_pDrawerImp; // never empty once the constructor has returned
    std::shared_ptr<IRenderBase> m_pRenderBase;
    // Its pointers are null or lead to the two members below, never to the caller's memory.
    ElementInfo m_CommonElementInfo{3, {255, 255, 255, 255}, LINE_TYPE_SOLID, nullptr, nullptr};
    DottedAttr m_DottedAttr{1.0f, 10};
    RenderColor m_FillingColor{255, 255, 255, 255};
};

} // namespace render
