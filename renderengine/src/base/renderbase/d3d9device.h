// The Direct3D 9 device that all windows of the process share.
#pragma once

#include <d3d9.h>
#include <wrl/client.h>
#include <platform/handles.h>
#include <platform/mutex.h>
#include <render/types.h>
#include "singleton.h"

namespace render {

using Microsoft::WRL::ComPtr;

// Owns nothing. The device takes calls from any thread, but its state is only used inside a D3D9TargetScope.
struct D3D9RenderEnv {
    uint8_t eEnvType = RENDER_TYPE_D3D9;
    IDirect3D9Ex* pd3d9 = nullptr;
    IDirect3DDevice9Ex* pd3d9Device = nullptr;
};

// The adapter that a window lies on.
struct D3D9WindInfo {
    uint32_t uAdapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE eDeviceType = D3DDEVTYPE_HAL;
    DWORD dwBehaviorFlags = 0;
    D3DDISPLAYMODE stDisplayMode{};
};

// The Direct3D object is tried once; where that fails, it stays null.
class CD3DObjSingleton : public Singleton<CD3DObjSingleton> {
public:
    IDirect3D9Ex* GetD3D9() const { return m_pD3D9Ex.Get(); }
    // Made on the adapter of the first window that asks, and shared by all later ones. A failure gives null and is
    // tried again.
    IDirect3DDevice9Ex* GetDevice(HWND hWnd, const std::shared_ptr<D3D9WindInfo>& pD3D9WindInfo);

private:
    friend Singleton;
    CD3DObjSingleton();

    platform::Mutex m_D3DMutex;
    ComPtr<IDirect3D9Ex> m_pD3D9Ex;
    ComPtr<IDirect3DDevice9Ex> m_pD3D9Device;
};

// Directs the device to a surface, and keeps every other window from doing so, for a scope. Scopes do not nest.
// The former target is bound again at the end, since the device would keep a bound swap chain alive.
class D3D9TargetScope {
public:
    D3D9TargetScope(IDirect3DDevice9* pDevice, IDirect3DSurface9* pTarget);
    ~D3D9TargetScope();

    bool IsBound() const { return m_bBound; }

private:
    const std::lock_guard<platform::Mutex> m_Lock;
    IDirect3DDevice9* const m_pDevice;
    ComPtr<IDirect3DSurface9> m_pFormerTarget;
    bool m_bBound;
};

inline void UnlockSurface(IDirect3DSurface9* pSurface)
{
    pSurface->UnlockRect();
}

// Takes over a surface that has just been locked.
using D3D9SurfaceLock = platform::Unique<IDirect3DSurface9*, &UnlockSurface>;

inline const RECT* AsRect(const RenderRect* pRect)
{
    static_assert(sizeof(RenderRect) == sizeof(RECT));
    return reinterpret_cast<const RECT*>(pRect);
}

} // namespace render
