/*
 * Keeps the textures of a picture and refills them for each new one. UpdateGPURes has ResetRes
 * match the textures to the picture's description, then uploads the planes from memory or borrows
 * the two views of a decoder. Textures are rebuilt when the description or the sample mode
 * changes. A rebuild begins with ReleaseTextures, which also clears the stored description, so
 * that a failed one is tried again at the next call.
 */
#include "base/drawer/d3d11gpures.h"

#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"

namespace render {
namespace {

// The formats with four bytes to a pixel in one plane. TextureFormat and UploadPlanes both depend
// on this.
bool HasWholePixels(ImageFormat format)
{
    return format == IMAGE_FORMAT_RGB32 || format == IMAGE_FORMAT_BGRA;
}

bool IsPlanarYUV(ImageFormat format)
{
    return format == IMAGE_FORMAT_I420 || format == IMAGE_FORMAT_I444;
}

// Ten-bit samples need a 16-bit channel. UNKNOWN marks a format that cannot be uploaded from
// memory; NV12 is one of them and is accepted from the GPU only.
DXGI_FORMAT TextureFormat(const ImageCommonInfo& info)
{
    if (IsPlanarYUV(info.m_eImageFormat))
        return info.BitDepth == BIT_DEPTH_10 ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
    if (HasWholePixels(info.m_eImageFormat))
        return DXGI_FORMAT_B8G8R8A8_UNORM;
    return info.m_eImageFormat == IMAGE_FORMAT_GRAY8 ? DXGI_FORMAT_R8_UNORM : DXGI_FORMAT_UNKNOWN;
}

} // namespace

CD3D11GPURes::CD3D11GPURes(const std::weak_ptr<IRenderBase>& pRenderBase)
    : m_pRenderBase(pRenderBase), m_pD3D11RenderEnv(RequireD3D11RenderEnv(pRenderBase))
{
}

int CD3D11GPURes::ResetRes(const ImageCommonInfo& info)
{
    // The sample mode counts too, because the mip levels and the sample count of the textures
    // follow from it.
    if (info == m_stImageCommonInfo && m_eSampleMode == m_eAppliedSampleMode)
        return RENDER_OK;

    if (info.DeviceType == DEVICE_TYPE_CPU) {
        RENDER_RETURN_IF_FAILED(ResetTexturesForCPU(info));
    } else if (info.DeviceType == DEVICE_TYPE_GPU) {
        if (info.m_eImageFormat != IMAGE_FORMAT_NV12)
            return RENDER_ERR_UNSUPPORTED;
        ResetTextureNV12TypeForGPU();
    }
    // Stored last, since the resets above clear the description and a failed one must not be taken
    // for done.
    m_stImageCommonInfo = info;
    m_eAppliedSampleMode = m_eSampleMode;
    return RENDER_OK;
}

int CD3D11GPURes::ResetTexturesForCPU(const ImageCommonInfo& info)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Format = TextureFormat(info);
    if (desc.Format == DXGI_FORMAT_UNKNOWN)
        return RENDER_ERR_UNSUPPORTED;
    desc.Width = info.uWidth;
    desc.Height = info.uHeight;
    desc.MipLevels = GetTextureLevel(m_pRenderBase.lock(), m_eSampleMode == SAMPLE_MODE_MIPMAP, info.BitDepth,
                                     info.uWidth, info.uHeight);
    desc.ArraySize = desc.SampleDesc.Count = 1;
    // GenerateMips requires both bind flags, and AddTexture makes a view of each kind.
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = desc.MipLevels > 1 ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
    if (m_eSampleMode == SAMPLE_MODE_MULTISAMPLE)
        SetMultiSampleDesc(desc);
    return IsPlanarYUV(info.m_eImageFormat) ? ResetTextureI420Type(desc, info.m_eImageFormat)
                                            : ResetTextureRGBType(desc);
}

void CD3D11GPURes::SetMultiSampleDesc(D3D11_TEXTURE2D_DESC& desc) const
{
    desc.SampleDesc = BestMultiSampleDesc(m_pD3D11RenderEnv->pD3d11Device, desc.Format);
}

// Planar pictures start here as well: this makes their first plane at full size.
int CD3D11GPURes::ResetTextureRGBType(const D3D11_TEXTURE2D_DESC& desc)
{
    ReleaseTextures();
    m_uMipLevels = desc.MipLevels;
    return AddTexture(desc);
}

// The description is a copy, because it shrinks for the chroma planes. An I420 picture of
// 1920x1080 gets one texture of that size and two of 960x540, while I444 gets three of 1920x1080.
// The loop ends because AddTexture either raises the count or fails.
int CD3D11GPURes::ResetTextureI420Type(D3D11_TEXTURE2D_DESC desc, ImageFormat format)
{
    RENDER_RETURN_IF_FAILED(ResetTextureRGBType(desc));
    if (format == IMAGE_FORMAT_I420) {
        desc.Width /= 2;
        desc.Height /= 2;
    }
    while (m_uResourceNum < kMaxPlanes)
        RENDER_RETURN_IF_FAILED(AddTexture(desc));
    return RENDER_OK;
}

// Only the count is set. The views belong to the decoder and arrive with each picture in
// UpdateGPURes.
void CD3D11GPURes::ResetTextureNV12TypeForGPU()
{
    ReleaseTextures();
    m_uResourceNum = 2;
}

// The count rises once the texture and both views exist, so entries below m_uResourceNum are
// complete. A failure drops all planes, not just this one.
int CD3D11GPURes::AddTexture(const D3D11_TEXTURE2D_DESC& desc)
{
    ID3D11Device* pDevice = m_pD3D11RenderEnv->pD3d11Device;
    const uint32_t i = m_uResourceNum;
    // Without a description a view takes the texture's format and all its mip levels.
    if (RENDER_HRESULT_FAILED(pDevice->CreateTexture2D(&desc, nullptr, &m_ppTexture[i])) ||
        RENDER_HRESULT_FAILED(pDevice->CreateShaderResourceView(m_ppTexture[i].Get(), nullptr, &m_ppResourceView[i])) ||
        RENDER_HRESULT_FAILED(pDevice->CreateRenderTargetView(m_ppTexture[i].Get(), nullptr, &m_ppTargetView[i]))) {
        ReleaseTextures();
        return RENDER_ERR_TEXTURE;
    }
    m_ppSampledView[i] = m_ppResourceView[i].Get();
    ++m_uResourceNum;
    return RENDER_OK;
}

void CD3D11GPURes::ReleaseTextures()
{
    m_ppSampledView = {};
    m_ppTargetView = {};
    m_ppResourceView = {};
    m_ppTexture = {};
    m_uResourceNum = 0;
    m_uMipLevels = 1;
    m_stImageCommonInfo = {};
}

int CD3D11GPURes::UpdateGPURes(const RenderImage& stImage)
{
    RENDER_RETURN_IF_FAILED(ResetRes(CommonInfoOf(stImage)));
    if (stImage.DeviceType == DEVICE_TYPE_CPU)
        return UploadPlanes(stImage);
    if (stImage.DeviceType != DEVICE_TYPE_GPU)
        return RENDER_ERR_UNSUPPORTED;

    const auto* pDecoded = reinterpret_cast<const D3D11DecoderPicture*>(stImage.pData[0]);
    if (!pDecoded)
        return RENDER_ERR_NULL;
    // These pointers are borrowed without a reference, so the decoder's views must stay alive
    // until the picture has been drawn.
    m_ppSampledView = {pDecoded->pLumaView, pDecoded->pChromaView};
    return RENDER_OK;
}

// Strides of 32-bit formats count pixels, the others bytes: a stride of 1920 becomes a pitch of
// 7680 for BGRA and stays 1920 for I420. The lock is the one the drawer holds, as the upload uses
// the same context. A plane without data keeps the former content of its texture.
int CD3D11GPURes::UploadPlanes(const RenderImage& stImage)
{
    const UINT bytesPerUnit = HasWholePixels(stImage.eImageFormat) ? 4 : 1;
    const std::lock_guard lock(*m_pD3D11RenderEnv->pContextMutex);
    for (uint32_t i = 0; i < m_uResourceNum; ++i)
        if (stImage.pData[i])
            m_pD3D11RenderEnv->pD3d11Context->UpdateSubresource(m_ppTexture[i].Get(), 0, nullptr, stImage.pData[i],
                                                                stImage.uWidthStride[i] * bytesPerUnit, 0);
    return RENDER_OK;
}

} // namespace render
