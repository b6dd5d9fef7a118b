// The one loop behind all kernels: read a block, change its colour model, write it.
#pragma once

#include "kernels/kernels.h"
#include "kernels/pixels.h"

#include <utility>

namespace imageconvert {

template <typename L, size_t PAIR_INDEX>
class PairKernel {
public:
    // Everything is inlined, so that blocks stay in registers and what a pair does not use is never computed.
    [[gnu::flatten]] static void Run(const Planes& src, const Planes& dst, int32_t width, int32_t height)
    {
        for (ptrdiff_t y = 0; y < height; y += CELL_HEIGHT) {
            if constexpr (CELL_HEIGHT == 1)
                ConvertRow(RowAt<SRC>(src, y), RowAt<DST>(dst, y), width);
            else
                ConvertRowPair(RowAt<SRC>(src, y), src[0].stride, RowAt<DST>(dst, y), dst[0].stride, width);
        }
    }

private:
    static constexpr Side SRC = PAIRS[PAIR_INDEX].src;
    static constexpr Side DST = PAIRS[PAIR_INDEX].dst;
    static constexpr int CELL_HEIGHT = PAIRS[PAIR_INDEX].CellHeight();
    static constexpr int BLOCK_WIDTH = sizeof(typename L::Bytes);
    using Reader = Pixels<L, SRC.GetLayout()>;
    using Writer = Pixels<L, DST.GetLayout()>;

    template <Side SIDE>
    static Row RowAt(const Planes& planes, ptrdiff_t y)
    {
        constexpr int PLANE_COUNT = SIDE.GetLayout().PlaneCount();
        Row row{planes[0].data + y * planes[0].stride, {}};
        for (int plane = 1; plane < PLANE_COUNT; ++plane)
            row.chroma[plane - 1] = planes[plane].data + y / 2 * planes[plane].stride;
        return row;
    }

    template <Side SIDE>
    static Rgb<L> WithPeculiarities(Rgb<L> rgb)
    {
        if constexpr (SIDE.Has(CROSSED_RB))
            rgb = {rgb.blue, rgb.green, rgb.red, rgb.alpha};
        if constexpr (SIDE.Has(ALPHA_ZERO))
            rgb.alpha = typename L::Bytes{};
        return rgb;
    }

    template <Side SIDE>
    static Yuv<L> WithPeculiarities(Yuv<L> yuv)
    {
        if constexpr (SIDE.Has(CROSSED_UV))
            yuv = {yuv.y, yuv.v, yuv.u};
        return yuv;
    }

    static auto Read(const Row& row, ptrdiff_t x) { return WithPeculiarities<SRC>(Reader::Read(row, x)); }

    // The other block is that above or below, which only the mean chroma needs.
    template <typename Block>
    static auto Convert(const Block& block, const Block& other)
    {
        if constexpr (SRC.GetLayout().IsRgb() == DST.GetLayout().IsRgb())
            return WithPeculiarities<DST>(block);
        else if constexpr (DST.GetLayout().IsRgb())
            return WithPeculiarities<DST>(ToRgb(block));
        else if constexpr (DST.Has(MEAN_CHROMA))
            return WithPeculiarities<DST>(ToYuvWithMeanChroma(block, other));
        else
            return WithPeculiarities<DST>(ToYuv(block));
    }

    static void ConvertRow(Row src, Row dst, ptrdiff_t width)
    {
        for (ptrdiff_t x = 0; x < width; x += BLOCK_WIDTH) {
            const auto block = Read(src, x);
            Writer::Write(dst, x, Convert(block, block));
        }
    }

    static void ConvertRowPair(Row src, ptrdiff_t srcStride, Row dst, ptrdiff_t dstStride, ptrdiff_t width)
    {
        const Row srcBelow{src.pixels + srcStride, {src.chroma[0], src.chroma[1]}};
        const Row dstBelow{dst.pixels + dstStride, {dst.chroma[0], dst.chroma[1]}};
        for (ptrdiff_t x = 0; x < width; x += BLOCK_WIDTH) {
            // Both reads come before any write, which lets the compiler see that the rows share their chroma.
            const auto upperRead = Read(src, x);
            const auto lowerRead = Read(srcBelow, x);
            const auto upper = Convert(upperRead, lowerRead);
            Writer::Write(dst, x, upper);
            const auto lower = Convert(lowerRead, upperRead);
            Writer::Write(dstBelow, x, lower);
            if constexpr (DST.GetLayout().Is420())
                Writer::WriteChroma(dst, x, DST.Has(LOWER_CHROMA) ? lower : upper);
        }
    }
};

template <typename L, size_t PAIR_INDEX>
constexpr Kernel KernelOfPair()
{
    if constexpr (PAIRS[PAIR_INDEX].IsCopy())
        return nullptr;
    else
        return &PairKernel<L, PAIR_INDEX>::Run;
}

template <typename L>
constexpr KernelSet MakeKernelSet(const char* name)
{
    static_assert(sizeof(typename L::Bytes) <= MAX_BLOCK_WIDTH);
    return [name]<size_t... INDEX>(std::index_sequence<INDEX...>)
    {
        return KernelSet{name, sizeof(typename L::Bytes), {KernelOfPair<L, INDEX>()...}};
    }
    (std::make_index_sequence<PAIR_COUNT>());
}

} // namespace imageconvert
