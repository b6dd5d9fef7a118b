/*
 * Turns polylines into triangles and adds them to the batch that Notify draws. Draw picks the
 * tessellating method for the line type, gathers what the segments share in a Stroke, and calls
 * that method for each pair of neighbouring points. Dotted segments are first cut into dashes,
 * which then take the solid path, or become a diamond when a dash shrinks to one point.
 */
#include "elementdrawer/imp/linesdrawerregularimp.h"

#include "renderlog.h"
#include "rendertypes.h"

namespace render {
namespace {

// Device coordinates span 2, so a width over a size is already half a width.
Vec2 HalfWidth(uint32_t uiSize, Vec2 size)
{
    // Width 4 in an area 800 pixels wide gives 0.005. One pixel there is 2 / 800 = 0.0025, so the
    // result is 2 pixels, half the width.
    return {static_cast<float>(uiSize) / size.x, static_cast<float>(uiSize) / size.y};
}

} // namespace

CLinesDrawerRegularImp::CLinesDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
    : CBatchDrawerRegularImp(pRenderBase, eRenderType, "CLinesDrawerRegularImp Create Failed! shader bind failed!")
{
    // Solid is only a starting value, as Draw chooses again for each line. The call also refuses a
    // render type that is not drawn with triangles.
    if (!SetAdjustFun(LINE_TYPE_SOLID))
        throw "Create CLinesDrawerRegularImp Failed!";
}

bool CLinesDrawerRegularImp::SetAdjustFun(LineType eLineType)
{
    if (!DrawsWithTriangles(m_eRenderType))
        return RENDER_FAIL(false, "renderType %d unsupport in SetAdjustFun!\n", m_eRenderType);
    switch (eLineType) {
    case LINE_TYPE_SOLID:
        m_AdjustFun = &CLinesDrawerRegularImp::AdjustSolidLine;
        return true;
    case LINE_TYPE_DOTTED:
        m_AdjustFun = &CLinesDrawerRegularImp::AdjustDottedLine;
        return true;
    case LINE_TYPE_HALF_DOTTED:
        m_AdjustFun = &CLinesDrawerRegularImp::AdjustHalfDottedLine;
        return true;
    }
    return RENDER_FAIL(false, "stLineType unsupport!\n");
}

int CLinesDrawerRegularImp::Draw(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums)
{
    RENDER_RETURN_IF_FAILED(CheckPoints(pPoints, uPointNums));
    if (!SetAdjustFun(stElementInfo.eLineType))
        return RENDER_ERR_UNSUPPORTED;

    // The window is squeezed into the viewport, but a line keeps its width in pixels.
    ViewPort viewPort{};
    m_pRenderBase->GetViewPort(&viewPort);
    // This keeps the half width from being used when a viewport side is zero and the division
    // below gives no finite value. A single point has no segment to fail, so it returns RENDER_OK
    // even then.
    const bool hasArea = WindowMapping().IsValid() && viewPort.Width > 0 && viewPort.Height > 0;
    const Stroke stroke{
        stElementInfo, WindowMapping(),
        HalfWidth(stElementInfo.uiSize, {static_cast<float>(viewPort.Width), static_cast<float>(viewPort.Height)})};

    // The segments before one that cannot be tessellated stay in the batch.
    return AddShape(stElementInfo.stObjColor, stElementInfo.uiSize, [&] {
        bool succeeded = true;
        for (uint32_t i = 1; succeeded && i < uPointNums; ++i)
            succeeded = hasArea && (this->*m_AdjustFun)(stroke, pPoints[i - 1], pPoints[i]);
        return succeeded ? RENDER_OK : RENDER_ERR_DRAW;
    });
}

int CLinesDrawerRegularImp::Notify()
{
    RENDER_LOG_TRACE("CLinesDrawerRegularImp::Notify\n");
    return CBatchDrawerRegularImp::Notify();
}

bool CLinesDrawerRegularImp::AdjustSolidLine(const Stroke& stroke, const RenderPoint2D_& from, const RenderPoint2D_& to)
{
    if (Room() < kVerticesPerSegment)
        return false;
    AppendSegment(stroke.toDevice(from), stroke.toDevice(to), stroke.halfWidth, m_vertices);
    return true;
}

bool CLinesDrawerRegularImp::AdjustDottedLine(const Stroke& stroke, const RenderPoint2D_& from,
                                              const RenderPoint2D_& to)
{
    if (!stroke.style.pDottedAttr)
        return RENDER_FAIL(false, "Draw Dotted Line need DottedAttr,the pDottedAttr is null\n");
    std::vector<RenderPointSolid> dashes;
    // The limit sets aside a whole segment's vertices for each dash, so a long line with a tiny
    // period is refused before its dashes are built.
    if (!MakeDashes(from, to, *stroke.style.pDottedAttr, Room() / kVerticesPerSegment, dashes))
        return RENDER_FAIL(false, "new pRenderPointSolid failed!\n");

    for (const RenderPointSolid& dash : dashes) {
        // Dash ends are whole pixels, so a short dash can have both at one point. AppendSegment
        // would add nothing for it, hence the diamond.
        if (dash.start == dash.end)
            AddDotSquare(stroke, dash);
        else if (!AdjustSolidLine(stroke, dash.start, dash.end))
            return false;
    }
    return true;
}

void CLinesDrawerRegularImp::AddDotSquare(const Stroke& stroke, const RenderPointSolid& dash)
{
    AppendDiamond(stroke.toDevice(dash.start), HalfWidth(stroke.style.uiSize, stroke.toDevice.Size()), m_vertices);
}

} // namespace render
