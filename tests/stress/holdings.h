// What the process holds at a quiet moment, to compare with an earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <windows.h>
#include "support/usage.h"

namespace stress {

struct Holdings {
    // Without the window device contexts that Wine keeps for reuse; those are keptWindowDCs (see support/usage.h).
    int handles = 0, threads = 0, gdiObjects = 0, keptWindowDCs = 0;
    std::map<DWORD, int> gdiObjectsByType; // by GetObjectType's OBJ_ values
    // All heaps, and malloc and new alone: what Korvel and the host allocate.
    int64_t heapBytes = 0, runtimeHeapBytes = 0, addressSpaceBytes = 0;
};

Holdings Measure();
std::string Describe(const Holdings& holdings);

// Waits for the handles, threads and GDI objects to come down to the warm level, since threads and the handles of
// a driver's threads take a moment to go after the last port closes. Gives the last measurement.
Holdings SettleTo(const Holdings& warm, uint32_t timeoutMs);

// The warm level of one seed differs between runs as much as the kernel handles of a quiet process do from one moment
// to the next (see support/usage.h); the host must not add its own (see the wall's locks). The GDI objects in use stay
// put. A leak of one object for each port opened or each window changed would be hundreds.
inline constexpr int kHandleNoise = test::kKernelHandleNoise, kGdiObjectNoise = 4;

// What is above the warm level and its noise, as text; empty when nothing is.
std::string Excess(const Holdings& now, const Holdings& warm);

} // namespace stress
