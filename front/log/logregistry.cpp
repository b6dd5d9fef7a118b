#include "log/logregistry.h"

#include <cstring>
#include <utility>

namespace Korvel {

LogRegistry::~LogRegistry()
{
    for (Chain& chain : m_chains)
        for (Entry* entry = chain.load(); entry;)
            delete std::exchange(entry, entry->next);
}

LogModule* LogRegistry::Create(Chain& chain, ModuleNameKey key, const char* name) noexcept
{
    const std::lock_guard lock(m_mutex);
    // Another thread may have been first.
    if (LogModule* module = Find(chain, key, name))
        return module;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[key.length]);
    if (!copy)
        return nullptr;
    std::memcpy(copy.get(), name, key.length);
    Entry* entry = new (std::nothrow) Entry{chain.load(), key, std::move(copy)};
    if (!entry)
        return nullptr;
    chain.store(entry, std::memory_order_release);
    return &entry->module;
}

// Without the lock, as Find walks the chains: a module that is made meanwhile may or may not be reached, as though it
// had been made before or after.
template <typename Change>
void LogRegistry::ForEachModule(Change change)
{
    for (Chain& chain : m_chains)
        for (Entry* entry = chain.load(std::memory_order_acquire); entry; entry = entry->next)
            change(entry->module);
}

void LogRegistry::SetLevelOfAll(LogLevel level)
{
    ForEachModule([&](LogModule& module) { module.SetLevel(level); });
}

void LogRegistry::SetPrintPortOfAll(int32_t port)
{
    ForEachModule([&](LogModule& module) { module.SetPrintPort(port); });
}

} // namespace Korvel
