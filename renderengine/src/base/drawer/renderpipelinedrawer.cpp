/*
 * Draws pictures and geometry through a shader manager and a list of layers, on Direct3D 11 or
 * OpenGL. SetPipeline sets up layer 0, the uploads bind a layer's shader and fill it, and a draw
 * checks the lists, brings the layers in line with the back end's anti-aliasing, then binds and
 * draws. The last layer's output is the back end's off-screen target while anti-aliasing is on,
 * and the window otherwise. m_DrawMutex covers each bind together with the upload or draw that
 * depends on it, so the layers are updated before it is taken.
 */
#include "base/drawer/renderpipelinedrawer.h"

#include <algorithm>
#include "base/drawer/d3d11drawer.h"
#include "base/drawer/d3d11gpures.h"
#include "base/drawer/opengldrawer.h"
#include "base/drawer/openglgpures.h"
#include "renderlog.h"
#include "rendertypes.h"
#include "shaders/d3d11/d3d11elementshader.h"
#include "shaders/d3d11/d3d11shadersource.h"
#include "shaders/opengl/openglshader.h"

namespace render {

std::shared_ptr<IGPURes> MakeGPURes(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
{
    if (eRenderType == RENDER_TYPE_D3D11)
        return std::make_shared<CD3D11GPURes>(pRenderBase);
    if (eRenderType == RENDER_TYPE_OPENGL)
        return std::make_shared<COpenGLGPURes>(pRenderBase);
    return nullptr;
}

CRenderPipelineDrawer::CRenderPipelineDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
    : IDrawer(pRenderBase), m_eRenderType(eRenderType)
{
    // A constructor has no result to return, so a failure is thrown as a const char*; a handler
    // for std::exception does not catch it.
    if (ResetDrawerObjets() != RENDER_OK)
        throw "Create REnderPipelineDrawer Failed!";
}

int CRenderPipelineDrawer::ResetDrawerObjets()
{
    return TryCreate("Create ResetDrawerObjets failed in CRenderPipelineDrawer,Msg:%s\n",
                     "Create ResetDrawerObjets failed in CRenderPipelineDrawer\n", [&] {
                         if (m_eRenderType == RENDER_TYPE_D3D11)
                             m_pDrawer = std::make_shared<CD3D11Drawer>(m_pRenderBase);
                         else if (IsOpenGLFamily(m_eRenderType))
                             m_pDrawer = std::make_shared<COpenGLDrawer>(m_pRenderBase);
                         else
                             return RENDER_ERR_UNSUPPORTED;
                         return RENDER_OK;
                     });
}

int CRenderPipelineDrawer::ResetShaderObjects(SHADER_NAME eShaderName, const ColorFormat* pColorInfo,
                                              const HDRExtraInfo* pHDRExtraInfo)
{
    const bool isTenBit = eShaderName == SHADER_NAME::VideoI420P10 || eShaderName == SHADER_NAME::VideoP010;
    // Tested before m_pShader is touched, so a refused call leaves the earlier shader in place.
    if (isTenBit && (!pColorInfo || !pHDRExtraInfo))
        return RENDER_FAIL(RENDER_ERR_NULL, "the pHDRExtraInfo is nullptr when Create hdr m_pShader!\n");

    return TryCreate("ResetShaderObjects Failed,Msg:%s\n", "ResetShaderObjects Failed\n", [&] {
        // This test must precede the next branch, which takes every other Direct3D 11 shader.
        if (m_eRenderType == RENDER_TYPE_D3D11 && FindElementShaderSource(eShaderName))
            m_pShader = std::make_shared<CD3D11ElementShader>(m_pRenderBase);
        else if (m_eRenderType == RENDER_TYPE_D3D11)
            m_pShader = std::make_shared<CD3D11Shader>(m_pRenderBase, pColorInfo);
        else if (IsOpenGLFamily(m_eRenderType))
            m_pShader = std::make_shared<COpenGLShader>(m_pRenderBase);
        else
            return RENDER_ERR_UNSUPPORTED;
        return RENDER_OK;
    });
}

std::shared_ptr<IGPURes> CRenderPipelineDrawer::CreateGPURes()
{
    std::shared_ptr<IGPURes> pGPURes;
    // The pointer stays null unless the assignment is reached, and the error code is not passed
    // on, so callers must test the result.
    TryCreate("CreateGPURes Failed,Msg:%s\n", "CreateGPURes Failed!\n",
              [&] { pGPURes = MakeGPURes(m_pRenderBase, m_eRenderType); });
    return pGPURes;
}

int CRenderPipelineDrawer::SetPipeline(const RenderPipelineAttris& attris, const ColorFormat* pColorInfo,
                                       const HDRExtraInfo* pHDRExtraInfo)
{
    // Callers describe layer 0 only; EnterAntiAliasLayer adds the second layer itself.
    if (attris.layerindex != 0)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM,
                           "the stRenderPipelineAttris's layerindex must 0 in SetPipeline! \n");
    // Repeating the same attributes costs nothing and keeps the layers, their textures and the
    // shader, even if other colour descriptions are passed.
    if (m_RenderPipelineAttris[0] == attris)
        return RENDER_OK;
    // A change of sample mode or geometry alone keeps the shader, which is why SetFirstSampleMode
    // can call this without the colour descriptions.
    if (m_RenderPipelineAttris[0].eShaderName != attris.eShaderName || !m_pShader)
        RENDER_RETURN_IF_FAILED(ResetShaderObjects(attris.eShaderName, pColorInfo, pHDRExtraInfo));

    // Both lists shrink to one entry together, dropping a second layer if there was one. The
    // output is cleared here and chosen again by UpdateAntiAliasLayer.
    m_RenderPipelineAttris = {attris};
    m_PipelineLayerImage.resize(1);
    PipelineLayerImage& layer = m_PipelineLayerImage[0];
    layer.Out = nullptr;
    // KeepInput holds on to the textures already there; any other shader name gets fresh ones, or
    // none when bCreateInput is false.
    if (attris.eShaderName != SHADER_NAME::KeepInput || !layer.In)
        layer.In = attris.bCreateInput ? CreateGPURes() : nullptr;
    return RENDER_OK;
}

template <typename Use>
int CRenderPipelineDrawer::WithShader(SHADER_NAME eShaderName, const char* unknownShaderFormat, Use use)
{
    // The name must belong to a current layer. The format string needs one %d for it.
    if (std::ranges::count(m_RenderPipelineAttris, eShaderName, &RenderPipelineAttris::eShaderName) == 0)
        return RENDER_FAIL(RENDER_ERR_SHADER, unknownShaderFormat, static_cast<int>(eShaderName));

    const std::lock_guard lock(m_DrawMutex);
    if (!m_pShader)
        return RENDER_FAIL(RENDER_ERR_NULL, "the Shader is empty!\n");
    // Binding and `use` share one hold of the lock, so that no draw or other upload can bind a
    // different shader between them.
    RENDER_RETURN_IF_FAILED(m_pShader->Bind(m_pDrawer, eShaderName));
    return use();
}

int CRenderPipelineDrawer::SetVerAndTexCoords(SHADER_NAME eShaderName, const VerAndTexCoords& coords)
{
    return WithShader(eShaderName, "the eShaderName :%d invalid in SetVerAndTexCoords.\n",
                      [&] { return RENDER_LOG_IF_FAILED(m_pShader->UploadVerAndTexCoords(coords)); });
}

int CRenderPipelineDrawer::SetConstData(SHADER_NAME eShaderName, const ShaderConstDataSet& constants)
{
    return WithShader(eShaderName, "the eShaderName :%d invalid in SetConstData.\n",
                      [&] { return RENDER_LOG_IF_FAILED(m_pShader->SetConstData(constants)); });
}

int CRenderPipelineDrawer::CheckReady() const
{
    // Before the first SetPipeline there are 0 layers but 1 default set of attributes, so this
    // fails. Once it passes, entry 0 and back() exist in both lists.
    if (m_PipelineLayerImage.size() != m_RenderPipelineAttris.size())
        return RENDER_FAIL(RENDER_ERR_PIPELINE, "m_PipelineLayerImage size:%d or m_RenderPipelineAttris size:%d\n",
                           static_cast<int>(m_PipelineLayerImage.size()),
                           static_cast<int>(m_RenderPipelineAttris.size()));
    if (!m_pShader)
        return RENDER_FAIL(RENDER_ERR_NULL, "the Shader or Drawer is empty!\n");
    return RENDER_OK;
}

int CRenderPipelineDrawer::DrawGeometry(uint32_t width)
{
    RENDER_RETURN_IF_FAILED(CheckReady());
    // Must follow CheckReady, because it calls back() on the layer list. Without a picture it adds
    // no second layer.
    UpdateAntiAliasLayer(nullptr);

    const std::lock_guard lock(m_DrawMutex);
    for (size_t i = 0; i < m_PipelineLayerImage.size(); ++i) {
        const RenderPipelineAttris& attris = m_RenderPipelineAttris[i];
        RENDER_RETURN_IF_FAILED(m_pShader->Bind(m_pDrawer, attris.eShaderName));
        RENDER_RETURN_IF_FAILED(m_pDrawer->DrawGeometry(m_PipelineLayerImage[i].Out, attris.eGeometryType, width));
    }
    return RENDER_OK;
}

int CRenderPipelineDrawer::DrawImage(const std::shared_ptr<IGPURes>& pGPURes, VertexRange range)
{
    RENDER_RETURN_IF_FAILED(CheckReady());
    UpdateAntiAliasLayer(nullptr);
    // A second layer may remain from an earlier GPU picture. The caller's resource could feed only
    // layer 0, whose output is then the intermediate and not the final target.
    if (m_RenderPipelineAttris.size() > 1)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED, "GPUData Pipeline in is not support multi render!\n");

    const std::lock_guard lock(m_DrawMutex);
    const RenderPipelineAttris& attris = m_RenderPipelineAttris[0];
    RENDER_RETURN_IF_FAILED(m_pShader->Bind(m_pDrawer, attris.eShaderName));
    return RENDER_LOG_IF_FAILED(
        m_pDrawer->DrawImage(m_PipelineLayerImage[0].Out, attris.eGeometryType, pGPURes, range));
}

int CRenderPipelineDrawer::DrawImage(const RenderImage& stImage)
{
    RENDER_RETURN_IF_FAILED(CheckReady());
    // Pictures of another depth leave the layers and their outputs as they are. No lock is held
    // here, since adding a layer uploads vertices through WithShader, which takes m_DrawMutex
    // itself.
    if (stImage.BitDepth == BIT_DEPTH_8)
        UpdateAntiAliasLayer(&stImage);

    // These are references into the vector, so they may be bound only after the update above,
    // which can add a layer and move the entries.
    const auto& [pInput, pOutput] = m_PipelineLayerImage[0];
    if (!pInput)
        return RENDER_FAIL(RENDER_ERR_NULL, "The m_PipelineLayerImage[0].In is nullptr!\n");
    RENDER_RETURN_IF_FAILED(pInput->UpdateGPURes(stImage));

    const RenderPipelineAttris& first = m_RenderPipelineAttris[0];
    // Here the output is the intermediate of EnterAntiAliasLayer, which has to match the picture's
    // size before layer 0 draws into it: a 1920x1080 picture gets a 1920x1080 target.
    if (first.eSampleMode == SAMPLE_MODE_MULTISAMPLE && first.eShaderName != SHADER_NAME::Bitmap_BGRA8 && pOutput)
        RENDER_RETURN_IF_FAILED(pOutput->ResetRes(ImageMidInfo(stImage.uWidth[0], stImage.uHeight[0])));

    // The result is kept rather than returned at once, so the snapshot is offered even when
    // drawing fails, and after m_DrawMutex has been released.
    const int result = DrawLayers();
    if (const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock())
        pRenderBase->OfferSnapshot(stImage);
    return result;
}

int CRenderPipelineDrawer::DrawLayers()
{
    const std::lock_guard lock(m_DrawMutex);
    // Order matters: layer 0 fills the texture that layer 1 reads. The first failure ends the
    // frame.
    for (size_t i = 0; i < m_PipelineLayerImage.size(); ++i) {
        const RenderPipelineAttris& attris = m_RenderPipelineAttris[i];
        const PipelineLayerImage& layer = m_PipelineLayerImage[i];
        if (!layer.In)
            return RENDER_FAIL(RENDER_ERR_NULL, "m_PipelineLayerImage[i].In is nullptr!\n");
        RENDER_RETURN_IF_FAILED(m_pShader->Bind(m_pDrawer, attris.eShaderName));
        RENDER_RETURN_IF_FAILED(m_pDrawer->DrawImage(layer.Out, attris.eGeometryType, layer.In, {}));
    }
    return RENDER_OK;
}

void CRenderPipelineDrawer::UpdateAntiAliasLayer(const RenderImage* pImage)
{
    // If the back end is gone, the layers and outputs stay as the last draw left them.
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_LOG_ERROR("The RenderBase is invalid\n");

    const bool isOn = pRenderBase->IsAntiAliasOn();
    // The pipeline is rebuilt only when the switch has changed since the last update;
    // m_bAntiAliasLayer remembers that state. Going back to plain lets SetPipeline cut the list to
    // one layer.
    if (isOn && !m_bAntiAliasLayer)
        EnterAntiAliasLayer(pImage);
    else if (!isOn && m_bAntiAliasLayer)
        SetFirstSampleMode(SAMPLE_MODE_PLAIN);
    m_bAntiAliasLayer = isOn;

    // Asked for each draw: the back end makes a new target whenever anti-aliasing is switched on.
    m_PipelineLayerImage.back().Out = isOn ? pRenderBase->GetOffScreenRes() : nullptr;
}

void CRenderPipelineDrawer::EnterAntiAliasLayer(const RenderImage* pImage)
{
    // Geometry and pictures in CPU memory need no intermediate: the one layer samples its own
    // input with mip levels.
    if (!pImage || pImage->DeviceType != DEVICE_TYPE_GPU) {
        SetFirstSampleMode(SAMPLE_MODE_MIPMAP);
        // Has to come after SetFirstSampleMode, because SetPipeline may have just replaced the
        // input with a new resource.
        if (pImage && m_PipelineLayerImage[0].In)
            m_PipelineLayerImage[0].In->SetSampleMode(SAMPLE_MODE_MIPMAP);
        return;
    }

    // A decoder's textures have no mip levels, so the picture is first drawn, at full size, into one that has.
    SetFirstSampleMode(SAMPLE_MODE_MULTISAMPLE);
    // Made after SetFirstSampleMode, since SetPipeline clears layer 0's output and removes further
    // layers. If this gives null, DrawLayers stops at layer 1 with RENDER_ERR_NULL.
    const std::shared_ptr<IGPURes> pIntermediate = CreateGPURes();
    if (pIntermediate)
        pIntermediate->SetSampleMode(SAMPLE_MODE_MIPMAP);
    m_PipelineLayerImage[0].Out = pIntermediate;
    // The same texture is the output of layer 0 and the input of layer 1. Layer 1's own output is
    // filled in by UpdateAntiAliasLayer on return.
    m_PipelineLayerImage.push_back({pIntermediate, nullptr});
    m_RenderPipelineAttris.push_back(
        {.layerindex = 1, .eSampleMode = SAMPLE_MODE_MIPMAP, .eShaderName = SHADER_NAME::VideoRGB});
    // Only possible once the attributes are in the list, as WithShader refuses a name that no
    // layer has. The four corners form a quad as a triangle strip, the default geometry.
    SetVerAndTexCoords(
        SHADER_NAME::VideoRGB,
        {.uVerNum = 4, .pVertices = DefaultQuadVertices.data(), .pTexCoords = DefaultQuadTexCoords.data()});
}

void CRenderPipelineDrawer::SetFirstSampleMode(SampleMode eSampleMode)
{
    // A copy is needed: SetPipeline compares its argument with the stored entry, and changing that
    // entry in place would make the two equal and end the call early.
    RenderPipelineAttris attris = m_RenderPipelineAttris[0];
    attris.eSampleMode = eSampleMode;
    SetPipeline(attris);
}

} // namespace render
