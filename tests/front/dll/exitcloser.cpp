// A player that is itself a DLL, and tidies up when the system has already killed every other thread.
#include <korvel.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_DETACH)
        KORVEL_CloseDiag(0);
    return TRUE;
}
