/*
 * Turns picture records into planes with byte strides, then copies them or runs the pair's kernel
 * over them. ConvertPicture unpacks both records with the source's size and reverses the rows of
 * the destination's plane 0 where asked. ConvertPlanes trims the size to whole cells, hands the
 * kernel the columns that fill whole blocks, and leaves the rest to ConvertNarrow, which works
 * through tiles on the stack. Nothing is kept between calls.
 */
#include "adapter.h"

#include <algorithm>

namespace imageconvert {
namespace {

Planes Unpack(Side side, const CONVERT_PICTURE& picture, int32_t width)
{
    const Layout& layout = side.GetLayout();
    // With SHORT_IS_TIGHT, a stride below the width counts as the width: width 100 and stride 0
    // give 100.
    const ptrdiff_t stride = side.Has(SHORT_IS_TIGHT) ? std::max(picture.stride[0], width) : picture.stride[0];
    ptrdiff_t chromaStride = picture.stride[1];
    if (side.Has(LUMA_STRIDE))
        chromaStride = layout.family == Family::PlanarYuv ? stride / 2 : stride;

    Planes planes{{{picture.data[0], side.Has(BYTE_STRIDE) ? stride : stride * layout.pixelBytes}}};
    for (int plane = 1; plane < layout.PlaneCount(); ++plane)
        planes[plane] = {picture.data[plane], chromaStride};
    return planes;
}

Plane BottomUp(Plane plane, int32_t rows)
{
    return {plane.data + (rows - 1) * plane.stride, -plane.stride};
}

// The part of a picture that starts at a pixel.
Planes From(Planes planes, const Layout& layout, int32_t x, int32_t y)
{
    // For 4:2:0 formats both offsets must be even, because the chroma offsets are halved and round
    // down. In YUV420P, x = 96 skips 96 bytes of luma and 48 in each chroma plane.
    const PlaneSizes skipped = layout.Sizes(x, y);
    for (int plane = 0; plane < layout.PlaneCount(); ++plane)
        planes[plane].data += skipped[plane].rows * planes[plane].stride + skipped[plane].rowBytes;
    return planes;
}

// A few rows of a picture of any format that is one block wide.
class Tile {
public:
    static constexpr int32_t ROWS = 8;

    Planes GetPlanes() { return {{{m_bytes[0], STRIDE}, {m_bytes[1], STRIDE}, {m_bytes[2], STRIDE}}}; }

private:
    static constexpr ptrdiff_t STRIDE = MAX_BLOCK_WIDTH * MAX_PIXEL_BYTES;
    uint8_t m_bytes[3][ROWS * STRIDE]{};
};

// A kernel reads and writes whole blocks, so it gets the last few columns in tiles that have room for one.
void ConvertNarrow(const Pair& pair, const KernelSet& kernels, const Planes& src, const Planes& dst, int32_t width,
                   int32_t height)
{
    const Layout& srcLayout = pair.src.GetLayout();
    const Layout& dstLayout = pair.dst.GetLayout();
    Tile srcTile;
    Tile dstTile;
    for (int32_t y = 0, rows = 0; y < height; y += rows) {
        // ROWS is even, so two rows that share chroma never fall into different tiles: 10 rows go
        // as 8 and 2.
        rows = std::min(Tile::ROWS, height - y);
        CopyPlanes(From(src, srcLayout, 0, y), srcTile.GetPlanes(), srcLayout.Sizes(width, rows));
        kernels.Of(pair)(srcTile.GetPlanes(), dstTile.GetPlanes(), kernels.blockWidth, rows);
        // The kernel has filled a whole block, but only the real columns leave the tile, so
        // nothing is written past the row's end.
        CopyPlanes(dstTile.GetPlanes(), From(dst, dstLayout, 0, y), dstLayout.Sizes(width, rows));
    }
}

void ConvertPlanes(const Pair& pair, const KernelSet& kernels, const Planes& src, const Planes& dst, int32_t width,
                   int32_t height)
{
    // With cells 2 wide and blocks of 32, width 101 becomes 100: 96 columns in bulk, 4 through
    // tiles, and the last one left unwritten.
    width -= width % pair.CellWidth();
    height -= height % pair.CellHeight();
    if (height == 0)
        return;

    const int32_t bulk = width - width % kernels.blockWidth;
    if (bulk > 0)
        kernels.Of(pair)(src, dst, bulk, height);
    if (bulk < width)
        ConvertNarrow(pair, kernels, From(src, pair.src.GetLayout(), bulk, 0), From(dst, pair.dst.GetLayout(), bulk, 0),
                      width - bulk, height);
}

} // namespace

void ConvertPicture(const Pair& pair, const KernelSet& kernels, const CONVERT_PICTURE& src, const CONVERT_PICTURE& dst)
{
    const int32_t width = src.width[0];
    const int32_t height = src.height[0];
    if (width <= 0 || height <= 0)
        return;

    const Planes srcPlanes = Unpack(pair.src, src, width);
    Planes dstPlanes = Unpack(pair.dst, dst, width);
    if (pair.dst.Has(FLIPS) && src.flip)
        dstPlanes[0] = BottomUp(dstPlanes[0], height);

    if (pair.IsCopy())
        CopyPlanes(srcPlanes, dstPlanes, pair.src.GetLayout().Sizes(width, height));
    else
        ConvertPlanes(pair, kernels, srcPlanes, dstPlanes, width, height);
}

} // namespace imageconvert
