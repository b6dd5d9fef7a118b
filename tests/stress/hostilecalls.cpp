// Calls the exports in a seeded random order with hostile arguments: any integers, null and over-long texts, invalid
// UTF-8, dead windows and impossible dates. Each result is checked against what korvel.h promises for those
// arguments, from a small model of which ports have a window and which are open.
//
//     hostilecalls CALLS [SEED]
//
// It prints a line for each result that differs, and a summary, and fails when any differed.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "front/host/files.h"
#include "front/host/library.h"
#include "support/screen.h"
#include "support/usage.h"

namespace {

using test::Library;

// Whether a port may refuse to open for want of address space, as docs/integration.md has it: with less than 128 MiB
// free, or 16 MiB in one piece.
bool AddressSpaceIsShort()
{
    // Either limit is enough: 200 MiB free in pieces of 10 MiB is short, though the total is above
    // 128.
    constexpr int64_t kMiB = 1 << 20;
    return test::FreeAddressSpaceBytes() < 128 * kMiB || test::LargestFreeRegionBytes() < 16 * kMiB;
}

// Each Call makes one random call of the library and works out the expected result from the
// arguments and from m_ports; Expect compares it with the real one. The random choices share one
// engine, so adding or removing a draw changes the rest of the run for a given seed. The folder
// must outlive the Host, which keeps only a reference to it.
class Host {
public:
    Host(const test::TempFolder& folder, uint64_t seed) : m_folder(folder), m_random(seed)
    {
        for (size_t i = 0; i < m_windows.size(); ++i)
            m_windows[i] = NewWindow(i);
        const std::string longText(70000, 'x');
        // The order matters: CallLog passes entries 3 to 5 as the format itself, so those must
        // hold no percent sign. The entry with conversions goes only where plain text is due, such
        // as an argument for %s.
        m_texts = {"",
                   "A",
                   "port:7 Port:1023",
                   std::string(5000, 'w'),
                   longText,
                   "\xff\xfe\xc0\x80\xed\xa0\x80\xf4\x90",
                   "%s%n%d",
                   "line\r\nfeed"};
        m_modules = {"OSTREL", "A", "", std::string(2000, 'm'), "\xc3\x28\xff module"};
        const std::string root = (folder / "").string();
        m_logPaths = {"",
                      "relative\\log",
                      root + "logs\\a",
                      root + "logs\\b\\c",
                      root + "\xe9\xff\\x",
                      root + std::string(1200, 'p'),
                      "\\\\?\\" + root + "q"};
    }

    void Call(int index);
    bool CloseAll();
    size_t OpenPorts() const
    {
        return std::ranges::count_if(m_ports, [](const auto& entry) { return entry.second.open; });
    }
    int Differences() const { return m_differences; }
    void PrintSummary() const;

private:
    // What the model knows of a port. The window is the last live one that the port was given; it
    // stays after that window dies or the port closes, so the model still expects such a port to
    // open.
    struct PortState {
        HWND window = nullptr;
        bool open = false;
    };

    std::unique_ptr<test::Window> NewWindow(size_t slot)
    {
        return std::make_unique<test::Window>(160, 90, 170 * static_cast<int>(slot), 0);
    }

    // Gives 0 to bound - 1. The bound must not be 0, since bound - 1 would then wrap to the
    // largest uint32_t; AnyWindow therefore asks first whether m_dead is empty.
    uint32_t Below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(m_random); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    int32_t AnyInt()
    {
        static constexpr std::array<int32_t, 8> kEdges{0, 1, -1, 2, INT32_MIN, INT32_MAX, 1023, 1024};
        return OneIn(3) ? kEdges[Below(kEdges.size())] : static_cast<int32_t>(m_random());
    }
    int64_t AnyInt64()
    {
        static constexpr std::array<int64_t, 6> kEdges{0, -1, INT64_MIN, INT64_MAX, 40000, 1000000};
        return OneIn(3) ? kEdges[Below(kEdges.size())] : static_cast<int64_t>(uint64_t{m_random()} << 32 | m_random());
    }
    // Mostly a few ports that get windows, sometimes any port, in range or not.
    uint32_t AnyPort()
    {
        static constexpr std::array<uint32_t, 5> kUsed{0, 1, 2, 3, 1023};
        const uint32_t kind = Below(10);
        // Kinds 0 to 7 give a port of kUsed, 8 any from 0 to 1023, and 9 any integer, where a
        // negative one turns into a huge port: -1 becomes 4294967295.
        return kind < 8 ? kUsed[Below(kUsed.size())] : kind == 8 ? Below(1024) : static_cast<uint32_t>(AnyInt());
    }
    const char* AnyText(const std::vector<std::string>& texts, bool orNull)
    {
        return orNull && OneIn(8) ? nullptr : texts[Below(texts.size())].c_str();
    }
    // A window of ours, alive or dead, null, or a number that is no window.
    HWND AnyWindow()
    {
        switch (Below(6)) {
        case 0:
            return nullptr;
        case 1:
            if (!m_dead.empty())
                return m_dead[Below(m_dead.size())];
            [[fallthrough]];
        case 2: {
            const HWND number = reinterpret_cast<HWND>(static_cast<uintptr_t>(m_random()));
            // IsWindow knows the windows of other processes too, so a number that happens to hit
            // one is replaced with null.
            return IsWindow(number) ? nullptr : number;
        }
        default:
            return m_windows[Below(m_windows.size())]->Handle();
        }
    }
    SYSTEMTIME AnyTime()
    {
        // SYSTEMTIME has the weekday before the day: this is Thursday 7 March 2024, 08:09:10.045.
        // Draw 3 leaves it as it is.
        SYSTEMTIME time{2024, 3, 4, 7, 8, 9, 10, 45};
        switch (Below(4)) {
        case 0:
            time.wYear = 0;
            break;
        case 1:
            time = {2023, 2, 0, 30, 24, 60, 61, 1000};
            break;
        case 2:
            for (WORD* field : {&time.wYear, &time.wMonth, &time.wDayOfWeek, &time.wDay, &time.wHour, &time.wMinute,
                                &time.wSecond, &time.wMilliseconds})
                *field = static_cast<WORD>(m_random());
            break;
        }
        return time;
    }

    void Expect(const char* what, uint32_t port, int32_t result, int32_t expected, int index);
    void CallLog(int index);
    void CallDiag(int index);
    void KillWindow();

    const test::TempFolder& m_folder;
    std::mt19937 m_random;
    // Declared before m_windows, so it exists before the windows and goes after them: members are
    // destroyed in reverse order.
    const Library m_korvel;
    std::array<std::unique_ptr<test::Window>, 4> m_windows;
    std::vector<HWND> m_dead;
    std::map<uint32_t, PortState> m_ports;
    std::vector<std::string> m_texts, m_modules, m_logPaths;
    std::map<std::string, int> m_calls;
    int m_differences = 0, m_opened = 0, m_refused = 0;
};

// Counts the call under its name whether or not it agrees. Differences past the twentieth are
// counted but not printed.
void Host::Expect(const char* what, uint32_t port, int32_t result, int32_t expected, int index)
{
    ++m_calls[what];
    if (result == expected)
        return;
    if (++m_differences <= 20)
        std::printf("call %d: %s on port %u gave %d, not %d\n", index, what, port, result, expected);
}

// Turns variadic arguments into the va_list that the log functions take. va_start needs only the
// place of the last named parameter, not its value, so a null format can be passed through as
// well.
int32_t LogWith(test::LogFunction function, const char* module, const char* file, int32_t line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t result = function(module, file, line, format, args);
    va_end(args);
    return result;
}

// Four draws in ten change a setting and six write a line. Whatever level or path was set before,
// a line has to give KORVEL_OK unless its module or format is null.
void Host::CallLog(int index)
{
    const char* module = AnyText(m_modules, true);
    switch (Below(10)) {
    case 0:
        Expect("SetPrintOptions", 0, m_korvel.SetPrintOptions(module, AnyText(m_logPaths, true), AnyInt()),
               module ? KORVEL_OK : KORVEL_ERR_NULL, index);
        return;
    case 1:
        Expect("SetPrintPort", 0, m_korvel.SetPrintPort(module, AnyInt()), KORVEL_OK, index);
        return;
    case 2:
        Expect("SetLogLevel", 0, m_korvel.SetLogLevel(module, OneIn(2) ? AnyInt() : int32_t(Below(8))), KORVEL_OK,
               index);
        return;
    case 3:
        Expect("SetFileNameEncodeType", 0, m_korvel.SetFileNameEncodeType(OneIn(2) ? 1 : AnyInt()), KORVEL_OK, index);
        return;
    }
    const test::LogFunction functions[] = {m_korvel.LogDebug, m_korvel.LogTrace, m_korvel.LogInfo,
                                           m_korvel.LogWarn,  m_korvel.LogError, m_korvel.LogFatal};
    const test::LogFunction function = functions[Below(std::size(functions))];
    const char* file = OneIn(4) ? nullptr : AnyText(m_texts, false);
    const int32_t line = AnyInt();
    // One unit repeated up to 2999 times. Below(0xd7ff) ends at 0xd7fe, so the unit lies from 1 to
    // 0xd7ff: never the terminator, and never a surrogate, as those begin at 0xd800.
    const std::wstring wide(Below(3000), static_cast<wchar_t>(1 + Below(0xd7ff)));
    int32_t result = 0;
    bool nullFormat = false;
    switch (Below(7)) {
    case 0:
        nullFormat = true;
        result = LogWith(function, module, file, line, nullptr);
        break;
    case 1:
        result = LogWith(function, module, file, line, "%s|%s\n", AnyText(m_texts, false), AnyText(m_texts, false));
        break;
    case 2:
        // Variadic arguments are not converted to what the format names, so the cast to size_t
        // matters: in a 32-bit process a 64-bit value under %zu would shift what %u and %x read.
        result = LogWith(function, module, file, line, "%d %I64d %lld %zu %u %x\n", AnyInt(), AnyInt64(), AnyInt64(),
                         static_cast<size_t>(AnyInt64()), AnyInt(), AnyInt());
        break;
    case 3:
        result = LogWith(function, module, file, line, "%ls %c %%\n", wide.c_str(), AnyInt());
        break;
    case 4:
        result = LogWith(function, module, file, line, "port:%d %.3f %e\n", AnyInt(), double(AnyInt64()),
                         std::bit_cast<double>(AnyInt64()));
        break;
    default:
        // A text without conversions as the format itself.
        result = LogWith(function, module, file, line, m_texts[Below(2) ? 3 + Below(2) : 5].c_str());
        break;
    }
    Expect("Log", 0, result, module && !nullFormat ? KORVEL_OK : KORVEL_ERR_NULL, index);
}

// Draws a port and one call for it, with 86 of 100 draws sending a statistic and only one opening
// a port. Each branch changes the port's state just where the model says that the call should.
void Host::CallDiag(int index)
{
    const uint32_t port = AnyPort();
    const bool inRange = port <= KORVEL_MAX_PORT;
    // An out-of-range port borrows the entry of port 0, just to have something to refer to.
    // Branches that change the state must therefore test inRange, or a call on port 4294967295
    // would alter the model of port 0.
    PortState& state = m_ports[inRange ? port : 0];
    // A bad port outranks a closed one. The argument is what the call gives on a closed port:
    // KORVEL_ERR_NOT_OPEN for statistics, KORVEL_ERR_FAILED for the others.
    const auto openOr = [&](int32_t closed) {
        return !inRange ? KORVEL_ERR_ARGUMENT : state.open ? KORVEL_OK : closed;
    };
    switch (Below(100)) {
    case 0:
    case 1:
    case 2: {
        const HWND window = AnyWindow();
        // Asked of the system right before the call, not judged by where the handle came from,
        // since Windows may give a dead window's number to a new one.
        const bool live = window && IsWindow(window);
        const int32_t result = m_korvel.SetDiagHwnd(port, window);
        Expect("SetDiagHwnd", port, result,
               !inRange ? KORVEL_ERR_ARGUMENT
               : live   ? KORVEL_OK
                        : KORVEL_ERR_FAILED,
               index);
        if (inRange && live)
            state.window = window;
        return;
    }
    case 3: {
        // Ports that the host leaves open pile up, each with its thread and panel, until a 32-bit process is short
        // of address space; from then on a port may refuse to open, as korvel.h says. The panels of the open ports
        // take and give back some while they draw, so it counts as short when it is before the call or after it.
        const bool shortBefore = AddressSpaceIsShort();
        const int32_t result = m_korvel.OpenDiag(port);
        const bool opens = inRange && state.window && !state.open;
        if (opens && result == KORVEL_ERR_FAILED && (shortBefore || AddressSpaceIsShort())) {
            ++m_refused;
            return;
        }
        Expect("OpenDiag", port, result,
               !inRange       ? KORVEL_ERR_ARGUMENT
               : state.window ? KORVEL_OK
                              : KORVEL_ERR_FAILED,
               index);
        // The model moves on with the expected result, not the real one, so one wrong result here
        // can bring more differences on the same port later.
        m_opened += opens;
        state.open = state.open || opens;
        return;
    }
    case 4:
        Expect("CloseDiag", port, m_korvel.CloseDiag(port), inRange ? KORVEL_OK : KORVEL_ERR_ARGUMENT, index);
        state.open = state.open && !inRange;
        return;
    case 5:
    case 6:
    case 7:
    case 8: {
        const uint32_t curve = OneIn(2) ? Below(4) : static_cast<uint32_t>(AnyInt());
        Expect("OverlayCurve", port, m_korvel.OverlayCurve(port, curve),
               curve > KORVEL_CURVE_RENDER_TIME ? KORVEL_ERR_ARGUMENT : openOr(KORVEL_ERR_FAILED), index);
        return;
    }
    case 9:
    case 10:
    case 11: {
        const int32_t id = OneIn(2) ? KORVEL_PARAM_ANOMALY_TIME_SUFFIX + int32_t(Below(2)) : AnyInt();
        const char* text = AnyText(m_texts, true);
        const int32_t length = OneIn(4) ? 0 : AnyInt();
        // A negative length, or one far beyond the end of the text, counts as valid; only 0 is
        // refused.
        const bool valid =
            (id == KORVEL_PARAM_ANOMALY_TIME_SUFFIX || id == KORVEL_PARAM_START_TIME_SUFFIX) && text && length;
        Expect("SetParam", port, m_korvel.SetParam(port, id, text, length),
               valid ? openOr(KORVEL_ERR_FAILED) : KORVEL_ERR_ARGUMENT, index);
        return;
    }
    case 12:
    case 13: {
        // Each port writes into a folder of its own, since another open port may hold a file.
        const std::string folder = (m_folder / ("report" + std::to_string(port))).string();
        std::string path;
        bool creatable = true;
        switch (Below(6)) {
        case 0:
            creatable = false;
            break;
        case 1:
            path = "report\\relative.txt", creatable = false;
            break;
        case 2:
            path = folder + '\\' + std::string(300, 'n') + ".txt", creatable = false;
            break;
        case 3:
            path = folder + "\\\xe9\xff\xc0_\xed\xa0\x80_r.txt";
            break;
        default:
            path = folder + "\\" + std::to_string(Below(3)) + "_dev_report.txt";
            break;
        }
        const int32_t result = m_korvel.ExportReport(port, creatable || !path.empty() ? path.c_str() : nullptr);
        // A path that cannot be made fails on a port in range whether or not it is open, so openOr
        // is asked only for the other paths.
        Expect("ExportReport", port, result,
               creatable ? openOr(KORVEL_ERR_FAILED)
               : inRange ? KORVEL_ERR_FAILED
                         : KORVEL_ERR_ARGUMENT,
               index);
        return;
    }
    default: {
        static constexpr std::array<int32_t, 12> kTypes{5, 2, 6, 1007, 1000, 1001, 1002, 7, 1004, 1005, 1006, 12345};
        const int32_t type = OneIn(8) ? AnyInt() : kTypes[Below(kTypes.size())];
        const SYSTEMTIME time = AnyTime();
        const int32_t result =
            m_korvel.SendStatisticMessage(port, type, AnyInt64(), AnyInt(), AnyInt(), OneIn(4) ? nullptr : &time);
        // Neither the type nor the time has a say in the expected result: an unknown type or 30
        // February still has to give KORVEL_OK on an open port.
        Expect("SendStatisticMessage", port, result, openOr(KORVEL_ERR_NOT_OPEN), index);
        return;
    }
    }
}

// A window goes while ports may still draw into it, and a new one takes its place.
void Host::KillWindow()
{
    std::unique_ptr<test::Window>& window = m_windows[Below(m_windows.size())];
    const size_t slot = &window - m_windows.data();
    // The handle is noted before the reset empties the pointer. m_ports is left alone, so a port
    // may go on with the dead window.
    m_dead.push_back(window->Handle());
    window.reset();
    window = NewWindow(slot);
}

void Host::Call(int index)
{
    if (index % 256 == 0)
        test::PumpMessages();
    if (OneIn(2000))
        KillWindow();
    if (OneIn(2))
        CallLog(index);
    else
        CallDiag(index);
}

bool Host::CloseAll()
{
    bool closed = true;
    // Takes in ports that are already closed, since closing those is expected to succeed too. The
    // call stands left of the && so that one failure does not keep the other ports from being
    // closed.
    for (auto& [port, state] : m_ports)
        closed = m_korvel.CloseDiag(port) == KORVEL_OK && closed;
    return closed;
}

void Host::PrintSummary() const
{
    std::printf("%d ports opened, %d refused for want of address space;", m_opened, m_refused);
    for (const auto& [what, count] : m_calls)
        std::printf(" %s %d,", what.c_str(), count);
    std::printf(" %d results differed\n", m_differences);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return std::puts("usage: hostilecalls CALLS [SEED]"), EXIT_FAILURE;
    const int calls = std::atoi(argv[1]);
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const test::TempFolder folder;
    // Relative log paths land in the folder too.
    SetCurrentDirectoryW((folder / "").c_str());
    bool closed = false;
    int differences = 0;
    {
        // The inner scope ends the Host, and with it the library and the windows, while the folder
        // is still there.
        Host host(folder, seed);
        for (int i = 0; i < calls; ++i) {
            host.Call(i);
            if ((i + 1) % 100000 == 0)
                std::printf("%d calls: %zu ports open, address space %.1f MiB used and %.1f MiB free, %d threads, "
                            "%d handles\n",
                            i + 1, host.OpenPorts(), test::AddressSpaceBytes() / 1048576.0,
                            test::FreeAddressSpaceBytes() / 1048576.0, test::ThreadCount(), test::KernelHandleCount());
        }
        closed = host.CloseAll();
        host.PrintSummary();
        differences = host.Differences();
    }
    // Windows does not delete a folder that is a process's current directory, so the process moves
    // out before the folder object goes.
    SetCurrentDirectoryW(test::BuiltLibrary().parent_path().c_str());
    std::printf("%d calls with seed %llu: %s\n", calls, static_cast<unsigned long long>(seed),
                differences == 0 && closed ? "passed" : "FAILED");
    // Failed closes are not among the differences, so both are checked. Opens refused for want of
    // address space do not fail the run.
    return differences == 0 && closed ? EXIT_SUCCESS : EXIT_FAILURE;
}
