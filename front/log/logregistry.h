#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <platform/mutex.h>
#include "log/logmodule.h"
#include "log/modulename.h"

namespace Korvel {

// The log modules by name. Its lock comes before a module's.
//
// Every logging call looks its module up, mostly only to be refused by the level. So finding one takes no lock,
// allocates nothing and calls nothing, and it is defined here so that each export has it inline: entries are only ever
// added, at the head of their hash chain.
class LogRegistry {
public:
    // The module stays where it is until the library is unloaded. Null when there is no memory for a new one.
    LogModule* GetOrCreate(const char* name) noexcept
    {
        const ModuleNameKey key = KeyOfModuleName(name);
        // The top bits, since the multiplications carry every byte's bits upwards.
        Chain& chain = m_chains[key.hash >> (64 - kChainBits)];
        if (LogModule* module = Find(chain, key, name))
            return module;
        return Create(chain, key, name);
    }

    void SetLevelOfAll(LogLevel level);
    void SetPrintPortOfAll(int32_t port);

    LogRegistry() = default;
    ~LogRegistry();
    LogRegistry(const LogRegistry&) = delete;
    LogRegistry& operator=(const LogRegistry&) = delete;

private:
    static constexpr int kChainBits = 10;

    // Made without an exception, which on a thread that has not had one yet would itself need memory.
    struct Entry {
        Entry* const next;
        const ModuleNameKey key;
        const std::unique_ptr<char[]> name;
        LogModule module = {};
    };
    using Chain = std::atomic<Entry*>;

    static LogModule* Find(const Chain& chain, ModuleNameKey key, const char* name)
    {
        for (Entry* entry = chain.load(std::memory_order_acquire); entry; entry = entry->next)
            if (entry->key.hash == key.hash && entry->key.length == key.length &&
                SameModuleName(entry->name.get(), name, key.length))
                return &entry->module;
        return nullptr;
    }

    LogModule* Create(Chain& chain, ModuleNameKey key, const char* name) noexcept;
    template <typename Change>
    void ForEachModule(Change change);

    std::array<Chain, size_t{1} << kChainBits> m_chains{};
    platform::RecursiveMutex m_mutex; // guards adding to a chain
};

inline LogRegistry& GetLogRegistry()
{
    // Destroyed by FreeLibrary, which frees the log files for a later load, but not at process exit: see entry.cpp.
    static LogRegistry registry;
    return registry;
}

} // namespace Korvel
