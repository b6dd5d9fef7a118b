#include "support/usage.h"

#include <algorithm>
#include <malloc.h>
#include <vector>
#include <platform/handles.h>
#include <tlhelp32.h>

namespace test {
namespace {

int64_t AllocatedBytes(HANDLE heap)
{
    int64_t bytes = 0;
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);)
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            bytes += entry.cbData;
    HeapUnlock(heap);
    return bytes;
}

// A device context that GetDC gave and ReleaseDC took back is not deleted: Wine keeps it, with its visible region, to
// give out again. It makes another pair when none that it keeps is free for the window: while it keeps fewer than 64,
// whenever each belongs to another window that still lives, and after that whenever more are in use at once than ever
// before. It deletes none, not even when their windows go. So a process that draws into many windows from many
// threads gains a pair now and then for a long while, and nothing that it can call gives them back. GDI refuses such a
// context (GetClipBox gives ERROR) until it is given out again; one in use, or one from CreateCompatibleDC, it never
// refuses.
int KeptWindowDCs(int regions)
{
    int kept = 0;
    RECT box;
    for (uintptr_t index = 1; index <= UINT16_MAX; ++index)
        if (const auto dc = reinterpret_cast<HDC>(index); GetObjectType(dc) == OBJ_DC && GetClipBox(dc, &box) == ERROR)
            ++kept;
    return std::min(kept, regions);
}

// Adds up the sizes of the regions that are free, or those that are not.
int64_t RegionBytes(bool free, bool largestOnly = false)
{
    int64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region); at += region.RegionSize)
        if ((region.State == MEM_FREE) == free) {
            const auto size = static_cast<int64_t>(region.RegionSize);
            bytes = largestOnly ? std::max(bytes, size) : bytes + size;
        }
    return bytes;
}

} // namespace

int ThreadCount()
{
    const platform::UniqueHandle snapshot = platform::AdoptFile(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread))
        count += thread.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of four, so try them.
int KernelHandleCount()
{
    constexpr uintptr_t kStep = 4, kLongestGap = 1024 * kStep;
    int count = 0;
    DWORD flags = 0;
    for (uintptr_t value = kStep, last = 0; value < last + kLongestGap; value += kStep) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            last = value;
        }
    }
    return count;
}

// Wine's GetGuiResources always says 0 too. The low word of a handle is its index, and is accepted by itself.
std::map<DWORD, int> GdiObjectsByType()
{
    std::map<DWORD, int> counts;
    for (uintptr_t index = 1; index <= UINT16_MAX; ++index)
        if (const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index)))
            ++counts[type];
    // The kept contexts are found in a scan of their own, after the count: asking a context for its clip box can make
    // a GDI object, which a single scan would then count.
    if (const int kept = KeptWindowDCs(counts[OBJ_REGION])) {
        counts[OBJ_DC] -= kept;
        counts[OBJ_REGION] -= kept;
        counts[kKeptWindowDC] = kept;
    }
    return counts;
}

int GdiObjectCount()
{
    int count = 0;
    for (const auto& [type, objects] : GdiObjectsByType())
        if (type != kKeptWindowDC)
            count += objects;
    return count;
}

int FreeTlsSlotCount()
{
    std::vector<DWORD> slots;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        slots.push_back(slot);
    std::ranges::for_each(slots, TlsFree);
    return static_cast<int>(slots.size());
}

int64_t HeapBytes()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
    GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    int64_t bytes = 0;
    for (const HANDLE heap : heaps)
        bytes += AllocatedBytes(heap);
    return bytes;
}

int64_t RuntimeHeapBytes()
{
    return AllocatedBytes(reinterpret_cast<HANDLE>(_get_heap_handle()));
}

int64_t AddressSpaceBytes()
{
    return RegionBytes(false);
}

int64_t LargestFreeRegionBytes()
{
    return RegionBytes(true, true);
}

int64_t FreeAddressSpaceBytes()
{
    return RegionBytes(true);
}

} // namespace test
