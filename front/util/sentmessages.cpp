#include "util/sentmessages.h"

#include <new>

namespace Korvel {

DWORD WaitTakingSentMessages(std::span<const HANDLE> handles, uint32_t timeoutMs)
{
    const auto count = static_cast<DWORD>(handles.size());
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        }
        const DWORD woken = MsgWaitForMultipleObjects(count, handles.data(), FALSE, remaining, QS_SENDMESSAGE);
        if (woken < WAIT_OBJECT_0 + count)
            return woken - WAIT_OBJECT_0;
        if (woken >= WAIT_ABANDONED_0 && woken < WAIT_ABANDONED_0 + count)
            return woken - WAIT_ABANDONED_0;
        if (woken != WAIT_OBJECT_0 + count)
            return WAIT_TIMEOUT;
        // Calls the window procedures of the messages sent to this thread, and leaves every other message queued.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void SentMessageMutex::lock()
{
    const DWORD thread = GetCurrentThreadId();
    HANDLE wakeUp = nullptr;
    for (bool waiting = false; !TryLock(thread, wakeUp, waiting); waiting = true)
        WaitTakingSentMessages({&wakeUp, 1}, INFINITE);
}

bool SentMessageMutex::TryLock(DWORD thread, HANDLE& wakeUp, bool waiting)
{
    const std::lock_guard lock(m_state);
    if (m_owner == thread || m_owner == 0) {
        m_owner = thread;
        ++m_depth;
        // The last waiter takes the event with it; no other has a copy.
        if (waiting && --m_waiters == 0) {
            CloseHandle(m_wakeUp);
            m_wakeUp = nullptr;
        }
        return true;
    }
    if (!waiting) {
        if (!m_wakeUp && !(m_wakeUp = CreateEventW(nullptr, FALSE, FALSE, nullptr)))
            throw std::bad_alloc();
        ++m_waiters;
    }
    wakeUp = m_wakeUp;
    return false;
}

// Wakes one waiter, which may find the lock taken again and wait on; whoever takes it wakes the next.
void SentMessageMutex::unlock()
{
    const std::lock_guard lock(m_state);
    if (--m_depth > 0)
        return;
    m_owner = 0;
    if (m_wakeUp)
        SetEvent(m_wakeUp);
}

} // namespace Korvel
