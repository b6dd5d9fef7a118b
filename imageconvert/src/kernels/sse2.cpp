// Lanes of 16 pixels, which every supported processor has.
#include "kernels/pairkernel.h"
#include "kernels/shuffles.h"

#include <emmintrin.h>

namespace imageconvert {
namespace {

struct Sse2 {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Words = uint16_t __attribute__((vector_size(16)));
    using SignedWords = int16_t __attribute__((vector_size(16)));

    static Bytes ZipLow(Bytes a, Bytes b) { return Bytes(_mm_unpacklo_epi8(__m128i(a), __m128i(b))); }
    static Bytes ZipHigh(Bytes a, Bytes b) { return Bytes(_mm_unpackhi_epi8(__m128i(a), __m128i(b))); }
    // Reads the words as signed and saturates them to bytes: 0 to 255 pass unchanged, 256 to 32767
    // become 255, and words with the top bit set become 0. MergeClamped relies on this for its
    // clamping.
    static Bytes Narrow(Words a, Words b) { return Bytes(_mm_packus_epi16(__m128i(a), __m128i(b))); }
    // Brings bytes 8 to 15 down to where ZipLow reads them.
    static Bytes HighHalf(Bytes bytes) { return Bytes(_mm_unpackhi_epi64(__m128i(bytes), __m128i(bytes))); }

    static Words LoadWidened(const uint8_t* memory) { return Words(ZipLow(Bytes(_mm_loadu_si64(memory)), Bytes{})); }
    // Only 8 bytes are written, one chroma sample for every two of the 16 pixels.
    static void StoreNarrowed(uint8_t* memory, Words words) { _mm_storeu_si64(memory, __m128i(Narrow(words, words))); }

    // The middle of three registers lies inside the second.
    static Channels<Sse2, 3> ZipThree(const Channels<Sse2, 3>& in)
    {
        // The 48 bytes split at byte 24, which is byte 8 of in.at[1], so that register gives its
        // low half to the first part and its high half to the second.
        return {ZipLow(in.at[0], HighHalf(in.at[1])), ZipLow(HighHalf(in.at[0]), in.at[2]),
                ZipLow(in.at[1], HighHalf(in.at[2]))};
    }

    template <int N>
    static Channels<Sse2, N> LoadChannels(const uint8_t* memory)
    {
        Channels<Sse2, N> pixels;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
            pixels.at[i] = Load<Sse2>(memory + i * sizeof(Bytes));
        // Each ZipThree moves byte p to 2p, less 47 from byte 24 on. Byte 3, the first channel of
        // pixel 1, goes to 6, 12, 24 and then 1, right behind that of pixel 0.
        if constexpr (N == 3)
            return ZipThree(ZipThree(ZipThree(ZipThree(pixels))));
        else
            return Deinterleave(pixels);
    }

    template <int N>
    static void StoreChannels(uint8_t* memory, const Channels<Sse2, N>& channels)
    {
        Channels<Sse2, N> pixels;
        if constexpr (N == 3)
            pixels = Unzip(Unzip(Unzip(Unzip(channels))));
        else
            pixels = Interleave(channels);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
            Store<Sse2>(memory + i * sizeof(Bytes), pixels.at[i]);
    }

    static SignedWords AddSaturated(SignedWords a, SignedWords b)
    {
        return SignedWords(_mm_adds_epi16(__m128i(a), __m128i(b)));
    }

    static Bytes MergeClamped(SignedWords even, SignedWords odd)
    {
        // Narrowing leaves eight even results below eight odd ones; zipping the two halves
        // restores pixel order: even 0, odd 0, even 1, odd 1.
        const Bytes clamped = Narrow(Words(even), Words(odd));
        return ZipLow(clamped, HighHalf(clamped));
    }
};

} // namespace

constinit const KernelSet SSE2_KERNELS = MakeKernelSet<Sse2>("SSE2");

} // namespace imageconvert
