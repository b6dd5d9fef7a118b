#pragma once

#include <atomic>
#include <windows.h>

namespace Korvel {

// Keeps the library loaded while a port's worker makes its panel. Unloading holds the loader lock, which the worker
// needs to make a device or a swap chain, so unloading then had to terminate the worker, in the middle of the graphics
// runtime and with its locks held; the next panel of the process, whatever library made it, waited for them for ever.
// With the hold, a FreeLibrary meanwhile only lets go of the host's own reference, and the library is unloaded once the
// panel is made, on a thread of the system's pool, after the worker has let go.
//
// The host may not unload the library while one of its calls runs. So while a call of the host's waits for the panel,
// that call gives the reference back itself, before it returns, and a host sees the library go at its FreeLibrary as
// before. Any other opener (a call that may not wait, or the configuration watcher) leaves that to the worker, which
// gives it back through the pool: the system's FreeLibrary then runs once the worker's code has returned.
class LibraryHold {
public:
    LibraryHold() = default;
    // Gives back what is still held, through the pool.
    ~LibraryHold();
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

    // On the thread that starts the worker, before it does. With hostWaits, the caller is a call of the host's that
    // then waits for the panel, and calls EndHostWait as it returns. False when nothing could be held: the worker is
    // then started without a hold, as the library did before it had one.
    bool Take(bool hostWaits);
    // On the worker, once the panel has been made or given up.
    void OnPanelDone();
    // On the host's call that took the hold, as it returns, whether the panel was made or not.
    void EndHostWait();

private:
    enum class State {
        None,
        Held,        // the worker gives it back once the panel is made
        HostWaiting, // a call of the host's waits for the panel, and gives it back if the panel is made first
        PanelDone,   // the host's call gives it back
        Released,
    };

    void ReleaseLater();
    static void CALLBACK Release(PTP_CALLBACK_INSTANCE instance, void* module, PTP_WORK work);

    std::atomic<State> m_state = State::None;
    HMODULE m_module = nullptr;
    PTP_WORK m_release = nullptr; // made beforehand, since submitting it cannot fail
};

} // namespace Korvel
