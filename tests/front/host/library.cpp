/*
 * Loads the DLL that lies beside the running program and looks up its exports by name, so that a
 * failed load or a missing export surfaces as an exception while a Library is being constructed.
 */
#include "front/host/library.h"

#include <stdexcept>

namespace test {

std::filesystem::path BuiltLibrary()
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return std::filesystem::path(program).replace_filename("Korvel.dll");
}

Library::Library(const std::filesystem::path& path) : m_module(LoadLibraryW(path.c_str())) {}

void* Library::Find(const char* name) const
{
    // The constructor does not check the load itself. A failed one is noticed here, when the first
    // function pointer is initialised.
    if (!m_module)
        throw std::runtime_error("Korvel.dll could not be loaded");
    if (const FARPROC address = GetProcAddress(m_module.get(), name))
        return reinterpret_cast<void*>(address);
    throw std::runtime_error(std::string("Korvel.dll does not export ") + name);
}

int32_t Log(LogFunction function, const char* module, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t result = function(module, "src\\player.cpp", 42, format, args);
    va_end(args);
    return result;
}

} // namespace test
