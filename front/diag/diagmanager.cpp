#include "diag/diagmanager.h"

#include "util/addressspace.h"

namespace Korvel {
namespace {

// Once one worker has been terminated, others are likely to be waiting for a lock that it held.
constexpr uint32_t kTimeoutAfterTerminationMs = 50;

std::atomic<DiagManager*> g_diagManager;

} // namespace

platform::RecursiveMutex g_diagManagerMutex;

DiagManager* GetDiagManager()
{
    if (DiagManager* manager = g_diagManager)
        return manager;
    const std::lock_guard lock(g_diagManagerMutex);
    if (!g_diagManager)
        g_diagManager = new (std::nothrow) DiagManager;
    return g_diagManager;
}

DiagManager* FindDiagManager()
{
    return g_diagManager;
}

void DestroyDiagManager()
{
    delete g_diagManager.exchange(nullptr);
}

DiagManager::Result DiagManager::SetHwnd(uint32_t port, HWND window)
{
    if (!window || !IsWindow(window))
        return Result::NoWindow;
    const std::lock_guard lock(g_diagManagerMutex);
    windows[port] = window;
    return Result::Ok;
}

HWND DiagManager::GetHwnd(uint32_t port) const
{
    const std::lock_guard lock(g_diagManagerMutex);
    return windows[port];
}

DiagManager::Result DiagManager::Open(uint32_t port)
{
    const std::lock_guard lock(g_diagManagerMutex);
    if (!windows[port])
        return Result::NoWindow;
    // Short of address space, a new port fails as though it could not be made.
    if (!processes[port] && HasAddressSpaceBeyond(kPortReserve))
        processes[port].reset(new (std::nothrow) CQoeProcess(windows[port]));
    return processes[port] ? Result::Ok : Result::NoProcess;
}

DiagManager::Result DiagManager::Close(uint32_t port)
{
    const std::lock_guard lock(g_diagManagerMutex);
    // It stays in the table while its worker runs, so that unloading can always find the worker.
    if (processes[port])
        processes[port]->Stop();
    processes[port].reset();
    return Result::Ok;
}

template <typename Operation>
DiagManager::Result DiagManager::WithProcess(uint32_t port, Operation operation)
{
    const std::lock_guard lock(g_diagManagerMutex);
    if (!processes[port])
        return Result::NoProcess;
    return operation(*processes[port]) ? Result::Ok : Result::Failed;
}

DiagManager::Result DiagManager::SetCurveType(uint32_t port, CurveType type)
{
    return WithProcess(port, [&](CQoeProcess& process) {
        process.SetCurveType(type);
        return true;
    });
}

DiagManager::Result DiagManager::ExportReport(uint32_t port, const char* path)
{
    return WithProcess(port, [&](CQoeProcess& process) { return process.PrepareReport(path); });
}

DiagManager::Result DiagManager::SetParam(uint32_t port, KorvelParam id, const char* text)
{
    return WithProcess(port, [&](CQoeProcess& process) { return process.SetParam(id, text); });
}

DiagManager::Result DiagManager::SendStatistic(uint32_t port, StatisticType type, int64_t value, int32_t frameSeq,
                                               const SYSTEMTIME* time)
{
    return WithProcess(port, [&](CQoeProcess& process) {
        process.OnStatisticMessage(type, value, frameSeq, time);
        return true;
    });
}

bool DiagManager::AbandonOpenPorts(uint32_t timeoutMs)
{
    for (const auto& process : processes)
        if (process)
            process->RequestStop();

    bool allReturned = true;
    for (const auto& process : processes)
        if (process && !process->Abandon(allReturned ? timeoutMs : kTimeoutAfterTerminationMs))
            allReturned = false;
    return allReturned;
}

} // namespace Korvel
