// Copies of planar YUV 4:2:0 pictures into the video surfaces of DirectDraw and Direct3D 9. The picture must be one
// that HasI420Planes, and no smaller than the size given. Nothing beyond that size is read or written.
#pragma once

#include <cstddef>
#include "renderimage.h"

namespace render {

// The memory of a surface while it is locked.
struct LockedSurface {
    uint8_t* pBits;
    int32_t pitch; // bytes
    int32_t width, height;

    // YV12 keeps V and then U behind the luma, at half its pitch. P010 has its interleaved chroma where V is.
    uint8_t* PlaneV() const { return pBits + ptrdiff_t{pitch} * height; }
    uint8_t* PlaneU() const { return PlaneV() + ptrdiff_t{pitch} * height / 4; }
};

// For 8-bit pictures. The packed formats use neither dstV nor dstU, and leave out an odd last row or column.
using PlaneCopier = void(const RenderImage& picture, uint8_t* dst, uint8_t* dstV, uint8_t* dstU, int32_t pitch,
                         int32_t width, int32_t height);
PlaneCopier CopyI420ToYV12, CopyI420ToYUY2, CopyI420ToUYVY;

inline void CopyToSurface(PlaneCopier* copier, const LockedSurface& surface, const RenderImage& picture)
{
    copier(picture, surface.pBits, surface.PlaneV(), surface.PlaneU(), surface.pitch, surface.width, surface.height);
}

// For 10-bit pictures.
void CopyTenBitsToP010(const LockedSurface& surface, const RenderImage& picture);
void CopyTenBitsToYV12(const LockedSurface& surface, const RenderImage& picture);

} // namespace render
