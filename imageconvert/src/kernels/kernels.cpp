#include "kernels/kernels.h"

namespace imageconvert {
namespace {

constexpr const KernelSet* CONVERT_KERNELS[] = {&SCALAR_KERNELS, &SSE2_KERNELS, &AVX2_KERNELS};

} // namespace

std::span<const KernelSet* const> UsableKernelSets()
{
    // The whole library is built for SSE2, so only AVX2 is in question.
    __builtin_cpu_init();
    const std::span all(CONVERT_KERNELS);
    return all.first(__builtin_cpu_supports("avx2") ? all.size() : all.size() - 1);
}

} // namespace imageconvert
