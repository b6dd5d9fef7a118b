#include "log/logregistry.h"

#include "util/guarded.h"

namespace Korvel {

LogModule* LogRegistry::Find(const Chain& chain, std::string_view name)
{
    for (Entry* entry = chain; entry; entry = entry->next)
        if (entry->name == name)
            return &entry->module;
    return nullptr;
}

LogModule* LogRegistry::GetOrCreate(std::string_view name) noexcept
{
    Chain& chain = m_chains[std::hash<std::string_view>()(name) % m_chains.size()];
    if (LogModule* module = Find(chain, name))
        return module;

    const std::lock_guard lock(m_mutex);
    // Another thread may have been first.
    if (!Find(chain, name))
        Guarded([&] { chain = &m_entries.emplace_front(std::string(name), chain.load()); });
    return Find(chain, name);
}

void LogRegistry::SetLevelOfAll(LogLevel level)
{
    const std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries)
        entry.module.SetLevel(level);
}

void LogRegistry::SetPrintPortOfAll(int32_t port)
{
    const std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries)
        entry.module.SetPrintPort(port);
}

LogRegistry& GetLogRegistry()
{
    // Destroyed by FreeLibrary, which frees the log files for a later load, but not at process exit: see entry.cpp.
    static LogRegistry registry;
    return registry;
}

} // namespace Korvel
