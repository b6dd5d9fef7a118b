#include "base/renderbase/d3d9renderbase.h"

#include <algorithm>
#include <cstring>
#include "renderlog.h"

namespace render {
namespace {

// How many rows a locked surface holds: two-plane formats keep half as many rows of chroma behind the luma.
size_t LockedRows(const D3DSURFACE_DESC& desc)
{
    constexpr D3DFORMAT kTwoPlanes[] = {static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2')),
                                        static_cast<D3DFORMAT>(MAKEFOURCC('P', '0', '1', '0'))};
    const bool hasChroma = std::find(std::begin(kTwoPlanes), std::end(kTwoPlanes), desc.Format) != std::end(kTwoPlanes);
    return desc.Height + (hasChroma ? desc.Height / 2 : 0);
}

UINT FindAdapter(IDirect3D9Ex& d3d, HWND window)
{
    const HMONITOR hMonitor = NearestMonitor(window);
    for (UINT adapter = 0; adapter < d3d.GetAdapterCount(); ++adapter) {
        if (d3d.GetAdapterMonitor(adapter) == hMonitor)
            return adapter;
    }
    RENDER_LOG_INFO("cannot find Monitor! Use the D3DADAPTER_DEFAULT!\n");
    return D3DADAPTER_DEFAULT;
}

int ReadWindInfo(IDirect3D9Ex& d3d, HWND window, D3D9WindInfo& info)
{
    info.uAdapter = FindAdapter(d3d, window);

    D3DCAPS9 caps{};
    HRESULT hr = d3d.GetDeviceCaps(info.uAdapter, D3DDEVTYPE_HAL, &caps);
    if (FAILED(hr) && FAILED(hr = d3d.GetDeviceCaps(info.uAdapter, D3DDEVTYPE_REF, &caps))) {
        RENDER_LOG_ERROR("CD3DRender::GetD3DCaps GetDeviceCaps Failed, ErorCode[%ld]\n", hr);
        return RENDER_FAIL(RENDER_ERR_DEVICE_CAPS, "GetD3DCaps Failed.\n");
    }
    info.dwBehaviorFlags = caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                         : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    if (FAILED(hr = d3d.GetAdapterDisplayMode(info.uAdapter, &info.stDisplayMode))) {
        RENDER_LOG_ERROR("CD3DRender::GetD3DDisplayMode GetAdapterDisplayMode Failed, ErorCode[%ld]\n", hr);
        return RENDER_FAIL(RENDER_ERR_DISPLAY_MODE, "GetD3DDisplayMode Failed.\n");
    }
    return RENDER_OK;
}

bool AdapterRefusesAntiAlias(IDirect3D9Ex& d3d, UINT adapter)
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    d3d.GetAdapterIdentifier(adapter, 0, &identifier);
    const auto mentions = [&](const char* word) { return std::strstr(identifier.Description, word) != nullptr; };
    return mentions("NVIDIA") && (mentions("GTX") || mentions("RTX"));
}

} // namespace

CD3D9RenderBase::CD3D9RenderBase(const D3D9RenderEnv* pEnv, HWND window) : IRenderBase(window)
{
    if (InitEnv(pEnv) != RENDER_OK)
        throw "Create CD3D9RenderBase Failed,InitEnv error!";
    if (HasArea() && InitSwapchain() != RENDER_OK)
        throw "Create CD3D9RenderBase Failed, InitSwapchain error!";
    AwaitFirstPresent();
    m_fnDrawImageSnapshot = [this](const RenderImage_& picture) { return DrawImageSnapshotByGPU(picture); };
}

// A driver may finish starting up during its first frame, on its own thread and with the loader lock. Were the library
// unloaded just then, the drawing thread would wait for that one for ever. So the first frame, a black one, is
// drawn on the thread that makes the first handle.
void CD3D9RenderBase::AwaitFirstPresent()
{
    constexpr ULONGLONG kPatienceMs = 10000;
    static std::atomic<bool> awaited = false;
    if (!m_pSwapChain || awaited.exchange(true))
        return;

    GetRenderDC();
    Present();

    ComPtr<IDirect3DQuery9> pDone;
    if (FAILED(Device()->CreateQuery(D3DQUERYTYPE_EVENT, &pDone)) || FAILED(pDone->Issue(D3DISSUE_END)))
        return;
    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    while (pDone->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE && GetTickCount64() < deadline)
        Sleep(1);
}

int CD3D9RenderBase::InitEnv(const D3D9RenderEnv* pEnv)
{
    if (pEnv && pEnv->eEnvType != RENDER_TYPE_D3D9)
        return RENDER_FAIL(RENDER_ERR_NULL, "the HW RenderEnv is not D3D9 Data!\n");
    if (pEnv)
        m_D3D9RenderEnv = *pEnv;
    else
        m_D3D9RenderEnv.pd3d9 = CD3DObjSingleton::GetInstance().GetD3D9();
    if (!m_D3D9RenderEnv.pd3d9)
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "Direct3DCreate9 Failed.\n");

    m_pD3D9WindInfo = std::make_shared<D3D9WindInfo>();
    RENDER_RETURN_IF_FAILED(ReadWindInfo(*m_D3D9RenderEnv.pd3d9, m_pHWND, *m_pD3D9WindInfo));

    if (!pEnv)
        m_D3D9RenderEnv.pd3d9Device = CD3DObjSingleton::GetInstance().GetDevice(m_pHWND, m_pD3D9WindInfo);
    if (!Device())
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "CD3DRender::GetDevice D3D CreateDevice Failed, ErorCode\n");
    return RENDER_OK;
}

int CD3D9RenderBase::InitSwapchain()
{
    RENDER_LOG_TRACE("Enter CD3D9RenderBase InitSwapchain, hWnd:%p\n", m_pHWND);
    ReleaseSwapchain();

    D3DPRESENT_PARAMETERS parameters{}; // a size of 0 by 0 stands for the client area's
    parameters.BackBufferFormat = m_pD3D9WindInfo->stDisplayMode.Format;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.hDeviceWindow = m_pHWND;
    parameters.Windowed = IsWindow(m_pHWND);
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER; // or it has no device context
    parameters.PresentationInterval = m_bVerticalSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    if (const HRESULT hr = Device()->CreateAdditionalSwapChain(&parameters, &m_pSwapChain); FAILED(hr)) {
        RENDER_LOG_ERROR("CD3DRender::Create SwapChain Failed, ErorCode[0x%x],m_uWindowWidth:%d,m_uWindowHeight:%d\n",
                         static_cast<unsigned>(hr), m_nWindowWidth, m_nWindowHeight);
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "CD3D9RenderBase Create SwapChain Failed.\n");
    }

    const ComPtr<IDirect3DSurface9> pBackBuffer = BackBuffer();
    if (!pBackBuffer)
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "CD3D9RenderBase GetBackBuffer failed.\n");
    if (!D3D9TargetScope(Device(), pBackBuffer.Get()).IsBound())
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "CD3D9RenderBase SetRenderTarget failed.\n");
    return RENDER_OK;
}

void CD3D9RenderBase::ReleaseSwapchain()
{
    DiscardFrame();
    m_pSwapChain.Reset();
    m_bPictureDrawn = false;
}

ComPtr<IDirect3DSurface9> CD3D9RenderBase::BackBuffer() const
{
    ComPtr<IDirect3DSurface9> pBackBuffer;
    if (m_pSwapChain)
        m_pSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer);
    return pBackBuffer;
}

int CD3D9RenderBase::CheckWindows(bool& bWinChanged)
{
    if (m_nDrawCount != 0)
        return RENDER_OK;
    bWinChanged = IsWindowSizeChanged();
    // A swap chain that could not be made is tried again.
    if ((bWinChanged || (!m_pSwapChain && HasArea())) && InitSwapchain() != RENDER_OK)
        return RENDER_FAIL(RENDER_ERR_DEVICE_SETUP, "Init Failed in IsWindowSizeChanged!\n");
    return RENDER_OK;
}

int CD3D9RenderBase::SetRenderTarget(const std::shared_ptr<IGPURes>&)
{
    CountDraw();
    return RENDER_OK;
}

IDirect3DSurface9* CD3D9RenderBase::GetSwapchainBackbufferPtr()
{
    m_HDC.reset();
    if (!m_pSwapChain)
        return RENDER_FAIL(nullptr, "The Swapchain is nullptr, GetSwapchainBackbufferPtr Failed. m_pHWND:%p\n",
                           m_pHWND);
    if (!m_pSwapChainBackBuffer)
        m_pSwapChainBackBuffer = BackBuffer();
    if (!m_pSwapChainBackBuffer)
        RENDER_LOG_ERROR("Get Swapchain Backbuffer failed!\n");
    return m_pSwapChainBackBuffer.Get();
}

HDC CD3D9RenderBase::GetRenderDC()
{
    if (!m_HDC) {
        IDirect3DSurface9* pBackBuffer = GetSwapchainBackbufferPtr();
        if (!pBackBuffer)
            return nullptr;
        m_HDC = BorrowDC(pBackBuffer);
    }
    return BeginDrawOnDC(m_HDC.get());
}

void CD3D9RenderBase::DiscardFrame()
{
    m_HDC.reset();
    m_pSwapChainBackBuffer.Reset();
    IRenderBase::DiscardFrame();
}

int CD3D9RenderBase::Present()
{
    const bool isDrawn = m_pSwapChainBackBuffer.Get() != nullptr;
    DiscardFrame();
    if (!isDrawn)
        return RENDER_FAIL(RENDER_ERR_PRESENT, "both of the m_HDC and m_pSwapChainBackBuffer is nullptr\n");

    ViewPort area{};
    GetViewPort(&area);
    const RECT rectWindow{area.LeftX, area.LeftY, area.LeftX + area.Width, area.LeftY + area.Height};
    if (LogFailedHresult(m_pSwapChain->Present(nullptr, &rectWindow, m_pHWND, nullptr, 0),
                         "m_pSwapChain->Present(NULL, &rectWindow, (HWND)m_pHWND, NULL, 0)"))
        return RENDER_ERR_PRESENT;
    SignalScreenShot();
    return RENDER_OK;
}

int CD3D9RenderBase::ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t)
{
    if (!Device())
        return RENDER_FAIL(RENDER_ERR_NO_DEVICE, "CD3DRender::CleanScreen Failed, ErorCode\n");
    m_HDC.reset();
    if (const ComPtr<IDirect3DSurface9> pBackBuffer = BackBuffer()) {
        if (const D3D9TargetScope target(Device(), pBackBuffer.Get()); target.IsBound())
            Device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(r, g, b), 1.0f, 0);
    }
    return RENDER_OK;
}

int CD3D9RenderBase::SetVerticalSync(bool bEnable)
{
    if (std::exchange(m_bVerticalSync, bEnable) == bEnable || !m_pSwapChain)
        return RENDER_OK;
    return InitSwapchain();
}

int CD3D9RenderBase::SetAntiling(bool bEnable)
{
    const bool isRefused = bEnable && (AdapterRefusesAntiAlias(*m_D3D9RenderEnv.pd3d9, m_pD3D9WindInfo->uAdapter) ||
                                       IsLargeWindow(m_nWindowWidth, m_nWindowHeight));
    m_bAntiAlias = bEnable && !isRefused;
    return isRefused ? RENDER_ERR_UNSUPPORTED : RENDER_OK;
}

bool CD3D9RenderBase::DrawImageSnapshotByGPU(const RenderImage& picture)
{
    auto* pSurface = reinterpret_cast<IDirect3DSurface9*>(picture.pData[0]);
    if (!pSurface)
        return RENDER_FAIL(false, "the pData is nullptr in DrawImageSnapshotByGPU!\n");

    D3DSURFACE_DESC desc{};
    if (const HRESULT hr = pSurface->GetDesc(&desc); FAILED(hr))
        return RENDER_FAIL(false, "GetDesc error,error code:0x%0lx\n", hr);
    D3DLOCKED_RECT lockRect{};
    if (const HRESULT hr = pSurface->LockRect(&lockRect, nullptr, D3DLOCK_READONLY); FAILED(hr))
        return RENDER_FAIL(false, "LockRect error,error code:0x%0lx\n", hr);
    const D3D9SurfaceLock locked(pSurface);
    if (!lockRect.pBits || lockRect.Pitch <= 0)
        return RENDER_FAIL(false, "param invalid.lockRect.Pitch:%d pLockRectDataTemp:%x\n", lockRect.Pitch,
                           PtrToUint(lockRect.pBits));
    return m_Snapshot.StoreTwoPlane(picture, static_cast<const uint8_t*>(lockRect.pBits), lockRect.Pitch,
                                    LockedRows(desc));
}

} // namespace render
