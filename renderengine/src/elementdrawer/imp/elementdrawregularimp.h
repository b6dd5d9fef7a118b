#pragma once

#include "elementdrawer/imp/bitmapdrawerregularimp.h"
#include "elementdrawer/imp/elementdrawimpinterface.h"
#include "elementdrawer/imp/ellipsefilleddrawerregularimp.h"
#include "elementdrawer/imp/linesdrawerregularimp.h"
#include "elementdrawer/imp/polygondrawerregularimp.h"

namespace render {

// Shapes as triangles, on Direct3D 11 and OpenGL. Filled ellipses and bitmaps are drawn during the call; lines,
// outlines and polygon fills wait for the present, and so lie on top. Each of the four drawers is made on first need.
class CElementDrawRegularImp : public IElementDrawImpInterface {
public:
    CElementDrawRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    int DrawLines(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums) override;
    int DrawEllipse(const ElementInfo& stElementInfo, const RenderRect& stCircumRect) override;
    int DrawBitmap(const ElementInfo& stElementInfo, const RenderImage& stImage, const RenderRect* pSrcRect,
                   RenderRect stDestRect) override;
    int DrawPolygon(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums) override;

private:
    template <typename Drawer>
    int CreateOnce(std::shared_ptr<Drawer>& pDrawer, const char* textFormat, const char* otherMessage);
    int DrawPolygonOutline(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums);

    RenderType m_eRenderType;
    std::shared_ptr<IRenderBase> m_pRenderBase;
    std::shared_ptr<CLinesDrawerRegularImp> m_pLineDrawer;
    std::shared_ptr<CEllipseFilledDrawerRegularImp> m_pEllipseFilledDrawer;
    std::shared_ptr<CBitmapDrawerRegularImp> m_pBitmapDrawer;
    std::shared_ptr<CPolygonDrawerRegularImp> m_pPolygonDrawer;
    RenderRect m_EllipseRect{};
    std::vector<RenderPoint2D_> m_EllipsePoints; // the outline of m_EllipseRect
};

} // namespace render
