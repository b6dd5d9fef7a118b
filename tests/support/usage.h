// What this process holds, for finding leaks.
#pragma once

#include <cstdint>
#include <map>
#include <windows.h>

namespace test {

int ThreadCount();
int KernelHandleCount();
// Under Wine the kernel handles of a quiet process may differ from one quiet moment to the next by a few, up and down:
// events, none of them made by Korvel. Measured under Wine 8: none after 200 loads of the library or twelve panels, one
// after a 20-second video wall in one run of three. A comparison allows this many, so it takes more rounds than this
// for a leak of one handle a round to show.
inline constexpr int kKernelHandleNoise = 4;
// Device contexts, pens, brushes, fonts, bitmaps and regions; and the same by GetObjectType's OBJ_ values. Neither
// counts the window device contexts that Wine keeps for reuse after their release, nor their regions (see usage.cpp);
// the map holds their number apart, under kKeptWindowDC.
inline constexpr DWORD kKeptWindowDC = 0x10000;
int GdiObjectCount();
std::map<DWORD, int> GdiObjectsByType();
int FreeTlsSlotCount();
// Allocated blocks, over all heaps.
int64_t HeapBytes();
// The same for malloc and new alone.
int64_t RuntimeHeapBytes();
// Reserved or committed; the stacks of threads show here.
int64_t AddressSpaceBytes();
// The largest region that is neither, where one more large allocation would go.
int64_t LargestFreeRegionBytes();
// All that is neither, up to the highest address a program may use.
int64_t FreeAddressSpaceBytes();

} // namespace test
