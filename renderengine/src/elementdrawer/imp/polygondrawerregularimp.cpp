/*
 * Splits a polygon into a fan of triangles around its first point and adds them to the batch,
 * which the base class draws at the present.
 */
#include "elementdrawer/imp/polygondrawerregularimp.h"

#include "renderlog.h"

namespace render {

CPolygonDrawerRegularImp::CPolygonDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase,
                                                   RenderType eRenderType)
    : CBatchDrawerRegularImp(pRenderBase, eRenderType, "CPolygonDrawerRegularImp Create Failed! shader bind failed!")
{
}

int CPolygonDrawerRegularImp::Draw(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums)
{
    RENDER_RETURN_IF_FAILED(CheckPoints(pPoints, uPointNums));
    // A fan over n points has n - 2 triangles, so five points need room for nine vertices. Testing
    // for fewer than two first keeps the unsigned subtraction from wrapping; exactly two points
    // pass and add nothing.
    if (uPointNums < 2 || uPointNums - 2 > Room() / 3)
        return RENDER_FAIL(RENDER_ERR_CREATE, "new indexPointList failed!\n");
    const DeviceMapping toDevice = WindowMapping();
    if (!toDevice.IsValid())
        return RENDER_OK;

    return AddShape(*stElementInfo.pFillingColor, stElementInfo.uiSize, [&] {
        for (uint32_t i = 2; i < uPointNums; ++i)
            m_vertices.insert(m_vertices.end(),
                              {toDevice(pPoints[0]).xyz(), toDevice(pPoints[i - 1]).xyz(), toDevice(pPoints[i]).xyz()});
        return RENDER_OK;
    });
}

} // namespace render
