// The Direct3D 11 back end: a DXGI swap chain on the shared device. It supports everything but vertical sync and
// lending a device context. Its colour space is in d3d11colorspace.cpp and its GPU snapshot in d3d11snapshot.cpp.
#pragma once

#include <utility>
#include "base/renderbase/d3d11offscreenres.h"
#include "base/renderbase/dxgicolorspace.h"

namespace render {

// How the record begins that pData[0] of a picture on the GPU points at. It belongs to the decoder.
struct D3D11DecoderPicture {
    ID3D11VideoDecoderOutputView* pOutputView;
    ID3D11ShaderResourceView* pLumaView;
    ID3D11ShaderResourceView* pChromaView;
};

enum BlendState : int32_t {
    BLEND_STATE_ALPHA = 0,
    BLEND_STATE_MASK = 1, // multiplies what is already drawn by the source's alpha
};

class CD3D11RenderBase final : public IRenderBase {
public:
    // Without an environment the shared device is used. Throws when no swap chain can be made.
    CD3D11RenderBase(const D3D11RenderEnv* pEnv, const ColorFormat* pColorInfo, HWND window);
    ~CD3D11RenderBase() override;

    int CheckWindows(bool& bWinChanged) override;
    int Present() override;
    int ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t a) override;
    int SetAntiling(bool bEnable) override;
    void* GetRenderEnv() override { return &m_D3D11RenderEnv; }
    std::shared_ptr<IGPURes> GetOffScreenRes() override { return m_pOffScreenRes; }

    // The caller of these three holds the context mutex.
    int SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget) override;
    int CommitDataToRenderTarget() override;
    void SelectBlendState(BlendState index);

    // The blend state of the next textured draw, and of that one only.
    void RequestBlendState(BlendState index) { m_nBlendStateRequest = index; }
    BlendState TakeBlendStateRequest() { return std::exchange(m_nBlendStateRequest, BLEND_STATE_ALPHA); }

    int SetColorSpace(const ColorFormat* pColorInfo) override;
    void SetHDRMetaData(const HDRExtraInfo* pInfo) override;
    ColorPrimaries GetColorPrimaries() override { return m_dxgiColorspace->primaries; }
    uint32_t GetDisplayLuminancePeek() override;
    const DXGIColorSpace* GetColorSpace() const { return m_dxgiColorspace; }

    // Replaces the swap chain by one of 10 or 8 bits a channel.
    bool SwapchainInit(int32_t bits);
    bool DrawImageSnapshotByGPU(const RenderImage_& picture);

private:
    [[nodiscard]] std::lock_guard<platform::Mutex> LockContext()
    {
        return std::lock_guard(*m_D3D11RenderEnv.pContextMutex);
    }
    ID3D11Device* Device() const { return m_D3D11RenderEnv.pD3d11Device; }
    ID3D11DeviceContext* Context() const { return m_D3D11RenderEnv.pD3d11Context; }
    D3D11ContextState& State() const { return *m_D3D11RenderEnv.pState; }

    bool CreateSwapChain(int32_t bits);
    bool ResizeSwapChain();
    bool AcquireBackBuffer();
    void ReleaseBackBuffer();
    void ReleaseSwapChain();
    void CreateRenderStates();
    void Clear(ID3D11RenderTargetView* pView);
    int RunDrawCallback();
    bool ResetSnapshotTexture(const RenderImage& picture);

    BlendState m_nBlendStateRequest = BLEND_STATE_ALPHA;
    D3D11RenderEnv m_D3D11RenderEnv;
    std::shared_ptr<D3D11ContextState> m_pContextState;
    bool m_bLentContext = false; // the caller's context, not the engine's shared one
    ComPtr<ID3D11Texture2D> m_pBackBuffer;
    ComPtr<IDXGIFactory2> m_pFactory; // outlives the swap chain, whose release in Wine 8 still uses its outputs
    ComPtr<IDXGISwapChain1> m_pSwapChain;
    ComPtr<ID3D11RenderTargetView> m_pRenderTargetView;
    ComPtr<ID3D11SamplerState> m_pSamplerState;
    ComPtr<ID3D11BlendState> m_pAlphaBlendState;
    ComPtr<ID3D11BlendState> m_pMaskBlendState;
    ComPtr<ID3D11RasterizerState> m_pRasterizerState;
    std::shared_ptr<CD3D11OffScreenRes> m_pOffScreenRes;
    ComPtr<ID3D11Texture2D> m_pDrawImageMapTex; // staging texture of the GPU snapshot
    RenderColor m_stClearColor{0, 0, 0, 255};
    const DXGIColorSpace* m_dxgiColorspace = &DXGIColorSpaceTable[0];
    ComPtr<IDXGISwapChain3> m_pSwapChain3; // these two stay null on older systems
    ComPtr<IDXGISwapChain4> m_pSwapChain4;
};

} // namespace render
