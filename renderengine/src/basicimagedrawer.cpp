/*
 * Builds the drawer that fits the configured render type and loads it with what it needs before
 * the first picture. The constructor runs ResetByImage, which creates the drawer first and then
 * either clears its rectangles, for a GDI type, or sets shader, quad, matrix and colour constants.
 * The drawer, the shader name and the constants are members, so a later matrix update reaches the
 * drawer that the last reset made.
 */
#include "basicimagedrawer.h"

#include "base/drawer/d3d9drawer.h"
#include "base/drawer/ddrawer.h"
#include "base/drawer/gdidrawer.h"
#include "base/drawer/renderpipelinedrawer.h"
#include "renderlog.h"
#include "rendertypes.h"

namespace render {
namespace {

// The device type picks the plane layout and the depth picks the variant: a 10-bit picture in
// memory gets VideoI420P10. Any depth other than BIT_DEPTH_10 is treated as 8 bits.
SHADER_NAME VideoShaderFor(const RenderImage& picture)
{
    const bool isTenBit = picture.BitDepth == BIT_DEPTH_10;
    if (picture.DeviceType == DEVICE_TYPE_GPU)
        return isTenBit ? SHADER_NAME::VideoP010 : SHADER_NAME::VideoNV12;
    return isTenBit ? SHADER_NAME::VideoI420P10 : SHADER_NAME::VideoI420;
}

} // namespace

CBasicImageDrawer::CBasicImageDrawer(const RenderImage& picture, std::weak_ptr<IRenderBase> pRenderBase,
                                     const InitConfig& config)
    : m_pRenderBase(std::move(pRenderBase)), m_Configuration(config)
{
    // What is thrown is a string literal, so a handler has to catch const char*; one for
    // std::exception would miss it.
    if (ResetByImage(picture) != RENDER_OK)
        throw "ResetDrawerObj or ResetShaderObj failed!";
}

int CBasicImageDrawer::ResetByImage(const RenderImage& picture)
{
    // The drawer has to exist first, since both branches below configure m_pDrawer.
    RENDER_RETURN_IF_FAILED(ResetDrawerObj(picture.colorFormat, 8));
    if (DrawsWithGDI(m_Configuration.eRenderType))
        return m_pDrawer->SetDrawRects(nullptr, nullptr);
    return ResetShaderObj(picture);
}

int CBasicImageDrawer::ResetDrawerObj(const ColorFormat& colorInfo, int bits)
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "The pRenderBase is invalid!\n");

    const RenderType eRenderType = m_Configuration.eRenderType;
    // Stays empty for the other render types, and ResetShaderObj then sends no colour constants.
    if (eRenderType == RENDER_TYPE_D3D11)
        m_stColorConstData = MakeColorTransformConstData(colorInfo, pRenderBase->GetColorPrimaries(),
                                                         pRenderBase->GetDisplayLuminancePeek(), bits);

    // m_pDrawer is assigned only after a constructor has succeeded, so a failure or an unsupported
    // type leaves the previous drawer in place.
    return TryCreate("Create Drawer Failed,Msg:%s\n", "Create Drawer Failed, Maybe No Enough Mem!\n", [&] {
        if (eRenderType == RENDER_TYPE_D3D11 || IsOpenGLFamily(eRenderType))
            m_pDrawer = std::make_shared<CRenderPipelineDrawer>(m_pRenderBase, eRenderType);
        else if (eRenderType == RENDER_TYPE_D3D9)
            m_pDrawer = std::make_shared<CD3D9Drawer>(m_pRenderBase);
        else if (eRenderType == RENDER_TYPE_DDRAW)
            m_pDrawer = std::make_shared<CDDrawer>(m_pRenderBase);
        else if (eRenderType == RENDER_TYPE_GDI)
            m_pDrawer = std::make_shared<CGDIDrawer>(m_pRenderBase);
        else
            return RENDER_ERR_UNSUPPORTED;
        return RENDER_OK;
    });
}

int CBasicImageDrawer::ResetShaderObj(const RenderImage& picture)
{
    m_eShaderName = VideoShaderFor(picture);
    // Null for a drawer of another class, so this step works only for the Direct3D 11 and OpenGL
    // types.
    auto* pPipeline = dynamic_cast<CRenderPipelineDrawer*>(m_pDrawer.get());
    if (!pPipeline)
        return RENDER_FAIL(RENDER_ERR_NULL, "the CRenderPipelineDrawer is invalid!\n");

    // A pipeline that could not be set shows in the upload.
    pPipeline->SetPipeline({.eShaderName = m_eShaderName}, &picture.colorFormat, picture.pHDRExtraInfo);
    const VerAndTexCoords quad{DefaultQuadVertices.size(), DefaultQuadVertices.data(), DefaultQuadTexCoords.data()};
    RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(m_eShaderName, quad));

    // A new drawer has not been given the matrix yet, so each reset sends the stored one. The
    // result is dropped, because a refusal is normal outside OpenGL.
    SendModelMatrix();
    if (m_stColorConstData)
        m_pDrawer->SetConstData(m_eShaderName, {&*m_stColorConstData, ColorTransformConstData::kBlockSizes,
                                                std::size(ColorTransformConstData::kBlockSizes)});
    return RENDER_OK;
}

void CBasicImageDrawer::UpdateModelMatrix()
{
    // Without a block the last matrix stays, which is the identity at first. The copy lets a later
    // reset send it again.
    if (m_pModelBlock)
        m_stModelConstData = *m_pModelBlock;
    SendModelMatrix();
}

// Only OpenGL's video shaders have a matrix; the other drawers refuse it.
void CBasicImageDrawer::SendModelMatrix()
{
    constexpr uint32_t size = sizeof m_stModelConstData;
    m_pDrawer->SetConstData(m_eShaderName, {&m_stModelConstData, &size, 1});
}

} // namespace render
