// The arithmetic between RGB and studio-range YUV, in fixed point that fits 16-bit lanes.
#pragma once

#include "kernels/block.h"

namespace imageconvert {

constexpr int BLACK_LUMA = 16;
constexpr int NEUTRAL_CHROMA = 128;

// From YUV to RGB, in 64ths.
constexpr int RGB_FRACTION_BITS = 6;
constexpr int LUMA_GAIN = 74;
constexpr int RED_PER_V = 102;
constexpr int GREEN_PER_U = -25;
constexpr int GREEN_PER_V = -52;
constexpr int BLUE_PER_U = 129;

template <typename L>
Rgb<L> ToRgb(const Yuv<L>& yuv)
{
    using Words = typename L::Words;
    using Signed = typename L::SignedWords;
    const Signed even = Signed(Times<LUMA_GAIN, L>(Even<L>(yuv.y)));
    const Signed odd = Signed(Times<LUMA_GAIN, L>(Odd<L>(yuv.y)));

    // The offsets of Y, U and V all go into the chroma term, which up to four pixels share.
    const auto channel = [&](Words weightedChroma, int weight) {
        const Signed chroma = Signed(weightedChroma - uint16_t(weight * NEUTRAL_CHROMA + LUMA_GAIN * BLACK_LUMA));
        // Bright blue exceeds 16 bits. Saturating there changes nothing, since it is clamped to 255 either way.
        return L::MergeClamped(L::AddSaturated(even, chroma) >> RGB_FRACTION_BITS,
                               L::AddSaturated(odd, chroma) >> RGB_FRACTION_BITS);
    };
    return {channel(Times<RED_PER_V, L>(yuv.v), RED_PER_V),
            channel(Times<GREEN_PER_U, L>(yuv.u) + Times<GREEN_PER_V, L>(yuv.v), GREEN_PER_U + GREEN_PER_V),
            channel(Times<BLUE_PER_U, L>(yuv.u), BLUE_PER_U), Opaque<L>()};
}

// From RGB to one channel of YUV, in 1024ths.
struct Weights {
    int red, green, blue, bias;
};

constexpr int LUMA_BIAS = BLACK_LUMA * 1024;
constexpr int CHROMA_BIAS = NEUTRAL_CHROMA * 1024;
constexpr int ROUNDING = 1024 / 2;

constexpr Weights Y_10BIT{263, 516, 100, LUMA_BIAS + ROUNDING};
constexpr Weights U_10BIT{-151, -297, 449, CHROMA_BIAS + ROUNDING};
constexpr Weights V_10BIT{449, -376, -72, CHROMA_BIAS + ROUNDING};

// These are 256ths and round down. Those of chroma apply to sums of four pixels, which makes them 1024ths as they are.
constexpr Weights Y_8BIT{66 * 4, 129 * 4, 25 * 4, LUMA_BIAS};
constexpr Weights U_8BIT{-38, -74, 112, CHROMA_BIAS};
constexpr Weights V_8BIT{112, -94, -18, CHROMA_BIAS};

// One colour for each pair of pixels.
template <typename L>
struct PairColours {
    typename L::Words red, green, blue;

    PairColours operator+(const PairColours& other) const
    {
        return {red + other.red, green + other.green, blue + other.blue};
    }
};

template <typename L>
PairColours<L> LeftPixels(const Rgb<L>& rgb)
{
    return {Even<L>(rgb.red), Even<L>(rgb.green), Even<L>(rgb.blue)};
}

template <typename L>
PairColours<L> RightPixels(const Rgb<L>& rgb)
{
    return {Odd<L>(rgb.red), Odd<L>(rgb.green), Odd<L>(rgb.blue)};
}

template <Weights W, typename L>
typename L::Words WrappingSum(const PairColours<L>& colours)
{
    return Times<W.red, L>(colours.red) + Times<W.green, L>(colours.green) + Times<W.blue, L>(colours.blue) +
           uint16_t(W.bias);
}

// The weighted sum needs 18 bits, so the two lowest bits of the weights are summed apart. What is left fits a lane,
// and negative terms may wrap on the way there.
template <Weights W, typename L>
typename L::Words Weigh(const PairColours<L>& colours)
{
    constexpr Weights HIGH{W.red >> 2, W.green >> 2, W.blue >> 2, W.bias >> 2};
    constexpr Weights LOW{W.red & 3, W.green & 3, W.blue & 3, W.bias & 3};
    return (WrappingSum<HIGH>(colours) + (WrappingSum<LOW>(colours) >> 2)) >> 8;
}

template <Weights W, typename L>
typename L::Bytes Luma(const Rgb<L>& rgb)
{
    return Merge<L>(Weigh<W>(LeftPixels(rgb)), Weigh<W>(RightPixels(rgb)));
}

template <typename L>
Yuv<L> ToYuv(const Rgb<L>& rgb)
{
    return {Luma<Y_10BIT>(rgb), Weigh<U_10BIT>(LeftPixels(rgb)), Weigh<V_10BIT>(LeftPixels(rgb))};
}

// The same in the 8-bit form, with the mean chroma of this row and the other of its pair.
template <typename L>
Yuv<L> ToYuvWithMeanChroma(const Rgb<L>& rgb, const Rgb<L>& other)
{
    const PairColours<L> sums = LeftPixels(rgb) + RightPixels(rgb) + LeftPixels(other) + RightPixels(other);
    return {Luma<Y_8BIT>(rgb), Weigh<U_8BIT>(sums), Weigh<V_8BIT>(sums)};
}

} // namespace imageconvert
