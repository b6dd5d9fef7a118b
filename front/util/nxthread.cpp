// Why not a plain CreateThread? Under the loader lock a thread can neither start nor finish exiting, so its handle is
// no use to wait on. One that signals its end itself still has instructions to run here when the library is unmapped.
// One that has yet to start can only be terminated, which leaks its stack. A private thread pool of one thread has
// none of these faults: the system knows when our code has been left, and can call off work that has not begun.
#include "util/nxthread.h"

#include <atomic>
#include <tuple>
#include <platform/handles.h>
#include "util/nxevent.h"
#include "util/processlife.h"
#include "util/sentmessages.h"

namespace Korvel {
namespace {

constexpr DWORD kTerminationMs = 1000;
constexpr DWORD kTerminatedExitCode = static_cast<DWORD>(-1);

enum class Stage {
    Waiting,
    Running,
    Returned,
    CalledOff,
};

} // namespace

struct CNxThread::Record {
    LPTHREAD_START_ROUTINE procedure;
    void* argument;
    std::atomic<Stage> stage = Stage::Waiting;
    CNxEvent returned = {};
    platform::UniqueHandle thread = {}; // set before the stage becomes Running
    platform::Unique<PTP_POOL, &CloseThreadpool> pool = {};
    platform::Unique<PTP_WORK, &CloseThreadpoolWork> work = {};

    static void CALLBACK Run(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK)
    {
        Record& record = *static_cast<Record*>(context);
        record.thread.reset(OpenThread(SYNCHRONIZE | THREAD_TERMINATE, FALSE, GetCurrentThreadId()));
        if (!record.StopWaiting(Stage::Running))
            return;
        record.procedure(record.argument);
        record.stage = Stage::Returned;
        record.returned.Signal();
    }

    bool CreateWork()
    {
        pool.reset(CreateThreadpool(nullptr));
        // Submitting cannot report failure, so have the thread made now.
        if (!pool || !SetThreadpoolThreadMinimum(pool.get(), 1))
            return false;
        SetThreadpoolThreadMaximum(pool.get(), 1);
        TP_CALLBACK_ENVIRON environment;
        InitializeThreadpoolEnvironment(&environment);
        SetThreadpoolCallbackPool(&environment, pool.get());
        work.reset(CreateThreadpoolWork(Run, this, &environment));
        return work != nullptr;
    }

    bool StopWaiting(Stage next)
    {
        Stage expected = Stage::Waiting;
        return stage.compare_exchange_strong(expected, next);
    }

    // False when the time ran out, or the thread has been killed by the exit of the process.
    bool ReturnsWithin(DWORD timeoutMs, bool takeSentMessages) const
    {
        const HANDLE ends[] = {returned.Handle(), thread.get()};
        const DWORD count = thread ? 2 : 1;
        if (takeSentMessages)
            WaitTakingSentMessages({ends, count}, timeoutMs);
        else
            WaitForMultipleObjects(count, ends, FALSE, timeoutMs);
        return stage == Stage::Returned;
    }
};

CNxThread::CNxThread() = default;

// The thread writes to the record until it has returned, so the record must not go first.
CNxThread::~CNxThread()
{
    Stop(INFINITE);
}

bool CNxThread::Start(LPTHREAD_START_ROUTINE procedure, void* argument)
{
    if (m_pRecord || ProcessIsExiting())
        return false;
    std::unique_ptr<Record> record(new (std::nothrow) Record{procedure, argument});
    if (!record || !record->returned.Create() || !record->CreateWork())
        return false;
    m_pRecord = std::move(record);
    SubmitThreadpoolWork(m_pRecord->work.get());
    return true;
}

bool CNxThread::Stop(uint32_t timeoutMs, bool takeSentMessages)
{
    if (!m_pRecord)
        return true;
    Record& record = *m_pRecord;
    // The system has killed the thread already, at any point of its procedure or before it, and what the pool counts of
    // it is never settled: waiting for either would never end.
    if (ProcessIsExiting()) {
        const bool returned = record.stage == Stage::Returned;
        std::ignore = record.work.release();
        std::ignore = record.pool.release();
        std::ignore = m_pRecord.release();
        return returned;
    }
    const bool orderly = record.StopWaiting(Stage::CalledOff) || record.ReturnsWithin(timeoutMs, takeSentMessages);
    if (orderly) {
        WaitForThreadpoolWorkCallbacks(record.work.get(), TRUE);
    } else if (TerminateThread(record.thread.get(), kTerminatedExitCode)) {
        WaitForSingleObject(record.thread.get(), kTerminationMs);
        // The pool still counts on its thread, and is best not touched again.
        std::ignore = record.work.release();
        std::ignore = record.pool.release();
    } else {
        // Without a handle that may terminate it, the thread goes on and will still write to its record.
        std::ignore = m_pRecord.release();
        return false;
    }
    m_pRecord.reset();
    return orderly;
}

platform::UniqueHandle CNxThread::DeathHandle() const
{
    // Also for a thread that had not begun, or was never made because its starter was killed first.
    if (ProcessIsExiting() && !HasReturned())
        return platform::UniqueHandle(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    HANDLE copy = nullptr;
    if (m_pRecord && m_pRecord->stage != Stage::Waiting && m_pRecord->thread)
        DuplicateHandle(GetCurrentProcess(), m_pRecord->thread.get(), GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE,
                        0);
    return platform::UniqueHandle(copy);
}

bool CNxThread::HasReturned() const
{
    return m_pRecord && m_pRecord->stage == Stage::Returned;
}

bool CNxThread::HasDied() const
{
    if (ProcessIsExiting())
        return !HasReturned();
    return m_pRecord && m_pRecord->stage == Stage::Running && m_pRecord->thread &&
           WaitForSingleObject(m_pRecord->thread.get(), 0) == WAIT_OBJECT_0;
}

} // namespace Korvel
