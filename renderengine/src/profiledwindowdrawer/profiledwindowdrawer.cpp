/*
 * Draws a grey mask over the whole window as two textured triangles, blended so that it scales the
 * frame beneath. The constructor sets up the pipeline once. Each draw then makes a new GPU
 * resource, uploads the borrowed pixels to it, sets the vertices, requests the mask blend state
 * and draws.
 */
#include "profiledwindowdrawer/profiledwindowdrawer.h"

#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"

namespace render {
namespace {

// Two clockwise triangles that cover clip space. The texture's v runs downwards, so u is (x + 1) /
// 2 and v is (1 - y) / 2: the corner (1, -1) gets (1, 1).
constexpr std::array<Vec3, 6> kMaskVertices{{{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 1, 0}}};
constexpr std::array<Vec2, 6> kMaskTexCoords{{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 0}}};

} // namespace

CProfiledWindowDrawer::CProfiledWindowDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType,
                                             const MaskImage& mask)
    : m_stMaskImage(mask), m_pRenderBase(pRenderBase),
      m_pDrawer(std::make_shared<CRenderPipelineDrawer>(pRenderBase, eRenderType)), m_eRenderType(eRenderType)
{
    if (m_pDrawer->SetPipeline(
            {.bCreateInput = false, .eShaderName = SHADER_NAME::Mask, .eGeometryType = GEOMETRY_TRIANGLE_LIST}))
        throw "Create Shader or Drawer Failed!";
}

std::shared_ptr<IGPURes> CProfiledWindowDrawer::CreateProfiledWindowGPURes()
{
    // Stays null for another render type.
    std::shared_ptr<IGPURes> pGPURes;
    if (m_eRenderType == RENDER_TYPE_D3D11)
        TryCreate("Create CreateProfiledWindowGPURes Failed,Msg:%s\n", "Create CreateProfiledWindowGPURes Failed!\n",
                  [&] { pGPURes = MakeGPURes(m_pRenderBase, m_eRenderType); });
    return pGPURes;
}

int CProfiledWindowDrawer::DrawProfiledWindow()
{
    m_pMaskGPURes = CreateProfiledWindowGPURes();
    const RenderImage maskImage =
        MakePackedImage(IMAGE_FORMAT_GRAY8, m_stMaskImage.pPixels, m_stMaskImage.width, m_stMaskImage.height);
    if (const int result = UploadCoverageImage(maskImage, m_pMaskGPURes))
        return LogFailedCall(result, "UploadMaskImageData(maskImage, pGPURes)");

    const VerAndTexCoords stVerAndTexCoords{kMaskVertices.size(), kMaskVertices.data(), kMaskTexCoords.data()};
    RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(SHADER_NAME::Mask, stVerAndTexCoords));

    // The cast gives null both when the render base is gone and when it is not the Direct3D 11
    // one.
    const auto pRenderBase = std::dynamic_pointer_cast<CD3D11RenderBase>(m_pRenderBase.lock());
    if (!pRenderBase)
        return RENDER_ERR_NULL;
    // Has to precede the draw it applies to. A mask value of 128 turns a channel of 200 into about
    // 100.
    pRenderBase->RequestBlendState(BLEND_STATE_MASK);
    return LogFailedCall(m_pDrawer->DrawImage(m_pMaskGPURes), "m_pDrawer->DrawImage(pGPURes)");
}

} // namespace render
