/*
 * Checks the parts of logging that work on plain values: the header text of a line, the port
 * picked out of a message, the key that tells module names apart, and the naming of log files as
 * they are rolled. Inputs are literals or strings built in memory, so no log file is needed. The
 * module name tests go through a helper that gives both names exact-size blocks, then compares
 * hash, length and bytes in that order.
 */
#include <memory>
#include <gmock/gmock.h>
#include "log/logline.h"
#include "log/modulename.h"
#include "log/rolledfiles.h"

namespace Korvel {
namespace {

// The day is the fourth value, 7; the third, 4, appears nowhere in the expected text.
constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 45};
constexpr Date kToday{2024, 3, 7}, kYesterday{2024, 3, 6};

TEST(LogHeader, NamesTimeLevelModuleFileAndThread)
{
    // Both kinds of slash end a folder, so only b.cpp is left of the path.
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel::Info, "M", "c:\\a/b.cpp", 42, 5000}).View(),
              "[2024-03-07T08:09:10:045 info  M b.cpp:42] tid:5000, ");
    // A level without a name prints as unknown, a null file as nothing, and thread 0 drops the
    // whole tid part, while line -1 is printed as it is.
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel{7}, "M", nullptr, -1, 0}).View(),
              "[2024-03-07T08:09:10:045 unknown M :-1] ");
}

TEST(LogHeader, AnOverLongNameFillsTheLineAndNoMore)
{
    const std::string module(5000, 'm');
    // The header alone fills the line, so the appended text adds nothing to the 4093 characters.
    EXPECT_EQ(FormatLogHeader({kTime, LogLevel::Info, module.c_str(), "b.cpp", 1, 1}).Append("text").View().size(),
              4093u);
}

TEST(PortFilter, TheLastMentionCounts)
{
    // A mention may sit inside a longer word, as in viewport, and its digits are kept as written,
    // zeros included. A last mention without digits hides an earlier port, but PORT in capitals is
    // no mention.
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

// A name in a block of its own size, so that the sanitizer sees any read past it.
class NameBlock {
public:
    // make_unique zeroes the array, and copy writes no terminator, so the extra byte is what ends
    // the name.
    explicit NameBlock(const std::string& name) : m_bytes(std::make_unique<char[]>(name.size() + 1))
    {
        name.copy(m_bytes.get(), name.size());
    }
    const char* get() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
};

bool SameModule(const std::string& a, const std::string& b)
{
    const NameBlock first(a), second(b);
    const ModuleNameKey firstKey = KeyOfModuleName(first.get()), secondKey = KeyOfModuleName(second.get());
    // The lengths must be compared before the bytes: SameModuleName gets one length for both
    // names, and && keeps it from reading past the shorter block.
    return firstKey.hash == secondKey.hash && firstKey.length == secondKey.length &&
           SameModuleName(first.get(), second.get(), firstKey.length);
}

// Across the word boundaries: every byte counts, a longer name is another, and nothing past the name is read. Bytes
// with the top bit set, as in UTF-8, count as much as any.
TEST(ModuleNames, DifferInAnyByteAndInLength)
{
    const auto flipped = [](std::string text, size_t at) {
        // Flips the top bit alone, so 'a', 0x61, becomes 0xE1, and a second flip restores it.
        text[at] = static_cast<char>(text[at] ^ 0x80);
        return text;
    };
    std::string lower = "abcdefghijklmnopqrstuvwxyz", upper = lower;
    // Despite its name, upper holds no capitals but the same letters with their top bits set.
    for (size_t at = 0; at < upper.size(); ++at)
        upper = flipped(upper, at);
    for (const std::string& alphabet : {lower, upper})
        for (size_t length = 0; length <= alphabet.size(); ++length) {
            // Lengths run from 0 to 26, which is three whole words of eight bytes and two bytes
            // more.
            const std::string name = alphabet.substr(0, length);
            EXPECT_TRUE(SameModule(name, name)) << name;
            EXPECT_FALSE(SameModule(name, name + "a")) << name;
            for (size_t at = 0; at < length; ++at) {
                const std::string other = flipped(name, at);
                EXPECT_FALSE(SameModule(name, other)) << name << " at " << at;
                // A name of more than one word is compared byte for byte, not only by its hash.
                if (length > sizeof(uint64_t)) {
                    EXPECT_FALSE(SameModuleName(NameBlock(name).get(), NameBlock(other).get(), length)) << name;
                }
            }
        }
}

TEST(RolledFiles, OnlyNamesOfTheRolledFormCount)
{
    EXPECT_EQ(ParseRolledName("app.log", "app.log_2024-03-07_12"), (RolledSuffix{kToday, 12}));
    EXPECT_EQ(ParseRolledName("app.log", "APP.log_2024-03-07_0"), (RolledSuffix{kToday, 0}));
    // The date needs its leading zeros, and the number must be digits up to the end of the name;
    // 99999999999 does not fit 32 bits.
    for (const char* name : {"app.log", "app.log_", "app.log_notes.txt", "app.log_2024-03-07", "app.log_2024-03-07_",
                             "app.log_2024-03-07_1.zip", "app.log_2024-3-7_1", "app.log_2024-03-07_-1",
                             "app.log_2024-03-07_99999999999", "bpp.log_2024-03-07_1", "a"})
        EXPECT_FALSE(ParseRolledName("app.log", name)) << name;
}

TEST(RolledFiles, TheNextNameNeverHitsAFileThatStays)
{
    // The second value of each file is its age, the smallest being the oldest. In "full", the file
    // with 3 is dropped and today's number 1 becomes free again. In "full, name taken",
    // yesterday's 1 is dropped, but today's 1 stays, so the plan moves on to 2.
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
        // With a limit of 3, two files leave room for another, while three force one out.
        const RollPlan plan = PlanRollOver(existing, kToday, 3);
        EXPECT_EQ(plan.target, (RolledSuffix{kToday, number})) << what;
        EXPECT_EQ(plan.dropped, dropped) << what;
    }
}

} // namespace
} // namespace Korvel
