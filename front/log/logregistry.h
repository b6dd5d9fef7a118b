#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <platform/mutex.h>
#include "log/logmodule.h"

namespace Korvel {

// The log modules by name. Its lock comes before a module's.
class LogRegistry {
public:
    // The module stays where it is until the library is unloaded. Null when there is no memory for a new one.
    LogModule* GetOrCreate(std::string_view name) noexcept;

    void SetLevelOfAll(LogLevel level);
    void SetPrintPortOfAll(int32_t port);

private:
    // Transparent, so that finding a module builds no string.
    struct NameHash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    std::unordered_map<std::string, LogModule, NameHash, std::equal_to<>> m_modules;
    platform::RecursiveMutex m_mutex;
};

LogRegistry& GetLogRegistry();

} // namespace Korvel
