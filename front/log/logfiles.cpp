#include "log/logfiles.h"

#include <bit>
#include <vector>
#include "log/rolledfiles.h"
#include "util/path.h"

namespace Korvel {
namespace {

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<RolledFile> ListRolledFiles(const std::string& logPath)
{
    std::vector<RolledFile> files;
    WIN32_FIND_DATAA entry;
    const HANDLE first = FindFirstFileA((logPath + '*').c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE)
        return files;
    const platform::Unique<HANDLE, &FindClose> search(first);
    do {
        if (const auto suffix = ParseRolledName(FileNameOf(logPath), entry.cFileName))
            files.push_back({*suffix, std::bit_cast<int64_t>(entry.ftLastWriteTime)});
    } while (FindNextFileA(search.get(), &entry));
    return files;
}

// Whether the process may give the file functions paths longer than MAX_PATH, which takes both the system's consent
// and the program's manifest. Without it, the prefix "\\?\" lifts the limit for the wide functions only.
bool LongPathsEnabled()
{
    static const bool enabled = [] {
        using Query = BOOLEAN(NTAPI*)();
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const auto query =
            ntdll ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlAreLongPathsEnabled")))
                  : nullptr;
        return query && query();
    }();
    return enabled;
}

// Counted as the system counts: in UTF-16 units of the full path, with its terminator.
bool FitsPathLimit(const std::string& path)
{
    if (LongPathsEnabled())
        return true;
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    const DWORD fullLength = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    return fullLength != 0 && fullLength <= MAX_PATH;
}

} // namespace

bool NamesFitPathLimit(const std::string& base)
{
    return FitsPathLimit(RolledName(base + ".log", {{2000, 1, 1}, 0}));
}

bool MakeDirectoryChain(std::string_view path)
{
    return ForEachDirectory(path, [](std::string_view name) {
        // Create first and look afterwards, since another module may be making the same directory.
        const std::string directory(name);
        return CreateDirectoryA(directory.c_str(), nullptr) || Exists(directory);
    });
}

platform::UniqueHandle OpenForAppending(const std::string& path)
{
    platform::UniqueHandle file = platform::AdoptFile(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file)
        SetFilePointerEx(file.get(), {}, nullptr, FILE_END);
    return file;
}

void MoveLogAside(const std::string& path, Date today, int32_t maxRolled)
{
    if (!Exists(path))
        return;
    const auto [target, dropped] = PlanRollOver(ListRolledFiles(path), today, maxRolled);
    const bool replaces = dropped == target;
    if (!MoveFileExA(path.c_str(), RolledName(path, target).c_str(), replaces ? MOVEFILE_REPLACE_EXISTING : 0))
        return;
    if (dropped && !replaces)
        DeleteFileA(RolledName(path, *dropped).c_str());
}

} // namespace Korvel
