#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include "log/callertext.h"
#include "log/logline.h"
#include "support/guardedtext.h"

namespace Korvel {
namespace {

constexpr size_t kLine = 4093;
const double kInfinity = HUGE_VAL;

// ASCII stays as it is; any other character becomes "~" and the count of its UTF-16 units, two bytes that a precision
// must not part.
size_t Narrow(std::u16string_view character, char* out)
{
    if (character.size() == 1 && character[0] < 0x80) {
        out[0] = static_cast<char>(character[0]);
        return 1;
    }
    out[0] = '~';
    out[1] = static_cast<char>('0' + character.size());
    return 2;
}

struct Formatted {
    std::string text;
    CallerText end;
};

Formatted FormatIn(size_t room, const char* format, ...)
{
    // Of its own size, so that the sanitizer sees a byte written past the room and its terminator.
    const auto out = std::make_unique<char[]>(room + 1);
    va_list args;
    va_start(args, format);
    const CallerText end = FormatCallerText(out.get(), room, format, args, Narrow);
    va_end(args);
    EXPECT_LE(end.length, room) << format;
    return {std::string(out.get(), std::min(end.length, room)), end};
}

struct Row {
    const char* format;
    std::string text, expected;
};

template <typename... Args>
Row Case(std::string expected, const char* format, Args... args)
{
    return {format, FormatIn(kLine, format, args...).text, std::move(expected)};
}

std::string Times(size_t count, char byte)
{
    return std::string(count, byte);
}

// What MinGW's printf wrote, the text of Windows hosts' logs until now.
TEST(CallerText, WritesWhatMinGWsPrintfWrote)
{
    const std::string pointerZeros = Times(2 * sizeof(void*) - 2, '0');
    const std::string allOnes = Times(2 * sizeof(void*), 'f');
    const Row rows[] = {
        Case("-5 7 5 10 ff FF", "%d %i %u %o %x %X", -5, 7, 5u, 8u, 255u, 255u),
        Case("[    1][2    ][00003][+4][ 5][+6]", "[%5d][%-5d][%05d][%+d][% d][%+ d]", 1, 2, 3, 4, 5, 6),
        Case("-0003|-3   |  -03|+0003| 0003|5       ", "%05d|%-05d|%05.2d|%+05d|% 05d|%0-8d", -3, -3, -3, 3, 3, 5),
        Case("[][     ][   ][+][ ][]", "[%.0d][%5.0d][%-3.0d][%+.0d][% .0d][%.d]", 0, 0, 0, 0, 0, 0),
        Case("[001][2][   3][4   ][5   ][5]", "[%.*d][%.*d][%*d][%-*d][%*d][%*d]", 3, 1, -1, 2, 4, 3, 4, 4, -4, 5,
             INT_MIN, 5),
        Case("5  5   5 5 1234567", "%+u % u %+ .0u %+x % x %'d", 5u, 5u, 0u, 5u, 5u, 1234567),
        Case("[0XFF][010][010][  0][010][     ][0xff][0x1][0][0][  0x1][0x001][0x1  ]",
             "[%#X][%#o][%#.0o][%#3o][%#.3o][%#5.0o][%#x][%#.0x][%#o][%#x][%#5x][%#05x][%-#5x]", 255, 8, 8, 0, 8, 0,
             255, 1, 0, 0, 1, 1, 1),
        Case("44 44 4464 4464 ff -1", "%hhd %hhu %hd %hu %hhx %hhi", 300, 300, 70000, 70000, 0x1ff, 255),
        Case("-9223372036854775808 18446744073709551615 -1 -2 7 -3 -1 5", "%lld %llu %jd %zd %zu %td %ld %lu",
             LLONG_MIN, ULLONG_MAX, intmax_t{-1}, static_cast<size_t>(-2), size_t{7}, ptrdiff_t{-3}, -1L, 5UL),
        // MSVC's sizes, and an "L" on an integer, which MinGW's printf let pass.
        Case("-1099511627776 18446744073709551615 ABCDEF1234 -5 ffffffff 7 8", "%I64d %I64u %I64X %I32d %I32x %Ld %d",
             int64_t{-(1LL << 40)}, UINT64_MAX, int64_t{0xabcdef1234}, -5, -1, 7, 8),
        Case("-1 " + allOnes + " 5", "%Id %Ix %d", intptr_t{-1}, intptr_t{-1}, 5),

        Case(pointerZeros + "ab|" + pointerZeros + "00", "%p|%p", reinterpret_cast<void*>(0xab), nullptr),
        // A width from "*" keeps all of the digits, unless it is negative, which is the flag "-".
        Case(pointerZeros + "00|" + Times(20 - allOnes.size(), ' ') + pointerZeros + "ab|ab   |ab   |ab|ab|",
             "%*p|%*p|%*p|%-*p|%.*p|%*p|", 1, nullptr, 20, reinterpret_cast<void*>(0xab), -5,
             reinterpret_cast<void*>(0xab), 5, reinterpret_cast<void*>(0xab), -1, reinterpret_cast<void*>(0xab),
             INT_MIN, reinterpret_cast<void*>(0xab)),
        Case("[   ab][ab   ][000ab][ab][][0][                0xab][0x000ab][ab]",
             "[%5p][%-5p][%05p][%.0p][%.0p][%#p][%#20p][%#.5p][%+p]", reinterpret_cast<void*>(0xab),
             reinterpret_cast<void*>(0xab), reinterpret_cast<void*>(0xab), reinterpret_cast<void*>(0xab), nullptr,
             nullptr, reinterpret_cast<void*>(0xab), reinterpret_cast<void*>(0xab), reinterpret_cast<void*>(0xab)),

        Case("[a][    b][c    ][    d][e]", "[%c][%5c][%-5c][%05c][%hc]", 'a', 'b', 'c', 'd', 'e'),
        Case(std::string("a\0b", 3), "a%cb", 0),
        Case("[abc][   ab][ab   ][ab][    a][][   ab][n]", "[%s][%5s][%-5s][%.2s][%5.1s][%.s][%05s][%hs]", "abc", "ab",
             "ab", "abc", "abc", "abc", "ab", "n"),
        Case("[(null)][(nu][    (null)]", "[%s][%.3s][%10s]", nullptr, nullptr, nullptr),
        Case("%|%|%|%", "%%|%5%|%-%|%*%", 9),

        Case("wide 77", "%ws %d", u"wide", 77),
        Case("[a][b][c][d][e][x][y][z][n]", "[%ls][%S][%wS][%lS][%hS][%lc][%C][%wc][%hC]", u"a", u"b", u"c", u"d", "e",
             int{u'x'}, int{u'y'}, int{u'z'}, 'n'),
        Case("[   ab][ab   ][a][a][a~1][~1~1][~2x][~1x]", "[%5ls][%-5ls][%.1ls][%.2ls][%.3ls][%ls][%ls][%ls]", u"ab",
             u"ab", u"ab", u"a\u00e9", u"a\u00e9", u"\u00e9\u4e2d", u"\U0001F600x", u"\xD800x"),
        Case("[(null)][(nu][~1]", "[%ls][%.3ls][%C]", nullptr, nullptr, 0x3b1),

        Case("1.500000 1.500000e+00 1e-05 1.500000E+300 1.23457E+08", "%f %e %g %E %G", 1.5, 1.5, 1e-5, 1.5e300,
             123456789.0),
        Case("0x1p+0 0X1.999999999999AP-4 0x1.00p+0", "%a %A %.2a", 1.0, 0.1, 1.0),
        Case("[-000002.50][3.142e+00][-03.1416e+00][2.][2][1.500000][2.500000][0.10000000000000000555]",
             "[%010.2f][%-8.3e][%+012.4e][%#.0f][%.0f][%Lf][%lf][%.20f]", -2.5, 3.14159, -3.14159, 2.0, 2.5, 1.5L, 2.5,
             0.1),
        Case("[inf][-INF][       inf][inf   |]", "[%f][%F][%010f][%-6f|]", kInfinity, -kInfinity, kInfinity, kInfinity),
    };
    for (const auto& [format, text, expected] : rows)
        EXPECT_EQ(text, expected) << format;
}

// Whatever the width or precision, the line takes no more than its room, and the room holds the field's first bytes.
TEST(CallerText, AHugeWidthOrPrecisionFillsTheRoomAndNoMore)
{
    const std::string exactTenth = "0.1000000000000000055511151231257827021181583404541015625";
    // The text, then the byte up to the cut.
    const auto padded = [](const std::string& text, char byte) { return (text + Times(kLine, byte)).substr(0, kLine); };
    const Row rows[] = {
        Case(Times(kLine, ' '), "%3000000d", 5),
        Case(padded("5", ' '), "%-3000000d|", 5),
        Case(Times(kLine, '0'), "%.99999999d", 5),
        Case(Times(kLine, ' '), "%*d", 50000000, 5),
        Case(padded("-", '0'), "%03000000d", -5),
        Case(padded("0x", '0'), "%#.99999999x", 1),
        Case(padded("0x", '0'), "%#03000000p", reinterpret_cast<void*>(1)),
        Case(Times(kLine, ' '), "%3000000s", "ab"),
        Case(padded("ab", ' '), "%-*s|", 50000000, "ab"),
        Case(Times(kLine, ' '), "%3000000ls", u"ab"),
        Case(Times(kLine, ' '), "%3000000c", 'c'),
        Case(Times(kLine, ' '), "%3000000f", 1.5),
        Case(padded("1.500000", ' '), "%-3000000f|", 1.5),
        Case(padded("-", '0'), "%03000000f", -1.5),
        Case(padded("-0x", '0'), "%03000000a", -1.5),
        Case(Times(kLine, ' '), "%03000000f", kInfinity),
        Case(padded(exactTenth, '0'), "%.99999999f", 0.1),
        Case(padded("1.", '0'), "%.99999999e", 1.0),
        Case(padded("0x1.8", '0'), "%.99999999a", 1.5),
        Case(exactTenth + "|", "%.99999999g|", 0.1),
        Case(padded(exactTenth, '0'), "%#.99999999g", 0.1),
        Case("inf|", "%.99999999f|", kInfinity),
        // The field is as long as its precision, so the width adds nothing...
        Case(padded(exactTenth, '0'), "%99999999.99999998f", 0.1),
        // ...or only a little.
        Case(padded(Times(9, ' ') + exactTenth, '0'), "%100000010.99999999f", 0.1),
        Case(padded(Times(9, ' ') + "1.", '0'), "%100000010.99999999Lf", 1.0L),
    };
    for (const auto& [format, text, expected] : rows)
        EXPECT_EQ(text, expected) << format;
}

void ExpectNotUnderstood(const char* format)
{
    // The argument would end the program if it were read as a text.
    EXPECT_EQ(FormatIn(kLine, format, 0xBEEF, 0xBEEF).text, format);
}

TEST(CallerText, FromAConversionNotUnderstoodTheFormatStandsAsItIs)
{
    EXPECT_EQ(FormatIn(kLine, "%d %k %s %d", 1, 0xBEEF, 0xBEEF).text, "1 %k %s %d");
    for (const char* format :
         {"%k %s",  "%*k %s", "%I16d %s", "%I6d %s", "%h5d %s", "%5.3.2d %s", "%wd %s",   "%qd %s",  "%1$s",   "%m %s",
          "%b %s",  "%lls",   "%Ls",      "%Is",     "%hhs",    "%zc",        "%hlld %s", "%llf %s", "%wf %s", "%lp %s",
          "%l% %s", "%Z %s",  "%v %s",    "%",       "%5",      "%-",         "%l",       "%.*"})
        ExpectNotUnderstood(format);
}

TEST(CallerText, PercentNWritesNothing)
{
    int count = 1234;
    short small = 12;
    EXPECT_EQ(FormatIn(kLine, "ab%n%hn%d", &count, &small, 5).text, "ab5");
    EXPECT_EQ(count, 1234);
    EXPECT_EQ(small, 12);
}

// Each text ends where the readable memory ends.
TEST(CallerText, APrecisionBoundsTheRead)
{
    const test::GuardedText<char> narrow(std::string_view("abcd"));
    EXPECT_EQ(FormatIn(kLine, "%.4s|%.2s", narrow.Text(), narrow.Text()).text, "abcd|ab");

    const test::GuardedText<char16_t> wide(std::u16string_view(u"abc"));
    const char16_t* const abc = wide.Text();
    EXPECT_EQ(FormatIn(kLine, "%.3ls|%5.3ls|%-4.3ls|%.3ws|%.3S|%.3lS|%.3wS|%.*ls|%.2ls|", abc, abc, abc, abc, abc, abc,
                       abc, 3, abc, abc)
                  .text,
              "abc|  abc|abc |abc|abc|abc|abc|abc|ab|");
    const test::GuardedText<char16_t> nothing(std::u16string_view(u""));
    const char16_t* const none = nothing.Text();
    EXPECT_EQ(FormatIn(kLine, "[%.0ls][%5.0ls][%.0S][%.*ls]", none, none, none, 0, none).text, "[][     ][][]");
    // Once the precision is full, not even the second unit of a pair is read.
    const test::GuardedText<char16_t> lead(std::u16string_view(u"a\xD83D"));
    EXPECT_EQ(FormatIn(kLine, "[%.1ls]", lead.Text()).text, "[a]");
}

// Knowing whether the whole text ends in a line feed lets the line keep it when it is cut.
TEST(CallerText, KnowsTheLastByteOfWhatWasCut)
{
    const struct {
        Formatted formatted;
        bool endsInLineFeed;
    } cases[] = {
        {FormatIn(5, "abcdefgh\n"), true},
        {FormatIn(5, "%s", "abcdefgh\n"), true},
        {FormatIn(5, "%.9s", "abcdefgh\nmore"), true},
        {FormatIn(5, "%.8s", "abcdefgh\nmore"), false},
        {FormatIn(5, "%ls", u"abcdefgh\n"), true},
        {FormatIn(5, "%.9ls", u"abcdefgh\nmore"), true},
        {FormatIn(5, "%s%c", "abcdefgh", '\n'), true},
        {FormatIn(5, "abcdefgh\n%s%n%.0d", "", nullptr, 0), true},
        {FormatIn(0, "\n"), true},
        {FormatIn(5, "%-20s", "ab\n"), false},
        {FormatIn(5, "%s%d", "abcdefgh\n", 1), false},
        {FormatIn(5, "abcdefgh\n%f", 1.0), false},
        {FormatIn(5, "abcdefgh\n%k"), false},
    };
    for (const auto& [formatted, endsInLineFeed] : cases) {
        EXPECT_TRUE(formatted.end.cut) << formatted.text;
        EXPECT_EQ(formatted.end.endsInLineFeed, endsInLineFeed) << formatted.text;
        EXPECT_EQ(formatted.text.size(), formatted.text.empty() ? 0u : 5u);
    }
    const Formatted fits = FormatIn(5, "abcd\n");
    EXPECT_FALSE(fits.end.cut);
    EXPECT_TRUE(fits.end.endsInLineFeed);
    EXPECT_EQ(fits.text, "abcd\n");
}

std::string DashedFormat(const char* flags, const char* width, const char* precision, const char* conversion)
{
    return std::string("|%") + flags + width + precision + conversion + "|";
}

// Every defined combination of flags, width and precision gives what the C library gives, cut to any room: also a
// field wider than what is left of the line, a precision past what the line shows, and wide text that ends where its
// precision does.
TEST(CallerText, AgreesWithTheCLibraryInEveryRoom)
{
    const char* const flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "# 0"};
    const char* const widths[] = {"", "1", "7", "30", "40"};
    const char* const precisions[] = {"", ".0", ".3", ".25", ".4162"};
    const size_t rooms[] = {0, 1, 5, 40, kLine};
    std::vector<char> buffer(1 << 16);
    size_t compared = 0;
    const auto reference = [&](const std::string& format, auto... values) {
        const int length = std::snprintf(buffer.data(), buffer.size(), format.c_str(), values...);
        EXPECT_TRUE(length >= 0 && static_cast<size_t>(length) < buffer.size()) << format;
        return std::string(buffer.data(), std::min(static_cast<size_t>(std::max(length, 0)), buffer.size() - 1));
    };
    const auto compareWith = [&](const std::string& format, const std::string& whole, auto... values) {
        for (const size_t room : rooms) {
            const Formatted formatted = FormatIn(room, format.c_str(), values...);
            EXPECT_EQ(formatted.text, whole.substr(0, room)) << format << " in " << room;
            EXPECT_EQ(formatted.end.cut, whole.size() > room) << format << " in " << room;
            ++compared;
        }
    };
    const auto compare = [&](const std::string& format, auto... values) {
        compareWith(format, reference(format, values...), values...);
    };
    const std::u16string_view wideTexts[] = {u"", u"abc", u"a long enough text to be cut by a precision"};
    std::vector<std::unique_ptr<test::GuardedText<char16_t>>> guarded;
    for (const std::u16string_view text : wideTexts)
        guarded.push_back(std::make_unique<test::GuardedText<char16_t>>(text));
    for (const char* flag : flags)
        for (const char* width : widths)
            for (const char* precision : precisions) {
                const std::string_view flagText = flag;
                const bool alternate = flagText.find('#') != flagText.npos;
                for (const char* conversion : {"d", "i", "lld"})
                    if (!alternate)
                        for (const long long value : {0LL, 5LL, -123456LL, LLONG_MIN})
                            compare(DashedFormat(flag, width, precision, conversion),
                                    conversion[0] == 'l' ? value : static_cast<int>(value));
                for (const char* conversion : {"u", "o", "x", "X"})
                    for (const unsigned value : {0u, 8u, 0xdeadbeefu})
                        // Unlike C99, MinGW's printf gives no digit to %#.0o of zero, and a blank to % u.
                        if (!(alternate && conversion[0] == 'o' && value == 0 && std::string_view(precision) == ".0") &&
                            !(flagText.find(' ') != flagText.npos && conversion[0] == 'u'))
                            compare(DashedFormat(flag, width, precision, conversion), value);
                // 1e17 and 1e21 are where %g pads otherwise than by the rest of the width. A precision past the line
                // takes the C library long, so there a few numbers stand for all, and a long double for none.
                const bool longPrecision = std::string_view(precision) == ".4162";
                for (const char* conversion : {"f", "F", "e", "E", "g", "G", "a", "A"})
                    for (const double value : {0.0, -1.5, 1e300, 123.456, 5e-324, 0.1, -kInfinity, 1e17, 1e21})
                        if (!longPrecision || value == 0.1 || value == 1e17 || value == 1e300 || value == -kInfinity)
                            compare(DashedFormat(flag, width, precision, conversion), value);
                if (!longPrecision)
                    compare(DashedFormat(flag, width, precision, "Le"), 1e-4000L);
                if (flagText == "" || flagText == "-") {
                    for (const char* value : {"", "abc", "a long enough text to be cut by a precision"})
                        compare(DashedFormat(flag, width, precision, "s"), value);
                    if (std::string_view(precision).empty())
                        compare(DashedFormat(flag, width, precision, "c"), 'z');
                    // The same ASCII text for the C library, terminated, and for the formatter, not terminated when
                    // the precision does not reach past it.
                    const size_t bound = *precision ? std::stoul(precision + 1) : SIZE_MAX;
                    for (size_t text = 0; text < std::size(wideTexts); ++text) {
                        const std::u16string_view units = wideTexts[text];
                        const std::wstring terminated(units.begin(), units.end());
                        const std::u16string copy(units);
                        const std::string format = DashedFormat(flag, width, precision, "ls");
                        compareWith(format, reference(format, terminated.c_str()),
                                    bound <= units.size() ? guarded[text]->Text() : copy.c_str());
                    }
                }
            }
    // Above the precision that is handed on, the digits before the point decide between the styles of %f and %e.
    for (const char* format : {"|%.4162Lg|", "|%-30.4162LG|", "|%+040.4162Lg|", "|%#.4162Lg|", "|%.5000Le|"})
        compare(format, 1e4161L);
#ifdef _WIN32
    // MinGW's own %p; other C libraries write it otherwise.
    for (const char* flag : flags)
        for (const char* width : widths)
            for (const char* precision : precisions)
                compare(DashedFormat(flag, width, precision, "p"), reinterpret_cast<void*>(0xab));
    for (const int width : {INT_MIN, -20, -1, 0, 1, 20})
        for (void* const value : {static_cast<void*>(nullptr), reinterpret_cast<void*>(0xab)}) {
            compare("|%*p|", width, value);
            compare("|%.*p|", width, value);
            compare("|%*.*p|", width, 3, value);
        }
#endif
    EXPECT_GT(compared, 10000u);
}

TEST(LogLine, ACutLineKeepsItsLineFeed)
{
    const auto compose = [](const char* format, ...) {
        va_list args;
        va_start(args, format);
        LogLine line = ComposeLogLine({{2024, 3, 4, 7, 8, 9, 10, 45}, LogLevel::Info, "M", "b.cpp", 42, 5000}, format,
                                      args, Narrow);
        va_end(args);
        return line;
    };
    const std::string text(5000, 'x');
    const LogLine cut = compose("%s\n", text.c_str());
    EXPECT_EQ(cut.text.View().size(), kLine);
    EXPECT_THAT(std::string(cut.text.View()), testing::EndsWith("xx\n"));
    EXPECT_EQ(cut.headerLength, std::string_view("[2024-03-07T08:09:10:045 info  M b.cpp:42] tid:5000, ").size());
    EXPECT_EQ(compose("%s", text.c_str()).text.View().back(), 'x');
    EXPECT_EQ(std::string(compose("%d\n", 5).text.View().substr(cut.headerLength)), "5\n");
}

} // namespace
} // namespace Korvel
