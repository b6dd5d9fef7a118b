// What this process holds, for finding leaks.
#pragma once

#include <cstdint>
#include <map>
#include <windows.h>

namespace test {

int ThreadCount();
int KernelHandleCount();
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
