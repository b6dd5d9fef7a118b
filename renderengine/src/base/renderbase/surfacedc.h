// The device context of a DirectDraw or Direct3D 9 surface. The device cannot use the surface until it is given back.
#pragma once

#include <memory>
#include <windows.h>

namespace render {

template <typename Surface>
struct ReleasesToSurface {
    Surface* pSurface = nullptr;
    void operator()(HDC dc) const { pSurface->ReleaseDC(dc); }
};

template <typename Surface>
using SurfaceDC = std::unique_ptr<HDC__, ReleasesToSurface<Surface>>;

// Empty when the surface refuses. The surface must outlive it.
template <typename Surface>
SurfaceDC<Surface> BorrowDC(Surface* pSurface)
{
    HDC dc = nullptr;
    return {SUCCEEDED(pSurface->GetDC(&dc)) ? dc : nullptr, {pSurface}};
}

} // namespace render
