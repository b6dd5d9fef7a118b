// Waiting on a thread whose windows another thread may need.
//
// Making or destroying a swap chain on a window of another thread may send that thread a message and wait for it to
// be taken, with the graphics runtime's own lock held. A thread that owns windows and waits for such work, or for a
// lock that such work holds, must go on taking the messages sent to it, or every thread would wait for ever.
#pragma once

#include <cstdint>
#include <span>
#include <windows.h>
#include <platform/mutex.h>

namespace Korvel {

// As WaitForMultipleObjects for any one of the handles, while this thread takes the messages that other threads
// send to its windows. It takes no posted message and no input. The index of a signalled handle (of an abandoned
// mutex too), or WAIT_TIMEOUT.
DWORD WaitTakingSentMessages(std::span<const HANDLE> handles, uint32_t timeoutMs);

// A recursive lock whose waiters take sent messages meanwhile: one thread's operation on a port may need the
// windows of a thread that is waiting for the port. It holds a system event only while a thread waits for it, so that
// a lock for every port costs no handle; an event that cannot be made throws std::bad_alloc.
class SentMessageMutex {
public:
    SentMessageMutex() = default;
    SentMessageMutex(const SentMessageMutex&) = delete;
    SentMessageMutex& operator=(const SentMessageMutex&) = delete;

    void lock();
    void unlock();

private:
    // True when this thread holds the lock now, or a wait is needed; then the event to wait on is given.
    bool TryLock(DWORD thread, HANDLE& wakeUp, bool waiting);

    platform::Mutex m_state; // guards the rest, and is held only to look and change it
    DWORD m_owner = 0;
    int m_depth = 0;
    int m_waiters = 0;
    HANDLE m_wakeUp = nullptr; // set when the lock is given up; only while there are waiters
};

} // namespace Korvel
