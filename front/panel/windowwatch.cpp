#include "panel/windowwatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>
#include <platform/handles.h>
#include <platform/mutex.h>
#include "util/guarded.h"
#include "util/sentmessages.h"

namespace Korvel {
namespace {

// Far longer than a frame takes, even ten panels at once under emulation. A destruction that has waited this long
// lets the window go regardless; the panel then draws no further frame into it.
constexpr ULONGLONG kLetGoPatienceMs = 5000;

// The thread's handle is kept with its hook: so long as it is open, no new thread gets the same id, which would find
// the record and go without a hook of its own.
struct ThreadHook {
    DWORD thread;
    HHOOK hook;
    int users;
    platform::UniqueHandle handle;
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

// Unloading sets it, to end the waits of destructions, and then waits until no thread is inside the hook.
platform::UniqueHandle g_unloading{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
std::atomic<int> g_threadsInHook = 0;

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

std::vector<std::shared_ptr<CNxEvent>> AskToLetGo(HWND destroyed, bool madeOnly)
{
    std::vector<std::shared_ptr<CNxEvent>> done;
    const std::lock_guard lock(g_watchMutex);
    ForgetTheGone();
    Guarded([&] { g_dying.push_back(destroyed); });
    for (const Watched& watched : g_watched)
        if (Concerns(watched, destroyed))
            if (std::shared_ptr<CNxEvent> event = watched.user->LetGoOfWindow(madeOnly))
                done.push_back(std::move(event));
    return done;
}

// The panels let go on their own threads, which may need this one, the window's, to take their messages meanwhile.
// While this thread answers a message of another thread, the sender may be the graphics runtime, making a panel's
// swap chain for this very window with its own lock held: such a panel is not waited for, and draws no frame once made.
void LetGoOfWindowsIn(HWND destroyed)
{
    const ULONGLONG deadline = GetTickCount64() + kLetGoPatienceMs;
    for (const std::shared_ptr<CNxEvent>& event : AskToLetGo(destroyed, AnswersAnotherThread())) {
        const ULONGLONG now = GetTickCount64();
        const HANDLE handles[] = {event->Handle(), g_unloading.get()};
        if (WaitTakingSentMessages(handles, now < deadline ? static_cast<uint32_t>(deadline - now) : 0) == 1)
            return;
    }
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_threadsInHook;
    if (code == HCBT_DESTROYWND && WaitForSingleObject(g_unloading.get(), 0) != WAIT_OBJECT_0)
        Guarded([&] { LetGoOfWindowsIn(reinterpret_cast<HWND>(wParam)); });
    const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
    --g_threadsInHook;
    return result;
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
    g_hooks.push_back({thread, hook, 1, platform::UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, thread))});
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
        user.LetGoOfWindow(false);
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

bool LeaveWindowHooks(uint32_t timeoutMs)
{
    SetEvent(g_unloading.get());
    for (const ULONGLONG deadline = GetTickCount64() + timeoutMs; g_threadsInHook > 0; Sleep(1))
        if (GetTickCount64() >= deadline)
            return false;
    return true;
}

void RemoveWindowHooks()
{
    for (const ThreadHook& hook : g_hooks)
        UnhookWindowsHookEx(hook.hook);
    g_hooks.clear();
}

} // namespace Korvel
