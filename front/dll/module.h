// The library's own file.
#pragma once

#include <string>
#include <windows.h>
#include "util/path.h"

namespace Korvel {

inline HMODULE g_hModule = nullptr;

// With its closing separator. It takes the loader lock.
inline std::string GetModuleDirectory()
{
    char path[1024] = {};
    const DWORD length = GetModuleFileNameA(g_hModule, path, sizeof path);
    return std::string(length > 0 ? DirectoryOf({path, length}) : "./");
}

} // namespace Korvel
