/*
 * Keeps a copy of one video picture as 8-bit I420, with its three planes packed one after another
 * in a single buffer. StorePlanar takes pictures that already have three planes, and StoreTwoPlane
 * takes mapped surfaces with interleaved chroma. Both check the source, let Allocate lay out the
 * buffer, and then fill it plane by plane through a reader that reduces each sample to a byte.
 */
#include "base/renderbase/snapshotcache.h"

#include <cstring>
#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

constexpr int kPlanes = 3;

// Fills a plane of the cache; `read` gives sample x of a source row.
template <typename Read>
void FillPlane(const RenderImage& cache, int plane, const uint8_t* source, size_t pitch, Read read)
{
    // The output pointer simply runs on from row to row, which is right only because Allocate
    // makes each stride equal to its width.
    uint8_t* out = cache.pData[plane];
    for (size_t y = 0; y < cache.uHeight[plane]; ++y)
        for (size_t x = 0; x < cache.uWidth[plane]; ++x)
            *out++ = read(source + y * pitch, x);
}

uint8_t Read8Bits(const uint8_t* row, size_t x)
{
    return row[x];
}

uint8_t Read10Bits(const uint8_t* row, size_t x)
{
    uint16_t sample;
    std::memcpy(&sample, row + x * sizeof sample, sizeof sample);
    // The ten bits sit at the low end of the word, so 1023 gives 255 and 512 gives 128. A stray
    // higher bit is capped at 255 and does not wrap round to a dark value.
    return static_cast<uint8_t>(std::min(sample >> 2, UINT8_MAX));
}

} // namespace

bool CSnapshotCache::Allocate(RenderImage layout)
{
    // Each entry is where a plane starts, and the last is the total. A 4 by 2 picture with 2 by 1
    // chroma gives 0, 8, 10 and 12.
    uint64_t offsets[kPlanes + 1] = {};
    for (int plane = 0; plane < kPlanes; ++plane)
        offsets[plane + 1] = offsets[plane] + uint64_t{layout.uWidth[plane]} * layout.uHeight[plane];
    if (!TryResize(m_DataPtr, offsets[kPlanes]))
        return false;

    layout.DeviceType = DEVICE_TYPE_CPU;
    layout.eImageFormat = IMAGE_FORMAT_I420;
    layout.BitDepth = BIT_DEPTH_8;
    for (int plane = 0; plane < kPlanes; ++plane) {
        // Taken after the resize, which may move the buffer; pointers from an earlier picture are
        // not to be used any more.
        layout.pData[plane] = m_DataPtr.data() + offsets[plane];
        layout.uWidthStride[plane] = layout.uWidth[plane];
        layout.uHeightStride[plane] = layout.uHeight[plane];
    }
    m_pCatchedImage = layout;
    return true;
}

bool CSnapshotCache::StorePlanar(const RenderImage& picture)
{
    if (picture.eImageFormat != IMAGE_FORMAT_I420)
        return RENDER_FAIL(false, "DrawImage Snapshot format:%d not support.\n", picture.eImageFormat);
    if (!picture.uWidth[0] || !picture.uHeight[0] || !picture.pData[0] || !picture.pData[1] || !picture.pData[2])
        return RENDER_FAIL(false, "The imageSizeRGBA is 0, offscreen may be invalid!\n");
    if (!Allocate(picture))
        return RENDER_FAIL(false, "new m_DataPtr Failed!\n");

    for (int plane = 0; plane < kPlanes; ++plane)
        FillPlane(*m_pCatchedImage, plane, picture.pData[plane], picture.uWidthStride[plane],
                  picture.BitDepth == BIT_DEPTH_10 ? Read10Bits : Read8Bits);
    return true;
}

bool CSnapshotCache::StoreTwoPlane(const RenderImage& picture, const uint8_t* pMapped, size_t pitch, size_t rows)
{
    const size_t sampleBytes = picture.BitDepth == BIT_DEPTH_10 ? 2 : 1;
    // Chroma starts below the padded luma rows, not below the visible ones: 1080 rows padded to
    // 1088 need 1088 + 540 = 1628 mapped rows.
    const uint64_t rowsRead = uint64_t{picture.uHeightStride[0]} + picture.uHeight[0] / 2;
    if (picture.uWidth[0] > pitch / sampleBytes || picture.uHeight[0] > picture.uHeightStride[0] || rowsRead > rows)
        return RENDER_FAIL(false, "The picture is larger than its surface!\n");

    RenderImage layout{};
    for (int plane = 0; plane < kPlanes; ++plane) {
        layout.uWidth[plane] = plane == 0 ? picture.uWidth[0] : picture.uWidth[0] / 2;
        layout.uHeight[plane] = plane == 0 ? picture.uHeight[0] : picture.uHeight[0] / 2;
    }
    if (!Allocate(layout))
        return RENDER_FAIL(false, "Create Mem Failed!\n");

    // P010 keeps its bits at the top of each word, so the last byte of a sample is the one to keep.
    const auto everyNth = [sampleBytes](size_t step, size_t first) {
        // Picks the last byte of sample x * step + first. For 16-bit samples with step 2 and first
        // 1, x = 3 means sample 7, which fills bytes 14 and 15, and byte 15 is read.
        return [=](const uint8_t* row, size_t x) { return row[(x * step + first + 1) * sampleBytes - 1]; };
    };
    const uint8_t* pChroma = pMapped + pitch * picture.uHeightStride[0];
    FillPlane(*m_pCatchedImage, 0, pMapped, pitch, everyNth(1, 0));
    // U and V alternate in the chroma rows, so both planes read the same rows, one sample apart.
    FillPlane(*m_pCatchedImage, 1, pChroma, pitch, everyNth(2, 0));
    FillPlane(*m_pCatchedImage, 2, pChroma, pitch, everyNth(2, 1));
    return true;
}

} // namespace render
