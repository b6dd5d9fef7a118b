// The barrier that keeps exceptions, in practice std::bad_alloc, out of the host and the system.
#pragma once

#include <cstdint>

namespace Korvel {

template <typename Work>
int32_t Guarded(int32_t resultOnException, Work work) noexcept
{
    try {
        return work();
    } catch (...) {
        return resultOnException;
    }
}

// For work that is best effort, or is tried again anyway.
template <typename Work>
void Guarded(Work work) noexcept
{
    try {
        work();
    } catch (...) {
    }
}

} // namespace Korvel
