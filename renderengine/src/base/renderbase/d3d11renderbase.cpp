/*
 * Draws one window's frames into a DXGI swap chain and presents them. The constructor takes the
 * lent or shared environment, makes the swap chain and binds the fixed states. In a frame,
 * CheckWindows may resize before the first draw, SetRenderTarget picks and counts the target of
 * each draw, and Present finishes the frame; m_nDrawCount links the three and goes back to zero in
 * Present. SwapchainInit, ClearScreen, Present and a resize take the context mutex themselves, so
 * a thread that already holds it must not call them.
 */
#include "base/renderbase/d3d11renderbase.h"

#include <algorithm>
#include <cfloat>
#include "base/drawer/d3d11gpures.h"
#include "renderlog.h"

namespace render {
namespace {

// Ten bits get the flip model, which needs at least two buffers; any other value gets 8 bits and
// the older copying model with one.
DXGI_SWAP_CHAIN_DESC1 SwapChainDesc(int32_t bits)
{
    DXGI_SWAP_CHAIN_DESC1 desc{}; // a size of 0 by 0 stands for the client area's
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.Scaling = DXGI_SCALING_STRETCH;
    if (bits == 10) {
        desc.Format = DXGI_FORMAT_R10G10B10A2_UNORM;
        desc.BufferCount = 3;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    } else {
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.BufferCount = 1;
        desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        // RunDrawCallback needs this flag: without it GetDC on the back buffer fails.
        desc.Flags = DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE;
    }
    return desc;
}

D3D11_SAMPLER_DESC LinearClampSampler()
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // Clamping keeps the filter from mixing in texels of the opposite edge at a picture's border.
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MinLOD = -FLT_MAX;
    desc.MaxLOD = FLT_MAX;
    return desc;
}

// Colour becomes source colour times the first factor plus drawn colour times the second. With
// source 0.8, alpha 0.5 and 0.4 already drawn, the alpha state gives 0.4 + 0.2 = 0.6 and the mask
// state 0 + 0.2 = 0.2. The target's alpha is simply replaced by the source's.
D3D11_BLEND_DESC BlendDesc(D3D11_BLEND source, D3D11_BLEND destination)
{
    D3D11_BLEND_DESC desc{};
    desc.RenderTarget[0] = {TRUE,
                            source,
                            destination,
                            D3D11_BLEND_OP_ADD,
                            D3D11_BLEND_ONE,
                            D3D11_BLEND_ZERO,
                            D3D11_BLEND_OP_ADD,
                            D3D11_COLOR_WRITE_ENABLE_ALL};
    return desc;
}

constexpr DXGI_PRESENT_PARAMETERS parameters{}; // no dirty rectangles

// A swap chain is made by the factory that made the device, as DXGI asks. A factory of its own is slow under Wine:
// each one sets up the graphics driver anew, 150 to 300 ms here, while every other panel's frame waits.
HRESULT FactoryOf(ID3D11Device* pDevice, ComPtr<IDXGIFactory2>& pFactory)
{
    // Goes from the device to its adapter and on to the adapter's parent, the factory. The first
    // step that fails skips the rest, and its error is returned.
    ComPtr<IDXGIDevice> pDXGIDevice;
    ComPtr<IDXGIAdapter> pAdapter;
    HRESULT hr = pDevice->QueryInterface(IID_PPV_ARGS(pDXGIDevice.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = pDXGIDevice->GetAdapter(&pAdapter);
    if (SUCCEEDED(hr))
        hr = pAdapter->GetParent(IID_PPV_ARGS(pFactory.ReleaseAndGetAddressOf()));
    return hr;
}

} // namespace

CD3D11RenderBase::CD3D11RenderBase(const D3D11RenderEnv* pEnv, const ColorFormat* pColorInfo, HWND window)
    : IRenderBase(window)
{
    if (pEnv && pEnv->eEnvType != RENDER_TYPE_D3D11)
        throw "the HW RenderEnv is not D3D11 Data!";
    // A copy, so that pState can be filled in below without writing to the lender's structure. The
    // device, context and mutex behind it must still outlive this object.
    m_D3D11RenderEnv = pEnv ? *pEnv : CD3DX11ObjSingleton::GetInstance().GetRenderEnv();
    m_bLentContext = pEnv != nullptr;

    // This must precede SwapchainInit, which first releases any old swap chain and calls Forget on
    // the record through pState. The shared pointer keeps the record alive; pState only refers to
    // it.
    if (Context()) {
        m_pContextState = ContextStateOf(Context());
        m_D3D11RenderEnv.pState = m_pContextState.get();
    }
    if (!Device() || !Context() || !m_D3D11RenderEnv.pContextMutex || !SwapchainInit(8)) {
        RENDER_LOG_ERROR("SwapchainInit Failed.\n");
        throw "SwapchainInit error!";
    }
    CreateRenderStates();
    SetColorSpace(pColorInfo);
    m_fnDrawImageSnapshot = [this](const RenderImage_& picture) { return DrawImageSnapshotByGPU(picture); };
}

CD3D11RenderBase::~CD3D11RenderBase()
{
    RENDER_LOG_DEBUG("~CD3D11RenderBase this:%p\n", this);
    // Members are destroyed after the body, when the mutex is free again. The swap chain must go
    // while it is held, because its release uses the context.
    const auto lock = LockContext();
    ReleaseSwapChain();
}

bool CD3D11RenderBase::SwapchainInit(int32_t bits)
{
    const auto lock = LockContext();
    // The old swap chain goes first, so after a failure the window has neither the old one nor a
    // working new one.
    ReleaseSwapChain();
    if (!CreateSwapChain(bits) || !AcquireBackBuffer())
        return false;

    // Both are further interfaces of the same swap chain and stay null where the system does not
    // offer them.
    m_pSwapChain.As(&m_pSwapChain4);
    if (FAILED(m_pSwapChain.As(&m_pSwapChain3)))
        RENDER_LOG_WARN("could not get a IDXGISwapChain3\n");
    return true;
}

bool CD3D11RenderBase::CreateSwapChain(int32_t bits)
{
    if (!m_pHWND)
        RENDER_LOG_ERROR("m_hWnd is NULL in SwapchainInit.\n");
    DXGI_SWAP_CHAIN_DESC1 desc = SwapChainDesc(bits);
    RENDER_LOG_INFO("Create Swapchain SwapEffect:%d\n", desc.SwapEffect);

    if (LogFailedHresult(FactoryOf(Device(), m_pFactory), "the device's DXGI factory"))
        return false;
    // Captures desc by reference, so the second call sees the changed format.
    const auto create = [&] {
        return m_pFactory->CreateSwapChainForHwnd(Device(), m_pHWND, &desc, nullptr, nullptr, &m_pSwapChain);
    };
    HRESULT hr = create();
    // Only the format falls back to 8 bits; the three buffers and the flip model stay as they were
    // for 10.
    if (hr == DXGI_ERROR_INVALID_CALL && desc.Format == DXGI_FORMAT_R10G10B10A2_UNORM) {
        RENDER_LOG_WARN("10 bits swapchain failed, try 8 bits\n");
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        hr = create();
    }
    if (hr == DXGI_ERROR_DEVICE_REMOVED)
        RENDER_LOG_ERROR("Device removed reason=0x%lX\n", Device()->GetDeviceRemovedReason());
    if (FAILED(hr))
        return RENDER_FAIL(false, "Could not create the SwapChain.this:%p (hr=0x%lX)\n", this, hr);

    // The window is the host's: DXGI must not watch its messages or take it full screen on Alt+Enter.
    m_pFactory->MakeWindowAssociation(m_pHWND, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
    return true;
}

bool CD3D11RenderBase::AcquireBackBuffer()
{
    // Under Direct3D 11 buffer 0 is the one to draw to, even with three buffers, so one view
    // serves every frame until a resize. Both references must be gone before ResizeBuffers can
    // succeed.
    return !RENDER_HRESULT_FAILED(m_pSwapChain->GetBuffer(0, IID_PPV_ARGS(m_pBackBuffer.ReleaseAndGetAddressOf()))) &&
           !RENDER_HRESULT_FAILED(Device()->CreateRenderTargetView(m_pBackBuffer.Get(), nullptr, &m_pRenderTargetView));
}

void CD3D11RenderBase::ReleaseBackBuffer()
{
    // A bound view is a reference too. Every draw binds its own target, so no other window misses it.
    Context()->OMSetRenderTargets(0, nullptr, nullptr);
    // The unbinding above went past the record. A later view might get the old one's address, and
    // SetRenderTarget would then take it for bound.
    State().Forget();
    m_pRenderTargetView.Reset();
    m_pBackBuffer.Reset();
}

void CD3D11RenderBase::ReleaseSwapChain()
{
    // Needs the swap chain still alive; on the first SwapchainInit there is none and nothing to
    // do.
    if (m_pSwapChain)
        DrawElsewhere(m_D3D11RenderEnv);
    ReleaseBackBuffer();
    // All three pointers refer to one object, which is destroyed only when the last of them lets
    // go.
    m_pSwapChain4.Reset();
    m_pSwapChain3.Reset();
    m_pSwapChain.Reset();
    m_pFactory.Reset();
    // Direct3D destroys lazily, and a window cannot get a new swap chain while its old one lives.
    Context()->Flush();
}

bool CD3D11RenderBase::ResizeSwapChain()
{
    const auto lock = LockContext();
    // Comes before every exit, so a failure leaves the view null, which makes CheckWindows try
    // again.
    ReleaseBackBuffer();
    DXGI_SWAP_CHAIN_DESC1 desc{};
    if (!m_pSwapChain || RENDER_HRESULT_FAILED(m_pSwapChain->GetDesc1(&desc)))
        return false;

    // A minimised window has no area, but a buffer must have one.
    const UINT width = std::max(m_nWindowWidth, 1), height = std::max(m_nWindowHeight, 1);
    // A count of 0 and an unknown format keep those of the swap chain. The flags have no such
    // value: they are read back and passed on, or GDI access would be lost.
    if (LogFailedHresult(m_pSwapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, desc.Flags),
                         "m_pSwapChain->ResizeBuffers(0, m_uWindowWidth, m_uWindowHeight, DXGI_FORMAT_UNKNOWN, "
                         "nSwapChainFlags)") ||
        !AcquireBackBuffer())
        return false;
    // The resolve into the back buffer needs both textures to be of the same size.
    if (m_pOffScreenRes)
        m_pOffScreenRes->ResetRes(ImageMidInfo(width, height));
    return true;
}

// A failure is only logged, and nothing is bound then, since the binding comes after the last
// creation.
void CD3D11RenderBase::CreateRenderStates()
{
    const D3D11_SAMPLER_DESC sampler = LinearClampSampler();
    const D3D11_BLEND_DESC alpha = BlendDesc(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA);
    const D3D11_BLEND_DESC mask = BlendDesc(D3D11_BLEND_ZERO, D3D11_BLEND_SRC_ALPHA);
    D3D11_RASTERIZER_DESC rasterizer{};
    rasterizer.FillMode = D3D11_FILL_SOLID;
    // Without culling, the winding order of a quad does not matter.
    rasterizer.CullMode = D3D11_CULL_NONE;

    if (FAILED(Device()->CreateSamplerState(&sampler, &m_pSamplerState)))
        return RENDER_LOG_WARN("Create sampler error!\n");
    if (FAILED(Device()->CreateBlendState(&alpha, &m_pAlphaBlendState)) ||
        FAILED(Device()->CreateBlendState(&mask, &m_pMaskBlendState)))
        return RENDER_LOG_WARN("Create blend state error!\n");
    if (FAILED(Device()->CreateRasterizerState(&rasterizer, &m_pRasterizerState)))
        return RENDER_LOG_WARN("Create Rasterizer state error!\n");

    // The same for every window, so they can stay bound on the shared context.
    const auto lock = LockContext();
    // The sampler and rasterizer state are bound here once and are not in the record, so Forget
    // does not bring them back. The blend state changes between draws and goes through the record.
    Context()->PSSetSamplers(0, 1, m_pSamplerState.GetAddressOf());
    SelectBlendState(BLEND_STATE_ALPHA);
    Context()->RSSetState(m_pRasterizerState.Get());
}

// An index other than these two leaves the current state bound.
void CD3D11RenderBase::SelectBlendState(BlendState index)
{
    if (index == BLEND_STATE_ALPHA)
        State().SetBlendState(m_pAlphaBlendState.Get());
    else if (index == BLEND_STATE_MASK)
        State().SetBlendState(m_pMaskBlendState.Get());
}

int CD3D11RenderBase::CheckWindows(bool& bWinChanged)
{
    // Within a frame the size is not looked at, because a resize would throw away what is already
    // drawn. bWinChanged is then left as the caller set it.
    if (m_nDrawCount != 0)
        return RENDER_OK;
    bWinChanged = IsWindowSizeChanged();
    // A resize that failed has left no view, and is tried again.
    if ((bWinChanged || !m_pRenderTargetView) && !ResizeSwapChain())
        return RENDER_ERR_SWAP_CHAIN;
    return RENDER_OK;
}

void CD3D11RenderBase::Clear(ID3D11RenderTargetView* pView)
{
    const auto [r, g, b, a] = ToUnitColor(m_stClearColor);
    const float color[] = {r, g, b, a};
    Context()->ClearRenderTargetView(pView, color);
}

int CD3D11RenderBase::ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const auto lock = LockContext();
    if (!m_pRenderTargetView)
        return RENDER_FAIL(RENDER_ERR_SWAP_CHAIN, "m_pSwapChain is NULL in ClearnScreen!\n");
    // The colour is kept: the first draw of each later frame clears its target with it.
    m_stClearColor = {r, g, b, a};
    Clear(m_pRenderTargetView.Get());
    m_pSwapChain->Present1(0, 0, &parameters);
    AwaitFirstPresent(m_D3D11RenderEnv);
    return RENDER_OK;
}

// Null stands for the window's back buffer. A texture must hold a single RGB32 plane to serve as a
// target, while the off-screen resource needs only a view. Every refusal returns before the draw
// is counted, so it does not make Present show a frame.
int CD3D11RenderBase::SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget)
{
    ID3D11RenderTargetView* pView = nullptr;
    if (!pTarget) {
        pView = m_pRenderTargetView.Get();
    } else if (auto* pTextures = dynamic_cast<CD3D11GPURes*>(pTarget.get())) {
        pView = pTextures->GetTargetView();
        const ImageFormat format = pTextures->GetImageCommonInfo().m_eImageFormat;
        if (!pView || pTextures->GetResourceNum() != 1 || format != IMAGE_FORMAT_RGB32)
            return RENDER_FAIL(
                RENDER_ERR_NULL,
                "rendertarget is invalid:TargetView:%p,m_uResourceNum:%d,m_stImageCommonInfo.m_eImageFormat:%d\n",
                pView, pTextures->GetResourceNum(), format);
    } else if (const auto* pOffScreen = dynamic_cast<CD3D11OffScreenRes*>(pTarget.get())) {
        pView = pOffScreen->GetTargetView();
    } else {
        return RENDER_FAIL(RENDER_ERR_NULL, "Both of the OffScreen and GPU Res RenderTarget is invalid!\n");
    }
    if (!pView)
        return RENDER_ERR_NULL;

    // Depth runs from 0 to 1. A texture is covered whole, while the back buffer uses the area from
    // GetViewPort, which may be offset.
    D3D11_VIEWPORT viewport{0, 0, 0, 0, 0, 1};
    if (pTarget) {
        viewport.Width = static_cast<float>(pTarget->GetImageCommonInfo().uWidth);
        viewport.Height = static_cast<float>(pTarget->GetImageCommonInfo().uHeight);
    } else {
        ViewPort area{};
        GetViewPort(&area);
        viewport.TopLeftX = static_cast<float>(area.LeftX);
        viewport.TopLeftY = static_cast<float>(area.LeftY);
        viewport.Width = static_cast<float>(area.Width);
        viewport.Height = static_cast<float>(area.Height);
    }
    // Each draw overwrites this, so the last target of the frame decides. Draws to the back buffer
    // itself leave nothing to commit.
    m_nCommitState = pTarget ? COMMIT_PENDING : COMMIT_DONE;
    const bool bFirstDraw = CountDraw();
    // Once a frame, in case anything has bound past the record; before every draw on a context that a caller lent us,
    // since it binds there too.
    if (bFirstDraw || m_bLentContext)
        State().Forget();
    // The clear covers the whole target and ignores the viewport, so what lies outside the drawn
    // area gets the clear colour too.
    if (bFirstDraw)
        Clear(pView);
    State().SetRenderTarget(pView, viewport);
    return RENDER_OK;
}

int CD3D11RenderBase::CommitDataToRenderTarget()
{
    if (!m_pOffScreenRes || !m_pOffScreenRes->GetTexture() || !m_pBackBuffer)
        return RENDER_FAIL(RENDER_ERR_NULL, "the m_pOffScreenRes is nullptr in CommitDataToRenderTarget!\n");
    // Averages the samples of each pixel into the back buffer. It binds nothing, so the record
    // stays true.
    Context()->ResolveSubresource(m_pBackBuffer.Get(), 0, m_pOffScreenRes->GetTexture(), 0, DXGI_FORMAT_B8G8R8A8_UNORM);
    return RENDER_OK;
}

int CD3D11RenderBase::Present()
{
    // The count is reset before anything can fail, so a failed present also ends the frame: the
    // next draw clears again, and CheckWindows may resize.
    if (m_nDrawCount.exchange(0) == 0)
        return RENDER_FAIL(RENDER_ERR_NOTHING_DRAWN, "Draw Nothing, Do not present!\n");

    const auto lock = LockContext();
    if (!m_pSwapChain)
        return RENDER_FAIL(RENDER_ERR_SWAP_CHAIN, "m_pSwapChain is NULL in Render!\n");
    // The commit must come before the callback, or the resolve would overwrite what the callback
    // has drawn.
    RENDER_RETURN_IF_FAILED(CommitIfPending());
    if (m_pDrawCallback)
        RENDER_RETURN_IF_FAILED(RunDrawCallback());
    // An interval of 0 does not wait for the vertical blank.
    if (RENDER_HRESULT_FAILED(m_pSwapChain->Present1(0, 0, &parameters)))
        return RENDER_ERR_PRESENT;
    SignalScreenShot();
    return RENDER_OK;
}

// The callback runs while Present holds the context mutex. That mutex is not recursive, so a
// callback that calls a locking method of this back end would block for ever.
int CD3D11RenderBase::RunDrawCallback()
{
    ComPtr<IDXGISurface1> pSurfaceForDC;
    if (LogFailedHresult(m_pSwapChain->GetBuffer(0, IID_PPV_ARGS(pSurfaceForDC.GetAddressOf())),
                         "m_pSwapChain->GetBuffer(0, __uuidof(IDXGISurface1), (void**)(&pSurfaceForDC))"))
        return RENDER_ERR_PRESENT;

    HDC dc = nullptr;
    // FALSE asks GDI to keep the picture already drawn. If this fails, the callback is still
    // called, but without a usable device context.
    const HRESULT hr = pSurfaceForDC->GetDC(FALSE, &dc);
    if (FAILED(hr))
        RENDER_LOG_WARN("GetDC Error.hr:%x\n", static_cast<unsigned>(hr));
    m_pDrawCallback(m_pHWND, dc, m_pUserData1, m_pUserData2);
    // Must happen before the present, as Direct3D cannot use the surface while GDI holds it. Null
    // marks the whole surface as changed.
    if (SUCCEEDED(hr))
        pSurfaceForDC->ReleaseDC(nullptr);
    return RENDER_OK;
}

int CD3D11RenderBase::SetAntiling(bool bEnable)
{
    if (!bEnable) {
        // Only the flag changes; the off-screen target stays and goes on following resizes until
        // the next enabling replaces it.
        m_bAntiAlias = false;
        return RENDER_OK;
    }
    if (m_nWindowWidth == 0 || m_nWindowHeight == 0)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM,
                           "SetAntiling failed! bEnable:%d, uWindowWidth:%d, uWindowHeight:%d\n", bEnable,
                           m_nWindowWidth, m_nWindowHeight);
    if (m_bAntiAlias)
        return RENDER_OK;
    if (IsLargeWindow(m_nWindowWidth, m_nWindowHeight))
        return RENDER_ERR_UNSUPPORTED;

    // The target keeps the address of this object's environment. Building it calls only the
    // device, so no context mutex is taken.
    m_pOffScreenRes = std::make_shared<CD3D11OffScreenRes>(&m_D3D11RenderEnv);
    m_pOffScreenRes->ResetRes(ImageMidInfo(m_nWindowWidth, m_nWindowHeight));
    m_bAntiAlias = true;
    return RENDER_OK;
}

} // namespace render
