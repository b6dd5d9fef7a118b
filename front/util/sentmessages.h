// Waiting on a thread whose windows another thread may need.
//
// Making or destroying a swap chain on a window of another thread may send that thread a message and wait for it to
// be taken, with the graphics runtime's own lock held. A thread that owns windows and waits for such work, or for a
// lock that such work holds, must go on taking the messages sent to it, or every thread would wait for ever.
#pragma once

#include <cstdint>
#include <span>
#include <windows.h>

namespace Korvel {

// As WaitForMultipleObjects for any one of the handles, while this thread takes the messages that other threads
// send to its windows. It takes no posted message and no input. The index of a signalled handle (of an abandoned
// mutex too), or WAIT_TIMEOUT.
DWORD WaitTakingSentMessages(std::span<const HANDLE> handles, uint32_t timeoutMs);

// Whether this thread answers a message whose sender waits for the answer: one from SendMessage or
// SendMessageTimeout that the procedure has not yet answered with ReplyMessage. The sender of a message from
// SendNotifyMessage or SendMessageCallback goes on at once, though InSendMessage tells of those too. Only the message
// answered last counts: the system tells nothing of those further up the thread's stack.
bool SenderAwaitsAnswer();

} // namespace Korvel
