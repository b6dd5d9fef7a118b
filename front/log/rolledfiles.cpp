#include "log/rolledfiles.h"

#include <algorithm>
#include <charconv>

namespace Korvel {
namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes one separator and the number after it off the front of a text. 0 when there is no number.
int32_t TakeNumber(std::string_view& text)
{
    uint16_t number = 0;
    if (!text.empty())
        text.remove_prefix(std::from_chars(text.data() + 1, text.data() + text.size(), number).ptr - text.data());
    return number;
}

} // namespace

std::string RolledName(std::string_view logName, const RolledSuffix& suffix)
{
    const auto& [year, month, day] = suffix.date;
    return std::string(logName) + ShortText().Append("_%04d-%02d-%02d_%d", year, month, day, suffix.number).CStr();
}

std::optional<RolledSuffix> ParseRolledName(std::string_view logName, std::string_view fileName)
{
    // Read leniently, then check that the numbers give this very name.
    std::string_view rest = fileName.substr(std::min(logName.size(), fileName.size()));
    const RolledSuffix suffix{{TakeNumber(rest), TakeNumber(rest), TakeNumber(rest)}, TakeNumber(rest)};
    if (!std::ranges::equal(RolledName(logName, suffix), fileName, {}, LowerAscii, LowerAscii))
        return std::nullopt;
    return suffix;
}

RollPlan PlanRollOver(std::span<const RolledFile> existing, Date today, int32_t maxRolled)
{
    const auto rolledCount = static_cast<int32_t>(existing.size());
    RollPlan plan{{today, rolledCount}, std::nullopt};
    if (rolledCount >= maxRolled) {
        plan.dropped = std::ranges::min_element(existing, {}, &RolledFile::modified)->suffix;
        plan.target.number = plan.dropped->number;
    }

    const auto targetIsTaken = [&] {
        return plan.target != plan.dropped && std::ranges::count(existing, plan.target, &RolledFile::suffix) > 0;
    };
    for (int32_t number = 0; targetIsTaken(); ++number)
        plan.target.number = number;
    return plan;
}

} // namespace Korvel
