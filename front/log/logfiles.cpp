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

} // namespace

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
