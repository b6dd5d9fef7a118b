#pragma once

#include "base/drawer/drawerinterface.h"
#include "base/renderbase/d3d11device.h"

namespace render {

// The textures of one picture on Direct3D 11. From memory: I420 and I444 of 8 or 10 bits, 32-bit pixels and one
// channel. From the GPU: the two views of a decoder's NV12 or P010 picture.
class CD3D11GPURes : public IGPURes {
public:
    explicit CD3D11GPURes(const std::weak_ptr<IRenderBase>& pRenderBase);

    uint32_t GetResourceNum() override { return m_uResourceNum; }
    int ResetRes(const ImageCommonInfo& info) override;
    int UpdateGPURes(const RenderImage& stImage) override;

    // GetResourceNum of them.
    ID3D11ShaderResourceView* const* GetResourceViews() const { return m_ppSampledView.data(); }
    ID3D11RenderTargetView* GetTargetView() const { return m_ppTargetView[0].Get(); }
    bool HasMipLevels() const { return m_uMipLevels > 1; }

private:
    static constexpr size_t kMaxPlanes = 3;

    int ResetTexturesForCPU(const ImageCommonInfo& info);
    int ResetTextureI420Type(D3D11_TEXTURE2D_DESC desc, ImageFormat format);
    int ResetTextureRGBType(const D3D11_TEXTURE2D_DESC& desc);
    void ResetTextureNV12TypeForGPU();
    void SetMultiSampleDesc(D3D11_TEXTURE2D_DESC& desc) const;
    int AddTexture(const D3D11_TEXTURE2D_DESC& desc);
    void ReleaseTextures();
    int UploadPlanes(const RenderImage& stImage);

    SampleMode m_eAppliedSampleMode = SAMPLE_MODE_PLAIN;
    std::array<ComPtr<ID3D11Texture2D>, kMaxPlanes> m_ppTexture;
    std::array<ComPtr<ID3D11ShaderResourceView>, kMaxPlanes> m_ppResourceView;
    std::array<ComPtr<ID3D11RenderTargetView>, kMaxPlanes> m_ppTargetView;
    std::array<ID3D11ShaderResourceView*, kMaxPlanes> m_ppSampledView{}; // our own views, or the decoder's
    std::weak_ptr<IRenderBase> m_pRenderBase;
    const D3D11RenderEnv* m_pD3D11RenderEnv;
    uint32_t m_uResourceNum = 0;
    uint32_t m_uMipLevels = 1;
};

} // namespace render
