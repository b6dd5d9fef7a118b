#include "util/libraryhold.h"

#include "util/processlife.h"

namespace Korvel {

bool LibraryHold::Take(bool hostWaits)
{
    if (m_state != State::None)
        return false;
    // From an address of this library, so that no name is looked up.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&LibraryHold::Release),
                            &module))
        return false;
    m_release = CreateThreadpoolWork(Release, module, nullptr);
    if (!m_release) {
        // The caller is one of this library's threads, or a call of the host's: either way not the last reference.
        FreeLibrary(module);
        return false;
    }
    m_module = module;
    m_state = hostWaits ? State::HostWaiting : State::Held;
    return true;
}

void LibraryHold::OnPanelDone()
{
    State expected = State::HostWaiting;
    if (m_state.compare_exchange_strong(expected, State::PanelDone))
        return;
    expected = State::Held;
    if (m_state.compare_exchange_strong(expected, State::Released))
        ReleaseLater();
}

// A call that was passed by, or gave up waiting, returns before the panel is made: the worker gives it back then.
void LibraryHold::EndHostWait()
{
    State expected = State::HostWaiting;
    if (m_state.compare_exchange_strong(expected, State::Held))
        return;
    expected = State::PanelDone;
    if (!m_state.compare_exchange_strong(expected, State::Released))
        return;
    // The host's own reference stays until this call has returned, so this is never the last one.
    CloseThreadpoolWork(m_release);
    FreeLibrary(m_module);
}

// At the exit of the process the pool's threads have been killed, and nothing needs to be given back.
LibraryHold::~LibraryHold()
{
    const State state = m_state.exchange(State::Released);
    if (state != State::None && state != State::Released && !ProcessIsExiting())
        ReleaseLater();
}

void LibraryHold::ReleaseLater()
{
    SubmitThreadpoolWork(m_release);
}

// The last reference may be this one: the library is then unloaded on this thread, once this code has been left.
void CALLBACK LibraryHold::Release(PTP_CALLBACK_INSTANCE instance, void* module, PTP_WORK work)
{
    CloseThreadpoolWork(work);
    FreeLibraryWhenCallbackReturns(instance, static_cast<HMODULE>(module));
}

} // namespace Korvel
