/*
 * Waits for handles while serving sent messages, against a deadline fixed at the start, so that
 * messages do not prolong the wait.
 */
#include "util/sentmessages.h"

namespace Korvel {

DWORD WaitTakingSentMessages(std::span<const HANDLE> handles, uint32_t timeoutMs)
{
    const auto count = static_cast<DWORD>(handles.size());
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            // Past the deadline this is 0, so the handles are still polled once.
            remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        }
        const DWORD woken = MsgWaitForMultipleObjects(count, handles.data(), FALSE, remaining, QS_SENDMESSAGE);
        // With two handles, 0 and 1 name a handle and 2 means that a message was sent.
        if (woken < WAIT_OBJECT_0 + count)
            return woken - WAIT_OBJECT_0;
        if (woken >= WAIT_ABANDONED_0 && woken < WAIT_ABANDONED_0 + count)
            return woken - WAIT_ABANDONED_0;
        // Neither a handle nor a message: the time is up or the wait failed.
        if (woken != WAIT_OBJECT_0 + count)
            return WAIT_TIMEOUT;
        // Calls the window procedures of the messages sent to this thread, and leaves every other message queued.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool AnswersAnotherThread()
{
    return InSendMessageEx(nullptr) != ISMEX_NOSEND;
}

} // namespace Korvel
