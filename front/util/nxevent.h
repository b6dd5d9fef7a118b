#pragma once

#include <cstdint>
#include <platform/handles.h>

namespace Korvel {

// An event that stays signalled once it is, or, when made to reset itself, until one waiter has woken.
class CNxEvent {
public:
    bool Create(bool resetsItself = false)
    {
        m_event.reset(CreateEventA(nullptr, !resetsItself, FALSE, nullptr));
        return m_event != nullptr;
    }

    void Close() { m_event.reset(); }

    void Signal()
    {
        if (m_event)
            SetEvent(m_event.get());
    }

    // Sleeps until the event is signalled or the time is up.
    void Wait(uint32_t timeoutMs) const { WaitForSingleObject(m_event.get(), timeoutMs); }

    HANDLE Handle() const { return m_event.get(); }

private:
    platform::UniqueHandle m_event;
};

} // namespace Korvel
