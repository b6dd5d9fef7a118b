#include "util/processlife.h"

#include <cwchar>
#include <iterator>
#include <windows.h>

namespace Korvel {
namespace {

using ShutdownTest = BOOLEAN(WINAPI*)();

// Looked up as the library is loaded, since a lookup takes the loader lock.
const ShutdownTest g_shutdownInProgress = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<ShutdownTest>(
                       reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDllShutdownInProgress")))
                 : nullptr;
}();

// An object named after the process outlives this load, since its handle is never closed, and goes with the process.
struct TerminationName {
    wchar_t text[64] = {};
    TerminationName()
    {
        std::swprintf(text, std::size(text), L"Local\\Korvel-worker-terminated-%lu", GetCurrentProcessId());
    }
};

} // namespace

bool ProcessIsExiting()
{
    return g_shutdownInProgress && g_shutdownInProgress();
}

void NoteWorkerTerminated()
{
    // Kept for the life of the process, once.
    if (!WasWorkerTerminated())
        CreateEventW(nullptr, TRUE, TRUE, TerminationName().text);
}

bool WasWorkerTerminated()
{
    const HANDLE found = OpenEventW(SYNCHRONIZE, FALSE, TerminationName().text);
    if (!found)
        return false;
    CloseHandle(found);
    return true;
}

} // namespace Korvel
