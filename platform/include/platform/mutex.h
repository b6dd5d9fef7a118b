// Locks for std::lock_guard and std::unique_lock.
//
// MinGW's std::mutex family allocates on first use and keeps state in its own thread library, which a DLL that is
// loaded and unloaded many times would leak into its host. These are the system's own locks.
#pragma once

#include <mutex>
#include <windows.h>

namespace platform {

class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { AcquireSRWLockExclusive(&m_lock); }
    bool try_lock() { return TryAcquireSRWLockExclusive(&m_lock); }
    void unlock() { ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

class RecursiveMutex {
public:
    RecursiveMutex() { InitializeCriticalSection(&m_section); }
    ~RecursiveMutex() { DeleteCriticalSection(&m_section); }
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

} // namespace platform
