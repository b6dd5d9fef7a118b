/*
 * Checks which directories are visited on the way to a file, outermost first, for drive, relative,
 * share and prefixed paths. A helper gathers the visits into a list, which is compared whole, so
 * order and count matter too.
 */
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include "util/path.h"

namespace Korvel {
namespace {

std::vector<std::string> DirectoriesOf(std::string_view path)
{
    std::vector<std::string> directories;
    // Returning true keeps the walk going to the last directory.
    ForEachDirectory(path, [&](std::string_view directory) {
        directories.emplace_back(directory);
        return true;
    });
    return directories;
}

// A share or a prefix is no directory that could be made: trying to would fail the whole chain.
TEST(Path, DirectoriesAreVisitedBelowTheRoot)
{
    using Directories = std::vector<std::string>;
    // The last part counts as the file and is not visited. UNC is special only as a whole part, so
    // UNCLE is an ordinary root.
    const std::pair<std::string_view, Directories> kCases[] = {
        {"C:\\logs\\app", {"C:", "C:\\logs"}},
        {"C:/a/b/file", {"C:", "C:/a", "C:/a/b"}},
        {"logs/app", {"logs"}},
        {"/logs/app", {"/logs"}},
        {"app", {}},
        {"\\\\server\\share\\logs\\app", {"\\\\server\\share\\logs"}},
        {"//server/share/app", {}},
        {"\\\\server\\share", {}},
        {"\\\\?\\C:\\logs\\day\\app", {"\\\\?\\C:\\logs", "\\\\?\\C:\\logs\\day"}},
        {"\\\\?\\UNC\\server\\share\\logs\\app", {"\\\\?\\UNC\\server\\share\\logs"}},
        {"\\\\?\\unc\\server\\share\\app", {}},
        {"\\\\.\\C:\\logs\\app", {"\\\\.\\C:\\logs"}},
        {"\\\\?\\UNCLE\\logs\\app", {"\\\\?\\UNCLE\\logs"}},
    };
    for (const auto& [path, directories] : kCases)
        EXPECT_EQ(DirectoriesOf(path), directories) << path;
}

} // namespace
} // namespace Korvel
