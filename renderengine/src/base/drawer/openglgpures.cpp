#include "base/drawer/openglgpures.h"

#include "base/renderbase/openglerror.h"
#include "base/renderbase/openglrenderbase.h"

namespace render {
namespace {

constexpr std::pair<GLenum, GLint> kLinearClampParameters[] = {
    {GL_TEXTURE_MIN_FILTER, GL_LINEAR},    {GL_TEXTURE_MAG_FILTER, GL_LINEAR},    {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
    {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE},
};

constexpr GLint kDefaultUnpackAlignment = 4;
constexpr uint32_t kLuminanceAlphaBytes = 2;

// 0 for a picture that OpenGL does not take.
uint32_t TextureCount(const ImageCommonInfo& info)
{
    if (info.DeviceType == DEVICE_TYPE_GPU)
        return info.m_eImageFormat == IMAGE_FORMAT_RGB32 ? 1 : 0;
    switch (info.m_eImageFormat) {
    case IMAGE_FORMAT_I420:
        return 3;
    case IMAGE_FORMAT_NV12:
        return 2;
    case IMAGE_FORMAT_RGB32:
    case IMAGE_FORMAT_BGRA:
    case IMAGE_FORMAT_GRAY8:
        return 1;
    default:
        return 0;
    }
}

} // namespace

COpenGLGPURes::COpenGLGPURes(const std::weak_ptr<IRenderBase>& pRenderBase)
    : m_pRenderBase(pRenderBase), m_pGLWinSys(RequireGLWinSys(pRenderBase))
{
}

int COpenGLGPURes::ResetRes(const ImageCommonInfo& info)
{
    if (info == m_stImageCommonInfo)
        return RENDER_OK;

    if (info.DeviceType == DEVICE_TYPE_CPU || info.DeviceType == DEVICE_TYPE_GPU) {
        const uint32_t n = TextureCount(info);
        if (n == 0)
            return RENDER_ERR_UNSUPPORTED;
        const GLContextScope context(*m_pGLWinSys);
        if (!context)
            return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "Make CurrentContext Failed!\n");
        ReleaseTextures();
        if (const int result = Build(info, n)) {
            ReleaseTextures();
            return result;
        }
    }
    m_stImageCommonInfo = info;
    return RENDER_OK;
}

int COpenGLGPURes::Build(const ImageCommonInfo& info, uint32_t n)
{
    if (info.DeviceType == DEVICE_TYPE_CPU)
        RENDER_RETURN_IF_FAILED(CreateTextures(n));
    // Glyphs are cached by the hundred, and a context may have as few as two units. So they take none and all use the
    // first, which does its owner no harm: every upload and every draw binds its textures anew.
    if (info.m_eImageFormat != IMAGE_FORMAT_GRAY8)
        RENDER_RETURN_IF_FAILED(TakeTextureUnits(n));
    m_uTextureNum = n;
    return RENDER_OK;
}

int COpenGLGPURes::CreateTextures(uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        m_OwnTextures[i] = GLTexture(*m_pGLWinSys);
        if (LogGLError("glGenTextures"))
            return RENDER_ERR_RESOURCE;
        m_uTextures[i] = m_OwnTextures[i].Name();

        glBindTexture(GL_TEXTURE_2D, m_uTextures[i]);
        for (const auto& [parameter, value] : kLinearClampParameters)
            glTexParameteri(GL_TEXTURE_2D, parameter, value);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (LogGLError("glTexParameteri"))
            return RENDER_ERR_GL;
    }
    return RENDER_OK;
}

int COpenGLGPURes::TakeTextureUnits(uint32_t n)
{
    const auto pRenderBase = std::dynamic_pointer_cast<COpenGLRenderBase>(m_pRenderBase.lock());
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_WRONG_BACK_END, "The RenderBase is invalid!\n");
    // One at a time, so that it is known which to give back when they run out halfway.
    for (; m_uUnitsTaken < n; ++m_uUnitsTaken)
        if (!pRenderBase->AllocTextureUnits(1, &m_uTexturesUnit[m_uUnitsTaken]))
            return RENDER_ERR_GL;
    return RENDER_OK;
}

void COpenGLGPURes::ReleaseTextures()
{
    // The bracket's lock guards the units, also when the context cannot be made current.
    const GLContextScope context(*m_pGLWinSys);
    if (const auto pRenderBase = std::dynamic_pointer_cast<COpenGLRenderBase>(m_pRenderBase.lock()))
        pRenderBase->ReleaseTextureUnits(m_uUnitsTaken, m_uTexturesUnit.data());
    m_OwnTextures = {};
    m_uTextures = m_uTexturesUnit = {};
    m_PlaneShapes = {};
    m_uTextureNum = m_uUnitsTaken = 0;
    m_stImageCommonInfo = {};
}

int COpenGLGPURes::UpdateGPURes(const RenderImage& stImage)
{
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "Make CurrentContext Failed!\n");
    if (const int result = ResetRes(CommonInfoOf(stImage)))
        return LogFailedCall(result, "ResetRes(stImage)");

    if (stImage.DeviceType == DEVICE_TYPE_CPU)
        return UpdateTexturesByCPUDatas(stImage);
    return stImage.DeviceType == DEVICE_TYPE_GPU ? UpdateTexturesByGPUDatas(stImage) : RENDER_ERR_UNSUPPORTED;
}

int COpenGLGPURes::UpdateTexturesByGPUDatas(const RenderImage& stImage)
{
    m_uTextures[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(stImage.pData[0]));
    if (!stImage.pData[0])
        return RENDER_FAIL(RENDER_ERR_NULL, "stImage.pData[0]:%p invalid.\n", stImage.pData[0]);
    return RENDER_OK;
}

int COpenGLGPURes::UpdateTexturesByCPUDatas(const RenderImage& stImage)
{
    // An I420 picture of 0 by 0 has the description of a resource that is not built.
    if (m_uTextureNum != TextureCount(CommonInfoOf(stImage)))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "the m_uTextureNum:%d is invalid!\n", m_uTextureNum);
    if (stImage.eImageFormat == IMAGE_FORMAT_I420)
        return UpdateTexturesI420CPUData(stImage);
    if (stImage.eImageFormat == IMAGE_FORMAT_NV12)
        return UpdateTexturesNV12CPUData(stImage);
    return UpdateTexturesRGBACPUData(stImage);
}

int COpenGLGPURes::UpdateTexturesI420CPUData(const RenderImage& stImage)
{
    if (!stImage.pData[0] || !stImage.pData[1] || !stImage.pData[2])
        return RENDER_FAIL(RENDER_ERR_NULL, "stImage.pData[0]:%p stImage.pData[1]:%p stImage.pData[2]:%p invalid.\n",
                           stImage.pData[0], stImage.pData[1], stImage.pData[2]);
    // A 16-bit sample becomes one texel, with its low byte as luminance and its high byte as alpha.
    const bool isTenBit = stImage.BitDepth == BIT_DEPTH_10;
    const GLenum format = isTenBit ? GL_LUMINANCE_ALPHA : GL_LUMINANCE;
    const uint32_t texelBytes = isTenBit ? kLuminanceAlphaBytes : 1;
    for (size_t i = 0; i < m_uTextureNum; ++i)
        RENDER_RETURN_IF_FAILED(
            UploadPlane(stImage, i, format, stImage.uWidth[i], stImage.uWidthStride[i] / texelBytes));
    return RENDER_OK;
}

int COpenGLGPURes::UpdateTexturesNV12CPUData(const RenderImage& stImage)
{
    if (!stImage.pData[0] || !stImage.pData[1])
        return RENDER_FAIL(RENDER_ERR_NULL, "stImage.pData[0]:%p stImage.pData[1]:%p invalid.\n", stImage.pData[0],
                           stImage.pData[1]);
    RENDER_RETURN_IF_FAILED(UploadPlane(stImage, 0, GL_LUMINANCE, stImage.uWidth[0], stImage.uWidthStride[0]));
    return UploadPlane(stImage, 1, GL_LUMINANCE_ALPHA, stImage.uWidth[1] / kLuminanceAlphaBytes,
                       stImage.uWidthStride[1] / kLuminanceAlphaBytes);
}

int COpenGLGPURes::UpdateTexturesRGBACPUData(const RenderImage& stImage)
{
    if (!stImage.pData[0])
        return RENDER_FAIL(RENDER_ERR_NULL, "stImage.pData[0]:%p invalid.\n", stImage.pData[0]);
    // The bytes keep their order; a program that takes them for BGRA exchanges red and blue itself.
    const GLenum format = stImage.eImageFormat == IMAGE_FORMAT_GRAY8 ? GL_LUMINANCE : GL_RGBA;
    return UploadPlane(stImage, 0, format, stImage.uWidthStride[0], stImage.uWidthStride[0]);
}

int COpenGLGPURes::UploadPlane(const RenderImage& stImage, size_t plane, GLenum format, uint32_t width,
                               uint32_t rowLength)
{
    glActiveTexture(GL_TEXTURE0 + m_uTexturesUnit[plane]);
    glBindTexture(GL_TEXTURE_2D, m_uTextures[plane]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // Storage is made only for a new shape: the next picture of a video, or a glyph atlas that has taken more glyphs,
    // is copied into what there is.
    const PlaneShape shape{format, width, stImage.uHeight[plane]};
    const bool bSameShape = shape == m_PlaneShapes[plane];
    if (bSameShape)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, shape.height, format, GL_UNSIGNED_BYTE, stImage.pData[plane]);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, shape.height, 0, format, GL_UNSIGNED_BYTE, stImage.pData[plane]);
    // A draw callback shares the context, and would read its own pixels with this picture's row length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const bool failed = LogGLError(bSameShape ? "glTexSubImage2D" : "glTexImage2D");
    m_PlaneShapes[plane] = failed ? PlaneShape{} : shape;
    return failed ? RENDER_ERR_GL : RENDER_OK;
}

} // namespace render
