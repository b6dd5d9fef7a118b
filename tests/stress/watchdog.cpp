#include "stress/watchdog.h"

#include <cstdio>

namespace stress {

Watchdog::Watchdog(uint32_t boundMs) : m_boundMs(boundMs), m_thread([this] { Watch(); }) {}

Watchdog::~Watchdog()
{
    m_stop = true;
    m_thread.join();
}

Watchdog::Slot& Watchdog::NewSlot(std::string thread)
{
    const std::scoped_lock lock(m_lock);
    return m_slots.emplace_back(std::move(thread));
}

void Watchdog::Watch()
{
    constexpr DWORD kCheckIntervalMs = 250;
    for (; !m_stop; Sleep(kCheckIntervalMs)) {
        const std::scoped_lock lock(m_lock);
        const ULONGLONG now = GetTickCount64();
        for (const Slot& slot : m_slots) {
            // A call may have begun after the clock was read.
            const ULONGLONG since = slot.m_since;
            if (since == 0 || since > now || now - since <= m_boundMs)
                continue;
            std::fprintf(stderr, "deadlock: %s(%lld) on the %s thread has not returned after %llu ms\n",
                         slot.m_what.load(), static_cast<long long>(slot.m_argument), slot.m_thread.c_str(),
                         now - since);
            // What the other threads are inside meanwhile tells what the stuck call waits for.
            for (const Slot& other : m_slots)
                if (const ULONGLONG began = other.m_since; began != 0 && began <= now && &other != &slot)
                    std::fprintf(stderr, "  meanwhile %s(%lld) on the %s thread, for %llu ms\n", other.m_what.load(),
                                 static_cast<long long>(other.m_argument), other.m_thread.c_str(), now - began);
            std::fflush(stderr);
            // Not exit(): that would run destructors and unload the library, which may wait for the stuck call.
            TerminateProcess(GetCurrentProcess(), kDeadlockExitCode);
        }
    }
}

} // namespace stress
