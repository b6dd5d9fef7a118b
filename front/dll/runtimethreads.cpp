// The few POSIX thread functions that GCC's run-time calls, for function-local statics and for exceptions.
//
// Defining them here keeps MinGW's thread library out of the DLL. That one never gives back its thread-local slot, nor
// the two handles that it makes for each calling thread, so a host that reloads us would run out of both. Should code
// come to need more of it (std::thread does), the link fails on duplicate symbols.
//
// The run-time seldom takes these locks, and hardly ever two threads at once, so a waiter just polls.
#include "dll/runtimethreads.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <windows.h>

namespace {

// The static initialisers of a mutex are negative, so they count as unlocked.
constexpr pthread_mutex_t kUnlocked = 0, kLocked = 1;
constexpr pthread_once_t kOnceRunning = 1, kOnceDone = 2;

// The run-time uses one key for all its thread-local variables.
DWORD g_slot = FLS_OUT_OF_INDEXES;
void (*g_destroyValue)(void*) = nullptr;

void WINAPI DestroyValue(void* value)
{
    if (value && g_destroyValue)
        g_destroyValue(value);
}

void Pause()
{
    Sleep(1);
}

} // namespace

void Korvel::FreeRuntimeThreadData()
{
    // Unlike TlsFree, this destroys every thread's value.
    if (g_slot != FLS_OUT_OF_INDEXES)
        FlsFree(g_slot);
}

int pthread_key_create(pthread_key_t* key, void (*destroyValue)(void*))
{
    if (g_slot != FLS_OUT_OF_INDEXES)
        return EAGAIN;
    g_destroyValue = destroyValue;
    *key = g_slot = FlsAlloc(DestroyValue);
    return g_slot != FLS_OUT_OF_INDEXES ? 0 : EAGAIN;
}

void* pthread_getspecific(pthread_key_t key)
{
    return FlsGetValue(key);
}

int pthread_setspecific(pthread_key_t key, const void* value)
{
    return FlsSetValue(key, const_cast<void*>(value)) ? 0 : ENOMEM;
}

int pthread_once(pthread_once_t* once, void (*function)())
{
    const std::atomic_ref state(*once);
    if (pthread_once_t untouched = PTHREAD_ONCE_INIT; state.compare_exchange_strong(untouched, kOnceRunning)) {
        function();
        state = kOnceDone;
    }
    while (state != kOnceDone)
        Pause();
    return 0;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*)
{
    *mutex = kUnlocked;
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t*)
{
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    while (std::atomic_ref(*mutex).exchange(kLocked) == kLocked)
        Pause();
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    std::atomic_ref(*mutex).store(kUnlocked);
    return 0;
}

// A wait may end without a reason, so nobody needs to be woken.
int pthread_cond_wait(pthread_cond_t*, pthread_mutex_t* mutex)
{
    pthread_mutex_unlock(mutex);
    Pause();
    return pthread_mutex_lock(mutex);
}

int pthread_cond_broadcast(pthread_cond_t*)
{
    return 0;
}

// libavutil refers to this one, from a function that scaling never calls.
int nanosleep(const timespec* request, timespec*)
{
    using namespace std::chrono;
    Sleep(static_cast<DWORD>(ceil<milliseconds>(seconds(request->tv_sec) + nanoseconds(request->tv_nsec)).count()));
    return 0;
}
