#include "diag/diagmanager.h"

#include <algorithm>
#include <utility>
#include "panel/windowwatch.h"
#include "util/addressspace.h"
#include "util/guarded.h"
#include "util/sentmessages.h"

namespace Korvel {
namespace {

// Once one worker has been terminated, others are likely to be waiting for a lock that it held.
constexpr uint32_t kTimeoutAfterTerminationMs = 50;

std::atomic<DiagManager*> g_diagManager;

// A call made while its thread answers a message of another thread: see the class's comment.
bool MayWait()
{
    return !AnswersAnotherThread();
}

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

DiagManager::Result DiagManager::Close(uint32_t port)
{
    return ClosePort(port, 0);
}

DiagManager::Result DiagManager::Close(uint32_t port, Opening opening)
{
    return ClosePort(port, opening);
}

void DiagManager::Leftovers::Clear()
{
    for (const std::shared_ptr<CQoeProcess>& process : m_woken)
        process->WakeToStop();
    m_woken.clear();
    m_released.clear();
}

void DiagManager::Settle(Port& entry, Leftovers& left)
{
    SettleOpening(entry, left);
    const bool closed = entry.stage == Stage::Closing && entry.process->HasEnded();
    const bool neverStarted = entry.stage == Stage::Opening && entry.process->HasLostWorker();
    if (!closed && !neverStarted)
        return;
    entry.stage = Stage::Closed;
    entry.opening = entry.watchersOpening = 0;
    left.Release(std::move(entry.process));
    // The port was opened again while it was being closed: that worker has been waiting for this moment.
    if (entry.next) {
        entry.process = std::move(entry.next);
        entry.stage = Stage::Opening;
        Settle(entry, left);
    }
}

void DiagManager::SettleOpening(Port& entry, Leftovers& left)
{
    if (entry.stage != Stage::Opening || !entry.process->HasMadePanel())
        return;
    entry.stage = Stage::Open;
    entry.opening = ++lastOpening;
    entry.watchersOpening = entry.openedByHost ? 0 : entry.opening;
    // The close came after the open, so it is done after it; until then the port was not open to its thread.
    if (entry.closeWhenOpen)
        StartClosing(entry, left);
}

void DiagManager::StartClosing(Port& entry, Leftovers& left)
{
    // From here on statistics are refused, as though they came after the close.
    entry.stage = Stage::Closing;
    entry.closeWhenOpen = false;
    entry.process->AskToStop();
    left.Wake(entry.process);
}

void DiagManager::PassWaitersBy(Port& entry)
{
    const DWORD thread = GetCurrentThreadId();
    for (Waiter* waiter : entry.waiters)
        if (waiter->thread == thread && waiter->kind != Kind::Setting)
            waiter->passedBy = true;
}

// Under the lock, which it leaves while it waits. False when a later open or close of this thread passed the call by.
bool DiagManager::AwaitSettled(Lock& lock, Port& entry, Kind kind, Leftovers& left)
{
    Waiter waiter{GetCurrentThreadId(), kind};
    // Also when something throws: the waiter lives on this stack.
    struct Registration {
        Port& entry;
        Waiter& waiter;
        bool listed = false;
        ~Registration()
        {
            if (!listed)
                return;
            const std::lock_guard lock(g_diagManagerMutex);
            std::erase(entry.waiters, &waiter);
        }
    } registration{entry, waiter};
    const bool mayWait = MayWait();
    for (;;) {
        Settle(entry, left);
        const bool underWay = entry.stage == Stage::Opening || entry.stage == Stage::Closing;
        if (waiter.passedBy || !underWay || !mayWait)
            return !waiter.passedBy;
        // Held while the lock is released, so that the events and the worker stay.
        std::shared_ptr<CQoeProcess> process = entry.process;
        const std::shared_ptr<CNxEvent> awaited =
            entry.stage == Stage::Opening ? process->PanelMade() : process->Ended();
        if (!registration.listed) {
            entry.waiters.push_back(&waiter);
            registration.listed = true;
        }
        lock.unlock();
        left.Clear();
        const platform::UniqueHandle death = process->WorkerDeath();
        const HANDLE handles[] = {awaited->Handle(), death.get()};
        if (WaitTakingSentMessages({handles, death ? 2u : 1u}, INFINITE) == 1)
            process->NoteWorkerDeath();
        process.reset();
        lock.lock();
    }
}

DiagManager::Result DiagManager::OpenPort(uint32_t port, Opening& made, bool byHost)
{
    made = 0;
    Leftovers left; // let go of once the lock is released
    Port& entry = ports[port];
    const bool mayWait = MayWait();
    Lock lock(g_diagManagerMutex);
    std::shared_ptr<CQoeProcess> created;
    while (!created) {
        if (!AwaitSettled(lock, entry, Kind::Open, left))
            return Result::Ok;
        if (!entry.window)
            return Result::NoWindow;
        switch (entry.stage) {
        case Stage::Open:
            // So the watcher's close, which names the opening that it made, passes them by.
            if (byHost)
                entry.opening = ++lastOpening;
            return Result::Ok;
        case Stage::Opening: // and this call may not wait: an open after a close cancels it
            entry.closeWhenOpen = false;
            entry.openedByHost = entry.openedByHost || byHost;
            PassWaitersBy(entry);
            return Result::Ok;
        case Stage::Closing: // likewise: opened again once closed
            if (entry.next) {
                entry.closeWhenOpen = false;
                entry.openedByHost = entry.openedByHost || byHost;
                PassWaitersBy(entry);
                return Result::Ok;
            }
            break;
        case Stage::Closed:
            break;
        }
        const HWND window = entry.window;
        std::shared_ptr<CQoeProcess> closing = entry.stage == Stage::Closing ? entry.process : nullptr;
        lock.unlock();
        left.Clear();
        // Short of address space, a new port fails as though it could not be made.
        if (!HasAddressSpaceBeyond(kPortReserve))
            return Result::NoProcess;
        std::unique_ptr<CQoeProcess> allocated(new (std::nothrow) CQoeProcess(window));
        if (!allocated)
            return Result::NoProcess;
        if (!allocated->Prepare())
            return Result::Failed;
        std::shared_ptr<CQoeProcess> process(std::move(allocated));
        lock.lock();
        // Somebody else may have opened it, closed it, or named another window, meanwhile.
        const bool stillClosing = closing && entry.stage == Stage::Closing && entry.process == closing && !entry.next;
        left.Release(std::move(closing));
        if (entry.window == window && entry.stage == Stage::Closed) {
            entry.process = created = std::move(process);
            entry.stage = Stage::Opening;
        } else if (entry.window == window && stillClosing) {
            process->Follow(*entry.process);
            entry.next = created = std::move(process);
        } else {
            left.Release(std::move(process));
            continue;
        }
        entry.closeWhenOpen = false;
        entry.openedByHost = byHost;
        if (!mayWait)
            PassWaitersBy(entry);
    }
    lock.unlock();

    const bool started = created->Start();
    lock.lock();
    if (!started) {
        if (entry.next == created)
            left.Release(std::move(entry.next));
        Settle(entry, left);
        return Result::Failed;
    }
    if (!mayWait)
        return Result::Ok;
    // Until the panel is made, and any close asked for meanwhile is done.
    if (!AwaitSettled(lock, entry, Kind::Open, left))
        return Result::Ok;
    if (!byHost && entry.process == created && entry.stage == Stage::Open && entry.watchersOpening == entry.opening)
        made = entry.opening;
    return Result::Ok;
}

DiagManager::Result DiagManager::ClosePort(uint32_t port, Opening opening)
{
    Leftovers left; // let go of once the lock is released
    Port& entry = ports[port];
    const bool byHost = opening == 0;
    Lock lock(g_diagManagerMutex);
    if (!AwaitSettled(lock, entry, Kind::Close, left))
        return Result::Ok;
    const bool mayWait = MayWait();
    // Only a call that may not wait finds it opening or closing.
    if (byHost && !mayWait)
        PassWaitersBy(entry);
    if (OpeningProcess(entry) && byHost)
        entry.closeWhenOpen = true;
    if (!OpenProcess(entry, opening))
        return Result::Ok;
    StartClosing(entry, left);
    if (mayWait)
        AwaitSettled(lock, entry, Kind::Close, left);
    return Result::Ok;
}

CQoeProcess* DiagManager::OpenProcess(const Port& entry, Opening opening) const
{
    const bool found = entry.stage == Stage::Open && (opening == 0 || entry.opening == opening);
    return found ? entry.process.get() : nullptr;
}

const std::shared_ptr<CQoeProcess>& DiagManager::OpeningProcess(const Port& entry)
{
    static const std::shared_ptr<CQoeProcess> none;
    if (entry.stage == Stage::Opening)
        return entry.process;
    return entry.stage == Stage::Closing ? entry.next : none;
}

// A setting needs the port open; one that may not wait is taken while the port is being opened too, and the panel
// gets it once it is made. It is made under the manager's lock, but for a report file: making a file may wait, so the
// diagnostics are held for it instead.
template <typename Operation>
DiagManager::Result DiagManager::WithProcess(uint32_t port, Opening opening, bool underLock, Operation operation)
{
    Leftovers left; // let go of once the lock is released
    Port& entry = ports[port];
    Lock lock(g_diagManagerMutex);
    AwaitSettled(lock, entry, Kind::Setting, left);
    // Only a call that may not wait finds the port being opened; the watcher's call is for an opening of its own.
    std::shared_ptr<CQoeProcess> process =
        OpenProcess(entry, opening) ? entry.process : (opening == 0 ? OpeningProcess(entry) : nullptr);
    if (!process)
        return Result::NoProcess;
    if (!underLock)
        lock.unlock();
    return operation(*process) ? Result::Ok : Result::Failed;
}

DiagManager::Result DiagManager::SetCurveType(uint32_t port, CurveType type)
{
    return SetCurveType(port, type, 0);
}

DiagManager::Result DiagManager::SetCurveType(uint32_t port, CurveType type, Opening opening)
{
    return WithProcess(port, opening, true, [&](CQoeProcess& process) {
        process.SetCurveType(type);
        return true;
    });
}

DiagManager::Result DiagManager::ExportReport(uint32_t port, const char* path)
{
    return WithProcess(port, 0, false, [&](CQoeProcess& process) { return process.PrepareReport(path); });
}

DiagManager::Result DiagManager::SetParam(uint32_t port, KorvelParam id, const char* text)
{
    return WithProcess(port, 0, true, [&](CQoeProcess& process) { return process.SetParam(id, text); });
}

// Under the manager's lock alone, which a close takes as it begins: so the message is filed before the close, or
// refused after it.
DiagManager::Result DiagManager::SendStatistic(uint32_t port, StatisticType type, int64_t value, int32_t frameSeq,
                                               const SYSTEMTIME* time)
{
    Leftovers left; // let go of once the lock is released
    const std::lock_guard lock(g_diagManagerMutex);
    Port& entry = ports[port];
    Settle(entry, left);
    CQoeProcess* process = OpenProcess(entry);
    if (!process)
        return Result::NoProcess;
    process->OnStatisticMessage(type, value, frameSeq, time);
    return Result::Ok;
}

bool DiagManager::AbandonOpenPorts(uint32_t timeoutMs)
{
    for (const Port& entry : ports)
        for (const std::shared_ptr<CQoeProcess>& process : {entry.process, entry.next})
            if (process)
                process->RequestAbandon();

    // A port's worker before the one that waits for it.
    bool allReturned = true;
    for (const Port& entry : ports)
        for (const std::shared_ptr<CQoeProcess>& process : {entry.process, entry.next})
            if (process && !process->Abandon(allReturned ? timeoutMs : kTimeoutAfterTerminationMs))
                allReturned = false;
    return allReturned;
}

} // namespace Korvel
