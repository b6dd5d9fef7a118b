/*
 * Builds a multisampled texture with its render target view and rebuilds them when the picture's
 * description changes. ResetRes checks the request, ResetTextureRGBType replaces the objects, and
 * the description is stored last as the key for the next comparison.
 */
#include "base/renderbase/d3d11offscreenres.h"

#include "renderlog.h"

namespace render {

// Keeps the pointer, not a copy, so the environment must outlive this object.
CD3D11OffScreenRes::CD3D11OffScreenRes(const D3D11RenderEnv* pEnv) : m_pD3D11RenderEnv(pEnv)
{
    if (!pEnv)
        throw "m_pD3D11RenderEnv invalid!";
}

int CD3D11OffScreenRes::ResetRes(const ImageCommonInfo& info)
{
    // A size of 0 by 0 frees the target, and the caller still gets an error code.
    if (info.uWidth == 0 && info.uHeight == 0) {
        Release();
        return RENDER_ERR_UNSUPPORTED;
    }
    if (info == m_stImageCommonInfo)
        return RENDER_OK;
    // These checks come before anything is released, so a refused request leaves the previous
    // target as it was.
    if (info.DeviceType != DEVICE_TYPE_CPU)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "D3D11 offscreen Res unsupport GPU Data\n");
    if (info.BitDepth != BIT_DEPTH_8)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "D3D11 offscreen Res unsupport 10 bit Data\n");
    if (info.m_eImageFormat != IMAGE_FORMAT_RGB32)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "D3D11 offscreen Res unsupport non RGB Format\n");

    D3D11_TEXTURE2D_DESC texturesDesc{};
    texturesDesc.Width = info.uWidth;
    texturesDesc.Height = info.uHeight;
    texturesDesc.MipLevels = texturesDesc.ArraySize = 1;
    // CommitDataToRenderTarget resolves with this same format. A multisampled texture can have
    // only one mip level.
    texturesDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    texturesDesc.SampleDesc = BestMultiSampleDesc(m_pD3D11RenderEnv->pD3d11Device, texturesDesc.Format);
    texturesDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    RENDER_RETURN_IF_FAILED(ResetTextureRGBType(texturesDesc));
    // Stored only after success, since Release has cleared it on the way. After a failed build the
    // same request therefore doesn't match above and is tried again.
    m_stImageCommonInfo = info;
    return RENDER_OK;
}

int CD3D11OffScreenRes::UpdateGPURes(const RenderImage& stImage)
{
    return LogFailedCall(ResetRes(CommonInfoOf(stImage)), "ResetRes(stImage)");
}

int CD3D11OffScreenRes::ResetTextureRGBType(const D3D11_TEXTURE2D_DESC& desc)
{
    Release();
    ID3D11Device* pDevice = m_pD3D11RenderEnv->pD3d11Device;
    if (RENDER_HRESULT_FAILED(pDevice->CreateTexture2D(&desc, nullptr, &m_pTexture)) ||
        RENDER_HRESULT_FAILED(pDevice->CreateRenderTargetView(m_pTexture.Get(), nullptr, &m_pTargetView)))
        return RENDER_ERR_TEXTURE;
    return RENDER_OK;
}

void CD3D11OffScreenRes::Release()
{
    m_pTargetView.Reset();
    m_pTexture.Reset();
    m_stImageCommonInfo = {};
}

} // namespace render
