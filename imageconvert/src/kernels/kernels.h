// The conversion kernels: a set of them for each instruction set, all of which give the same bytes.
#pragma once

#include "pairs.h"

#include <span>

namespace imageconvert {

// The width is a multiple of the set's block width, and the height one of the pair's cell height.
using Kernel = void (*)(const Planes& src, const Planes& dst, int32_t width, int32_t height);

constexpr int32_t MAX_BLOCK_WIDTH = 32;

struct KernelSet {
    const char* name;
    int32_t blockWidth;
    std::array<Kernel, PAIR_COUNT> kernels; // in the order of PAIRS; null for the copies, which need none

    Kernel Of(const Pair& pair) const { return kernels[&pair - PAIRS]; }
};

extern const KernelSet SCALAR_KERNELS;
extern const KernelSet SSE2_KERNELS;
extern const KernelSet AVX2_KERNELS;

// The sets that this processor can run, from the scalar one to the fastest.
std::span<const KernelSet* const> UsableKernelSets();

} // namespace imageconvert
