// The arithmetic that the GDI, DirectDraw and Direct3D 9 drawers share: what may be read of a picture, how large its
// surface is, and where a crop lies.
#pragma once

#include <optional>
#include <vector>
#include "renderimage.h"

namespace render {

struct PixelSize {
    int32_t width, height;
    bool operator==(const PixelSize&) const = default;
};

constexpr PixelSize SizeOf(const RenderImage& picture)
{
    return {static_cast<int32_t>(picture.uWidth[0]), static_cast<int32_t>(picture.uHeight[0])};
}

constexpr int32_t RoundDownToEven(int32_t value)
{
    return value & ~1;
}

// The even size that covers a picture of that size.
constexpr PixelSize EvenCoverOf(PixelSize size)
{
    const auto up = [](int32_t side) { return side == INT32_MAX ? side : side + (side & 1); };
    return {up(size.width), up(size.height)};
}

// The formats that these drawers read as planar YUV 4:2:0.
constexpr bool PassesForI420(ImageFormat format)
{
    return format >= IMAGE_FORMAT_I420 && format <= IMAGE_FORMAT_YUV_3;
}

// Whether the picture has three planes in memory that are large enough to be read as planar YUV 4:2:0.
bool HasI420Planes(const RenderImage& picture);

// The size to scale a picture to before the device stretches it into a window. A side that takes two halvings or more
// to fit becomes the last half that is still larger than the window: 1280 in 300 gives 320, and 1000 in 600 stays.
// Each side is then rounded up to a multiple of `alignment`.
PixelSize FitToWindow(PixelSize picture, PixelSize window, int32_t alignment);

// The part of a crop that lies in the picture: each edge is moved inside it. A crop wholly outside becomes empty.
RenderRect ClampCrop(const RenderRect& crop, PixelSize picture);

// Where a crop of a picture, clamped to it, lies in the surface that the picture was scaled to, with even edges for
// the sake of the chroma. Nothing stands for the whole surface.
std::optional<RenderRect> MapToSurface(const RenderRect* pCrop, PixelSize picture, PixelSize surface);

// Each side reduced to an even length. The crop must be one that IsCropInside accepts.
PixelSize EvenSizeOf(const RenderRect& crop);

// Whether CopyCrop would stay inside the planes of a picture that HasI420Planes.
bool IsCropInside(const RenderRect& crop, const RenderImage& picture);

// An 8-bit picture that HasI420Planes, widened to EvenCoverOf its size in planes kept by `buffer`: its last row and
// column are repeated, and so is its last chroma row or column where it has none for a half-covered last pair. False
// when memory runs out or a chroma plane is empty.
bool PadToEven(const RenderImage& picture, std::vector<uint8_t>& buffer, RenderImage& padded);

// Fills 8-bit planes of the crop's even size. An odd origin takes the chroma of the next even column or row.
void CopyCrop(const RenderImage& picture, const RenderRect& crop, const RenderImage& cropped);

} // namespace render
