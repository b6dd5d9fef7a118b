#pragma once

#include <memory>
#include <windows.h>
#include "util/nxevent.h"

namespace Korvel {

// The host may destroy a window at any moment, also while a panel's worker draws into it. Wine's Direct3D then turns to
// the window from its own thread just as the window's GL drawable has gone, and Wine's X11 driver makes a new one of
// the size that it reads from the half destroyed window. Without XComposite that is a pixmap of up to 65535 by 65535
// pixels, and the X error that follows ends the host. A hook on the window's thread sees a destruction begin, before
// anything of the window has gone, has every panel on that window or on one of its children let go of it first, and
// waits for that, taking the messages sent to the thread meanwhile (see util/sentmessages.h).
class WindowUser {
public:
    // Asks for the drawing into the window to end and for its swap chain to be released, by the thread that draws,
    // without waiting. Gives the event that is set once that is done, or null when there is nothing to wait for. It is
    // called under the lock of the watch, so it takes no lock and waits for nothing. With madeOnly, there is nothing
    // to wait for while the swap chain is still being made.
    virtual std::shared_ptr<CNxEvent> LetGoOfWindow(bool madeOnly) = 0;

protected:
    ~WindowUser() = default;
};

// For a window of this process; without a hook on its thread, the user is only told when the window goes unseen.
void WatchWindow(HWND window, WindowUser& user);
// For the window that a port names from now on, in place of `previous`, either of them null. Its thread keeps a hook
// as long as a port names the window, so that a panel made on it while its destruction is under way knows of that
// even when no panel was on the window's thread as the destruction began.
void NameWindow(HWND window, HWND previous);
// For a panel's worker about to make or release a swap chain: waits while a destruction waits for panels to let go of
// its window, until `wake` (which may be null) is signalled or the library is unloaded, or at most this long. The
// panels share one device, and the graphics runtime carries out one panel's work at a time: a destruction whose panel
// releases its swap chain would otherwise wait behind another port's swap chain being made or released, each over a
// millisecond under Wine.
void GiveWayToDestructions(HANDLE wake, uint32_t timeoutMs);
// Forgets the user. Once it has returned, no destruction calls the user any more.
void StopWatching(WindowUser& user);
// For unloading: ends the waits of the destructions under way, removes every hook and lets no new one be set, and
// waits, at most this long, until no thread is inside the hook any more. False when one still is.
bool LeaveWindowHooks(uint32_t timeoutMs);
// For unloading, when no other thread of ours runs any more. It takes no lock, since a terminated thread may own it.
void RemoveWindowHooks();

} // namespace Korvel
