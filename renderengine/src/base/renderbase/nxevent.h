#pragma once

#include <platform/handles.h>

namespace render {

// An unnamed event. Until Create has succeeded every operation fails.
class CNxEvent {
public:
    bool Create(bool bInitialState, bool bManualReset)
    {
        m_hEvent.reset(CreateEventA(nullptr, bManualReset, bInitialState, nullptr));
        return m_hEvent != nullptr;
    }

    bool Set() { return m_hEvent && SetEvent(m_hEvent.get()); }
    bool Reset() { return m_hEvent && ResetEvent(m_hEvent.get()); }
    DWORD Wait(DWORD milliseconds)
    {
        return m_hEvent ? WaitForSingleObject(m_hEvent.get(), milliseconds) : WAIT_FAILED;
    }
    void Close() { m_hEvent.reset(); }

private:
    platform::UniqueHandle m_hEvent;
};

} // namespace render
