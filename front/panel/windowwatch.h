#pragma once

#include <windows.h>

namespace Korvel {

// The host may destroy a window at any moment, also while a panel's worker draws into it. Wine's Direct3D then turns to
// the window from its own thread just as the window's GL drawable has gone, and Wine's X11 driver makes a new one of
// the size that it reads from the half destroyed window. Without XComposite that is a pixmap of up to 65535 by 65535
// pixels, and the X error that follows ends the host. A hook on the window's thread sees a destruction begin, before
// anything of the window has gone, and has every panel on that window or on one of its children let go of it first.
class WindowUser {
public:
    // Ends the drawing into the window, waiting for a frame that is under way, and releases the swap chain. It runs on
    // the thread that destroys the window, or on the one that stops watching.
    virtual void LetGoOfWindow() = 0;

protected:
    ~WindowUser() = default;
};

// For a window of this process; without a hook on its thread, the user is only told when it stops watching.
void WatchWindow(HWND window, WindowUser& user);
// Calls LetGoOfWindow, under the same lock as a destruction does, and forgets the user.
void StopWatching(WindowUser& user);
// For unloading, when no other thread of ours runs any more. It takes no lock, since a terminated thread may own it.
void RemoveWindowHooks();

} // namespace Korvel
