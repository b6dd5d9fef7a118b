/*
 * Adds up the free regions and tracks the largest one until both reach the reserve.
 */
#include "util/addressspace.h"

#include <algorithm>
#include <windows.h>

namespace Korvel {

bool HasAddressSpaceBeyond(const AddressSpaceReserve& reserve)
{
    uint64_t total = 0, largest = 0;
    MEMORY_BASIC_INFORMATION region;
    // Past the highest user address VirtualQuery gives 0, which ends the walk with the reserve not
    // found.
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region; at += region.RegionSize) {
        if (region.State != MEM_FREE)
            continue;
        total += region.RegionSize;
        largest = std::max<uint64_t>(largest, region.RegionSize);
        if (total >= reserve.totalBytes && largest >= reserve.regionBytes)
            return true;
    }
    return false;
}

} // namespace Korvel
