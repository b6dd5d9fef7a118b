// The rules for the old copies of a log. "app.log" is rolled to names like "app.log_2024-03-07_2".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include "util/timestamp.h"

namespace Korvel {

// What follows the log's own name in a rolled file's name.
struct RolledSuffix {
    Date date;
    int32_t number;
    bool operator==(const RolledSuffix&) const = default;
};

struct RolledFile {
    RolledSuffix suffix;
    int64_t modified;
};

struct RollPlan {
    RolledSuffix target;
    std::optional<RolledSuffix> dropped; // the file that makes room; it may be the target itself
};

std::string RolledName(std::string_view logName, const RolledSuffix& suffix);

// Nothing for a name that RolledName cannot give, such as a user's "app.log_notes.txt". Case does not matter, as in
// the file system.
std::optional<RolledSuffix> ParseRolledName(std::string_view logName, std::string_view fileName);

// Numbers count up until maxRolled files exist; then the oldest goes and its number is used again. When the name is
// taken by a file that stays, the lowest free number stands in.
RollPlan PlanRollOver(std::span<const RolledFile> existing, Date today, int32_t maxRolled);

} // namespace Korvel
