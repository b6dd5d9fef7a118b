// Lanes of 32 pixels. This file alone is compiled for AVX2, and none of it runs on a processor without.
//
// AVX2 shuffles work within each half of a register, so the low halves hold the first 16 pixels of a block and the high
// halves the rest. Only loads and stores move bytes between halves.
#include "kernels/pairkernel.h"
#include "kernels/shuffles.h"

#include <immintrin.h>

namespace imageconvert {
namespace {

constexpr int HALF = 16;

// For each byte of a result, the byte of a half register that it takes.
using Pattern = std::array<uint8_t, 2 * HALF>;

template <typename Function>
constexpr Pattern MakePattern(Function byteAt)
{
    Pattern pattern{};
    for (int i = 0; i < 2 * HALF; ++i)
        pattern[i] = uint8_t(byteAt(i % HALF));
    return pattern;
}

constexpr Pattern RIFFLE = MakePattern([](int i) { return i / 2 + i % 2 * HALF / 2; });

// 16 pixels of three bytes fill three half registers, and byte C of pixel P lies at place (3 * P + C) % 16 of one of
// them. No two pixels have the same place, so a channel is a blend of the three and a single shuffle.
template <int C>
constexpr Pattern PLACE_OF_PIXEL = MakePattern([](int pixel) { return (3 * pixel + C) % HALF; });

// The inverse: 3 * 11 is 1 modulo 16.
template <int C>
constexpr Pattern PIXEL_AT_PLACE = MakePattern([](int place) { return (place - C + HALF) * 11 % HALF; });

template <int REMAINDER>
constexpr Pattern EVERY_THIRD = MakePattern([](int place) { return place % 3 == REMAINDER ? 0xFF : 0; });

struct Avx2 {
    using Bytes = uint8_t __attribute__((vector_size(32)));
    using Words = uint16_t __attribute__((vector_size(32)));
    using SignedWords = int16_t __attribute__((vector_size(32)));
    using Three = Channels<Avx2, 3>;

    static Bytes ZipLow(Bytes a, Bytes b) { return Bytes(_mm256_unpacklo_epi8(__m256i(a), __m256i(b))); }
    static Bytes ZipHigh(Bytes a, Bytes b) { return Bytes(_mm256_unpackhi_epi8(__m256i(a), __m256i(b))); }
    static Bytes Narrow(Words a, Words b) { return Bytes(_mm256_packus_epi16(__m256i(a), __m256i(b))); }
    static __m256i Constant(const Pattern& pattern) { return __m256i(Load<Avx2>(pattern.data())); }
    static __m128i LoadHalf(const uint8_t* memory) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory)); }

    static Bytes Shuffle(Bytes bytes, const Pattern& pattern)
    {
        return Bytes(_mm256_shuffle_epi8(__m256i(bytes), Constant(pattern)));
    }

    // Places 0, 3, 6... come from the first register named, 1, 4, 7... from the second, the rest from the third.
    template <int FIRST, int SECOND, int THIRD>
    static Bytes Blend(const Three& in)
    {
        const __m256i two = _mm256_blendv_epi8(__m256i(in.at[FIRST]), __m256i(in.at[SECOND]), Constant(EVERY_THIRD<1>));
        return Bytes(_mm256_blendv_epi8(two, __m256i(in.at[THIRD]), Constant(EVERY_THIRD<2>)));
    }

    static Three DeinterleaveThree(const Three& pixels)
    {
        return {Shuffle(Blend<0, 2, 1>(pixels), PLACE_OF_PIXEL<0>), Shuffle(Blend<1, 0, 2>(pixels), PLACE_OF_PIXEL<1>),
                Shuffle(Blend<2, 1, 0>(pixels), PLACE_OF_PIXEL<2>)};
    }

    static Three InterleaveThree(const Three& channels)
    {
        const Three placed{Shuffle(channels.at[0], PIXEL_AT_PLACE<0>), Shuffle(channels.at[1], PIXEL_AT_PLACE<1>),
                           Shuffle(channels.at[2], PIXEL_AT_PLACE<2>)};
        return {Blend<0, 1, 2>(placed), Blend<1, 2, 0>(placed), Blend<2, 0, 1>(placed)};
    }

    static Words LoadWidened(const uint8_t* memory) { return Words(_mm256_cvtepu8_epi16(LoadHalf(memory))); }

    static void StoreNarrowed(uint8_t* memory, Words words)
    {
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(__m256i(words)), _mm256_extracti128_si256(__m256i(words), 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(memory), bytes);
    }

    template <int N>
    static Channels<Avx2, N> LoadChannels(const uint8_t* memory)
    {
        Channels<Avx2, N> pixels;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
            pixels.at[i] = Bytes(_mm256_setr_m128i(LoadHalf(memory + i * HALF), LoadHalf(memory + (N + i) * HALF)));
        if constexpr (N == 3)
            return DeinterleaveThree(pixels);
        else
            return Deinterleave(pixels);
    }

    // Halves I and I + 1 in the order of memory, where all low halves come before the high ones.
    template <int I, int N>
    static Bytes TwoHalves(const Channels<Avx2, N>& pixels)
    {
        constexpr int SELECTOR = I / N | (2 + (I + 1) / N) << 4;
        return Bytes(_mm256_permute2x128_si256(__m256i(pixels.at[I % N]), __m256i(pixels.at[(I + 1) % N]), SELECTOR));
    }

    template <int N>
    static void StoreChannels(uint8_t* memory, const Channels<Avx2, N>& channels)
    {
        Channels<Avx2, N> pixels;
        if constexpr (N == 3)
            pixels = InterleaveThree(channels);
        else
            pixels = Interleave(channels);
        [&]<int... I>(std::integer_sequence<int, I...>)
        {
            (Store<Avx2>(memory + I * sizeof(Bytes), TwoHalves<2 * I>(pixels)), ...);
        }
        (std::make_integer_sequence<int, N>());
    }

    static SignedWords AddSaturated(SignedWords a, SignedWords b)
    {
        return SignedWords(_mm256_adds_epi16(__m256i(a), __m256i(b)));
    }

    static Bytes MergeClamped(SignedWords even, SignedWords odd)
    {
        return Shuffle(Narrow(Words(even), Words(odd)), RIFFLE);
    }
};

} // namespace

constinit const KernelSet AVX2_KERNELS = MakeKernelSet<Avx2>("AVX2");

} // namespace imageconvert
