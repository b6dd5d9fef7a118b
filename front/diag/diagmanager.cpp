#include "diag/diagmanager.h"

#include <utility>
#include "panel/windowwatch.h"
#include "util/addressspace.h"
#include "util/guarded.h"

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
    NameWindow(window, std::exchange(ports[port].window, window));
    return Result::Ok;
}

HWND DiagManager::GetHwnd(uint32_t port) const
{
    const std::lock_guard lock(g_diagManagerMutex);
    return ports[port].window;
}

DiagManager::Result DiagManager::Open(uint32_t port)
{
    Opening made = 0;
    return OpenPort(port, made, true);
}

DiagManager::Result DiagManager::Open(uint32_t port, Opening& made)
{
    return OpenPort(port, made, false);
}

DiagManager::Result DiagManager::OpenPort(uint32_t port, Opening& made, bool byHost)
{
    made = 0;
    Port& entry = ports[port];
    const std::lock_guard portLock(entry.lock);
    HWND window = nullptr;
    {
        const std::lock_guard lock(g_diagManagerMutex);
        if (!entry.window)
            return Result::NoWindow;
        switch (entry.stage) {
        case Stage::Open:
            // So the watcher's close, which names the opening that it made, passes them by.
            if (byHost)
                entry.opening = ++lastOpening;
            return Result::Ok;
        case Stage::Opening: // further up this thread's stack, from a window procedure
            return Result::Ok;
        case Stage::Closing: // likewise; opening now would be undone by that close
            return Result::Failed;
        case Stage::Closed:
            break;
        }
        window = entry.window;
    }
    // Short of address space, a new port fails as though it could not be made.
    if (!HasAddressSpaceBeyond(kPortReserve))
        return Result::NoProcess;
    std::unique_ptr<CQoeProcess> created(new (std::nothrow) CQoeProcess(window));
    if (!created)
        return Result::NoProcess;
    CQoeProcess& process = *created;
    {
        const std::lock_guard lock(g_diagManagerMutex);
        entry.process = std::move(created);
        entry.stage = Stage::Opening;
        entry.closeWhenOpen = false;
    }

    const bool started = Guarded(0, [&] { return process.Start() ? 1 : 0; }) != 0;
    std::unique_ptr<CQoeProcess> failed; // deleted once the lock is released
    {
        const std::lock_guard lock(g_diagManagerMutex);
        if (!started) {
            failed = std::move(entry.process);
            entry.stage = Stage::Closed;
            return Result::Failed;
        }
        entry.opening = ++lastOpening;
        // The close came after the open, so it is done after it; until then the port was not open to its thread.
        if (!entry.closeWhenOpen) {
            entry.stage = Stage::Open;
            made = entry.opening;
            return Result::Ok;
        }
        entry.stage = Stage::Closing;
    }
    Stop(entry, process);
    return Result::Ok;
}

DiagManager::Result DiagManager::Close(uint32_t port)
{
    return Close(port, 0);
}

DiagManager::Result DiagManager::Close(uint32_t port, Opening opening)
{
    Port& entry = ports[port];
    const std::lock_guard portLock(entry.lock);
    CQoeProcess* process = nullptr;
    {
        const std::lock_guard lock(g_diagManagerMutex);
        // Only this thread can be opening it, further up its stack, for it holds the port's lock.
        if (entry.stage == Stage::Opening && opening == 0) {
            entry.closeWhenOpen = true;
            return Result::Ok;
        }
        process = OpenProcess(entry, opening);
        if (!process)
            return Result::Ok;
        // From here on statistics are refused, as though they came after the close.
        entry.stage = Stage::Closing;
    }
    Stop(entry, *process);
    return Result::Ok;
}

void DiagManager::Stop(Port& entry, CQoeProcess& process)
{
    process.Stop();
    std::unique_ptr<CQoeProcess> closed; // deleted once the lock is released
    const std::lock_guard lock(g_diagManagerMutex);
    closed = std::move(entry.process);
    entry.stage = Stage::Closed;
    entry.opening = 0;
}

CQoeProcess* DiagManager::OpenProcess(const Port& entry, Opening opening) const
{
    const bool found = entry.stage == Stage::Open && (opening == 0 || entry.opening == opening);
    return found ? entry.process.get() : nullptr;
}

CQoeProcess* DiagManager::FindOpenProcess(Port& entry, Opening opening, Stage next)
{
    const std::lock_guard lock(g_diagManagerMutex);
    CQoeProcess* process = OpenProcess(entry, opening);
    if (process)
        entry.stage = next;
    return process;
}

// For what may wait, such as making a file or measuring text: the port's operation lock keeps the diagnostics from
// being closed meanwhile, and the manager's is held only to find them.
template <typename Operation>
DiagManager::Result DiagManager::WithOpenProcess(uint32_t port, Opening opening, Operation operation)
{
    Port& entry = ports[port];
    const std::lock_guard portLock(entry.lock);
    CQoeProcess* process = FindOpenProcess(entry, opening);
    if (!process)
        return Result::NoProcess;
    return operation(*process) ? Result::Ok : Result::Failed;
}

DiagManager::Result DiagManager::SetCurveType(uint32_t port, CurveType type)
{
    return SetCurveType(port, type, 0);
}

DiagManager::Result DiagManager::SetCurveType(uint32_t port, CurveType type, Opening opening)
{
    return WithOpenProcess(port, opening, [&](CQoeProcess& process) {
        process.SetCurveType(type);
        return true;
    });
}

DiagManager::Result DiagManager::ExportReport(uint32_t port, const char* path)
{
    return WithOpenProcess(port, 0, [&](CQoeProcess& process) { return process.PrepareReport(path); });
}

DiagManager::Result DiagManager::SetParam(uint32_t port, KorvelParam id, const char* text)
{
    return WithOpenProcess(port, 0, [&](CQoeProcess& process) { return process.SetParam(id, text); });
}

// Under the manager's lock alone, which a close takes before it stops the diagnostics: so the message is filed before
// the close, or refused after it.
DiagManager::Result DiagManager::SendStatistic(uint32_t port, StatisticType type, int64_t value, int32_t frameSeq,
                                               const SYSTEMTIME* time)
{
    const std::lock_guard lock(g_diagManagerMutex);
    CQoeProcess* process = OpenProcess(ports[port]);
    if (!process)
        return Result::NoProcess;
    process->OnStatisticMessage(type, value, frameSeq, time);
    return Result::Ok;
}

bool DiagManager::AbandonOpenPorts(uint32_t timeoutMs)
{
    for (const Port& entry : ports)
        if (entry.process)
            entry.process->RequestStop();

    bool allReturned = true;
    for (const Port& entry : ports)
        if (entry.process && !entry.process->Abandon(allReturned ? timeoutMs : kTimeoutAfterTerminationMs))
            allReturned = false;
    return allReturned;
}

} // namespace Korvel
