/*
 * Counts faults as a stress host runs and turns the count into an exit code. The host's body runs
 * inside a wrapper that makes an escaping exception a failure, and that can end the process by
 * force before any verdict is printed. The counter is atomic, so threads may report faults at the
 * same time.
 */
#include "stress/fault.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <windows.h>

namespace stress {
namespace {

std::atomic<int> g_faults = 0;

bool EndsAsXlib()
{
    const char* asked = std::getenv("KORVEL_STRESS_X_ERROR");
    if (!asked || !*asked)
        return false;
    if (std::strcmp(asked, "always") == 0)
        return true;
    // CREATE_NEW tests for the file and makes it in one step, so of several runs given the same
    // path just one gets a handle. The file stays after the close, so later runs go on as usual.
    const HANDLE first = CreateFileA(asked, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(first);
    return true;
}

// What Xlib's default handler prints before it calls exit(1), which ends the process without its destructors.
[[noreturn]] void EndAsXlib()
{
    // TerminateProcess does not flush the C streams, so both are flushed by hand.
    std::fflush(stdout);
    std::fputs("KORVEL_STRESS_X_ERROR: ending as Xlib does on an X error\n"
               "X Error of failed request:  BadAlloc (insufficient resources for operation)\n"
               "  Major opcode of failed request:  53 (X_CreatePixmap)\n"
               "  Serial number of failed request:  1\n"
               "  Current serial number in output stream:  1\n",
               stderr);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
    std::abort();
}

} // namespace

void Fault(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("fault: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    va_end(args);
    ++g_faults;
}

int ExitCode()
{
    return g_faults == 0 ? 0 : 1;
}

int RunAndReport(const char* name, const std::function<int()>& run)
{
    try {
        const int result = run();
        if (EndsAsXlib())
            EndAsXlib();
        std::printf(result == 0 ? "%s: passed\n" : "%s: FAILED\n", name);
        return result;
    } catch (const std::exception& error) {
        std::printf("%s: FAILED: %s\n", name, error.what());
        return 1;
    }
}

} // namespace stress
