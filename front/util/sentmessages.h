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

// Whether this thread answers a message that another thread sent, of any kind: by SendMessage or SendMessageTimeout,
// and also by SendNotifyMessage or SendMessageCallback, or one already answered with ReplyMessage, whose senders go
// on at once. The system tells only of the message answered last, and the thread may still be answering one further up
// its stack whose sender waits: a procedure that sends a message of its own takes the notify messages that come
// meanwhile. So a call inside any of them may wait for nothing that such a sender could be working for.
bool AnswersAnotherThread();

} // namespace Korvel
