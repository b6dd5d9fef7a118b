#include "log/logregistry.h"

#include "util/guarded.h"

namespace Korvel {

LogModule* LogRegistry::Create(Chain& chain, ModuleNameKey key, const char* name) noexcept
{
    const std::lock_guard lock(m_mutex);
    // Another thread may have been first.
    if (!Find(chain, key, name))
        Guarded([&] {
            Entry& entry = m_entries.emplace_front(chain.load(), key, std::string(name, key.length));
            chain.store(&entry, std::memory_order_release);
        });
    return Find(chain, key, name);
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

} // namespace Korvel
