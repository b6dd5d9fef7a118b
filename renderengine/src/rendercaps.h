#pragma once

#include <span>
#include <vector>
#include <render/types.h>
#include "singleton.h"

namespace render {

// The back ends that this version of Windows can have.
class CRenderCaps : public Singleton<CRenderCaps> {
public:
    // From the last resort to the first choice.
    std::span<const RenderType> GetSupportedRenderTypes() const { return m_SupportedRenderTypes; }

private:
    friend Singleton;
    CRenderCaps() { InitSupportedRenderTypes(); }
    void InitSupportedRenderTypes();

    std::vector<RenderType> m_SupportedRenderTypes;
};

// What to try for a request, in order: the type itself and all below it. A type that is not supported gets everything
// but Direct3D 11.
std::vector<RenderType> CandidatesFor(RenderType requested, std::span<const RenderType> supported);

} // namespace render
