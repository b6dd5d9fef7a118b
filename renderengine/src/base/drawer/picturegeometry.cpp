/*
 * Works out how planar 4:2:0 pictures are checked, scaled, cropped and padded before a drawer
 * copies them. Lengths are counted in luma pixels and turned into samples of a plane by two
 * helpers that round in opposite directions: InPlane down, for lengths, and OriginInPlane up, for
 * origins. HasI420Planes comes first, because the functions that read planes rely on its null,
 * size and stride checks. IsCropInside must then accept a crop before CopyCrop uses it, as the
 * copy itself checks nothing.
 */
#include "base/drawer/picturegeometry.h"

#include <cstring>
#include "numeric.h"
#include "recordchecks.h"

namespace render {
namespace {

constexpr int kPlanes = 3;

// A length in pixels, as samples of a plane.
constexpr uint32_t InPlane(int plane, uint32_t luma)
{
    // Rounds down, so a luma width of 5 needs just 2 chroma samples.
    return plane == 0 ? luma : luma / 2;
}

constexpr uint32_t OriginInPlane(int plane, uint32_t luma)
{
    // Rounds up: a crop starting at luma column 3 starts at chroma sample 2, which belongs to
    // column 4.
    return plane == 0 ? luma : (luma + 1) / 2;
}

int32_t FitSide(int64_t side, int64_t window, int64_t alignment)
{
    int64_t fitting = side;
    // With a window of 0 or less the limit is 1, so the halving still ends at a positive length
    // and `side` becomes small rather than zero.
    while (fitting > std::max<int64_t>(window, 1))
        fitting /= 2;
    // 1280 in 300 halves to 160, and 1280 >= 640, so the side becomes 320. 1000 in 600 halves once
    // to 500, and 1000 < 2000 leaves it alone.
    if (side >= 4 * fitting)
        side = 2 * fitting;
    // The sum is made in 64 bits because rounding up can pass INT32_MAX; a length cut off there
    // need not be a multiple of the alignment.
    return static_cast<int32_t>(std::min<int64_t>((side + alignment - 1) / alignment * alignment, INT32_MAX));
}

int32_t MapEdge(int64_t edge, int64_t picture, int64_t surface)
{
    // Edge 103 of 1000 on a surface of 500 gives 51, which moves up to 52. The cap matters on an
    // odd surface: of 501, the last edge would otherwise become 502.
    const int64_t mapped = edge * surface / picture;
    return static_cast<int32_t>(std::min<int64_t>(mapped + (mapped & 1), surface));
}

} // namespace

bool HasI420Planes(const RenderImage& picture)
{
    // SizeOf casts to signed, so a width above INT32_MAX turns negative and is refused below.
    const auto [width, height] = SizeOf(picture);
    if (picture.DeviceType != DEVICE_TYPE_CPU || width <= 0 || height <= 0)
        return false;

    // Strides count bytes but widths count samples: a stride of 1920 holds only 960 samples of a
    // 10-bit picture.
    const uint32_t sampleBytes = picture.BitDepth == BIT_DEPTH_10 ? 2 : 1;
    for (int plane = 0; plane < kPlanes; ++plane) {
        if (!picture.pData[plane] || picture.uHeight[plane] < InPlane(plane, height) ||
            picture.uWidth[plane] < InPlane(plane, width) ||
            picture.uWidthStride[plane] / sampleBytes < picture.uWidth[plane])
            return false;
    }
    return true;
}

PixelSize FitToWindow(PixelSize picture, PixelSize window, int32_t alignment)
{
    // The sides are fitted separately, so the proportions may change: 1280x700 in 300x600 gives
    // 320x700 with an alignment of 1.
    return {FitSide(picture.width, window.width, alignment), FitSide(picture.height, window.height, alignment)};
}

RenderRect ClampCrop(const RenderRect& crop, PixelSize picture)
{
    // std::clamp needs an upper bound no lower than the lower one, hence the max for a negative
    // size.
    const auto x = [&](int32_t edge) { return std::clamp(edge, 0, std::max(picture.width, 0)); };
    const auto y = [&](int32_t edge) { return std::clamp(edge, 0, std::max(picture.height, 0)); };
    return {x(crop.left), y(crop.top), x(crop.right), y(crop.bottom)};
}

std::optional<RenderRect> MapToSurface(const RenderRect* pCrop, PixelSize picture, PixelSize surface)
{
    // A crop whose right or bottom is 0 counts as no crop. The size checks also keep MapEdge from
    // dividing by zero.
    if (!pCrop || pCrop->right == 0 || pCrop->bottom == 0 || picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    const RenderRect crop = ClampCrop(*pCrop, picture);
    const auto x = [&](int32_t edge) { return MapEdge(edge, picture.width, surface.width); };
    const auto y = [&](int32_t edge) { return MapEdge(edge, picture.height, surface.height); };
    return RenderRect{x(crop.left), y(crop.top), x(crop.right), y(crop.bottom)};
}

PixelSize EvenSizeOf(const RenderRect& crop)
{
    return {RoundDownToEven(crop.right - crop.left), RoundDownToEven(crop.bottom - crop.top)};
}

bool IsCropInside(const RenderRect& crop, const RenderImage& picture)
{
    // Negative edges must go first, since the plane helpers take unsigned values.
    if (crop.left < 0 || crop.top < 0 || !IsRectValid(crop))
        return false;
    const auto [width, height] = EvenSizeOf(crop);
    for (int plane = 0; plane < kPlanes; ++plane) {
        // Luma alone does not decide. Columns 3 to 7 of a picture 7 wide fit the luma, but their
        // chroma is samples 2 and 3, which a chroma plane of 3 samples lacks.
        if (OriginInPlane(plane, crop.left) + InPlane(plane, width) > picture.uWidth[plane] ||
            OriginInPlane(plane, crop.top) + InPlane(plane, height) > picture.uHeight[plane])
            return false;
    }
    return true;
}

bool PadToEven(const RenderImage& picture, std::vector<uint8_t>& buffer, RenderImage& padded)
{
    const PixelSize size = SizeOf(picture), even = EvenCoverOf(size);
    // 64 bits hold the product of two large sides; chroma adds half, so 6x4 takes 24 + 12 bytes.
    const uint64_t lumaBytes = uint64_t{static_cast<uint32_t>(even.width)} * static_cast<uint32_t>(even.height);
    if (!TryResize(buffer, lumaBytes + lumaBytes / 2))
        return false;

    // Takes over the fields that do not change; the plane pointers then lead into `buffer`, so
    // `padded` is valid only until the buffer is resized or freed.
    padded = picture;
    uint8_t* pNext = buffer.data();
    for (int plane = 0; plane < kPlanes; ++plane) {
        const uint32_t width = InPlane(plane, even.width), height = InPlane(plane, even.height);
        const uint32_t shownWidth = std::min(plane == 0 ? size.width : picture.uWidth[plane], width);
        const uint32_t shownHeight = std::min(plane == 0 ? size.height : picture.uHeight[plane], height);
        // A picture one pixel wide may pass HasI420Planes with an empty chroma plane, which has no
        // last sample to repeat.
        if (shownWidth == 0 || shownHeight == 0)
            return false;
        padded.pData[plane] = pNext;
        padded.uWidth[plane] = padded.uWidthStride[plane] = width;
        padded.uHeight[plane] = padded.uHeightStride[plane] = height;
        for (uint32_t y = 0; y < height; ++y) {
            // Rows past the last one shown read that last row again.
            const uint8_t* row =
                picture.pData[plane] + size_t{std::min(y, shownHeight - 1)} * picture.uWidthStride[plane];
            std::memcpy(pNext, row, shownWidth);
            std::memset(pNext + shownWidth, row[shownWidth - 1], width - shownWidth);
            pNext += width;
        }
    }
    return true;
}

void CopyCrop(const RenderImage& picture, const RenderRect& crop, const RenderImage& cropped)
{
    for (int plane = 0; plane < kPlanes; ++plane) {
        // Offsets are added as bytes, which suits 8-bit samples only. How much is copied comes
        // from the planes of `cropped`, not from the crop.
        const size_t stride = picture.uWidthStride[plane];
        const uint8_t* origin =
            picture.pData[plane] + OriginInPlane(plane, crop.top) * stride + OriginInPlane(plane, crop.left);
        for (size_t y = 0; y < cropped.uHeight[plane]; ++y)
            std::memcpy(cropped.pData[plane] + y * cropped.uWidthStride[plane], origin + y * stride,
                        cropped.uWidth[plane]);
    }
}

} // namespace render
