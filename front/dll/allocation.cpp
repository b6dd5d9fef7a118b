// The library's own allocation that may fail. The run-time library's version tries the throwing one and catches, but a
// thread's first exception takes memory of its own: were there none, the process would be aborted instead.
#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return std::malloc(bytes ? bytes : 1);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return std::malloc(bytes ? bytes : 1);
}
