// The one loop behind all kernels: read a block, change its colour model, write it.
#pragma once

#include "kernels/kernels.h"
#include "kernels/pixels.h"

#include <utility>

namespace imageconvert {

// Converts a whole picture for one pair of formats on one instruction set. Both are template
// arguments, so every choice between formats is settled at compile time and the loops carry no
// branches for it. There is no state: a pair of cursors walks each row, or each two rows, block by
// block, and Read, Convert and Write handle one block at a time.
template <typename L, size_t PAIR_INDEX>
class PairKernel {
public:
    // Everything is inlined, so that blocks stay in registers and what a pair does not use is never computed.
    [[gnu::flatten]] static void Run(const Planes& src, const Planes& dst, int32_t width, int32_t height)
    {
        // The division must be exact, since columns beyond the last whole block would be skipped;
        // the caller deals with those.
        const int32_t blocks = width / BLOCK_WIDTH;
        // In steps of two the height must be even, or the last step would touch a row below the
        // picture.
        for (ptrdiff_t y = 0; y < height; y += BY_ROW_PAIRS ? 2 : 1) {
            const Cursor from = StartOfRow<SRC>(src, y);
            const Cursor to = StartOfRow<DST>(dst, y);
            if constexpr (ONLY_PACKS)
                PackRow(from, to, blocks);
            else if constexpr (BY_ROW_PAIRS)
                ConvertRowPair(from, src[0].stride, to, dst[0].stride, blocks);
            else
                ConvertRow(from, to, blocks);
        }
    }

private:
    static constexpr Side SRC = PAIRS[PAIR_INDEX].src;
    static constexpr Side DST = PAIRS[PAIR_INDEX].dst;
    // From 4:2:0 to YUYV422 the samples are only rearranged, so these pairs go row by row although
    // two rows share their chroma.
    static constexpr bool ONLY_PACKS = SRC.GetLayout().Is420() && DST.format == YUYV422;
    static constexpr bool BY_ROW_PAIRS = PAIRS[PAIR_INDEX].CellHeight() == 2 && !ONLY_PACKS;
    static constexpr int BLOCK_WIDTH = sizeof(typename L::Bytes);
    using Reader = Pixels<L, SRC.GetLayout()>;
    using Writer = Pixels<L, DST.GetLayout()>;

    // Rows y and y + 1 share a chroma row when y is even: rows 4 and 5 both start at chroma row 2.
    // Chroma pointers of planes that the format lacks stay null.
    template <Side SIDE>
    static Cursor StartOfRow(const Planes& planes, ptrdiff_t y)
    {
        constexpr int PLANE_COUNT = SIDE.GetLayout().PlaneCount();
        Cursor cursor{planes[0].data + y * planes[0].stride, {}};
        if constexpr (PLANE_COUNT > 1)
            cursor.chroma[0] = planes[1].data + y / 2 * planes[1].stride;
        if constexpr (PLANE_COUNT > 2)
            cursor.chroma[1] = planes[2].data + y / 2 * planes[2].stride;
        return cursor;
    }

    template <Side SIDE>
    static Cursor Next(Cursor cursor)
    {
        // Only the row bytes count here; the chroma row count for a height of 1 would be 0. A
        // block of 32 pixels moves YUV420P by 32, 16 and 16 bytes, NV12 by 32 and 32, and RGB by
        // 96.
        constexpr PlaneSizes BLOCK = SIDE.GetLayout().Sizes(BLOCK_WIDTH, 1);
        return {cursor.pixels + BLOCK[0].rowBytes,
                {cursor.chroma[0] + BLOCK[1].rowBytes, cursor.chroma[1] + BLOCK[2].rowBytes}};
    }

    // The chroma pointers stay put, because both rows of a pair use the same chroma samples.
    static Cursor Below(Cursor cursor, ptrdiff_t stride)
    {
        cursor.pixels += stride;
        return cursor;
    }

    // Applied to the source after reading and to the destination before writing, so red and blue
    // crossed on both sides cancel out. ALPHA_ZERO on the destination overrides the opaque alpha
    // that ToRgb sets.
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

    static auto Read(const Cursor& cursor) { return WithPeculiarities<SRC>(Reader::Read(cursor)); }

    // The other block is that above or below, which only the mean chroma needs.
    template <typename Block>
    static auto Convert(const Block& block, const Block& other)
    {
        // Equal colour models need no arithmetic: RGB565 to ARGB, for instance, is done by the
        // reader and the writer alone.
        if constexpr (SRC.GetLayout().IsRgb() == DST.GetLayout().IsRgb())
            return WithPeculiarities<DST>(block);
        else if constexpr (DST.GetLayout().IsRgb())
            return WithPeculiarities<DST>(ToRgb(block));
        else if constexpr (DST.Has(MEAN_CHROMA))
            return WithPeculiarities<DST>(ToYuvWithMeanChroma(block, other));
        else
            return WithPeculiarities<DST>(ToYuv(block));
    }

    static void ConvertRow(Cursor src, Cursor dst, int32_t blocks)
    {
        for (; blocks > 0; --blocks, src = Next<SRC>(src), dst = Next<DST>(dst)) {
            // A row converted on its own has no partner, so the block stands in as its own other.
            const auto block = Read(src);
            Writer::Write(dst, Convert(block, block));
        }
    }

    // With no arithmetic for two rows to share, memory sets the pace. It is quickest with one row at a time, unrolled.
    static void PackRow(Cursor src, Cursor dst, int32_t blocks)
    {
#pragma GCC unroll 4
        for (; blocks > 0; --blocks, src = Next<SRC>(src), dst = Next<DST>(dst))
            Writer::Write(dst, WithPeculiarities<DST>(Read(src)));
    }

    static void ConvertRowPair(Cursor src, ptrdiff_t srcStride, Cursor dst, ptrdiff_t dstStride, int32_t blocks)
    {
        for (; blocks > 0; --blocks, src = Next<SRC>(src), dst = Next<DST>(dst)) {
            // Both reads come before any write, which lets the compiler see that the rows share their chroma.
            const auto upperRead = Read(src);
            const auto lowerRead = Read(Below(src, srcStride));
            const auto upper = Convert(upperRead, lowerRead);
            Writer::Write(dst, upper);
            const auto lower = Convert(lowerRead, upperRead);
            Writer::Write(Below(dst, dstStride), lower);
            // A 4:2:0 destination has one chroma row for the two, so it is written once. With
            // MEAN_CHROMA both blocks hold the same sums and the choice makes no difference;
            // otherwise each has the chroma of its own row.
            if constexpr (DST.GetLayout().Is420())
                Writer::WriteChroma(dst, DST.Has(LOWER_CHROMA) ? lower : upper);
        }
    }
};

template <typename L, size_t PAIR_INDEX>
constexpr Kernel KernelOfPair()
{
    // Copies never reach a kernel, as ConvertPicture handles them first. The constexpr branch also
    // keeps PairKernel from being instantiated for them.
    if constexpr (PAIRS[PAIR_INDEX].IsCopy())
        return nullptr;
    else
        return &PairKernel<L, PAIR_INDEX>::Run;
}

template <typename L>
constexpr KernelSet MakeKernelSet(const char* name)
{
    // The adapter's tiles are sized by MAX_BLOCK_WIDTH, so a wider register would make kernels run
    // past their rows.
    static_assert(sizeof(typename L::Bytes) <= MAX_BLOCK_WIDTH);
    return [name]<size_t... INDEX>(std::index_sequence<INDEX...>)
    {
        // The indices expand in the order of PAIRS, which KernelSet::Of relies on when it turns a
        // pair's address into an index. The block width is the register's size in bytes, 32 for
        // AVX2.
        return KernelSet{name, sizeof(typename L::Bytes), {KernelOfPair<L, INDEX>()...}};
    }
    (std::make_index_sequence<PAIR_COUNT>());
}

} // namespace imageconvert
