// Whether the process has the address space for one more port or panel. A 32-bit host has two gigabytes, which the
// graphics driver, the host's own video and every port's thread and panel share. Where it runs out, drivers and hosts
// crash rather than fail, so a port refuses to open, or opens without a panel, while there is still some to spare.
#pragma once

#include <cstdint>

namespace Korvel {

struct AddressSpaceReserve {
    uint64_t totalBytes;
    uint64_t regionBytes; // the largest free region, where a large allocation would go
};

// What the host keeps: a player holds a few frames of up to 12 MiB and allocates them in one piece. A port's worker
// takes a thread stack of the host's default size, a panel a few megabytes more in the graphics driver, and the first
// panel some tens for the device.
inline constexpr AddressSpaceReserve kPortReserve{128ull << 20, 16ull << 20};
inline constexpr AddressSpaceReserve kPanelReserve{256ull << 20, 32ull << 20};

// Walks the address space until it has found the reserve, so a 64-bit process is answered at its first free region.
bool HasAddressSpaceBeyond(const AddressSpaceReserve& reserve);

} // namespace Korvel
