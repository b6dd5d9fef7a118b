/*
 * Measures what the process holds and compares it with an earlier, warm measurement. SettleTo
 * measures again until Excess finds nothing or the time is up, so its caller must ask Excess once
 * more to know which. The memory figures are measured and described but take no part in the
 * comparison.
 */
#include "stress/holdings.h"

#include "support/screen.h"
#include "support/usage.h"

namespace stress {

Holdings Measure()
{
    Holdings holdings;
    holdings.handles = test::KernelHandleCount();
    holdings.threads = test::ThreadCount();
    holdings.gdiObjectsByType = test::GdiObjectsByType();
    // Moved out of the map before the sum, so that neither the total nor the comparison by type
    // sees them.
    holdings.keptWindowDCs = holdings.gdiObjectsByType[test::kKeptWindowDC];
    holdings.gdiObjectsByType.erase(test::kKeptWindowDC);
    for (const auto& [type, count] : holdings.gdiObjectsByType)
        holdings.gdiObjects += count;
    holdings.heapBytes = test::HeapBytes();
    holdings.runtimeHeapBytes = test::RuntimeHeapBytes();
    holdings.addressSpaceBytes = test::AddressSpaceBytes();
    return holdings;
}

std::string Describe(const Holdings& holdings)
{
    constexpr double kMiB = 1 << 20;
    char text[240];
    std::snprintf(
        text, sizeof text,
        "%d handles, %d threads, %d GDI objects (and %d window DCs kept by Wine), heaps %.2f MiB (malloc %.2f "
        "MiB), address space %.1f MiB",
        holdings.handles, holdings.threads, holdings.gdiObjects, holdings.keptWindowDCs, holdings.heapBytes / kMiB,
        holdings.runtimeHeapBytes / kMiB, holdings.addressSpaceBytes / kMiB);
    return text;
}

Holdings SettleTo(const Holdings& warm, uint32_t timeoutMs)
{
    Holdings now = Measure();
    for (const ULONGLONG deadline = GetTickCount64() + timeoutMs; !Excess(now, warm).empty();) {
        if (GetTickCount64() > deadline)
            break;
        test::PumpMessages();
        Sleep(100);
        now = Measure();
    }
    return now;
}

std::string Excess(const Holdings& now, const Holdings& warm)
{
    std::string excess;
    // The noise decides whether to report, but the number given is the whole distance: with 10 GDI
    // objects warm and a noise of 4, 14 passes and 15 gives "5 GDI objects".
    const auto check = [&](const char* what, int value, int level, int noise) {
        if (value > level + noise)
            excess += (excess.empty() ? "" : ", ") + std::to_string(value - level) + ' ' + what;
    };
    check("handles", now.handles, warm.handles, kHandleNoise);
    check("threads", now.threads, warm.threads, 0);
    check("GDI objects", now.gdiObjects, warm.gdiObjects, kGdiObjectNoise);
    if (excess.find("GDI") == std::string::npos)
        return excess;
    // Which kinds, to tell a window's device context from a font or a bitmap.
    for (const auto& [type, count] : now.gdiObjectsByType) {
        const auto level = warm.gdiObjectsByType.find(type);
        // No noise is allowed here, as the total is already over. A type that the warm level lacks
        // counts from 0.
        check(("of GDI type " + std::to_string(type)).c_str(), count,
              level == warm.gdiObjectsByType.end() ? 0 : level->second, 0);
    }
    return excess;
}

} // namespace stress
