#include "panel/windowwatch.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <platform/mutex.h>
#include "util/guarded.h"
#include "util/sentmessages.h"

namespace Korvel {
namespace {

// Far longer than a frame takes, even ten panels at once under emulation. A destruction that has waited this long
// lets the window go regardless; the panel then draws no further frame into it.
constexpr ULONGLONG kLetGoPatienceMs = 5000;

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

// A window that a port names, with the hook on its thread from then on.
struct Named {
    HWND window;
    DWORD thread; // 0 where it has no hook
    int names;
};

// Held only to read or change the lists, and while a destruction asks the panels on its window to let go, which takes
// no lock and waits for nothing. So the graphics driver, which destroys windows of its own on the thread that makes a
// device or a swap chain and with its own lock held, never waits here for anything of the driver's.
platform::Mutex g_watchMutex;
std::vector<ThreadHook> g_hooks;
std::vector<Watched> g_watched;
std::vector<Named> g_named;
// Windows whose destruction has begun, until they have gone: a panel made on one of them meanwhile, while its window
// procedure runs WM_DESTROY, say, would never hear of the destruction.
std::vector<HWND> g_dying;

// A destruction reports only the window that was named, not its children, which go with it.
bool Concerns(const Watched& watched, HWND destroyed)
{
    return watched.window == destroyed || IsChild(destroyed, watched.window);
}

void ForgetTheGone()
{
    std::erase_if(g_dying, [](HWND window) { return !IsWindow(window); });
}

bool IsDying(HWND window)
{
    return std::ranges::any_of(g_dying, [&](HWND dying) { return dying == window || IsChild(dying, window); });
}

std::vector<std::shared_ptr<CNxEvent>> AskToLetGo(HWND destroyed)
{
    std::vector<std::shared_ptr<CNxEvent>> done;
    const std::lock_guard lock(g_watchMutex);
    ForgetTheGone();
    Guarded([&] { g_dying.push_back(destroyed); });
    for (const Watched& watched : g_watched)
        if (Concerns(watched, destroyed))
            if (std::shared_ptr<CNxEvent> event = watched.user->LetGoOfWindow())
                done.push_back(std::move(event));
    return done;
}

// The panels let go on their own threads, which may need this one, the window's, to take their messages meanwhile.
void LetGoOfWindowsIn(HWND destroyed)
{
    const ULONGLONG deadline = GetTickCount64() + kLetGoPatienceMs;
    for (const std::shared_ptr<CNxEvent>& event : AskToLetGo(destroyed)) {
        const ULONGLONG now = GetTickCount64();
        const HANDLE handle = event->Handle();
        WaitTakingSentMessages({&handle, 1}, now < deadline ? static_cast<uint32_t>(deadline - now) : 0);
    }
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
        g_watched.push_back({window, &user, HookThreadOf(window)});
    });
    ForgetTheGone();
    if (IsDying(window))
        user.LetGoOfWindow();
}

void NameWindow(HWND window, HWND previous)
{
    if (window == previous)
        return;
    const std::lock_guard lock(g_watchMutex);
    Guarded([&] {
        if (window) {
            const auto found = std::ranges::find(g_named, window, &Named::window);
            if (found != g_named.end()) {
                ++found->names;
            } else {
                g_named.reserve(g_named.size() + 1); // so that a hook once counted always has its name
                g_named.push_back({window, HookThreadOf(window), 1});
            }
        }
        if (!previous)
            return;
        const auto found = std::ranges::find(g_named, previous, &Named::window);
        if (found != g_named.end() && --found->names == 0) {
            ReleaseHookOf(found->thread);
            g_named.erase(found);
        }
    });
}

void StopWatching(WindowUser& user)
{
    const std::lock_guard lock(g_watchMutex);
    const auto found = std::ranges::find(g_watched, &user, &Watched::user);
    if (found == g_watched.end())
        return;
    ReleaseHookOf(found->thread);
    g_watched.erase(found);
}

void RemoveWindowHooks()
{
    for (const ThreadHook& hook : g_hooks)
        UnhookWindowsHookEx(hook.hook);
    g_hooks.clear();
}

} // namespace Korvel
