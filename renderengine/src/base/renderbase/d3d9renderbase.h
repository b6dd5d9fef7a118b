// The Direct3D 9 back end: an additional swap chain on the shared device, whose back buffer lends its device context
// to shapes and text. It supports everything but off-screen targets and colour spaces.
#pragma once

#include <utility>
#include "base/renderbase/d3d9device.h"
#include "base/renderbase/renderbaseinterface.h"
#include "base/renderbase/surfacedc.h"

namespace render {

class CD3D9RenderBase final : public IRenderBase {
public:
    // Without an environment the shared device is used. Throws when there is no device, or no swap chain for a window
    // that has an area.
    CD3D9RenderBase(const D3D9RenderEnv* pEnv, HWND window);

    int CheckWindows(bool& bWinChanged) override;
    int SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget) override;
    HDC GetRenderDC() override;
    int Present() override;
    void DiscardFrame() override;
    // Always opaque. It is not a draw: it shows only around the picture of a later frame.
    int ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t a) override;
    // A change makes a new swap chain, and so discards the frame.
    int SetVerticalSync(bool bEnable) override;
    int SetAntiling(bool bEnable) override;
    void* GetRenderEnv() override { return &m_D3D9RenderEnv; }

    const std::shared_ptr<D3D9WindInfo>& GetWindInfo() const { return m_pD3D9WindInfo; }
    // For the device to draw into, until the frame ends; null without a swap chain. Takes back a lent device context.
    IDirect3DSurface9* GetSwapchainBackbufferPtr();
    // True for the first video picture of a swap chain.
    bool CountPicture() { return !std::exchange(m_bPictureDrawn, true); }

    // From the NV12 surface in pData[0].
    bool DrawImageSnapshotByGPU(const RenderImage& picture);

private:
    IDirect3DDevice9Ex* Device() const { return m_D3D9RenderEnv.pd3d9Device; }
    bool HasArea() const { return m_nWindowWidth > 0 && m_nWindowHeight > 0; }

    int InitEnv(const D3D9RenderEnv* pEnv);
    int InitSwapchain();
    void ReleaseSwapchain();
    void AwaitFirstPresent();
    ComPtr<IDirect3DSurface9> BackBuffer() const;

    std::shared_ptr<D3D9WindInfo> m_pD3D9WindInfo;
    bool m_bPictureDrawn = false;
    D3D9RenderEnv m_D3D9RenderEnv;
    ComPtr<IDirect3DSwapChain9> m_pSwapChain;
    bool m_bVerticalSync = false;
    ComPtr<IDirect3DSurface9> m_pSwapChainBackBuffer; // these two only during a frame
    SurfaceDC<IDirect3DSurface9> m_HDC;
};

} // namespace render
