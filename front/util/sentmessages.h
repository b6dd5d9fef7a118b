// Waiting on a thread whose windows another thread may need.
//
// Making or destroying a swap chain on a window of another thread may send that thread a message and wait for it to
// be taken, with the graphics runtime's own lock held. A thread that owns windows and waits for such work, or for a
// lock that such work holds, must go on taking the messages sent to it, or every thread would wait for ever.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <windows.h>

namespace Korvel {

// As WaitForMultipleObjects for any one of the handles, while this thread takes the messages that other threads
// send to its windows. It takes no posted message and no input. The index of a signalled handle (of an abandoned
// mutex too), or WAIT_TIMEOUT.
DWORD WaitTakingSentMessages(std::span<const HANDLE> handles, uint32_t timeoutMs);

// A recursive lock whose waiters take sent messages meanwhile: one thread's operation on a port may need the
// windows of a thread that is waiting for the port. Made on first use; a lock that cannot be made throws
// std::bad_alloc.
class SentMessageMutex {
public:
    SentMessageMutex() = default;
    ~SentMessageMutex();
    SentMessageMutex(const SentMessageMutex&) = delete;
    SentMessageMutex& operator=(const SentMessageMutex&) = delete;

    void lock();
    void unlock() { ReleaseMutex(m_mutex.load()); }

private:
    // The system's mutex is recursive, can be waited on among messages, and is given up by a thread that dies.
    std::atomic<HANDLE> m_mutex = nullptr;
};

} // namespace Korvel
