// The Direct3D 11 device that all windows of the process share.
#pragma once

#include <memory>
#include <d3d11.h>
#include <wrl/client.h>
#include <platform/mutex.h>
#include <render/types.h>
#include "base/renderbase/d3d11contextstate.h"
#include "singleton.h"

namespace render {

class IRenderBase;
using Microsoft::WRL::ComPtr;

// Owns nothing. The device takes calls from any thread; the context only under the mutex, which is not recursive.
struct D3D11RenderEnv {
    uint8_t eEnvType = RENDER_TYPE_D3D11;
    ID3D11Device* pD3d11Device = nullptr;
    ID3D11DeviceContext* pD3d11Context = nullptr;
    platform::Mutex* pContextMutex = nullptr;
    D3D11ContextState* pState = nullptr; // of the context; the back end fills it in
};

// For the constructors of drawers, resources and shaders: throws when the back end is gone or of another kind.
D3D11RenderEnv* RequireD3D11RenderEnv(const std::weak_ptr<IRenderBase>& pRenderBase);

// The four samples and the best quality that the device offers for a format.
DXGI_SAMPLE_DESC BestMultiSampleDesc(ID3D11Device* pDevice, DXGI_FORMAT format);

// Call it after a present, under the context's mutex; only the first call waits. A driver may finish starting up during
// its first present, on its own thread and with the loader lock. Were the library unloaded just then, releasing the
// swap chain would wait for that thread for ever.
void AwaitFirstPresent(const D3D11RenderEnv& env);

// Call it before releasing a swap chain, under the context's mutex. Wine 8 keeps a pointer to the swap chain that was
// drawn to last, and reads through it after the release. Drawing to a texture that then goes away makes it let go.
void DrawElsewhere(const D3D11RenderEnv& env);

// The device is tried once; where that fails, it and its context stay null.
class CD3DX11ObjSingleton : public Singleton<CD3DX11ObjSingleton> {
public:
    D3D11RenderEnv GetRenderEnv() { return {RENDER_TYPE_D3D11, m_pD3D11Device.Get(), m_pD3D11Ctx.Get(), &m_Mutex}; }

private:
    friend Singleton;
    CD3DX11ObjSingleton();

    ComPtr<ID3D11Device> m_pD3D11Device;
    ComPtr<ID3D11DeviceContext> m_pD3D11Ctx;
    platform::Mutex m_Mutex;
};

} // namespace render
