#pragma once

#include <cstdint>
#include <memory>
#include <windows.h>
#include <platform/handles.h>

namespace Korvel {

// A thread that can be waited for even while the library is being unloaded, under the loader lock.
// One owner thread at a time starts and stops it.
class CNxThread {
public:
    CNxThread();
    // Stops a thread that is still held, waiting for as long as its procedure takes to return; so the owner asks it to
    // return first, or stops it itself.
    ~CNxThread();

    // False when the thread cannot be made, or one is held already. The procedure must not throw.
    bool Start(LPTHREAD_START_ROUTINE procedure, void* argument);

    // Waits until the procedure has returned, which the owner asks it to first; one that has not begun is called off.
    // Afterwards the thread runs no more code of this library. A thread that outlasts the time is terminated; where
    // that cannot be done, it is left to run on, and what it writes to is kept for it for good.
    //
    // False means that the thread was killed in the middle of its procedure, here or by the exit of the process: the
    // locks that it held stay locked, and what it was changing cannot be trusted. Once the process has begun to exit,
    // nothing is waited for, and a thread that had not begun counts as killed too.
    //
    // With takeSentMessages, the caller goes on taking the messages sent to its windows while it waits, since the
    // thread may need them answered (see sentmessages.h). Never under the loader lock, where no window may be served.
    bool Stop(uint32_t timeoutMs, bool takeSentMessages = false);

    // For whoever waits for the procedure's own signal: a handle that is set when the thread has been killed, which
    // is kept when this object goes. Null before the thread runs, or when it cannot be had. Once the process has begun
    // to exit, every thread that has not returned counts as killed, also one that had not begun or was never made.
    platform::UniqueHandle DeathHandle() const;
    bool HasDied() const;

private:
    bool HasReturned() const;

    struct Record;
    std::unique_ptr<Record> m_pRecord; // null while no thread is held
};

} // namespace Korvel
