/*
 * Creates the shared Direct3D 11 device and holds the helpers that back ends and their resources
 * use around it. The singleton hands out its device, context and mutex as a D3D11RenderEnv, which
 * a back end copies and completes. AwaitFirstPresent and DrawElsewhere issue context commands,
 * while BestMultiSampleDesc only asks the device.
 */
#include "base/renderbase/d3d11device.h"

#include <atomic>
#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"
#include "systemlibrary.h"

namespace render {

// The result points into the back end, and the lock on it ends on return, so the caller may use it
// only while the back end lives. Failures are thrown as string literals.
D3D11RenderEnv* RequireD3D11RenderEnv(const std::weak_ptr<IRenderBase>& pRenderBase)
{
    const std::shared_ptr<IRenderBase> pLocked = pRenderBase.lock();
    if (!pLocked)
        throw "pRenderBase invalid!";
    // GetRenderEnv returns a void pointer, so the type must be proved before the cast below.
    if (!dynamic_cast<CD3D11RenderBase*>(pLocked.get()))
        throw "m_pD3D11RenderEnv invalid!";
    return static_cast<D3D11RenderEnv*>(pLocked->GetRenderEnv());
}

DXGI_SAMPLE_DESC BestMultiSampleDesc(ID3D11Device* pDevice, DXGI_FORMAT format)
{
    constexpr UINT kSamples = 4;
    UINT levels = 0;
    pDevice->CheckMultisampleQualityLevels(format, kSamples, &levels);
    RENDER_LOG_INFO(" %d Count MSAA Quality:%d\n", kSamples, levels);
    // Qualities count from 0: 8 levels give quality 7. With 0 levels the quality is 0 instead of
    // wrapping round.
    return {kSamples, levels > 0 ? levels - 1 : 0};
}

void AwaitFirstPresent(const D3D11RenderEnv& env)
{
    constexpr ULONGLONG kPatienceMs = 10000;
    constexpr D3D11_QUERY_DESC kEvent{D3D11_QUERY_EVENT, 0};
    static std::atomic<bool> awaited = false;
    ComPtr<ID3D11Query> pDone;
    // The flag is set even if the query cannot be made, so a later call returns at once.
    if (awaited.exchange(true) || FAILED(env.pD3d11Device->CreateQuery(&kEvent, &pDone)))
        return;
    env.pD3d11Context->End(pDone.Get());
    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    // The event is reached once the GPU has finished all that was issued before End. Flags of 0
    // let GetData flush the commands, without which they might never be submitted. An error ends
    // the loop as well as success does.
    while (env.pD3d11Context->GetData(pDone.Get(), nullptr, 0, 0) == S_FALSE && GetTickCount64() < deadline)
        Sleep(1);
}

void DrawElsewhere(const D3D11RenderEnv& env)
{
    constexpr D3D11_TEXTURE2D_DESC kPixel{
        1, 1, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    constexpr float kAnyColor[4] = {1, 1, 1, 1};
    ComPtr<ID3D11Texture2D> pTexture;
    ComPtr<ID3D11RenderTargetView> pView;
    // A clear needs no bound target, so the record in D3D11ContextState stays true.
    if (SUCCEEDED(env.pD3d11Device->CreateTexture2D(&kPixel, nullptr, &pTexture)) &&
        SUCCEEDED(env.pD3d11Device->CreateRenderTargetView(pTexture.Get(), nullptr, &pView)))
        env.pD3d11Context->ClearRenderTargetView(pView.Get(), kAnyColor);
}

CD3DX11ObjSingleton::CD3DX11ObjSingleton()
{
    const auto CreateDevice = FindSystemFunction<decltype(&D3D11CreateDevice)>(L"d3d11.dll", "D3D11CreateDevice");
    if (!CreateDevice) {
        RENDER_LOG_ERROR("Load d3d11 library failed.\n");
        return;
    }
    constexpr D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                            D3D_FEATURE_LEVEL_10_0};
    // The levels are tried in order, best first. Flags of 0 leave out the single-threaded option,
    // so any thread may call the device.
    RENDER_HRESULT_FAILED(CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, std::size(levels),
                                       D3D11_SDK_VERSION, &m_pD3D11Device, nullptr, &m_pD3D11Ctx));
}

} // namespace render
