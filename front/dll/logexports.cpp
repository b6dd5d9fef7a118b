/*
 * Puts the logging of named modules behind plain functions. The registry finds or makes the module
 * for a name, and the setting or message then goes to that module. The setters of port and level
 * take a null name to mean all modules, while the other functions refuse one. The functions for
 * the six levels differ only in the level they hand to Log.
 */
#include <korvel.h>
#include "log/logregistry.h"
#include "util/guarded.h"

using namespace Korvel;

namespace {

template <typename Operation>
int32_t WithModule(const char* name, Operation operation)
{
    LogModule* module = GetLogRegistry().GetOrCreate(name);
    if (!module)
        return KORVEL_ERR_NO_MEMORY;
    // The outcome is dropped on purpose of the return below: an operation that fails still gives
    // KORVEL_OK, and only a module that cannot be had is reported.
    Guarded([&] { operation(*module); });
    return KORVEL_OK;
}

int32_t Log(LogLevel level, const char* name, const char* file, int32_t line, const char* format, va_list args)
{
    // Tested before the lookup, so a call refused here makes no module.
    if (!name || !format)
        return KORVEL_ERR_NULL;
    // The argument list is handed down without a copy, so the caller should not read it again
    // afterwards.
    return WithModule(name, [&](LogModule& module) { module.Write(level, file, line, name, format, args); });
}

} // namespace

int32_t KORVEL_CALL KORVEL_SetPrintOptions(const char* module, const char* logPath, int32_t maxSizeKB)
{
    if (!module)
        return KORVEL_ERR_NULL;
    LogModule* found = GetLogRegistry().GetOrCreate(module);
    if (!found)
        return KORVEL_ERR_NO_MEMORY;
    // Unlike in WithModule, a failure while the options are being set reaches the caller.
    return Guarded(KORVEL_ERR_NO_MEMORY, [&] {
        found->SetPrintOptions(module, logPath, maxSizeKB);
        return KORVEL_OK;
    });
}

int32_t KORVEL_CALL KORVEL_SetPrintPort(const char* module, int32_t port)
{
    if (module)
        return WithModule(module, [&](LogModule& found) { found.SetPrintPort(port); });
    Guarded([&] { GetLogRegistry().SetPrintPortOfAll(port); });
    return KORVEL_OK;
}

int32_t KORVEL_CALL KORVEL_SetLogLevel(const char* module, int32_t level)
{
    if (module)
        return WithModule(module, [&](LogModule& found) { found.SetLevel(LogLevel{level}); });
    // The number becomes a level without a range check.
    GetLogRegistry().SetLevelOfAll(LogLevel{level});
    return KORVEL_OK;
}

int32_t KORVEL_CALL KORVEL_LogDebug(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return Log(LogLevel::Debug, module, file, line, format, args);
}

int32_t KORVEL_CALL KORVEL_LogTrace(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return Log(LogLevel::Trace, module, file, line, format, args);
}

int32_t KORVEL_CALL KORVEL_LogInfo(const char* module, const char* file, int32_t line, const char* format, va_list args)
{
    return Log(LogLevel::Info, module, file, line, format, args);
}

int32_t KORVEL_CALL KORVEL_LogWarn(const char* module, const char* file, int32_t line, const char* format, va_list args)
{
    return Log(LogLevel::Warn, module, file, line, format, args);
}

int32_t KORVEL_CALL KORVEL_LogError(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return Log(LogLevel::Error, module, file, line, format, args);
}

int32_t KORVEL_CALL KORVEL_LogFatal(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return Log(LogLevel::Fatal, module, file, line, format, args);
}
