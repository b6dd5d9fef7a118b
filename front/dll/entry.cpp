// Loading and unloading. All of this runs under the loader lock.
#include <windows.h>
#include "diag/diagmanager.h"
#include "dll/configwatcher.h"
#include "dll/module.h"
#include "dll/runtimethreads.h"
#include "panel/windowwatch.h"

// MinGW's entry point. It builds the globals before it calls DllMain, and destroys them after.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE module, DWORD reason, void* reserved);

namespace __gnu_cxx {
// Frees the reserve that libstdc++ allocates at start-up for exceptions, and otherwise keeps for good.
void __freeres() noexcept;
} // namespace __gnu_cxx

namespace Korvel {
namespace {

// Only a thread that is stuck, as one is that needs the loader lock just now, takes this long.
constexpr uint32_t kThreadStopTimeoutMs = 3000;

// The window hooks go first, and the threads inside them are waited for: they would return into the unmapped library.
// Then the watcher, since it opens ports. False when a thread had to be terminated, or is still inside the hook.
bool StopThreads()
{
    const bool hooksLeft = LeaveWindowHooks(kThreadStopTimeoutMs);
    const bool watcherReturned = StopConfigWatcher(kThreadStopTimeoutMs);
    DiagManager* manager = FindDiagManager();
    const bool workersReturned = !manager || manager->AbandonOpenPorts(kThreadStopTimeoutMs);
    return hooksLeft && watcherReturned && workersReturned;
}

} // namespace
} // namespace Korvel

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Korvel::g_hModule = module;
        Korvel::StartConfigWatcher();
    } else if (reason == DLL_PROCESS_DETACH) {
        Korvel::DestroyDiagManager();
    }
    return TRUE;
}

// The real entry point, which decides whether anything is torn down at all. A thread that was killed, by the exit of
// the process or by us, may own any lock, and a destructor that wanted that lock would hang the host.
extern "C" BOOL WINAPI KorvelEntry(HINSTANCE module, DWORD reason, void* reserved)
{
    if (reason != DLL_PROCESS_DETACH)
        return DllMainCRTStartup(module, reason, reserved);

    // A hook left behind would call into unmapped code when its thread next destroys a window. At the exit of the
    // process it could wait for a lock of a killed thread.
    const bool processIsExiting = reserved != nullptr;
    if (processIsExiting) {
        Korvel::RemoveWindowHooks();
        return TRUE;
    }
    const bool threadsStopped = Korvel::StopThreads();
    Korvel::RemoveWindowHooks();
    if (threadsStopped) {
        DllMainCRTStartup(module, reason, reserved);
        __gnu_cxx::__freeres();
    }
    Korvel::FreeRuntimeThreadData();
    return TRUE;
}
