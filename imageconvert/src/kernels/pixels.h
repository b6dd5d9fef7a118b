// A reader and a writer of blocks for each family of formats.
#pragma once

#include "kernels/colour.h"
#include "pairs.h"

namespace imageconvert {

// Where a block lies in each plane. The two rows of a pair have the same chroma.
struct Cursor {
    uint8_t* pixels;
    uint8_t* chroma[2];
};

template <typename L, Layout F, Family = F.family>
struct Pixels;

template <typename L, Layout F>
struct Pixels<L, F, Family::ByteRgb> {
    static constexpr bool HAS_ALPHA = F.order.alpha != ByteOrder::ABSENT;

    static Rgb<L> Read(const Cursor& cursor)
    {
        const auto bytes = L::template LoadChannels<F.pixelBytes>(cursor.pixels);
        Rgb<L> rgb{bytes.at[F.order.red], bytes.at[F.order.green], bytes.at[F.order.blue], Opaque<L>()};
        if constexpr (HAS_ALPHA)
            rgb.alpha = bytes.at[F.order.alpha];
        return rgb;
    }

    static void Write(const Cursor& cursor, const Rgb<L>& rgb)
    {
        Channels<L, F.pixelBytes> bytes;
        bytes.at[F.order.red] = rgb.red;
        bytes.at[F.order.green] = rgb.green;
        bytes.at[F.order.blue] = rgb.blue;
        if constexpr (HAS_ALPHA)
            bytes.at[F.order.alpha] = rgb.alpha;
        L::StoreChannels(cursor.pixels, bytes);
    }
};

// Works on the two bytes of a pixel apart. Low byte: gggbbbbb. High byte: rrrrrggg, or 0rrrrrgg with five green bits.
template <typename L, Layout F>
struct Pixels<L, F, Family::WordRgb> {
    using Bytes = typename L::Bytes;
    static constexpr uint8_t TOP_5_BITS = 0xF8;
    static constexpr int SPARE_BITS = 6 - F.greenBits;
    static constexpr uint8_t GREEN_MASK = uint8_t(0xFF << (8 - F.greenBits));

    // Repeats the top bits of a field in the bits below it.
    template <int FILLED_BITS>
    static Bytes Widen(Bytes field)
    {
        return field | field >> (8 - FILLED_BITS);
    }

    static Rgb<L> Read(const Cursor& cursor)
    {
        const auto bytes = L::template LoadChannels<2>(cursor.pixels);
        const Bytes low = bytes.at[0];
        const Bytes high = bytes.at[1] << SPARE_BITS;
        const Bytes green = (high << 5 | low >> (3 - SPARE_BITS)) & GREEN_MASK;
        // Most fields get fewer bits than they have room for, so white does not come out as 255 throughout.
        return {Widen<2 - SPARE_BITS>(high & TOP_5_BITS), Widen<2>(green), Widen<3 - SPARE_BITS>(low << 3),
                Opaque<L>()};
    }

    static void Write(const Cursor& cursor, const Rgb<L>& rgb)
    {
        const Bytes low = (rgb.green & GREEN_MASK) << (3 - SPARE_BITS) | rgb.blue >> 3;
        const Bytes high = (rgb.red & TOP_5_BITS) >> SPARE_BITS | rgb.green >> (5 + SPARE_BITS);
        L::StoreChannels(cursor.pixels, Channels<L, 2>{low, high});
    }
};

template <typename L, Layout F>
struct Pixels<L, F, Family::PackedYuv> {
    static Yuv<L> Read(const Cursor& cursor)
    {
        const auto bytes = L::template LoadChannels<2>(cursor.pixels);
        return {bytes.at[0], Even<L>(bytes.at[1]), Odd<L>(bytes.at[1])};
    }

    static void Write(const Cursor& cursor, const Yuv<L>& yuv)
    {
        L::StoreChannels(cursor.pixels, Channels<L, 2>{yuv.y, Merge<L>(yuv.u, yuv.v)});
    }
};

// The 4:2:0 formats write luma with every row, and chroma apart from it, once for a pair of rows.
template <typename L>
struct LumaPlane {
    static void Write(const Cursor& cursor, const Yuv<L>& yuv) { Store<L>(cursor.pixels, yuv.y); }
};

template <typename L, Layout F>
struct Pixels<L, F, Family::PlanarYuv> : LumaPlane<L> {
    static Yuv<L> Read(const Cursor& cursor)
    {
        return {Load<L>(cursor.pixels), L::LoadWidened(cursor.chroma[0]), L::LoadWidened(cursor.chroma[1])};
    }

    static void WriteChroma(const Cursor& cursor, const Yuv<L>& yuv)
    {
        L::StoreNarrowed(cursor.chroma[0], yuv.u);
        L::StoreNarrowed(cursor.chroma[1], yuv.v);
    }
};

template <typename L, Layout F>
struct Pixels<L, F, Family::SemiPlanarYuv> : LumaPlane<L> {
    static Yuv<L> Read(const Cursor& cursor)
    {
        const auto chroma = Load<L>(cursor.chroma[0]);
        const auto first = Even<L>(chroma);
        const auto second = Odd<L>(chroma);
        return {Load<L>(cursor.pixels), F.vFirst ? second : first, F.vFirst ? first : second};
    }

    static void WriteChroma(const Cursor& cursor, const Yuv<L>& yuv)
    {
        Store<L>(cursor.chroma[0], F.vFirst ? Merge<L>(yuv.v, yuv.u) : Merge<L>(yuv.u, yuv.v));
    }
};

} // namespace imageconvert
