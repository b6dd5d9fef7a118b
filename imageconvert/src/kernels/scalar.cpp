// The plain lanes, one pair of pixels wide. They say what each operation means, and the others are tested against them.
#include "kernels/pairkernel.h"

#include <algorithm>

namespace imageconvert {
namespace {

// One register covers a pair of pixels: two bytes, or a single word for the chroma sample that the
// pair shares.
struct Scalar {
    using Bytes = uint8_t __attribute__((vector_size(2)));
    using Words = uint16_t __attribute__((vector_size(2)));
    using SignedWords = int16_t __attribute__((vector_size(2)));

    static Words LoadWidened(const uint8_t* memory) { return Words{*memory}; }
    static void StoreNarrowed(uint8_t* memory, Words words) { *memory = uint8_t(words[0]); }

    template <int N>
    static Channels<Scalar, N> LoadChannels(const uint8_t* memory)
    {
        Channels<Scalar, N> channels;
        // Channel i takes byte i of the first pixel and byte N + i of the second: with N = 3,
        // channel 1 reads memory[1] and memory[4].
        for (int i = 0; i < N; ++i)
            channels.at[i] = Bytes{memory[i], memory[N + i]};
        return channels;
    }

    template <int N>
    static void StoreChannels(uint8_t* memory, const Channels<Scalar, N>& channels)
    {
        for (int i = 0; i < N; ++i) {
            memory[i] = channels.at[i][0];
            memory[N + i] = channels.at[i][1];
        }
    }

    static SignedWords AddSaturated(SignedWords a, SignedWords b)
    {
        // Both operands are promoted to int, so the sum cannot wrap before it is clamped: 30000 +
        // 10000 gives 40000, then 32767.
        return SignedWords{int16_t(std::clamp(a[0] + b[0], INT16_MIN, INT16_MAX))};
    }

    // The even word becomes the first pixel's byte and the odd word the second's; -5 ends as 0 and
    // 300 as 255.
    static Bytes MergeClamped(SignedWords even, SignedWords odd) { return Bytes{Clamp(even[0]), Clamp(odd[0])}; }

    static uint8_t Clamp(int value) { return uint8_t(std::clamp(value, 0, UINT8_MAX)); }
};

} // namespace

constinit const KernelSet SCALAR_KERNELS = MakeKernelSet<Scalar>("scalar");

} // namespace imageconvert
