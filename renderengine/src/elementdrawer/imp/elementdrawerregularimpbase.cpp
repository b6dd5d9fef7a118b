/*
 * Ties a triangle drawer to its render base and lets the batching drawers collect triangles for a
 * frame. A batching drawer sets its pipeline when constructed, checks its points and appends
 * vertices through AddShape, and Notify later uploads the whole batch and draws it. Between those
 * steps, Room bounds how far the batch may grow.
 */
#include "elementdrawer/imp/elementdrawerregularimpbase.h"

#include "renderlog.h"
#include "rendertypes.h"

namespace render {

IElementDrawerRegularImpBase::IElementDrawerRegularImpBase(RenderType eRenderType,
                                                           const std::weak_ptr<IRenderBase>& pRenderBase)
    : m_pRenderBase(pRenderBase.lock()), m_eRenderType(eRenderType)
{
    // The lock turns the caller's weak reference into shared ownership, so the render base lives
    // at least as long as this drawer.
    if (!m_pRenderBase)
        throw "The pRenderBase is invalid!";
    m_pDrawer = std::make_shared<CRenderPipelineDrawer>(m_pRenderBase, eRenderType);
}

int IElementDrawerRegularImpBase::SetPipeline(SHADER_NAME eShaderName, DrawerGeometryType eGeometryType)
{
    m_stRenderPipelineAttris.eShaderName = eShaderName;
    m_stRenderPipelineAttris.eGeometryType = eGeometryType;
    return m_pDrawer->SetPipeline(m_stRenderPipelineAttris);
}

CBatchDrawerRegularImp::CBatchDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType,
                                               const char* failureText)
    : IElementDrawerRegularImpBase(eRenderType, pRenderBase)
{
    if (SetPipeline(SHADER_NAME::Geometry, GEOMETRY_TRIANGLE_LIST) != RENDER_OK)
        throw failureText;
}

int CBatchDrawerRegularImp::CheckPoints(const RenderPoint2D_* pPoints, uint32_t uPointNums)
{
    if (!pPoints || uPointNums == 0)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "pPoints:%p or uPointNums:%d is invalid!\n", pPoints, uPointNums);
    return RENDER_OK;
}

// An empty batch takes 1048576 vertices, or 349525 whole triangles. Shapes must ask before they
// append, since the unsigned difference would wrap once the batch passed the limit.
size_t CBatchDrawerRegularImp::Room() const
{
    constexpr size_t kMaxVertices = 1 << 20;
    return kMaxVertices - m_vertices.size();
}

int CBatchDrawerRegularImp::Notify()
{
    if (m_vertices.empty()) {
        RENDER_LOG_TRACE("m_vertices is empty,Draw nothing!\n");
        return RENDER_ERR_NO_VERTICES;
    }
    const VerAndTexCoords stVerAndTexCoords{.uVerNum = static_cast<uint32_t>(m_vertices.size()),
                                            .pVertices = m_vertices.data(),
                                            .pVerticesColor = m_verticesColor.data()};
    RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(SHADER_NAME::Geometry, stVerAndTexCoords));
    RENDER_RETURN_IF_FAILED(m_pDrawer->DrawGeometry(IsOpenGLFamily(m_eRenderType) ? m_uiSize : 0));
    Discard();
    return RENDER_OK;
}

void CBatchDrawerRegularImp::Discard()
{
    // Clearing keeps the capacity, so the next batch can grow into memory already held.
    m_vertices.clear();
    m_verticesColor.clear();
}

} // namespace render
