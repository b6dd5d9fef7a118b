#include "panel/windowwatch.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <platform/mutex.h>
#include "util/guarded.h"

namespace Korvel {
namespace {

struct ThreadHook {
    DWORD thread;
    HHOOK hook;
    int users;
};

struct Watched {
    HWND window;
    WindowUser* user;
    DWORD thread; // 0 where it has no hook
};

// Before the locks of the panels and of the engine. Recursive, because letting go may destroy windows of its own.
platform::RecursiveMutex g_watchMutex;
std::vector<ThreadHook> g_hooks;
std::vector<Watched> g_watched;
// Guards g_watched too, which is changed under both, but only for a look: it is never held while a panel lets go.
platform::Mutex g_watchedListMutex;

// A destruction reports only the window that was named, not its children, which go with it.
bool Concerns(const Watched& watched, HWND destroyed)
{
    return watched.window == destroyed || IsChild(destroyed, watched.window);
}

// The graphics driver destroys windows of its own, on the thread that makes a device or a swap chain and with the
// driver's lock held. A panel that lets go under g_watchMutex may be waiting for that lock, so a destruction that
// concerns no panel must not wait for g_watchMutex.
bool ConcernsAnyPanel(HWND destroyed)
{
    const std::lock_guard lock(g_watchedListMutex);
    return std::ranges::any_of(g_watched, [&](const Watched& watched) { return Concerns(watched, destroyed); });
}

void LetGoOfWindowsIn(HWND destroyed)
{
    if (!ConcernsAnyPanel(destroyed))
        return;
    const std::lock_guard lock(g_watchMutex);
    for (const Watched& watched : g_watched)
        if (Concerns(watched, destroyed))
            watched.user->LetGoOfWindow();
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND)
        Guarded([&] { LetGoOfWindowsIn(reinterpret_cast<HWND>(wParam)); });
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The thread's hook, set if need be. 0 where there is none.
DWORD HookThreadOf(HWND window)
{
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (!thread || process != GetCurrentProcessId())
        return 0;
    const auto found = std::ranges::find(g_hooks, thread, &ThreadHook::thread);
    if (found != g_hooks.end()) {
        ++found->users;
        return thread;
    }
    g_hooks.reserve(g_hooks.size() + 1); // so that a hook once set is always kept
    const HHOOK hook = SetWindowsHookExW(WH_CBT, OnWindowEvent, nullptr, thread);
    if (!hook)
        return 0;
    g_hooks.push_back({thread, hook, 1});
    return thread;
}

void ReleaseHookOf(DWORD thread)
{
    const auto found = std::ranges::find(g_hooks, thread, &ThreadHook::thread);
    if (found == g_hooks.end() || --found->users > 0)
        return;
    UnhookWindowsHookEx(found->hook);
    g_hooks.erase(found);
}

} // namespace

void WatchWindow(HWND window, WindowUser& user)
{
    const std::lock_guard lock(g_watchMutex);
    Guarded([&] {
        g_watched.reserve(g_watched.size() + 1); // so that a hook once counted always has its user
        const DWORD thread = HookThreadOf(window);
        const std::lock_guard listLock(g_watchedListMutex);
        g_watched.push_back({window, &user, thread});
    });
}

void StopWatching(WindowUser& user)
{
    const std::lock_guard lock(g_watchMutex);
    user.LetGoOfWindow();
    const auto found = std::ranges::find(g_watched, &user, &Watched::user);
    if (found == g_watched.end())
        return;
    ReleaseHookOf(found->thread);
    const std::lock_guard listLock(g_watchedListMutex);
    g_watched.erase(found);
}

void RemoveWindowHooks()
{
    for (const ThreadHook& hook : g_hooks)
        UnhookWindowsHookEx(hook.hook);
    g_hooks.clear();
}

} // namespace Korvel
