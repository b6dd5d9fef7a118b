/*
 * Lists the back ends that this Windows can run and turns a requested one into the order in which
 * to try them.
 */
#include "rendercaps.h"

#include <algorithm>
#include <windows.h>
#include <versionhelpers.h>
#include "renderlog.h"

namespace render {

void CRenderCaps::InitSupportedRenderTypes()
{
    m_SupportedRenderTypes = {RENDER_TYPE_OPENGL, RENDER_TYPE_GDI, RENDER_TYPE_DDRAW, RENDER_TYPE_D3D9};
    if (IsWindows7OrGreater()) {
        m_SupportedRenderTypes.push_back(RENDER_TYPE_D3D11);
        RENDER_LOG_INFO("windows version: >= windows7.\n");
    } else {
        RENDER_LOG_INFO("windows old version: < windows7!\n");
    }
}

std::vector<RenderType> CandidatesFor(RenderType requested, std::span<const RenderType> supported)
{
    // Searches from the back: a request for D3D9 yields D3D9, DDRAW, GDI, OPENGL, and so does one
    // for D3D11 before Windows 7.
    auto first = std::find(supported.rbegin(), supported.rend(), requested);
    if (first == supported.rend())
        first = std::find_if(supported.rbegin(), supported.rend(),
                             [](RenderType type) { return type != RENDER_TYPE_D3D11; });
    return {first, supported.rend()};
}

} // namespace render
