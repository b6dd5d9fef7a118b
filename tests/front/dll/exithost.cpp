// Exits with the library loaded and a panel drawn. It passes by neither hanging nor crashing.
//
//     exithost closed        the port has been closed
//     exithost open          the panel is drawing as fast as it can
//     exithost closedlate    the same, and another DLL closes the port while the process exits
//
// And another DLL closes port 0 while the process exits, as it is being opened:
//
//     exithost openingheld   by a thread held in making the port's worker
//     exithost workerheld    by a thread whose worker is held before its first step
//     exithost openingrace   by a thread that opens and closes it without pause, for as many milliseconds as given
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/importpatch.h"

namespace {

HANDLE g_never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
std::atomic<bool> g_hold = false, g_held = false;
void* g_createThreadpool = nullptr;
void* g_openThread = nullptr;

// Held until the exit kills the thread.
void HoldIfArmed()
{
    if (!g_hold.exchange(false))
        return;
    g_held = true;
    WaitForSingleObject(g_never, INFINITE);
}

PTP_POOL WINAPI HeldCreateThreadpool(void* reserved)
{
    HoldIfArmed();
    return reinterpret_cast<decltype(&CreateThreadpool)>(g_createThreadpool)(reserved);
}

HANDLE WINAPI HeldOpenThread(DWORD access, BOOL inherit, DWORD thread)
{
    // The worker's first step is to open itself.
    if (thread == GetCurrentThreadId())
        HoldIfArmed();
    return reinterpret_cast<decltype(&OpenThread)>(g_openThread)(access, inherit, thread);
}

[[noreturn]] void Exit()
{
    std::puts("exiting");
    std::fflush(stdout);
    // Unlike returning, this leaves the library and the window as they are.
    std::exit(EXIT_SUCCESS);
}

// Port 0 is closed and names a window; another DLL closes it as the process exits.
[[noreturn]] void ExitWhileOpening(const test::Library& korvel, std::string_view mode, int raceMs)
{
    if (!LoadLibraryA("exitcloser.dll"))
        std::exit(EXIT_FAILURE);
    if (mode == "openingrace") {
        std::thread([&korvel] {
            for (;;) {
                korvel.OpenDiag(0);
                korvel.CloseDiag(0);
            }
        }).detach();
        Sleep(raceMs);
        Exit();
    }
    const test::ImportPatch patch =
        mode == "openingheld"
            ? test::ImportPatch(korvel.Handle(), "CreateThreadpool", reinterpret_cast<void*>(&HeldCreateThreadpool),
                                g_createThreadpool)
            : test::ImportPatch(korvel.Handle(), "OpenThread", reinterpret_cast<void*>(&HeldOpenThread), g_openThread);
    g_hold = true;
    std::thread([&korvel] { korvel.OpenDiag(0); }).detach();
    for (const ULONGLONG end = GetTickCount64() + 30'000; !g_held && GetTickCount64() < end;)
        Sleep(1);
    if (!g_held)
        std::exit(EXIT_FAILURE);
    Sleep(100); // for the opener to wait, where it waits
    Exit();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    if (!LoadLibraryA("exitwitness.dll"))
        return EXIT_FAILURE;
    const test::Window window(640, 360);
    const test::Library korvel;
    test::Port port(korvel, 0, window.Handle());
    port.Send(KORVEL_STAT_FRAME_DURATION, 1000);
    port.Play(200);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    if (!window.Shows(test::HasCurve))
        return EXIT_FAILURE;

    if (mode == "closed")
        port.Close();
    if (mode.starts_with("opening") || mode == "workerheld") {
        port.Close();
        ExitWhileOpening(korvel, mode, argc == 3 ? std::atoi(argv[2]) : 500);
    }
    if (mode == "closedlate" && !LoadLibraryA("exitcloser.dll"))
        return EXIT_FAILURE;
    Exit();
}
