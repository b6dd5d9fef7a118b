// Between pixels and channels by perfect shuffles, within each 16 bytes of a register.
//
// Zip riffles the first half of N registers' bytes into the second half, and Unzip undoes that. One Zip interleaves two
// channels and two interleave four. With any N, four Zips turn 16 pixels into channels, so four Unzips turn them back.
//
// The lanes provide ZipLow and ZipHigh, which riffle the low or the high halves of two registers, and Narrow, which
// packs the words of two registers into one.
#pragma once

#include "kernels/block.h"

namespace imageconvert {

template <typename L>
Channels<L, 2> Zip(const Channels<L, 2>& in)
{
    return {L::ZipLow(in.at[0], in.at[1]), L::ZipHigh(in.at[0], in.at[1])};
}

template <typename L>
Channels<L, 4> Zip(const Channels<L, 4>& in)
{
    return {L::ZipLow(in.at[0], in.at[2]), L::ZipHigh(in.at[0], in.at[2]), L::ZipLow(in.at[1], in.at[3]),
            L::ZipHigh(in.at[1], in.at[3])};
}

template <typename L, int N>
Channels<L, N> Unzip(const Channels<L, N>& in)
{
    const auto half = [&](int i) { return i < N ? Even<L>(in.at[i]) : Odd<L>(in.at[i - N]); };
    Channels<L, N> out;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
        out.at[i] = L::Narrow(half(2 * i), half(2 * i + 1));
    return out;
}

template <typename L>
Channels<L, 2> Interleave(const Channels<L, 2>& channels)
{
    return Zip(channels);
}

template <typename L>
Channels<L, 2> Deinterleave(const Channels<L, 2>& pixels)
{
    return Unzip(pixels);
}

template <typename L>
Channels<L, 4> Interleave(const Channels<L, 4>& channels)
{
    return Zip(Zip(channels));
}

template <typename L>
Channels<L, 4> Deinterleave(const Channels<L, 4>& pixels)
{
    return Unzip(Unzip(pixels));
}

} // namespace imageconvert
