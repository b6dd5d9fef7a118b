// Korvel.dll, loaded as a player loads it.
#pragma once

#include <filesystem>
#include <korvel.h>
#include <platform/handles.h>

namespace test {

// The Korvel.dll beside the running program.
std::filesystem::path BuiltLibrary();

// Loaded while the object lives. Throws when the DLL or one of its exports is missing.
class Library {
    // Ahead of the function pointers, which are looked up in it.
    platform::Unique<HMODULE, &FreeLibrary> m_module;
    void* Find(const char* name) const;

public:
    explicit Library(const std::filesystem::path& path = BuiltLibrary());
    HMODULE Handle() const { return m_module.get(); }

#define KORVEL_IMPORT(name)                                                                                            \
    decltype(&KORVEL_##name) const name = reinterpret_cast<decltype(&KORVEL_##name)>(Find("KORVEL_" #name))
    KORVEL_IMPORT(SetPrintOptions);
    KORVEL_IMPORT(SetPrintPort);
    KORVEL_IMPORT(SetLogLevel);
    KORVEL_IMPORT(LogDebug);
    KORVEL_IMPORT(LogTrace);
    KORVEL_IMPORT(LogInfo);
    KORVEL_IMPORT(LogWarn);
    KORVEL_IMPORT(LogError);
    KORVEL_IMPORT(LogFatal);
    KORVEL_IMPORT(SetDiagHwnd);
    KORVEL_IMPORT(SendStatisticMessage);
    KORVEL_IMPORT(OpenDiag);
    KORVEL_IMPORT(CloseDiag);
    KORVEL_IMPORT(OverlayCurve);
    KORVEL_IMPORT(ExportReport);
    KORVEL_IMPORT(SetParam);
    KORVEL_IMPORT(SetFileNameEncodeType);
#undef KORVEL_IMPORT
};

using LogFunction = decltype(&KORVEL_LogInfo);

// Calls a logging export as line 42 of "src\player.cpp".
int32_t Log(LogFunction function, const char* module, const char* format, ...);

} // namespace test
