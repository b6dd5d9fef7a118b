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

// Visits "C:", "C:/a" and "C:/a/b" for "C:/a/b/file". Stops, and gives false, when the visitor does.
template <typename Visitor>
bool ForEachDirectory(std::string_view path, Visitor visit)
{
    for (size_t end = 0; (end = path.find_first_of(kPathSeparators, end + 1)) != path.npos;)
        if (!visit(path.substr(0, end)))
            return false;
    return true;
}

} // namespace Korvel
