/*
 * Routes each shape to a drawer that turns it into triangles, and creates that drawer the first
 * time it is needed. Lines, ellipse outlines and polygon outlines all end in DrawLines and so
 * share one lines drawer, while fills and bitmaps have drawers of their own. Batching drawers are
 * registered with the present notifier as they are made, so the notifier must be set before the
 * first shape that needs one. The order of their creation is the order in which their batches are
 * drawn.
 */
#include "elementdrawer/imp/elementdrawregularimp.h"

#include "numeric.h"

// The class name is turned into text here, so that both messages name the drawer that failed.
#define CREATE_ONCE(member, Class)                                                                                     \
    CreateOnce<Class>(member, "Create " #Class " Failed,Msg:%s\n", "Create " #Class " Failed!\n")

namespace render {
namespace {

bool HasValidFill(const ElementInfo& style)
{
    return style.pFillingColor && IsColorValid(*style.pFillingColor);
}

} // namespace

CElementDrawRegularImp::CElementDrawRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
    : m_eRenderType(eRenderType), m_pRenderBase(pRenderBase.lock())
{
    if (!m_pRenderBase)
        throw "The pRenderBase is invalid!";
}

template <typename Drawer>
int CElementDrawRegularImp::CreateOnce(std::shared_ptr<Drawer>& pDrawer, const char* textFormat,
                                       const char* otherMessage)
{
    if (pDrawer)
        return RENDER_OK;
    return TryCreate(textFormat, otherMessage, [&] {
        // The member is assigned last, so when construction or registration throws it stays null
        // and the next call tries again.
        auto pNew = std::make_shared<Drawer>(m_pRenderBase, m_eRenderType);
        // Drawers without this interface draw within the call and have no batch to flush.
        if constexpr (std::is_base_of_v<IPresentNotifyInterfae, Drawer>)
            m_pPresentNotify->RegisterPresentNotify(pNew);
        pDrawer = std::move(pNew);
    });
}

int CElementDrawRegularImp::DrawLines(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints,
                                      uint32_t uPointNums)
{
    RENDER_RETURN_IF_FAILED(CheckPoints(pPoints, uPointNums));
    RENDER_RETURN_IF_FAILED(CREATE_ONCE(m_pLineDrawer, CLinesDrawerRegularImp));
    return RENDER_LOG_IF_FAILED(m_pLineDrawer->Draw(stElementInfo, pPoints, uPointNums));
}

int CElementDrawRegularImp::DrawEllipse(const ElementInfo& stElementInfo, const RenderRect& stCircumRect)
{
    if (!IsRectValid(stCircumRect))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "stCircumRect:{%d,%d,%d,%d} invalid!\n", stCircumRect.left,
                           stCircumRect.top, stCircumRect.right, stCircumRect.bottom);

    if (HasValidFill(stElementInfo))
        RENDER_RETURN_IF_FAILED(CREATE_ONCE(m_pEllipseFilledDrawer, CEllipseFilledDrawerRegularImp));
    if (m_pEllipseFilledDrawer && stElementInfo.pFillingColor)
        RENDER_RETURN_IF_FAILED(m_pEllipseFilledDrawer->Draw(stElementInfo, stCircumRect));

    // The outline depends on the rectangle alone, so an ellipse drawn again in the same place,
    // even in another style, reuses its points.
    if (stCircumRect != m_EllipseRect) {
        MakeEllipseOutline(stCircumRect, m_EllipsePoints);
        m_EllipseRect = stCircumRect;
    }
    return DrawLines(stElementInfo, m_EllipsePoints.data(), m_EllipsePoints.size());
}

int CElementDrawRegularImp::DrawBitmap(const ElementInfo& stElementInfo, const RenderImage& stImage,
                                       const RenderRect* pSrcRect, RenderRect stDestRect)
{
    RENDER_RETURN_IF_FAILED(CREATE_ONCE(m_pBitmapDrawer, CBitmapDrawerRegularImp));
    return RENDER_LOG_IF_FAILED(m_pBitmapDrawer->Draw(stElementInfo, stImage, pSrcRect, &stDestRect));
}

int CElementDrawRegularImp::DrawPolygon(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints,
                                        uint32_t uPointNums)
{
    RENDER_RETURN_IF_FAILED(CheckPoints(pPoints, uPointNums));
    // Before the lines drawer, so that on a handle that starts with a polygon the fills lie under the outlines.
    if (HasValidFill(stElementInfo))
        RENDER_RETURN_IF_FAILED(CREATE_ONCE(m_pPolygonDrawer, CPolygonDrawerRegularImp));
    // Zero alpha in the object colour means no outline; the fill below does not depend on it.
    if (stElementInfo.stObjColor.a != 0)
        RENDER_RETURN_IF_FAILED(DrawPolygonOutline(stElementInfo, pPoints, uPointNums));
    if (m_pPolygonDrawer && stElementInfo.pFillingColor)
        RENDER_RETURN_IF_FAILED(m_pPolygonDrawer->Draw(stElementInfo, pPoints, uPointNums));
    return RENDER_OK;
}

int CElementDrawRegularImp::DrawPolygonOutline(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints,
                                               uint32_t uPointNums)
{
    std::vector<RenderPoint2D_> linePointList;
    // The sum is made in 64 bits, since 4294967295 points plus one would wrap to 0 in 32. Three
    // points give four entries, which DrawLines joins with three segments.
    if (!TryResize(linePointList, uint64_t{uPointNums} + 1))
        return RENDER_FAIL(RENDER_ERR_CREATE, "new linePointList failed!\n");
    std::copy_n(pPoints, uPointNums, linePointList.begin());
    linePointList.back() = pPoints[0];
    return DrawLines(stElementInfo, linePointList.data(), linePointList.size());
}

} // namespace render
