// Where Wine's description of its driver would keep the engine from a path that Wine can run.
#pragma once

#include <cstdio>
#include "base/drawer/ddrawpool.h"
#include "base/renderbase/d3d9renderbase.h"
#include "support/vtablepatch.h"
#include "systemlibrary.h"

namespace test {

// Wine poses as one of the adapters on which Direct3D 9 refuses anti-aliasing. This asks under another description.
inline int EnableD3D9AntiAlias(render::IRenderBase& base, const char* adapter = "")
{
    const VtablePatch<&IDirect3D9::GetAdapterIdentifier> patch(
        static_cast<render::D3D9RenderEnv*>(base.GetRenderEnv())->pd3d9,
        [=](IDirect3D9*, UINT, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
            std::snprintf(identifier->Description, sizeof identifier->Description, "%s", adapter);
            return D3D_OK;
        });
    return base.SetAntiling(true);
}

// Wine blits from FourCC surfaces but does not say so. While this lives it does, and the DirectDraw back end works.
class DirectDraw {
public:
    // A DirectDraw object of the test's own, and a surface of it: patching them reaches the engine's as well.
    IDirectDraw7* Object() const { return m_object.Get(); }
    render::ComPtr<IDirectDrawSurface7> Surface() const
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = desc.dwHeight = 16;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        render::ComPtr<IDirectDrawSurface7> surface;
        m_object->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        m_object->CreateSurface(&desc, &surface, nullptr);
        return surface;
    }

private:
    using GetCaps = VtablePatch<&IDirectDraw7::GetCaps>;

    static render::ComPtr<IDirectDraw7> Create()
    {
        render::ComPtr<IDirectDraw7> object;
        render::FindSystemFunction<decltype(&DirectDrawCreateEx)>(L"ddraw.dll", "DirectDrawCreateEx")(
            nullptr, reinterpret_cast<void**>(object.GetAddressOf()), IID_IDirectDraw7, nullptr);
        return object;
    }

    static HRESULT CapsWithFourCC(IDirectDraw7* self, DDCAPS* driver, DDCAPS* emulation)
    {
        const HRESULT result = GetCaps::original(self, driver, emulation);
        if (driver)
            driver->dwCaps |= DDCAPS_BLTFOURCC;
        return result;
    }

    render::ComPtr<IDirectDraw7> m_object = Create();
    GetCaps m_caps{m_object.Get(), CapsWithFourCC};
};

} // namespace test
