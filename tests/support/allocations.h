// What the program's own thread allocates and frees, for a scope. A program that uses this links allocations.cpp,
// which replaces the global operator new and delete; other threads are not watched.
#pragma once

#include <cstddef>

namespace test {

class ThreadAllocations {
public:
    ThreadAllocations();
    ~ThreadAllocations();
    ThreadAllocations(const ThreadAllocations&) = delete;
    ThreadAllocations& operator=(const ThreadAllocations&) = delete;

    // From now on, an allocation of at least this many bytes throws std::bad_alloc, as when memory runs out.
    void FailFrom(size_t bytes);
    // How many blocks have been freed since the scope began.
    int Frees() const;
};

} // namespace test
