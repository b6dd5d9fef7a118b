// Logs seeded random formats through Korvel.dll and compares each line of the file with what MinGW's own vsnprintf
// makes of the same format and arguments, cut as the line is cut: one to eight conversions, with every flag, width,
// precision and size that both understand, "*" with edge values, and texts that end where the readable memory ends.
//
//     randomformats FORMATS [SEED]
//
// It prints each line that differs, and a summary, and fails when any differed.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>
#include "front/host/files.h"
#include "front/host/library.h"
#include "support/guardedtext.h"

namespace {

// The longest line compared, header included. The filler text has this length too, and the reader
// asks for one byte more, so a line that runs over shows up as a difference.
constexpr size_t kLine = 4093;

// The arguments of a call, laid out as the variable arguments of the platform: slots of 4 bytes in a 32-bit process,
// of 8 in a 64-bit one, where a long double is passed by its address.
class Arguments {
public:
    // Rounds each value up to whole slots: an int takes 4 bytes in a 32-bit process and 8 in a
    // 64-bit one, where (4 + 7) / 8 * 8 = 8. Values must be pushed in the order in which the
    // format reads them.
    template <typename T>
    void Push(T value)
    {
        if constexpr (sizeof(void*) == 8 && sizeof(T) > 8) {
            // A deque leaves its elements where they are when it grows, so addresses pushed
            // earlier stay good. In a vector they could dangle.
            m_longDoubles.push_back(value);
            Push(&m_longDoubles.back());
        } else {
            constexpr size_t kSlot = sizeof(void*);
            const size_t at = m_bytes.size();
            m_bytes.resize(at + (sizeof(T) + kSlot - 1) / kSlot * kSlot);
            std::memcpy(m_bytes.data() + at, &value, sizeof(T));
        }
    }

    // Once all are pushed.
    va_list List()
    {
        // Done once only, since main takes a list for each of the two formatters. A Push after
        // this would land behind the padding, where no conversion looks for it.
        if (!m_ended)
            m_bytes.resize(m_bytes.size() + 64); // never read, unless a conversion read more than it should
        m_ended = true;
        return reinterpret_cast<va_list>(m_bytes.data());
    }

private:
    std::vector<char> m_bytes;
    std::deque<long double> m_longDoubles;
    bool m_ended = false;
};

// Makes bytes fit for one line of output. The limit counts bytes taken in, and an escaped one
// becomes four characters. The backslash is escaped too, so that text holding \x41 can't be
// mistaken for an escaped byte.
std::string Printable(std::string_view bytes, size_t most = 300)
{
    std::string text;
    for (const char byte : bytes.substr(0, most)) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f && byte != '\\') {
            text += byte;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            text += escaped;
        }
    }
    return bytes.size() > most ? text + "... (" + std::to_string(bytes.size()) + " bytes)" : text;
}

// Makes the same formats again for the same seed and room, as long as the order of the draws stays
// the same. It owns the texts that the pushed pointers lead to, so it must outlive the use of the
// arguments.
class Generator {
public:
    Generator(uint64_t seed, size_t room) : m_random(seed), m_room(room) {}

    // One format and its arguments.
    void Make(std::string& format, Arguments& arguments)
    {
        // Now and then the first field starts a few bytes before the end of the line, or at it.
        if (Chance(0.2)) {
            // The filler is longer than the room, so the precision alone sets the length: with a
            // room of 4000 and a pick of 7, 3993 bytes are written and 7 are left for what
            // follows.
            format += "%.*s";
            arguments.Push(static_cast<int>(m_room) - Pick(0, 40));
            arguments.Push(m_filler.c_str());
        }
        const int conversions = Pick(1, 8);
        for (int i = 0; i < conversions; ++i) {
            if (Chance(0.3))
                format += kLiterals[Pick(0, std::size(kLiterals) - 1)];
            Conversion(format, arguments);
        }
        if (Chance(0.2))
            format += "\n";
    }

private:
    static constexpr const char* kLiterals[] = {"a", "|", "text ", "\n", "port:7 ", "\t"};

    // Both ends can come up, which is why the callers index arrays up to the size less one.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    uint64_t Bits() { return m_random(); }

    // A count as it is written in the format, or as "*" from the arguments.
    int Count(bool forPrecision)
    {
        // A third of the counts are small. Those around the room put the end of a field on either
        // side of the cut, and the largest run far past it.
        switch (Pick(0, 5)) {
        case 0:
        case 1:
            return Pick(0, 12);
        case 2:
            return Pick(13, 60);
        case 3:
            return static_cast<int>(m_room) + Pick(-60, 60);
        case 4:
            return Pick(60, forPrecision ? 20000 : 12000);
        default:
            return Pick(0, 4200);
        }
    }

    // A negative width means left-justified in its absolute value, and a negative precision counts
    // as none. INT_MIN is the edge case, since its negation does not fit an int.
    int StarValue(bool forPrecision)
    {
        switch (Pick(0, 7)) {
        case 0:
            return INT_MIN;
        case 1:
            return -1;
        case 2:
            return -Count(forPrecision);
        default:
            return Count(forPrecision);
        }
    }

    // Flags, width and precision; the "*" values go first into the arguments.
    std::string Modifiers(Arguments& arguments, int& precision)
    {
        std::string text = "%";
        for (const char flag : {'-', '+', ' ', '#', '0', '\''})
            if (Chance(0.15))
                text += flag;
        if (Chance(0.5)) {
            if (Chance(0.3)) {
                text += '*';
                arguments.Push(StarValue(false));
            } else {
                // A width of 0 written here reads as one more 0 flag.
                text += std::to_string(Count(false));
            }
        }
        // Tells Text how much of a string may be read. Below zero means no limit, whether no
        // precision was given or a "*" brought a negative one.
        precision = -1;
        if (Chance(0.5)) {
            text += '.';
            const int kind = Pick(0, 9);
            // A dot with nothing after it is a precision of zero.
            if (kind == 0) {
                precision = 0;
            } else if (kind <= 3) {
                text += '*';
                precision = StarValue(true);
                arguments.Push(precision);
            } else {
                precision = Count(true);
                text += std::to_string(precision);
            }
        }
        return text;
    }

    template <typename Char>
    const Char* Text(int precision, const std::vector<std::basic_string<Char>>& texts,
                     std::deque<test::GuardedText<Char>>& guarded)
    {
        // Only a precision tells a formatter where to stop in a text without a terminator. For 3
        // the text has 3 to 6 characters, and reading beyond them runs into the guard. Without a
        // usable precision the text comes from the terminated ones below.
        if (precision >= 0 && precision <= 5000 && Chance(0.4)) {
            // As long as the precision, or longer, and not terminated.
            const size_t length = static_cast<size_t>(precision) + (Chance(0.5) ? 0 : Pick(1, 3));
            std::basic_string<Char> text;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<Char>('a' + i % 26);
            // At most 65 are held. A format adds no more than eight, so the one dropped belongs to
            // an earlier format and no pointer still in use leads to it.
            if (guarded.size() > 64)
                guarded.pop_front();
            return guarded.emplace_back(text).Text();
        }
        // The index one past the last stands for a null pointer, so with four texts one pick in
        // five is null.
        const size_t index = static_cast<size_t>(Pick(0, static_cast<int>(texts.size())));
        return index < texts.size() ? texts[index].c_str() : nullptr;
    }

    double Real()
    {
        // Values where formatting turns: 0.5 and 9.5 are exact ties at precision 0, 999999.5 has
        // one digit more than a plain %g keeps, and 5e-324 is the smallest subnormal.
        static const double kReals[] = {0.0,       -0.0,  1.0,      -1.5,      0.1,     1e17,    1.2e17,
                                        1e21,      1e22,  1e23,     1e-5,      1e-4,    123.456, 9.5,
                                        0.5,       1e300, -1e-300,  DBL_MAX,   DBL_MIN, 5e-324,  HUGE_VAL,
                                        -HUGE_VAL, NAN,   999999.5, 0.00001234};
        if (Chance(0.6))
            return kReals[Pick(0, std::size(kReals) - 1)];
        // Any bit pattern will do, so the magnitudes spread over the whole range of exponents,
        // with a NaN now and then.
        const uint64_t bits = Bits();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    long double LongReal()
    {
        // Most of these lie outside the range of a double, which ends near 1.8e308, and 1e-4940 is
        // subnormal even as a long double.
        static const long double kReals[] = {0.0L,     1.0L,     -2.5L,    1e17L,     1e4160L,
                                             1e4161L,  -1e4200L, 1e4932L,  1e-4000L,  1e-4940L,
                                             1.5e300L, LDBL_MAX, LDBL_MIN, HUGE_VALL, 0.1L};
        if (Chance(0.6))
            return kReals[Pick(0, std::size(kReals) - 1)];
        if (Chance(0.5))
            return static_cast<long double>(Real());
        // A finite number of any exponent: a sign, 15 bits of exponent and a 64-bit mantissa with its leading bit.
        const uint64_t mantissa = Bits() | (1ULL << 63);
        // The remainder is at most 0x7ffe, because 0x7fff is the exponent of infinities and NaNs.
        const auto exponent = static_cast<uint16_t>(Bits() % 0x7fff);
        // The number fills ten bytes of the 12 or 16 that the type takes, and the zeros give the
        // rest a fixed value.
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &mantissa, 8);
        std::memcpy(bytes + 8, &exponent, 2);
        long double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    int64_t Integer()
    {
        static const int64_t kIntegers[] = {0,     1,     -1,      7,       255,       256,
                                            65535, 65536, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
        // The size in the format may use only part of the value: 256 under "hh" is 0, and so is
        // 65536 under "h".
        return Chance(0.5) ? kIntegers[Pick(0, std::size(kIntegers) - 1)] : static_cast<int64_t>(Bits());
    }

    void Conversion(std::string& format, Arguments& arguments)
    {
        int precision = -1;
        // Comes before the conversion's own value is pushed, since a formatter reads the "*"
        // values first.
        std::string text = Modifiers(arguments, precision);
        switch (Pick(0, 9)) {
        case 0:
        case 1: {
            static const char* const kSizes[] = {"", "hh", "h", "l", "ll", "j", "z", "t", "I64", "I32", "I"};
            const std::string size = kSizes[Pick(0, std::size(kSizes) - 1)];
            text += size + "diuoxX"[Pick(0, 5)];
            const int64_t value = Integer();
            // On Windows "l" is 32 bits in both kinds of process, while "z", "t" and "I" follow
            // the pointer. In a 32-bit process a value of the wrong width would shift every
            // argument after it.
            if (size == "ll" || size == "j" || size == "I64" ||
                ((size == "z" || size == "t" || size == "I") && sizeof(void*) == 8))
                arguments.Push(value);
            else
                arguments.Push(static_cast<int32_t>(value));
            break;
        }
        case 2:
        case 3:
            // An "l" changes nothing for these conversions, so a double is pushed either way.
            text += std::string(Chance(0.2) ? "l" : "") + "fFeEgGaA"[Pick(0, 7)];
            arguments.Push(Real());
            break;
        case 4:
            // The std::string makes + join the characters; a bare literal plus a char would move a
            // pointer.
            text += std::string("L") + "fFeEgGaA"[Pick(0, 7)];
            arguments.Push(LongReal());
            break;
        case 5:
            text += Chance(0.5) ? "s" : "hs";
            arguments.Push(Text(precision, m_narrowTexts, m_guardedNarrow));
            break;
        case 6:
            text += Chance(0.5) ? "ls" : "S";
            arguments.Push(Text(precision, m_wideTexts, m_guardedWide));
            break;
        case 7: {
            static const char* const kCharacters[] = {"c", "hc", "lc", "C"};
            const std::string conversion = kCharacters[Pick(0, 3)];
            text += conversion;
            // Wide characters in ASCII, which MinGW writes as they are.
            arguments.Push(conversion == "c" || conversion == "hc" ? Pick(1, 255) : Pick(1, 127));
            break;
        }
        case 8:
            text += 'p';
            // The value is printed and not followed, so it need not point to anything. A 32-bit
            // process keeps its low half.
            arguments.Push(reinterpret_cast<void*>(static_cast<uintptr_t>(Chance(0.3) ? 0 : Integer())));
            break;
        default:
            if (Chance(0.5)) {
                text += '%';
            } else {
                static const char* const kSizes[] = {"", "hh", "h", "l", "ll"};
                text += std::string(kSizes[Pick(0, 4)]) + 'n';
                // Any count stored lands in m_counts, whose 16 bytes have room for the widest
                // size, "ll". The stored count is not compared.
                arguments.Push(static_cast<void*>(&m_counts));
            }
        }
        format += text;
    }

    std::mt19937_64 m_random;
    const size_t m_room;
    const std::string m_filler = std::string(kLine, 'f');
    // The text of 5000 is longer than a line, so it is cut unless a precision shortens it.
    const std::vector<std::string> m_narrowTexts = {"", "abc", "line\n", std::string(5000, 'n')};
    const std::vector<std::wstring> m_wideTexts = {L"", L"wide", L"wide\n", std::wstring(5000, L'w')};
    std::deque<test::GuardedText<char>> m_guardedNarrow;
    std::deque<test::GuardedText<wchar_t>> m_guardedWide;
    int64_t m_counts[2] = {};
};

// The lines of the log, one at a time, read as a viewer reads them.
class LogReader {
public:
    // The file must exist already, and sharing it for writing lets the library go on logging while
    // it is open here.
    explicit LogReader(const std::filesystem::path& path)
        : m_file(platform::AdoptFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr)))
    {
    }

    // Takes all that was added since the last call, up to one byte over a full line. So it must be
    // called once after each logged line, or two would come back as one. With nothing added it
    // returns an empty string.
    std::string Next()
    {
        std::string bytes(kLine + 1, '\0');
        DWORD read = 0;
        if (!m_file || !ReadFile(m_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
            return "(unreadable)";
        bytes.resize(read);
        return bytes;
    }

private:
    platform::UniqueHandle m_file;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: randomformats FORMATS [SEED]\n");
        return 2;
    }
    const long formats = std::strtol(argv[1], nullptr, 10);
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    // Declared before the library, so it is destroyed after it.
    const test::TempFolder folder;
    const test::Library korvel;
    korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);

    std::vector<char> reference(1 << 22);
    long compared = 0, differed = 0;
    constexpr long kLinesPerFile = 20000;
    for (long first = 0; first < formats; first += kLinesPerFile) {
        const std::string base = (folder / ("log" + std::to_string(first))).string();
        korvel.SetPrintOptions("M", base.c_str(), -1);
        // Creates the file for the reader and measures the header, which is this line less its
        // "x". The comparison counts on later lines having a header of the same length: one of 60
        // bytes leaves 4033 for the text.
        test::Log(korvel.LogInfo, "M", "x");
        LogReader reader(base + ".log");
        const size_t header = reader.Next().size() - 1;
        // Each file has a seed of its own, 1020003 for the second file of seed 1, so a larger
        // FORMATS does not change the formats of the files before.
        Generator generator(seed * 1000003 + static_cast<uint64_t>(first), kLine - header);
        for (long i = first; i < std::min(formats, first + kLinesPerFile); ++i) {
            std::string format;
            Arguments arguments;
            generator.Make(format, arguments);
            va_list list = arguments.List();
            const int length = __mingw_vsnprintf(reference.data(), reference.size(), format.c_str(), list);
            // Nothing has been logged yet, so skipping here keeps the reader in step. A skipped
            // format is not counted as compared, and that fails the run at the end.
            if (length < 0 || static_cast<size_t>(length) >= reference.size()) {
                std::printf("%ld: MinGW gave %d for \"%s\"\n", i, length, Printable(format).c_str());
                continue;
            }
            std::string expected(reference.data(), std::min<size_t>(length, kLine - header));
            // A cut line still ends with the newline of the full text, in place of its last byte:
            // with a room of 4033, a text of 5000 that ends in one keeps 4032 bytes and the
            // newline.
            if (static_cast<size_t>(length) > expected.size() && reference[length - 1] == '\n')
                expected.back() = '\n';
            korvel.LogInfo("M", "src\\player.cpp", 42, format.c_str(), arguments.List());
            const std::string line = reader.Next();
            // substr throws when it starts past the end, so a line shorter than the header is
            // turned into a text that shows what came instead.
            const std::string text = line.size() >= header ? line.substr(header) : "(short: " + line + ")";
            ++compared;
            // The count goes up for each difference, and only the first 40 are printed.
            if (text != expected && ++differed <= 40) {
                size_t at = 0;
                while (at < text.size() && at < expected.size() && text[at] == expected[at])
                    ++at;
                // Both texts are shown from 20 bytes before the first difference: one at byte 100
                // is shown from byte 80.
                std::printf("%ld: \"%s\" differs at byte %zu of %zu\n  korvel: %s\n  mingw:  %s\n", i,
                            Printable(format).c_str(), at, expected.size(),
                            Printable(std::string_view(text).substr(at > 20 ? at - 20 : 0)).c_str(),
                            Printable(std::string_view(expected).substr(at > 20 ? at - 20 : 0)).c_str());
            }
        }
        korvel.SetPrintOptions("M", nullptr, 0);
    }
    std::printf("%ld formats compared, %ld differed (seed %llu)\n", compared, differed,
                static_cast<unsigned long long>(seed));
    return differed == 0 && compared == formats ? 0 : 1;
}
