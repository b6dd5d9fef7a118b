#include "base/renderbase/d3d9device.h"

#include "renderlog.h"
#include "systemlibrary.h"

namespace render {
namespace {

constinit platform::Mutex mutexD3D9Target;

} // namespace

CD3DObjSingleton::CD3DObjSingleton()
{
    const auto create = FindSystemFunction<decltype(&Direct3DCreate9Ex)>(L"d3d9.dll", "Direct3DCreate9Ex");
    if (!create)
        RENDER_LOG_ERROR("load d3d library failed.\n");
    else if (FAILED(create(D3D_SDK_VERSION, &m_pD3D9Ex)))
        RENDER_LOG_ERROR("Direct3DCreate9 Failed.\n");
}

IDirect3DDevice9Ex* CD3DObjSingleton::GetDevice(HWND hWnd, const std::shared_ptr<D3D9WindInfo>& pD3D9WindInfo)
{
    const std::lock_guard lock(m_D3DMutex);
    if (m_pD3D9Device || !m_pD3D9Ex)
        return m_pD3D9Device.Get();
    if (!hWnd || !pD3D9WindInfo)
        return RENDER_FAIL(nullptr, "hWnd %p or pD3D9WindInfo:%p is nullptr,Create D3DD need HWnd and pD3D9WindInfo!\n",
                           hWnd, pD3D9WindInfo.get());

    D3DPRESENT_PARAMETERS parameters{};
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = IsWindow(hWnd);
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Without the last flag Direct3D would lower the floating-point precision of the host's thread.
    const DWORD flags = pD3D9WindInfo->dwBehaviorFlags | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    const HRESULT hr = m_pD3D9Ex->CreateDeviceEx(pD3D9WindInfo->uAdapter, pD3D9WindInfo->eDeviceType, hWnd, flags,
                                                 &parameters, nullptr, &m_pD3D9Device);
    if (FAILED(hr))
        RENDER_LOG_ERROR("CD3DRender::Create D3D CreateDevice Failed, ErorCode[0x%x]\n", static_cast<unsigned>(hr));
    return m_pD3D9Device.Get();
}

D3D9TargetScope::D3D9TargetScope(IDirect3DDevice9* pDevice, IDirect3DSurface9* pTarget)
    : m_Lock(mutexD3D9Target), m_pDevice(pDevice)
{
    pDevice->GetRenderTarget(0, &m_pFormerTarget);
    m_bBound = SUCCEEDED(pDevice->SetRenderTarget(0, pTarget));
}

D3D9TargetScope::~D3D9TargetScope()
{
    if (m_bBound && m_pFormerTarget)
        m_pDevice->SetRenderTarget(0, m_pFormerTarget.Get());
}

} // namespace render
