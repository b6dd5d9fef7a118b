#pragma once

#include <array>
#include <memory>
#include <platform/mutex.h>
#include "diag/qoeprocess.h"

namespace Korvel {

inline constexpr uint32_t kPortCount = KORVEL_MAX_PORT + 1;

// Held for the whole of every manager operation. It comes before the locks of a CQoeProcess.
extern platform::RecursiveMutex g_diagManagerMutex;

// Each port's window and, while the port is open, its diagnostics. Callers have checked that a port is in range.
class DiagManager {
public:
    enum class Result : int32_t {
        Ok = 0,
        Failed = -1,
        NoProcess = 1, // the port is closed, or there was no memory to open it
        NoWindow = 2,
    };

    Result SetHwnd(uint32_t port, HWND window);
    HWND GetHwnd(uint32_t port) const;

    // Both succeed when there is nothing to do.
    Result Open(uint32_t port);
    Result Close(uint32_t port);

    Result SetCurveType(uint32_t port, CurveType type);
    Result ExportReport(uint32_t port, const char* path);
    Result SetParam(uint32_t port, KorvelParam id, const char* text);
    Result SendStatistic(uint32_t port, StatisticType type, int64_t value, int32_t frameSeq, const SYSTEMTIME* time);

    // For unloading, when no other thread calls in any more. It takes no lock, since a terminated watcher may own
    // one. False when a worker had to be terminated.
    bool AbandonOpenPorts(uint32_t timeoutMs);

private:
    template <typename Operation>
    Result WithProcess(uint32_t port, Operation operation);

    std::array<std::unique_ptr<CQoeProcess>, kPortCount> processes;
    std::array<HWND, kPortCount> windows{};
};

// Makes the manager on first use. Null when there is no memory for it.
DiagManager* GetDiagManager();
// Null before the first use.
DiagManager* FindDiagManager();
// For unloading, after AbandonOpenPorts.
void DestroyDiagManager();

} // namespace Korvel
