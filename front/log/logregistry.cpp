#include "log/logregistry.h"

namespace Korvel {

LogModule* LogRegistry::GetOrCreate(std::string_view name) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_modules.find(name); found != m_modules.end())
        return &found->second;
    try {
        return &m_modules[std::string(name)];
    } catch (const std::exception&) {
        return nullptr;
    }
}

void LogRegistry::SetLevelOfAll(LogLevel level)
{
    const std::lock_guard lock(m_mutex);
    for (auto& [name, module] : m_modules)
        module.SetLevel(level);
}

void LogRegistry::SetPrintPortOfAll(int32_t port)
{
    const std::lock_guard lock(m_mutex);
    for (auto& [name, module] : m_modules)
        module.SetPrintPort(port);
}

LogRegistry& GetLogRegistry()
{
    // Destroyed by FreeLibrary, which frees the log files for a later load, but not at process exit: see entry.cpp.
    static LogRegistry registry;
    return registry;
}

} // namespace Korvel
