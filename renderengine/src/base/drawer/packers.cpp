/*
 * Copies I420 pictures into surfaces of other YUV layouts. Eight-bit pictures go to planar YV12 or
 * are interleaved by Pack into YUY2 and UYVY; ten-bit ones are reduced to YV12 or widened to P010.
 * CopyPlanes walks the planes for both YV12 copies and leaves the samples to a functor. Source
 * rows advance by the picture's strides and destination rows by the surface's pitch.
 */
#include "base/drawer/packers.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace render {
namespace {

// The values index pData and uWidthStride, so they must keep the I420 order.
enum Plane {
    PLANE_Y,
    PLANE_U,
    PLANE_V
};
enum class Order {
    LumaFirst,
    ChromaFirst
};

constexpr int32_t kBlockPixels = sizeof(__m128i);
// Ten-bit samples lose their two low bits to fit a byte, 1023 becoming 255, or move to the top of
// a 16-bit word, 1023 becoming 65472.
constexpr int kShiftTo8Bits = 2, kShiftTo16Bits = 6;

const uint8_t* Row(const RenderImage& picture, Plane plane, size_t y)
{
    return picture.pData[plane] + y * picture.uWidthStride[plane];
}

uint16_t LoadWord(const uint8_t* row, size_t x)
{
    // Copied bytewise, since a row need not be aligned for 16-bit access.
    uint16_t word;
    std::memcpy(&word, row + x * sizeof word, sizeof word);
    return word;
}

void StoreP010(uint8_t* row, size_t x, uint16_t sample)
{
    const auto word = static_cast<uint16_t>(sample << kShiftTo16Bits);
    std::memcpy(row + x * sizeof word, &word, sizeof word);
}

template <Order order>
void PackRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t width)
{
    constexpr bool lumaFirst = order == Order::LumaFirst;
    int32_t x = 0;
    // Each step reads 16 luma and 8 + 8 chroma bytes and writes 32. The loads and stores are the
    // unaligned kind, so rows may start anywhere.
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i_u*>(y + x));
        // Gives U0 V0 U1 V1 and so on: 16 bytes, one for each luma byte. Interleaving them with
        // the luma then yields Y0 U0 Y1 V0, or U0 Y0 V0 Y1 with chroma first.
        const __m128i chroma = _mm_unpacklo_epi8(_mm_loadu_si64(u + x / 2), _mm_loadu_si64(v + x / 2));
        const __m128i first = lumaFirst ? luma : chroma, second = lumaFirst ? chroma : luma;
        auto* block = reinterpret_cast<__m128i_u*>(out + 2 * x);
        _mm_storeu_si128(block, _mm_unpacklo_epi8(first, second));
        _mm_storeu_si128(block + 1, _mm_unpackhi_epi8(first, second));
    }
    // Finishes the row in pairs, as two pixels share one U and one V. A width of 22 takes one
    // block and three pairs; at 21 the last pixel is not written.
    for (; x + 2 <= width; x += 2) {
        uint8_t* luma = out + 2 * x + (lumaFirst ? 0 : 1);
        uint8_t* chroma = out + 2 * x + (lumaFirst ? 1 : 0);
        luma[0] = y[x];
        luma[2] = y[x + 1];
        chroma[0] = u[x / 2];
        chroma[2] = v[x / 2];
    }
}

template <Order order>
void Pack(const RenderImage& picture, uint8_t* dst, ptrdiff_t pitch, int32_t width, int32_t height)
{
    // Two luma rows share a chroma row. The height is rounded down to even, so of 5 rows 4 are
    // written.
    for (int32_t y = 0; y < height / 2 * 2; ++y)
        PackRow<order>(Row(picture, PLANE_Y, y), Row(picture, PLANE_U, y / 2), Row(picture, PLANE_V, y / 2),
                       dst + y * pitch, width);
}

// copyRow takes the destination, the source and a number of samples.
template <typename CopyRow>
void CopyPlanes(const RenderImage& picture, uint8_t* dst, uint8_t* dstV, uint8_t* dstU, ptrdiff_t pitch, int32_t width,
                int32_t height, CopyRow copyRow)
{
    for (int32_t y = 0; y < height; ++y)
        copyRow(dst + y * pitch, Row(picture, PLANE_Y, y), width);
    // Chroma has half the rows, half the samples and half the pitch of the luma. The V and U
    // destinations are separate pointers, so their order in memory is up to the caller.
    for (int32_t y = 0; y < height / 2; ++y) {
        copyRow(dstV + y * (pitch / 2), Row(picture, PLANE_V, y), width / 2);
        copyRow(dstU + y * (pitch / 2), Row(picture, PLANE_U, y), width / 2);
    }
}

} // namespace

void CopyI420ToYV12(const RenderImage& picture, uint8_t* dst, uint8_t* dstV, uint8_t* dstU, int32_t pitch,
                    int32_t width, int32_t height)
{
    CopyPlanes(picture, dst, dstV, dstU, pitch, width, height,
               [](uint8_t* out, const uint8_t* row, size_t count) { std::memcpy(out, row, count); });
}

void CopyI420ToYUY2(const RenderImage& picture, uint8_t* dst, uint8_t*, uint8_t*, int32_t pitch, int32_t width,
                    int32_t height)
{
    // A packed format has a single plane, so the two chroma pointers are ignored.
    Pack<Order::LumaFirst>(picture, dst, pitch, width, height);
}

void CopyI420ToUYVY(const RenderImage& picture, uint8_t* dst, uint8_t*, uint8_t*, int32_t pitch, int32_t width,
                    int32_t height)
{
    Pack<Order::ChromaFirst>(picture, dst, pitch, width, height);
}

void CopyTenBitsToYV12(const LockedSurface& surface, const RenderImage& picture)
{
    CopyPlanes(picture, surface.pBits, surface.PlaneV(), surface.PlaneU(), surface.pitch, surface.width, surface.height,
               [](uint8_t* out, const uint8_t* row, size_t count) {
                   // The count is in samples: two bytes are read and one written for each. 514
                   // becomes 128; a word above 1023 is held at 255 instead of wrapping round.
                   for (size_t x = 0; x < count; ++x)
                       out[x] = static_cast<uint8_t>(std::min(LoadWord(row, x) >> kShiftTo8Bits, UINT8_MAX));
               });
}

void CopyTenBitsToP010(const LockedSurface& surface, const RenderImage& picture)
{
    const ptrdiff_t pitch = surface.pitch;
    for (int32_t y = 0; y < surface.height; ++y) {
        const uint8_t* luma = Row(picture, PLANE_Y, y);
        uint8_t* out = surface.pBits + y * pitch;
        for (int32_t x = 0; x < surface.width; ++x)
            StoreP010(out, x, LoadWord(luma, x));
    }
    // P010 has one chroma plane of U and V pairs. A pair takes as many bytes as two luma samples,
    // so these rows use the full pitch, unlike those in CopyPlanes.
    for (int32_t y = 0; y < surface.height / 2; ++y) {
        const uint8_t *u = Row(picture, PLANE_U, y), *v = Row(picture, PLANE_V, y);
        uint8_t* out = surface.PlaneV() + y * pitch;
        for (int32_t x = 0; x < surface.width / 2; ++x) {
            StoreP010(out, 2 * x, LoadWord(u, x));
            StoreP010(out, 2 * x + 1, LoadWord(v, x));
        }
    }
}

} // namespace render
