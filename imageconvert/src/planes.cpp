#include "planes.h"

#include <cstring>

namespace imageconvert {
namespace {

void CopyPlane(Plane src, Plane dst, PlaneSize size)
{
    if (src.stride == size.rowBytes && dst.stride == size.rowBytes)
        size = {size.rowBytes * size.rows, 1};
    if (size.rowBytes == 0)
        return;
    // Not memcpy: nothing keeps a caller from copying a plane onto itself.
    for (ptrdiff_t row = 0; row < size.rows; ++row)
        std::memmove(dst.data + row * dst.stride, src.data + row * src.stride, size.rowBytes);
}

} // namespace

void CopyPlanes(const Planes& src, const Planes& dst, const PlaneSizes& sizes)
{
    for (size_t plane = 0; plane < MAX_PLANES; ++plane)
        CopyPlane(src[plane], dst[plane], sizes[plane]);
}

} // namespace imageconvert
