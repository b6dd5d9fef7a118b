// Ends the process with a message when a call does not return in time: a stress run must fail on a deadlock, not
// hang until something outside kills it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <windows.h>

namespace stress {

// The exit code of a run that the watchdog ended.
inline constexpr int kDeadlockExitCode = 3;

class Watchdog {
public:
    // The calls of one thread. Only that thread times calls with it.
    class Slot {
    public:
        explicit Slot(std::string thread) : m_thread(std::move(thread)) {}

        // Runs the call, which is to return within the watchdog's bound. argument is printed with what.
        template <typename Call>
        auto Time(const char* what, int64_t argument, Call&& call)
        {
            m_what = what;
            m_argument = argument;
            m_since = GetTickCount64();
            struct End {
                Slot& slot;
                ~End() { slot.m_since = 0; }
            } end{*this};
            return call();
        }

    private:
        friend class Watchdog;
        const std::string m_thread;
        std::atomic<const char*> m_what = "";
        std::atomic<int64_t> m_argument = 0;
        std::atomic<ULONGLONG> m_since = 0; // 0 while no call is under way
    };

    explicit Watchdog(uint32_t boundMs);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Lives as long as the watchdog.
    Slot& NewSlot(std::string thread);

private:
    void Watch();

    const uint32_t m_boundMs;
    std::mutex m_lock;
    std::deque<Slot> m_slots;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace stress
