#include "stress/fault.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>

namespace stress {
namespace {

std::atomic<int> g_faults = 0;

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
        std::printf(result == 0 ? "%s: passed\n" : "%s: FAILED\n", name);
        return result;
    } catch (const std::exception& error) {
        std::printf("%s: FAILED: %s\n", name, error.what());
        return 1;
    }
}

} // namespace stress
