/*
 * Draws geometry and pictures on a Direct3D 11 context that several users share. Both public calls
 * take the context lock, let PrepareDraw bind target, topology and shader, and then draw the
 * vertices that the shader reports. DrawImage also binds the textures of the picture and switches
 * the blend state around its draw. The lock covers the whole sequence, because the bindings belong
 * to the context and another user could replace them between two steps.
 */
#include "base/drawer/d3d11drawer.h"

#include "base/drawer/d3d11gpures.h"
#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"

namespace render {
namespace {

constexpr std::pair<DrawerGeometryType, D3D11_PRIMITIVE_TOPOLOGY> mapD3D11GeometryType[] = {
    {GEOMETRY_LINE_LIST, D3D11_PRIMITIVE_TOPOLOGY_LINELIST},
    {GEOMETRY_LINE_STRIP, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP},
    {GEOMETRY_TRIANGLE_STRIP, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP},
    {GEOMETRY_TRIANGLE_LIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST},
};

// A type without an entry gives UNDEFINED, which both draw calls take as nothing to draw and
// answer with RENDER_OK.
D3D11_PRIMITIVE_TOPOLOGY TopologyOf(DrawerGeometryType eType)
{
    for (const auto& [type, topology] : mapD3D11GeometryType)
        if (type == eType)
            return topology;
    return D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
}

} // namespace

CD3D11Drawer::CD3D11Drawer(const std::weak_ptr<IRenderBase>& pRenderBase)
    : IRegularDrawer(pRenderBase), m_pD3D11RenderEnv(RequireD3D11RenderEnv(pRenderBase))
{
}

// The caller must hold the context lock, since these steps change the context. The shader is
// checked first, so a missing one leaves the bound target as it was.
int CD3D11Drawer::PrepareDraw(IRenderBase& renderBase, const std::shared_ptr<IGPURes>& pTarget,
                              DrawerGeometryType eType)
{
    if (!m_pShader)
        return RENDER_FAIL(RENDER_ERR_NULL, "the Shader is empty!\n");
    // Going on without a target would draw into whichever window used the shared context last.
    RENDER_RETURN_IF_FAILED(renderBase.SetRenderTarget(pTarget));
    m_pD3D11RenderEnv->pState->SetTopology(TopologyOf(eType));
    return m_pShader->UseShader();
}

int CD3D11Drawer::DrawGeometry(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t /*width*/)
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid weak Ptr!\n");

    const std::lock_guard lock(*m_pD3D11RenderEnv->pContextMutex);
    RENDER_RETURN_IF_FAILED(PrepareDraw(*pRenderBase, pTarget, eType));
    // Tested after PrepareDraw, so a missing shader or a failing target is still reported for a
    // type that draws nothing.
    if (TopologyOf(eType) == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED)
        return RENDER_OK;
    // True means that there are indices. DrawIndexed adds the first vertex to each index it reads:
    // index 2 with a first vertex of 100 fetches vertex 102.
    if (m_pShader->BindVertexBuffers())
        m_pD3D11RenderEnv->pD3d11Context->DrawIndexed(m_pShader->GetVerticesIndexSize(), m_pShader->GetFirstIndex(),
                                                      static_cast<INT>(m_pShader->GetFirstVertex()));
    else
        m_pD3D11RenderEnv->pD3d11Context->Draw(m_pShader->GetVerticesSize(), m_pShader->GetFirstVertex());
    return RENDER_OK;
}

int CD3D11Drawer::DrawImage(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType,
                            const std::shared_ptr<IGPURes>& pGPURes, VertexRange range)
{
    // The cast of a null pointer is null, so an absent resource ends here as well as one of
    // another back end.
    auto* pTextures = dynamic_cast<CD3D11GPURes*>(pGPURes.get());
    if (!pTextures)
        return RENDER_FAIL(RENDER_ERR_NULL, "pGPUData Invalid!\n");
    const auto pRenderBase = std::static_pointer_cast<CD3D11RenderBase>(m_pRenderBase.lock());
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid weak Ptr!\n");

    const std::lock_guard lock(*m_pD3D11RenderEnv->pContextMutex);
    const BlendState blendState = pRenderBase->TakeBlendStateRequest();
    RENDER_RETURN_IF_FAILED(PrepareDraw(*pRenderBase, pTarget, eType));
    if (TopologyOf(eType) == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED)
        return RENDER_OK;
    // The result is not needed, as pictures are drawn without indices.
    m_pShader->BindVertexBuffers();

    ID3D11DeviceContext* pContext = m_pD3D11RenderEnv->pD3d11Context;
    // UploadPlanes writes level 0 alone, so the smaller levels are rebuilt from it before the
    // shader samples them.
    if (pTextures->HasMipLevels())
        for (uint32_t i = 0; i < pTextures->GetResourceNum(); ++i)
            pContext->GenerateMips(pTextures->GetResourceViews()[i]);
    m_pD3D11RenderEnv->pState->SetPixelResources(pTextures->GetResourceNum(), pTextures->GetResourceViews());

    // Alpha blending is the standing state. Another one is selected for this draw only and put
    // back after it.
    if (blendState != BLEND_STATE_ALPHA)
        pRenderBase->SelectBlendState(blendState);
    const auto [first, count] = range.Within(m_pShader->GetVerticesSize());
    // The range counts from the shader's first vertex: a range that starts at 4 with a first
    // vertex of 6 draws from vertex 10.
    pContext->Draw(count, m_pShader->GetFirstVertex() + first);
    if (blendState != BLEND_STATE_ALPHA)
        pRenderBase->SelectBlendState(BLEND_STATE_ALPHA);
    return RENDER_OK;
}

} // namespace render
