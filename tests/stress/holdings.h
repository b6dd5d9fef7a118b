// What the process holds at a quiet moment, to compare with an earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <windows.h>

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

// Under Wine the count of a quiet process with every port closed differs from one quiet moment to the next by a
// few kernel handles, up and down, in runs of any length, and the warm level of one seed differs as much between runs.
// They are events, none of them made by Korvel; the host must not add its own (see the wall's locks). The GDI
// objects in use stay put. A leak of one object for each port opened or each window changed would be hundreds.
inline constexpr int kHandleNoise = 4, kGdiObjectNoise = 4;

// What is above the warm level and its noise, as text; empty when nothing is.
std::string Excess(const Holdings& now, const Holdings& warm);

} // namespace stress
