#include "support/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <windows.h>

namespace test {
namespace {

std::atomic<DWORD> g_watchedThread = 0;
std::atomic<size_t> g_failFrom = SIZE_MAX;
std::atomic<int> g_frees = 0;

bool IsWatched()
{
    return g_watchedThread != 0 && g_watchedThread == GetCurrentThreadId();
}

} // namespace

ThreadAllocations::ThreadAllocations()
{
    g_failFrom = SIZE_MAX;
    g_frees = 0;
    g_watchedThread = GetCurrentThreadId();
}

ThreadAllocations::~ThreadAllocations()
{
    g_watchedThread = 0;
}

void ThreadAllocations::FailFrom(size_t bytes)
{
    g_failFrom = bytes;
}

int ThreadAllocations::Frees() const
{
    return g_frees;
}

} // namespace test

// The other forms of new and delete of the run-time library come here.
void* operator new(size_t bytes)
{
    if (test::IsWatched() && bytes >= test::g_failFrom)
        throw std::bad_alloc();
    if (void* block = std::malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    if (block && test::IsWatched())
        ++test::g_frees;
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}
