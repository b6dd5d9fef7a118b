// Taking paths apart. Both kinds of slash separate.
#pragma once

#include <string_view>

namespace Korvel {

inline constexpr std::string_view kPathSeparators = "/\\";

// "logs/app.log" gives "logs/"; "app.log" gives "".
constexpr std::string_view DirectoryOf(std::string_view path)
{
    const size_t last = path.find_last_of(kPathSeparators);
    return path.substr(0, last == path.npos ? 0 : last + 1);
}

constexpr std::string_view FileNameOf(std::string_view path)
{
    return path.substr(DirectoryOf(path).size());
}

// The start of a path that names no directory of its own: "\\server\share", and after the prefix "\\?\" a drive
// "C:" or "UNC\server\share". Nothing for other paths.
constexpr size_t RootLength(std::string_view path)
{
    const auto separatorAt = [&](size_t at) {
        return at < path.size() && kPathSeparators.find(path[at]) != kPathSeparators.npos;
    };
    if (!separatorAt(0) || !separatorAt(1))
        return 0;
    size_t start = 2, components = 2; // the server and the share
    if ((path.substr(2, 1) == "?" || path.substr(2, 1) == ".") && separatorAt(3)) {
        start = 4;
        const std::string_view unc = path.substr(4, 3);
        const bool isUnc = unc.size() == 3 && (unc[0] | 0x20) == 'u' && (unc[1] | 0x20) == 'n' &&
                           (unc[2] | 0x20) == 'c' && separatorAt(7);
        components = isUnc ? 3 : 1;
    }
    size_t end = start - 1;
    for (size_t component = 0; component < components; ++component)
        if ((end = path.find_first_of(kPathSeparators, end + 1)) == path.npos)
            return path.size();
    return end;
}

// Visits "C:", "C:/a" and "C:/a/b" for "C:/a/b/file", and only "\\server\share\a" for "\\server\share\a\file".
// Stops, and gives false, when the visitor does.
template <typename Visitor>
bool ForEachDirectory(std::string_view path, Visitor visit)
{
    for (size_t end = RootLength(path); (end = path.find_first_of(kPathSeparators, end + 1)) != path.npos;)
        if (!visit(path.substr(0, end)))
            return false;
    return true;
}

} // namespace Korvel
