// Pictures as plain memory: where their planes lie and how large they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace imageconvert {

constexpr size_t MAX_PLANES = 4;

struct Plane {
    uint8_t* data = nullptr;
    ptrdiff_t stride = 0; // in bytes; negative when the rows run bottom-up
};
using Planes = std::array<Plane, MAX_PLANES>;

// Empty for a plane that the format lacks.
struct PlaneSize {
    ptrdiff_t rowBytes = 0;
    ptrdiff_t rows = 0;
};
using PlaneSizes = std::array<PlaneSize, MAX_PLANES>;

// Touches no padding on either side.
void CopyPlanes(const Planes& src, const Planes& dst, const PlaneSizes& sizes);

} // namespace imageconvert
