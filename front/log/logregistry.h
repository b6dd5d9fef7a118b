#pragma once

#include <array>
#include <atomic>
#include <forward_list>
#include <string>
#include <string_view>
#include <platform/mutex.h>
#include "log/logmodule.h"

namespace Korvel {

// The log modules by name. Its lock comes before a module's.
//
// Every logging call looks its module up, mostly only to be refused by the level. So finding one takes no lock and
// allocates nothing: entries are only ever added, at the head of their hash chain.
class LogRegistry {
public:
    // The module stays where it is until the library is unloaded. Null when there is no memory for a new one.
    LogModule* GetOrCreate(std::string_view name) noexcept;

    void SetLevelOfAll(LogLevel level);
    void SetPrintPortOfAll(int32_t port);

private:
    struct Entry {
        const std::string name;
        Entry* const next;
        LogModule module = {};
    };
    using Chain = std::atomic<Entry*>;

    static LogModule* Find(const Chain& chain, std::string_view name);

    std::array<Chain, 1024> m_chains{};
    platform::RecursiveMutex m_mutex; // guards m_entries, and adding to a chain
    std::forward_list<Entry> m_entries;
};

LogRegistry& GetLogRegistry();

} // namespace Korvel
