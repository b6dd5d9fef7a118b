#include <gmock/gmock.h>
#include "log/logline.h"
#include "log/rolledfiles.h"

namespace Korvel {
namespace {

constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 45};
constexpr Date kToday{2024, 3, 7}, kYesterday{2024, 3, 6};

TEST(LogHeader, NamesTimeLevelModuleFileAndThread)
{
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel::Info, "M", "c:\\a/b.cpp", 42, 5000}).View(),
              "[2024-03-07T08:09:10:045 info  M b.cpp:42] tid:5000, ");
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel{7}, "M", nullptr, -1, 0}).View(),
              "[2024-03-07T08:09:10:045 unknown M :-1] ");
}

TEST(LogHeader, AnOverLongNameFillsTheLineAndNoMore)
{
    const std::string module(5000, 'm');
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel::Info, module.c_str(), "b.cpp", 1, 1}).Append("text").View().size(),
              4093u);
}

TEST(PortFilter, TheLastMentionCounts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Port:12", "12"},
        {"port:3, then port:12.", "12"},
        {"port:12 port:", ""},
        {"viewport:007x", "007"},
        {"port:12 PORT:3 sort:4", "12"},
        {"port: 12", ""},
        {"ort:1", ""},
        {"", ""},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(LastPortNamedIn(text), port) << text;
}

TEST(RolledFiles, OnlyNamesOfTheRolledFormCount)
{
    EXPECT_EQ(ParseRolledName("app.log", "app.log_2024-03-07_12"), (RolledSuffix{kToday, 12}));
    EXPECT_EQ(ParseRolledName("app.log", "APP.log_2024-03-07_0"), (RolledSuffix{kToday, 0}));
    for (const char* name : {"app.log", "app.log_", "app.log_notes.txt", "app.log_2024-03-07", "app.log_2024-03-07_",
                             "app.log_2024-03-07_1.zip", "app.log_2024-3-7_1", "app.log_2024-03-07_-1",
                             "app.log_2024-03-07_99999999999", "bpp.log_2024-03-07_1", "a"})
        EXPECT_FALSE(ParseRolledName("app.log", name)) << name;
}

TEST(RolledFiles, TheNextNameNeverHitsAFileThatStays)
{
    const struct {
        const char* what;
        std::vector<RolledFile> existing;
        int32_t number;
        std::optional<RolledSuffix> dropped;
    } cases[] = {
        {"first", {}, 0, {}},
        {"counting up", {{{kYesterday, 0}, 1}, {{kToday, 1}, 2}}, 2, {}},
        {"name taken", {{{kToday, 0}, 1}, {{kToday, 2}, 2}}, 1, {}},
        {"full", {{{kToday, 0}, 5}, {{kToday, 1}, 3}, {{kToday, 2}, 4}}, 1, {{kToday, 1}}},
        {"full, equally old", {{{kToday, 0}, 5}, {{kYesterday, 2}, 3}, {{kYesterday, 1}, 3}}, 2, {{kYesterday, 2}}},
        {"full, name taken", {{{kYesterday, 1}, 1}, {{kToday, 0}, 2}, {{kToday, 1}, 3}}, 2, {{kYesterday, 1}}},
    };
    for (const auto& [what, existing, number, dropped] : cases) {
        const RollPlan plan = PlanRollOver(existing, kToday, 3);
        EXPECT_EQ(plan.target, (RolledSuffix{kToday, number})) << what;
        EXPECT_EQ(plan.dropped, dropped) << what;
    }
}

} // namespace
} // namespace Korvel
