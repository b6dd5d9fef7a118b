// Every supported pair of formats, and how it departs from the rules. Callers may rely on each of these peculiarities,
// so none is to be tidied away.
//
// The rules, which hold where a line says nothing:
//   - Channels lie where the format's name puts them; a 16-bit pixel has red in its high field.
//   - Alpha is the source's, or 255 where the source has none.
//   - Chroma comes from the left pixel of a pair and the upper row of a pair of rows.
//   - The stride of a packed plane counts pixels, and all chroma planes go by the stride of plane 1.
//   - The source's flip is ignored.
#pragma once

#include "formats.h"

#include <iterator>

namespace imageconvert {

enum Peculiarity : unsigned {
    CROSSED_RB = 1 << 0,     // red and blue change places: a 16-bit pixel has red in its low field
    CROSSED_UV = 1 << 1,     // U and V change places
    ALPHA_ZERO = 1 << 2,     // alpha is written as 0
    LOWER_CHROMA = 1 << 3,   // chroma comes from the lower row
    MEAN_CHROMA = 1 << 4,    // chroma is the mean of 2x2 pixels, and the weights have 8 bits instead of 10
    BYTE_STRIDE = 1 << 5,    // the stride of the packed plane counts bytes
    LUMA_STRIDE = 1 << 6,    // chroma goes by the stride of plane 0, halved where U and V have a plane each
    SHORT_IS_TIGHT = 1 << 7, // a stride below the width stands for rows without padding
    FLIPS = 1 << 8,          // rows are written bottom-up if the source asks for it
    NOT_IN_PLACE = 1 << 9,   // a destination that is one of the source's planes is refused
};

struct Side {
    CONVERT_FORMAT format;
    unsigned peculiarities = 0;

    constexpr bool Has(Peculiarity peculiarity) const { return (peculiarities & peculiarity) != 0; }
    constexpr const Layout& GetLayout() const { return LAYOUTS[format]; }
};

struct Pair {
    Side src;
    Side dst;

    constexpr bool IsCopy() const { return src.format == dst.format; }

    // The columns and rows that share their chroma on either side, and so are converted together.
    constexpr int CellWidth() const { return src.GetLayout().IsRgb() && dst.GetLayout().IsRgb() ? 1 : 2; }
    constexpr int CellHeight() const { return src.GetLayout().Is420() || dst.GetLayout().Is420() ? 2 : 1; }
};

inline constexpr Pair PAIRS[] = {
    {{ARGB, SHORT_IS_TIGHT}, {ARGB, SHORT_IS_TIGHT}},
    {{ARGB}, {BGRA}},
    {{ARGB}, {RGB}},
    {{ARGB}, {YUV420P, LUMA_STRIDE}},
    {{ARGB}, {YUYV422}},
    {{ARGB}, {RGB565, CROSSED_RB}},
    {{ARGB}, {NV12}},
    {{ARGB}, {RGB555, CROSSED_RB}},
    {{ARGB}, {BGR24}},
    {{ARGB}, {NV21}},

    {{BGRA}, {ARGB}},
    {{BGRA, SHORT_IS_TIGHT}, {BGRA, SHORT_IS_TIGHT}},
    {{BGRA}, {RGB}},
    {{BGRA}, {YUV420P, LUMA_STRIDE}},
    {{BGRA}, {YUYV422}},
    {{BGRA}, {RGB565, CROSSED_RB}},
    {{BGRA}, {NV12}},
    {{BGRA}, {RGB555, CROSSED_RB}},
    {{BGRA}, {BGR24}},
    {{BGRA}, {NV21}},

    {{RGB}, {ARGB}},
    {{RGB}, {BGRA, ALPHA_ZERO}},
    {{RGB, SHORT_IS_TIGHT}, {RGB, SHORT_IS_TIGHT}},
    {{RGB, CROSSED_RB}, {YUV420P, CROSSED_UV | MEAN_CHROMA}},
    {{RGB}, {YUYV422}},
    {{RGB}, {RGB565, CROSSED_RB}},
    {{RGB}, {NV12}},
    {{RGB}, {RGB555, CROSSED_RB}},
    {{RGB}, {BGR24}},
    {{RGB}, {NV21}},

    {{YUV420P}, {ARGB}},
    {{YUV420P}, {BGRA, ALPHA_ZERO | FLIPS}},
    {{YUV420P}, {RGB, BYTE_STRIDE | FLIPS}},
    {{YUV420P, LUMA_STRIDE}, {YUV420P, LUMA_STRIDE}},
    {{YUV420P}, {YUYV422}},
    {{YUV420P, CROSSED_UV}, {RGB565}},
    {{YUV420P, LUMA_STRIDE | SHORT_IS_TIGHT}, {NV12, LUMA_STRIDE | SHORT_IS_TIGHT}},
    {{YUV420P, CROSSED_UV}, {RGB555}},
    {{YUV420P}, {BGR24, BYTE_STRIDE | FLIPS}},
    {{YUV420P, LUMA_STRIDE | SHORT_IS_TIGHT}, {NV21, LUMA_STRIDE | SHORT_IS_TIGHT}},

    {{YUYV422}, {ARGB}},
    {{YUYV422}, {BGRA}},
    {{YUYV422}, {RGB}},
    {{YUYV422}, {YUV420P}},
    {{YUYV422, SHORT_IS_TIGHT}, {YUYV422, SHORT_IS_TIGHT}},
    {{YUYV422}, {RGB565, CROSSED_RB}},
    {{YUYV422}, {NV12, LOWER_CHROMA | LUMA_STRIDE}},
    {{YUYV422}, {RGB555, CROSSED_RB}},
    {{YUYV422}, {BGR24}},
    {{YUYV422}, {NV21, LOWER_CHROMA | LUMA_STRIDE}},

    {{RGB565}, {ARGB}},
    {{RGB565}, {BGRA, ALPHA_ZERO}},
    {{RGB565}, {RGB}},
    {{RGB565, CROSSED_RB}, {YUV420P, CROSSED_UV}},
    {{RGB565}, {YUYV422}},
    {{RGB565, SHORT_IS_TIGHT}, {RGB565, SHORT_IS_TIGHT}},
    {{RGB565}, {NV12}},
    {{RGB565}, {RGB555, CROSSED_RB}},
    {{RGB565}, {BGR24}},
    {{RGB565}, {NV21}},

    {{NV12}, {ARGB}},
    {{NV12}, {BGRA, ALPHA_ZERO}},
    {{NV12}, {RGB}},
    {{NV12, LUMA_STRIDE}, {YUV420P, LUMA_STRIDE}},
    {{NV12}, {YUYV422, NOT_IN_PLACE}},
    {{NV12, CROSSED_UV}, {RGB565}},
    {{NV12, LUMA_STRIDE}, {NV12, LUMA_STRIDE}},
    {{NV12, CROSSED_UV}, {RGB555}},
    {{NV12}, {BGR24}},
    {{NV12, LUMA_STRIDE | SHORT_IS_TIGHT}, {NV21, LUMA_STRIDE | SHORT_IS_TIGHT}},

    {{RGB555}, {ARGB}},
    {{RGB555}, {BGRA, ALPHA_ZERO}},
    {{RGB555}, {RGB}},
    {{RGB555, CROSSED_RB}, {YUV420P, CROSSED_UV | LUMA_STRIDE}},
    {{RGB555}, {YUYV422}},
    {{RGB555, SHORT_IS_TIGHT}, {RGB565, CROSSED_RB | SHORT_IS_TIGHT}},
    {{RGB555}, {NV12}},
    {{RGB555}, {BGR24}},
    {{RGB555}, {NV21}},

    {{NV21}, {ARGB}},
    {{NV21}, {BGRA, ALPHA_ZERO}},
    {{NV21}, {RGB}},
    {{NV21, LUMA_STRIDE}, {YUV420P, LUMA_STRIDE}},
    {{NV21}, {YUYV422, NOT_IN_PLACE}},
    {{NV21, CROSSED_UV}, {RGB565}},
    {{NV21, LUMA_STRIDE | SHORT_IS_TIGHT}, {NV12, LUMA_STRIDE | SHORT_IS_TIGHT}},
    {{NV21, CROSSED_UV}, {RGB555}},
    {{NV21}, {BGR24}},
    {{NV21, LUMA_STRIDE}, {NV21, LUMA_STRIDE}},

    {{RGBA}, {YUV420P}},
};

constexpr size_t PAIR_COUNT = std::size(PAIRS);

// Indexed by source format * CONVERT_FORMAT_COUNT + destination format; null where the pair is not supported.
inline constexpr auto CONVERT_TABLE = [] {
    std::array<const Pair*, CONVERT_FORMAT_COUNT * CONVERT_FORMAT_COUNT> table{};
    for (const Pair& pair : PAIRS)
        table[pair.src.format * CONVERT_FORMAT_COUNT + pair.dst.format] = &pair;
    return table;
}();

constexpr const Pair* FindPair(int srcFormat, int dstFormat)
{
    return CONVERT_TABLE[srcFormat * CONVERT_FORMAT_COUNT + dstFormat];
}

} // namespace imageconvert
