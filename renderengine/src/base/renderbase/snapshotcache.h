#pragma once

#include <cstddef>
#include <optional>
#include <vector>
#include "renderimage.h"

namespace render {

// The last picture that a screenshot caught, as 8-bit I420 in memory whose rows have no gaps.
// A refused picture leaves the previous one.
class CSnapshotCache {
public:
    // Null until something is caught.
    RenderImage* Get() { return m_pCatchedImage ? &*m_pCatchedImage : nullptr; }

    // From I420 of 8 or 10 bits in memory.
    bool StorePlanar(const RenderImage& picture);

    // From the mapped NV12 or P010 surface of a picture on the GPU. Its chroma starts at row uHeightStride[0]. The
    // mapping holds `rows` rows of `pitch` bytes, luma and chroma together; a picture that says it has more is refused.
    bool StoreTwoPlane(const RenderImage& picture, const uint8_t* pMapped, size_t pitch, size_t rows);

private:
    // Makes the cache a picture of the plane sizes that `layout` gives.
    bool Allocate(RenderImage layout);

    std::optional<RenderImage> m_pCatchedImage;
    std::vector<uint8_t> m_DataPtr;
};

} // namespace render
