// Graphics libraries are found at run time, so that the DLL still loads where one is missing.
#pragma once

#include <string>
#include <windows.h>

namespace render {

template <typename Function>
Function FindFunction(HMODULE module, const char* name)
{
    // By way of void*, since FARPROC's signature is only a placeholder.
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// A function of a library in the system folder, or null. The library stays loaded: its objects and threads can
// outlive this DLL.
template <typename Function>
Function FindSystemFunction(const wchar_t* library, const char* name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder) + L'\\' + library;
    return FindFunction<Function>(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), name);
}

} // namespace render
