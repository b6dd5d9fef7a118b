#pragma once

#include "base/drawer/drawerinterface.h"
#include "base/renderbase/d3d11device.h"

namespace render {

// The multisampled target that a frame is drawn into while anti-aliasing is on.
class CD3D11OffScreenRes : public IGPURes {
public:
    explicit CD3D11OffScreenRes(const D3D11RenderEnv* pEnv);

    uint32_t GetResourceNum() override { return 0; }
    int ResetRes(const ImageCommonInfo& info) override;
    // Only takes the picture's size: a multisampled texture accepts no pixels from memory.
    int UpdateGPURes(const RenderImage& stImage) override;

    // Null while the target is not built.
    ID3D11Texture2D* GetTexture() const { return m_pTexture.Get(); }
    ID3D11RenderTargetView* GetTargetView() const { return m_pTargetView.Get(); }

private:
    int ResetTextureRGBType(const D3D11_TEXTURE2D_DESC& desc);
    void Release();

    const D3D11RenderEnv* m_pD3D11RenderEnv;
    ComPtr<ID3D11Texture2D> m_pTexture;
    ComPtr<ID3D11RenderTargetView> m_pTargetView;
};

} // namespace render
