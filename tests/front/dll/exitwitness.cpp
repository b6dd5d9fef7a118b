// Loaded before Korvel.dll and so detached after it. It reports that the exit has come that far.
#include <string_view>
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    constexpr std::string_view kReport = "exited\n";
    DWORD written = 0;
    if (reason == DLL_PROCESS_DETACH)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kReport.data(), kReport.size(), &written, nullptr);
    return TRUE;
}
