/*
 * Keeps a checked drawing style and passes each shape, with that style, to an implementation
 * picked once from the render type. SetElementInfo replaces the style or, on bad input, leaves it
 * alone; until it is called the defaults in the class apply. Every shape first has the render base
 * check its windows, and a failure there ends the call before anything is drawn. Arrows are put
 * together here from the lines and polygons of the implementation.
 */
#include "elementdrawer/elementdrawer.h"

#include "elementdrawer/imp/elementdrawgdimp.h"
#include "elementdrawer/imp/elementdrawregularimp.h"
#include "elementdrawer/shapes.h"
#include "renderlog.h"
#include "rendertypes.h"

namespace render {
namespace {

constexpr uint32_t kMaxLineWidth = 255;
constexpr float kDotRateLimit = 2.0f;
constexpr uint32_t kMaxDotLength = 10000;
constexpr float kWingPixelsPerRate = 10.0f;

// Written so that a rate that is not a number fails.
bool IsValid(const DottedAttr& attr)
{
    // Both rate limits are exclusive, so 2.0 fails; a length of 10000 still passes.
    return attr.fSolidDotRate > 0 && attr.fSolidDotRate < kDotRateLimit && attr.uSolidDotLength <= kMaxDotLength;
}

int Validate(const ElementInfo& info)
{
    // Tested first because it has an error code of its own; the later test of the line type would
    // report it as an invalid parameter.
    if (info.eLineType == LINE_TYPE_HALF_DOTTED)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED, "the LINE_TYPE_HALF_DOTTED unsupport!\n");
    if (info.uiSize == 0 || info.uiSize > kMaxLineWidth)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The uiSize:%d invalid!\n", info.uiSize);
    if (const RenderColor& color = info.stObjColor; !IsColorValid(color))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The stObjColor:(%d,%d,%d,%d) invalid!\n", color.r, color.g,
                           color.b, color.a);
    if (info.eLineType != LINE_TYPE_SOLID && info.eLineType != LINE_TYPE_DOTTED)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The eLineType:%d invalid!\n", info.eLineType);
    // A dotted line may come without attributes; SetElementInfo then keeps the ones it has.
    if (info.eLineType == LINE_TYPE_DOTTED && info.pDottedAttr && !IsValid(*info.pDottedAttr))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM,
                           "The pDottedAttr->fSolidDotRate:%f, uSolidDotLengthis:%d invalid\n",
                           info.pDottedAttr->fSolidDotRate, info.pDottedAttr->uSolidDotLength);
    return RENDER_OK;
}

} // namespace

CElementDrawer::CElementDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
    : m_pRenderBase(pRenderBase.lock())
{
    // Both failures throw a string literal, so a handler must catch const char*; one for
    // std::exception would not see them.
    if (CreateImp(pRenderBase, eRenderType) != RENDER_OK)
        throw "Create CLinesDrawer failed!";
    if (!m_pRenderBase)
        throw "RenderBase invalid!";
}

int CElementDrawer::CreateImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
{
    return TryCreate("CreateImp in ElementDrawer Failed,Msg:%s", "CreateImp in ElementDrawer Failed!", [&] {
        if (DrawsWithGDI(eRenderType))
            m_pDrawerImp = std::make_shared<CElementDrawGDImp>(pRenderBase);
        else if (eRenderType == RENDER_TYPE_D3D11 || eRenderType == RENDER_TYPE_OPENGL ||
                 eRenderType == RENDER_TYPE_RESERVED_8)
            m_pDrawerImp = std::make_shared<CElementDrawRegularImp>(pRenderBase, eRenderType);
        else
            return RENDER_ERR_UNSUPPORTED;
        return RENDER_OK;
    });
}

void CElementDrawer::SetPresentNotify(const std::shared_ptr<CPresentNotify>& pPresentNotify)
{
    m_pDrawerImp->SetPresentNotify(pPresentNotify);
}

int CElementDrawer::SetElementInfo(const ElementInfo* pElementInfo)
{
    // Checked before anything is stored, so a rejected style leaves the current one whole.
    if (const int result = Validate(*pElementInfo))
        return result;

    // This also copies the caller's two pointers, which the lines below replace with pointers to
    // members.
    m_CommonElementInfo = *pElementInfo;
    if (pElementInfo->pDottedAttr)
        m_DottedAttr = *pElementInfo->pDottedAttr;
    // Set even when the caller gave no attributes, so that a dotted line falls back on the last
    // ones, or on the initial 1.0 and 10.
    m_CommonElementInfo.pDottedAttr = &m_DottedAttr;
    // Unlike the dotted attributes, a filling colour does not carry over: when the caller's
    // pointer is null, the copy above has already made ours null.
    if (pElementInfo->pFillingColor) {
        m_FillingColor = *pElementInfo->pFillingColor;
        m_CommonElementInfo.pFillingColor = &m_FillingColor;
    }
    return RENDER_OK;
}

int CElementDrawer::CheckWindows()
{
    bool bWinChanged = false;
    // Only failure matters here; whether the windows changed is not passed on.
    return RENDER_LOG_IF_FAILED(m_pRenderBase->CheckWindows(bWinChanged));
}

int CElementDrawer::DrawLines(const RenderPoint2D_* pPoints, uint32_t uPointsNum)
{
    RENDER_RETURN_IF_FAILED(CheckWindows());
    return m_pDrawerImp->DrawLines(m_CommonElementInfo, pPoints, uPointsNum);
}

int CElementDrawer::DrawPolygon(const RenderPoint2D_* pPoints, uint32_t uPointsNum)
{
    RENDER_RETURN_IF_FAILED(CheckWindows());
    return m_pDrawerImp->DrawPolygon(m_CommonElementInfo, pPoints, uPointsNum);
}

int CElementDrawer::DrawEllipse(RenderRect stCircumRect)
{
    RENDER_RETURN_IF_FAILED(CheckWindows());
    return m_pDrawerImp->DrawEllipse(m_CommonElementInfo, stCircumRect);
}

int CElementDrawer::DrawArrow(ArrowType eArrowType, const RenderPoint2D_* pPoints, uint32_t uPointsNum, float fRate)
{
    RENDER_RETURN_IF_FAILED(CheckWindows());
    RENDER_RETURN_IF_FAILED(m_pDrawerImp->DrawLines(m_CommonElementInfo, pPoints, uPointsNum));

    // Fractions are dropped: a rate of 1.25 gives 12 pixels.
    const int wingLength = static_cast<int>(fRate * kWingPixelsPerRate);
    RenderPoint2D_ ArrowPoints[ARROW_POINT_SIZE];
    // The head sits on the last segment, so there must be at least two points. If no head can be
    // built, the line stays without one at this end, but a double arrow may still get its other
    // head.
    if (GetArrowPoints(pPoints[uPointsNum - 2], pPoints[uPointsNum - 1], ArrowPoints, wingLength)) {
        if (eArrowType == ARROW_TYPE_FILLED) {
            // A copy, so that filling the head with the line's colour does not touch the stored
            // filling colour. The pointer leads into the copy itself, which lives until
            // DrawPolygon returns.
            ElementInfo CommonElementInfo = m_CommonElementInfo;
            CommonElementInfo.pFillingColor = &CommonElementInfo.stObjColor;
            return RENDER_LOG_IF_FAILED(m_pDrawerImp->DrawPolygon(CommonElementInfo, ArrowPoints, ARROW_POINT_SIZE));
        }
        RENDER_RETURN_IF_FAILED(m_pDrawerImp->DrawLines(m_CommonElementInfo, ArrowPoints, ARROW_POINT_SIZE));
    }

    RenderPoint2D_ ArrowPointsSecond[ARROW_POINT_SIZE];
    // The first segment is passed in reverse, which makes this head point outwards from the line's
    // start.
    if (eArrowType == ARROW_TYPE_DOUBLE && GetArrowPoints(pPoints[1], pPoints[0], ArrowPointsSecond, wingLength))
        RENDER_RETURN_IF_FAILED(m_pDrawerImp->DrawLines(m_CommonElementInfo, ArrowPointsSecond, ARROW_POINT_SIZE));
    return RENDER_OK;
}

} // namespace render
