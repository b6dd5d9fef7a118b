// A block is as many pixels of a row as a register has bytes, held as one register for each channel.
//
// The kernels are templates over a type L, the lanes of one instruction set. It provides:
//   Bytes, Words, SignedWords    a register, seen as a byte for each pixel or as 16 bits for each pair of pixels
//   LoadWidened, StoreNarrowed   a byte in memory for each word
//   LoadChannels<N>              from pixels of N bytes in memory
//   StoreChannels                and back
//   AddSaturated                 of signed words
//   MergeClamped                 the words of the even and of the odd pixels as bytes
//
// Each L lives in the unnamed namespace of its source file and every function here depends on it, so that the linker
// can never put code for a wider instruction set in the place of that for a narrower one.
#pragma once

#include <cstdint>
#include <cstring>

namespace imageconvert {

// The bytes of a block's pixels by their place in the pixel.
template <typename L, int N>
struct Channels {
    typename L::Bytes at[N];
};

template <typename L>
struct Rgb {
    typename L::Bytes red, green, blue, alpha;
};

template <typename L>
struct Yuv {
    typename L::Bytes y;
    typename L::Words u, v;
};

template <typename L>
typename L::Bytes Opaque()
{
    return ~typename L::Bytes{};
}

template <typename L>
typename L::Bytes Load(const uint8_t* memory)
{
    typename L::Bytes bytes;
    std::memcpy(&bytes, memory, sizeof bytes);
    return bytes;
}

template <typename L>
void Store(uint8_t* memory, typename L::Bytes bytes)
{
    std::memcpy(memory, &bytes, sizeof bytes);
}

template <typename L>
typename L::Words Even(typename L::Bytes bytes)
{
    return typename L::Words(bytes) & 0xFF;
}

template <typename L>
typename L::Words Odd(typename L::Bytes bytes)
{
    return typename L::Words(bytes) >> 8;
}

// Keeps the low 16 bits, which are the same for signed and unsigned words.
template <int FACTOR, typename L>
typename L::Words Times(typename L::Words words)
{
    auto factors = typename L::Words{} + uint16_t(FACTOR);
    // Hides the factor from GCC, which would put up to five shifts and additions in the place of one multiplication.
    constexpr bool IN_VECTOR_REGISTER = sizeof factors > sizeof(uint16_t);
    if constexpr (IN_VECTOR_REGISTER && (FACTOR < 0 || FACTOR > 2))
        asm("" : "+x"(factors));
    return words * factors;
}

// The inverse of Even and Odd, for words below 256.
template <typename L>
typename L::Bytes Merge(typename L::Words even, typename L::Words odd)
{
    return typename L::Bytes(even | odd << 8);
}

} // namespace imageconvert
