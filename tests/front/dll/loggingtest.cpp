/*
 * Drives the logging exports of a loaded library and compares what reaches the log files with what
 * reaches the debugger. The fixture gives a test a temporary folder and a library object; a test
 * names a module's file and level, logs lines through the exports, and reads the folder back with
 * the headers stripped. Debugger text is gathered in one static string that is emptied whenever a
 * collector is made, so it belongs to the latest collector. Other tests start a second process,
 * hold files open, or replace an import of the library to make memory run out or a write stall.
 */
#include <barrier>
#include <list>
#include <ranges>
#include <regex>
#include <thread>
#include <gmock/gmock.h>
#include "front/host/files.h"
#include "front/host/library.h"
#include "support/guardedtext.h"
#include "support/importpatch.h"
#include "support/screen.h"

namespace test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Collects what OutputDebugStringA sends, which it does by raising an exception.
class DebuggerOutput {
public:
    // The handler member is registered before this body runs. Emptying the shared text here lets a
    // collector made anew in a loop start from nothing.
    DebuggerOutput() { text.clear(); }
    // Static because a vectored handler receives no pointer of the caller's. It is appended to
    // without a lock, so the tests that use it log from one thread.
    static inline std::string text;

private:
    static LONG CALLBACK Collect(EXCEPTION_POINTERS* exception)
    {
        // For this exception code, element 0 of the information is the length and element 1 the
        // address of the narrow text. Other exceptions pass through unread.
        if (exception->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C)
            text += reinterpret_cast<const char*>(exception->ExceptionRecord->ExceptionInformation[1]);
        // The search must go on: OutputDebugStringA handles its own exception further along, and a
        // real fault still has to reach its proper handler.
        return EXCEPTION_CONTINUE_SEARCH;
    }

    // TRUE puts the handler first in the chain, so it sees the exception before another handler
    // can end the search. The wrapper removes it with the object.
    platform::Unique<void*, &RemoveVectoredExceptionHandler> m_handler{AddVectoredExceptionHandler(TRUE, Collect)};
};

std::string WithoutHeaders(const std::string& log)
{
    // Replaces all the headers in the text, not just the first, so a file of several lines becomes
    // their bare texts joined. For example "[... info  M :7] tid:12, bare 5" becomes "bare 5". A
    // text that itself looked like a header would vanish too.
    return std::regex_replace(log, std::regex(R"(\[[^\]]*\] tid:\d+, )"), "");
}

// Calls a logging export as line 7 of no file.
int32_t LogWithoutFile(LogFunction function, const char* module, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The export takes a va_list, not the arguments themselves, which is why this function has to
    // be variadic. The null is the file name under test.
    const int32_t result = function(module, nullptr, 7, format, args);
    va_end(args);
    return result;
}

// Makes a folder the current directory while the object lives.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& path) { fs::current_path(path); }
    ~CurrentDirectory() { fs::current_path(m_earlier); }

private:
    // Its initializer runs before the constructor's body, so it holds the directory from before
    // the change. Windows does not delete a process's current directory, so the object must end
    // before the folder is removed.
    const fs::path m_earlier = fs::current_path();
};

// Another process that logs to a file and keeps it open, as a second player on the same machine does.
class Player {
public:
    // Makes two pipes, starts the program with the far ends as its standard input and output, and
    // keeps the near ends. Closing the kept input end is later the signal to quit, and the kept
    // output end tells when the lines are written.
    Player(const fs::path& base, const std::string& name, int lines)
    {
        // The TRUE makes all four pipe ends inheritable; the two that stay here are taken back out
        // below.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE input = nullptr, output = nullptr, inputEnd = nullptr, outputEnd = nullptr;
        if (!CreatePipe(&input, &inputEnd, &inherit, 0) || !CreatePipe(&outputEnd, &output, &inherit, 0))
            throw std::runtime_error("no pipes");
        m_input.reset(inputEnd);
        m_output.reset(outputEnd);
        // These close this process's copies of the child's ends when the constructor returns. With
        // a copy of the output's write end still open here, the pipe would not break when the
        // child ends, and HasWritten could not notice that.
        const platform::UniqueHandle childInput(input), childOutput(output);
        // If the child inherited the write end of its own input, that pipe would stay open after
        // this side closed it, the child would never read the end of its input, and the destructor
        // would wait in vain.
        SetHandleInformation(inputEnd, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(outputEnd, HANDLE_FLAG_INHERIT, 0);

        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        // The player program is expected beside the running test program. The base is quoted
        // because a path may contain spaces; the name is not, so it must be a single word.
        std::wstring command = L"\"" + fs::path(program).replace_filename("logplayer.exe").wstring() + L"\" \"" +
                               base.wstring() + L"\" " + fs::path(name).wstring() + L" " + std::to_wstring(lines);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, hence the mutable buffer. Handle
        // inheritance has to be on for the standard handles to reach the child.
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            throw std::runtime_error("logplayer.exe cannot be started");
        m_process.reset(process.hProcess);
        CloseHandle(process.hThread);
    }

    // Ends its input, and so the player, and waits for it.
    ~Player()
    {
        // This has to come before the wait: the player reads its input until it ends, and only
        // then exits.
        m_input.reset();
        // A player that hangs is reported and killed, so that it does not outlive the test with
        // its log file still open.
        if (WaitForSingleObject(m_process.get(), kPatienceMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "a player did not end";
            TerminateProcess(m_process.get(), EXIT_FAILURE);
        }
    }

    // Waits until it has logged all its lines. False when it ended without, or has not within the time.
    bool HasWritten() const
    {
        // The text read is local and is taken out of the pipe, so a second call on the same player
        // would not find the word again and would wait until the time is up.
        std::string said;
        for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kPatienceMs;) {
            DWORD waiting = 0, read = 0;
            // Peeking does not block, whereas ReadFile on an empty pipe would, and the time limit
            // would then mean nothing. The peek fails once the player has ended and its pipe is
            // broken.
            if (!PeekNamedPipe(m_output.get(), nullptr, 0, nullptr, &waiting, nullptr))
                return false;
            if (waiting == 0) {
                Sleep(10);
                continue;
            }
            std::string chunk(waiting, '\0');
            if (!ReadFile(m_output.get(), chunk.data(), waiting, &read, nullptr))
                return false;
            // The chunks are joined before the search because the word may arrive split between
            // two reads.
            if ((said += chunk.substr(0, read)).find("written") != said.npos)
                return true;
        }
        return false;
    }

private:
    // A process under an emulator takes a second or two to start.
    static constexpr DWORD kPatienceMs = 60'000;
    platform::UniqueHandle m_input, m_output, m_process;
};

class Logging : public Test {
protected:
    // Gives the module its path and limit first and its level second. The size tests below show
    // what the limit means: 0 gives 20 KB, and a negative number lets the file grow without
    // rolling. A failed assertion here leaves this function only, not the test that called it.
    void Start(int32_t maxSizeKB = 0, const char* module = "M", const std::string& base = "app")
    {
        ASSERT_EQ(korvel.SetPrintOptions(module, (folder / base).string().c_str(), maxSizeKB), 0);
        ASSERT_EQ(korvel.SetLogLevel(module, KORVEL_LEVEL_INFO), 0);
    }

    void Info(const std::string& text, const char* module = "M")
    {
        // The text is passed as an argument of "%s", so percent signs in it are not read as
        // conversions.
        ASSERT_EQ(Log(korvel.LogInfo, module, "%s", text.c_str()), 0);
    }

    // Five rolled files, "old0" to "old4", of which number 3 was written longest ago.
    void MakeRolledFiles(const std::string& date)
    {
        for (int number = 0; number < 5; ++number) {
            folder.Write(Rolled(number, date), "old" + std::to_string(number));
            // The oldest file has neither the lowest nor the highest number, so a choice by number
            // instead of by write time would remove the wrong one.
            fs::last_write_time(folder / Rolled(number, date),
                                fs::file_time_type::clock::now() - std::chrono::hours(number == 3 ? 9 : 1));
        }
    }

    // Opens a file as a viewer does, which keeps it from being moved or deleted.
    platform::UniqueHandle Hold(const std::string& name, DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE)
    {
        // The default sharing lets others read and write but not delete, so the library can still
        // append while a rename fails. With FILE_SHARE_READ alone, opening the file for writing
        // fails as well.
        return platform::AdoptFile(
            CreateFileW((folder / name).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    static std::string Rolled(int number, const std::string& date = Today())
    {
        // For example, number 0 on 7 March 2024 is "app.log_2024-03-07_0".
        return "app.log_" + date + '_' + std::to_string(number);
    }

    std::string Texts(const std::string& name = "app.log") const { return WithoutHeaders(folder.Read(name)); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, content] : folder.Files())
            names.push_back(name);
        return names;
    }

    // With its header, one line of this text is already longer than 1024 bytes, so under a limit
    // of 1 KB the line after it rolls the file.
    const std::string kilobyte = std::string(1024, 'k');
    // Members are destroyed in reverse order, so the library object below goes before the folder
    // in which its logs lie.
    const TempFolder folder;
    const Library korvel;
};

TEST_F(Logging, ALineGoesToTheDebuggerAndToAFileInNewDirectories)
{
    const DebuggerOutput debugger;
    Start(0, "M", "a/b\\app");
    Log(korvel.LogWarn, "M", "%I64d %lld %zu %ls %.1f|", -(1LL << 40), 1LL << 41, size_t{7}, L"wide", 2.5);
    const std::string line = folder.Read("a/b/app.log");
    // The level is padded to five characters, hence the two spaces after "warn". The pattern must
    // match the whole line, so nothing may follow the bar, not even a line feed.
    EXPECT_THAT(line,
                MatchesRegex("\\[" + Today() + R"(T\d\d:\d\d:\d\d:\d\d\d warn  M player\.cpp:42\] tid:)" +
                             std::to_string(GetCurrentThreadId()) + R"(, -1099511627776 2199023255552 7 wide 2\.5\|)"));
    EXPECT_EQ(debugger.text, line);
}

TEST_F(Logging, ANullFileIsAnEmptyName)
{
    const DebuggerOutput debugger;
    Start();
    EXPECT_EQ(LogWithoutFile(korvel.LogInfo, "M", "bare %d", 5), 0);
    EXPECT_THAT(debugger.text,
                MatchesRegex("\\[" + Today() + R"(T\d\d:\d\d:\d\d:\d\d\d info  M :7\] tid:\d+, bare 5)"));
    EXPECT_EQ(folder.Read("app.log"), debugger.text);
}

TEST_F(Logging, ALongLineIsCut)
{
    const DebuggerOutput debugger;
    Start();
    Info(std::string(5000, 'x'));
    // The limit of 4093 bytes counts the header, so fewer than 4093 of the 5000 characters are
    // left.
    EXPECT_EQ(folder.Read("app.log").size(), 4093u);
    EXPECT_EQ(debugger.text, folder.Read("app.log"));
}

// Each of these ended the host: a field that MinGW's printf made on the stack, an argument read as what it is not, and
// a count written through the host's pointer.
TEST_F(Logging, AFieldWiderThanTheLineFillsItAndNoMore)
{
    Start(-1);
    Log(korvel.LogInfo, "M", "%3000000d", 5);
    Log(korvel.LogInfo, "M", "%.99999999d", 5);
    Log(korvel.LogInfo, "M", "%*d|", 50000000, 5);
    Log(korvel.LogInfo, "M", "%.99999999f|", 0.5);
    const std::string log = folder.Read("app.log");
    // Each of the four lines is cut to exactly 4093 bytes, and none ends in a line feed, so the
    // loop below can slice the file at multiples of that length.
    ASSERT_EQ(log.size(), 4 * 4093u);
    // The caller's text after its first bytes: spaces, zeros, spaces and the zeros of the precision.
    const std::pair<std::string, char> fills[] = {{"", ' '}, {"", '0'}, {"", ' '}, {"0.5", '0'}};
    for (size_t line = 0; line < std::size(fills); ++line) {
        const std::string text = WithoutHeaders(log.substr(line * 4093, 4093));
        const auto& [start, fill] = fills[line];
        ASSERT_GT(text.size(), 4000u);
        // After its fixed start the text must be one repeated character up to the cut. The third
        // format ends in a bar, but its width of 50000000 fills the line with spaces long before
        // the bar.
        EXPECT_EQ(text, start + std::string(text.size() - start.size(), fill)) << line;
    }
}

// As docs/integration.md has them; each in a file of its own.
TEST_F(Logging, FormatsAreWrittenAsTheDocumentationSays)
{
    // The expected bytes depend on this code page: U+00E9 is the byte E9 in it, and U+4E2D has no
    // place in it and turns into a question mark.
    ASSERT_EQ(GetACP(), 1252u) << "wide text is written in the ANSI code page, here the western one";
    int count = 1234;
    const auto log = [&](const char* format, auto... args) {
        // Returns a call to be made later, with the arguments captured by value, because the table
        // is built before the loop has named each case's file.
        return [=, this] { Log(korvel.LogInfo, "M", format, args...); };
    };
    // From a conversion that is not understood, the rest of the format is copied as it stands: "%d
    // %k %s|" with 1 gives "1 %k %s|". If "%s" were still carried out, it would take 0xBEEF for a
    // pointer.
    const struct {
        const char* what;
        std::function<void()> log;
        std::string text;
    } cases[] = {
        {"MSVC's wide text",
         log("%ws %d|%S|%wc%C%lc|%ws|%ws|%s|", L"wide", 77, L"S", L'w', L'C', L'\u00e9', L"\u00e9\u4e2d",
             static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
         "wide 77|S|wC\xe9|\xe9?|(null)|(null)|"},
        {"wide and narrow text of every length mark",
         log("%lS|%wS|%lC%wC|%hS|%hC|", L"lS", L"wS", L'l', L'w', "hS", 'h'), "lS|wS|lw|hS|h|"},
        {"MSVC's sizes", log("%Ix %d|%Iu|%I32d %I64d|", intptr_t{-1}, 5, size_t{7}, -32, -(1LL << 40)),
         std::string(2 * sizeof(void*), 'f') + " 5|7|-32 -1099511627776|"},
        {"a conversion not understood, which reads no argument", log("%d %k %s|", 1, 0xBEEF, "x"), "1 %k %s|"},
        {"%n, which writes nothing", log("ab%n%d|", &count, 5), "ab5|"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string base = "format" + std::to_string(i);
        Start(0, "M", base);
        cases[i].log();
        EXPECT_EQ(Texts(base + ".log"), cases[i].text) << cases[i].what;
    }
    // In the last case "%n" takes this variable's address from the arguments, since the 5 after it
    // is printed correctly, but stores nothing through it.
    EXPECT_EQ(count, 1234);
}

// Each text ends where the readable memory ends, and the host would end if one unit more were read.
TEST_F(Logging, AWideTextIsReadNoFurtherThanItsPrecision)
{
    Start();
    // The last text ends in the first half of a surrogate pair. "%.1ls" must stop after the "a"
    // without looking for the second half, which would lie outside the readable memory.
    const test::GuardedText<wchar_t> abc(std::wstring_view(L"abc")), nothing(std::wstring_view(L"")),
        lead(std::wstring_view(L"a\xD83D"));
    Log(korvel.LogInfo, "M", "%.3ls|%.0ls|%5.3ls|%.3ws|%.3S|%.*ls|%.1ls|", abc.Text(), nothing.Text(), abc.Text(),
        abc.Text(), abc.Text(), 2, abc.Text(), lead.Text());
    // The width in "%5.3ls" pads the three characters to five, and the precision of 2 given
    // through the star yields "ab".
    EXPECT_EQ(Texts(), "abc||  abc|abc|abc|ab|a|");
}

// Fields that MinGW's own printf pads otherwise than by the rest of their width, or that take more than the line;
// each line holds what it writes, cut as the line is cut.
TEST_F(Logging, RealsAndPointersAreWhatMinGWsPrintfWrites)
{
    Start(-1);
    Info("");
    // An empty text leaves just the header, so this is its length. It holds for the later lines
    // too, as they share the level, module, source position and thread.
    const size_t header = folder.Read("app.log").size();
    const size_t room = 4093 - header;
    size_t read = header;
    const auto logged = [&](const char* format, auto... values) {
        Log(korvel.LogInfo, "M", format, values...);
        const std::string log = folder.Read("app.log");
        // The new line begins where the last reading stopped, and its header is skipped. The
        // minimum keeps substr from throwing if nothing was written.
        const std::string text = log.substr(std::min(log.size(), read + header));
        read = log.size();
        return text;
    };
    const auto mingw = [room](const char* format, auto... values) {
        std::vector<char> whole(1 << 16);
        // The returned length is that of the full result, which may exceed what a log line holds.
        // It is therefore limited to the room after the header, and a negative result counts as
        // empty.
        const int length = __mingw_snprintf(whole.data(), whole.size(), format, values...);
        return std::string(whole.data(), std::min(static_cast<size_t>(std::max(length, 0)), room));
    };
    // Leaves three bytes of the line free, so the number printed after it is cut within its
    // padding or digits.
    const std::string filler(room - 3, 'f');
    const auto* const ab = reinterpret_cast<void*>(0xab);
    EXPECT_EQ(logged("%24.5000g|", 1e17), mingw("%24.5000g|", 1e17));
    EXPECT_EQ(logged("%.*s% 03847.40g", static_cast<int>(filler.size()), filler.c_str(), 1e17),
              mingw("%.*s% 03847.40g", static_cast<int>(filler.size()), filler.c_str(), 1e17));
    EXPECT_EQ(logged("%.4162Lg", 1e4161L), mingw("%.4162Lg", 1e4161L));
    // The stars take widths of 1, 20 and 3 from the arguments, and last a precision of -1, which C
    // treats as no precision given.
    EXPECT_EQ(logged("%*p|%*p|%-*p|%.*p|", 1, nullptr, 20, ab, 3, ab, -1, ab),
              mingw("%*p|%*p|%-*p|%.*p|", 1, nullptr, 20, ab, 3, ab, -1, ab));
    EXPECT_EQ(folder.Read("app.log").find('\0'), std::string::npos);
}

TEST_F(Logging, ACutLineKeepsItsLineFeed)
{
    const DebuggerOutput debugger;
    Start();
    Info(std::string(5000, 'x') + "\n");
    Info("next\n");
    const std::string log = folder.Read("app.log");
    // Bytes 4090 and 4091 are the last of the text, byte 4092 is the line feed kept at the cut,
    // and byte 4093 opens the next header.
    EXPECT_EQ(log.substr(4090, 4), "xx\n[");
    EXPECT_EQ(WithoutHeaders(log.substr(4093)), "next\n");
    EXPECT_EQ(debugger.text, log);
}

TEST_F(Logging, EachExportHasItsLevel)
{
    Start();
    const struct {
        LogFunction function;
        std::string name;
    } exports[] = {{korvel.LogFatal, "fatal"}, {korvel.LogError, "error"}, {korvel.LogWarn, "warn "},
                   {korvel.LogInfo, "info "},  {korvel.LogTrace, "trace"}, {korvel.LogDebug, "debug"}};
    // The exports are listed in the order of their levels. At level n the first n of them pass, so
    // each export is tried one level too low and then at its own: warn, the third, is refused at 2
    // and passes at 3.
    int32_t level = 0;
    for (const auto& [function, name] : exports) {
        const DebuggerOutput debugger;
        korvel.SetLogLevel("M", level);
        // A refused line also returns 0, so only the debugger text can tell it from one that was
        // written.
        EXPECT_EQ(Log(function, "M", "refused"), 0);
        korvel.SetLogLevel("M", ++level);
        Log(function, "M", "passed");
        EXPECT_THAT(debugger.text, HasSubstr(name + " M "));
        EXPECT_EQ(WithoutHeaders(debugger.text), "passed");
    }
}

TEST_F(Logging, ALevelForAllReachesOnlyTheModulesThatExist)
{
    const DebuggerOutput debugger;
    // Setting a port is enough to bring the module into being; -1 sets no filter.
    korvel.SetPrintPort("P", -1);
    // A null format gives 1, and the call does not create the module, as the missing "Q" in the
    // final text shows.
    EXPECT_EQ(Log(korvel.LogInfo, "Q", nullptr), 1);
    EXPECT_EQ(Log(korvel.LogInfo, nullptr, "text"), 1);
    EXPECT_EQ(korvel.SetPrintOptions(nullptr, "app", 0), 1);
    EXPECT_EQ(korvel.SetLogLevel(nullptr, KORVEL_LEVEL_INFO), 0);
    for (const char* module : {"P", "Q", "p"})
        Info(module, module);
    // "Q" did not exist when the level was set for all, and "p" is another module than "P", since
    // names are compared with regard to case.
    EXPECT_EQ(WithoutHeaders(debugger.text), "P");
}

TEST_F(Logging, ThePortFilterActsOnOneModule)
{
    const DebuggerOutput debugger;
    Start(0, "OSTREL");
    Start(0, "M", "other");
    // A null name sets the filter on all modules, yet "M" still writes its line without a port:
    // the filter has an effect on "OSTREL" alone.
    korvel.SetPrintPort(nullptr, 12);
    for (const char* text : {"Port:12;", "port:123;", "port:012;", "none;"})
        Info(text, "OSTREL");
    Info("none;");
    korvel.SetPrintPort("OSTREL", -5);
    Info("port:3;", "OSTREL");
    // The word before the number matches in either case, but the digits must match as a whole: 12
    // accepts neither "123" nor "012". A negative port takes the filter off, so "port:3;" passes
    // at the end.
    EXPECT_EQ(Texts(), "Port:12;port:3;");
    EXPECT_EQ(Texts("other.log"), "none;");
    EXPECT_EQ(WithoutHeaders(debugger.text), "Port:12;none;port:3;");
}

// The filter knows the module by the name that the options gave, with or without a path.
TEST_F(Logging, ThePortFilterStartsOnceTheOptionsNameTheModule)
{
    const DebuggerOutput debugger;
    korvel.SetLogLevel("OSTREL", KORVEL_LEVEL_INFO);
    korvel.SetPrintPort("OSTREL", 12);
    Info("port:3;", "OSTREL");
    // The null path gives the module no file, but the call still names the module, and from here
    // on the filter set earlier takes effect.
    EXPECT_EQ(korvel.SetPrintOptions("OSTREL", nullptr, 1), 0);
    Info("port:4;", "OSTREL");
    Info("port:12;", "OSTREL");
    EXPECT_EQ(WithoutHeaders(debugger.text), "port:3;port:12;");
    EXPECT_THAT(folder.Files(), IsEmpty());
}

TEST_F(Logging, TwoThreadsThatNameANewModuleAtOnceShareIt)
{
    constexpr int kRounds = 100;
    const auto name = [](int round) { return "R" + std::to_string(round); };
    // Both threads meet here before each round, so that their calls, one setting the level and one
    // the file, reach a name that is new to the library at about the same time.
    std::barrier meeting(2);
    {
        // The enclosing block joins this thread before the lines below are logged.
        const std::jthread other([&] {
            for (int round = 0; round < kRounds; ++round) {
                meeting.arrive_and_wait();
                korvel.SetLogLevel(name(round).c_str(), KORVEL_LEVEL_INFO);
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            meeting.arrive_and_wait();
            korvel.SetPrintOptions(name(round).c_str(), (folder / name(round)).string().c_str(), 0);
        }
    }
    for (int round = 0; round < kRounds; ++round)
        Info("passed", name(round).c_str());
    // If a round had made two records of one name, the level or the path would have been lost with
    // one of them, and that file would be missing.
    EXPECT_THAT(folder.Files(), AllOf(SizeIs(kRounds), Each(Pair(_, EndsWith("passed")))));
}

TEST_F(Logging, AFileRollsOnTheFirstLineAfterItPassedItsLimit)
{
    // A null path changes nothing, so the initial 20 KB stay.
    Start();
    korvel.SetPrintOptions("M", nullptr, 1);
    Start(100, "N", "big");
    for (const auto& [module, file, limit] : {std::tuple{"M", "app.log", 20480u}, {"N", "big.log", 102400u}}) {
        Info("", module);
        const size_t header = folder.Read(file).size();
        // Fills the file to exactly its limit. While more than 4000 bytes are free it adds lines
        // of 2000 characters; the last line is the remaining room less its header. That room stays
        // larger than a header, and the line stays below the length at which it would be cut.
        for (size_t room; (room = limit - folder.Read(file).size()) > 0;)
            Info(std::string(room > 4000 ? 2000 : room - header, 'x'), module);
        // A file that has just reached its limit still takes this line, which carries it past; the
        // line after it is the one that rolls.
        Info("last", module);
        Info("first", module);
        EXPECT_EQ(Texts(file), "first") << limit;
    }
    EXPECT_THAT(folder.Files(), ElementsAre(Key("app.log"), Pair(Rolled(0), EndsWith("last")), Key("big.log"),
                                            Pair("big.log_" + Today() + "_0", EndsWith("last"))));

    Start(-1);
    for (int i = 0; i < 30; ++i)
        Info(kilobyte);
    // Some 30 KB more would have passed the initial 20 KB, so an unchanged count of files shows
    // that -1 turns rolling off. Naming the same path again did not roll the file either, as it
    // still starts with "first".
    EXPECT_THAT(folder.Files(), SizeIs(4));
    EXPECT_THAT(Texts(), StartsWith("firstk"));
}

TEST_F(Logging, ABaseWithoutADirectoryIsInTheCurrentOne)
{
    // Number 0 is taken already, so the rolled file has to get number 1 and leave this one as it
    // is.
    folder.Write(Rolled(0), "old0");
    const CurrentDirectory current(folder / "");
    ASSERT_EQ(korvel.SetPrintOptions("M", "app", 1), 0);
    korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);
    Info(kilobyte);
    Info("next");
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("app.log", EndsWith("next")), Pair(Rolled(0), "old0"),
                                            Pair(Rolled(1), EndsWith("k"))));
}

// Neither "\\?" nor a share such as "\\server" is a directory that could be made, and trying gave no file at all.
TEST_F(Logging, APathWithThePrefixForLongPathsGetsItsDirectories)
{
    // Windows does not turn slashes into backslashes after this prefix, so the parts are joined by
    // the path operator, which inserts backslashes.
    const std::string base = "\\\\?\\" + (folder / "a" / "b" / "app").string();
    ASSERT_EQ(korvel.SetPrintOptions("M", base.c_str(), 0), 0);
    korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);
    Info("text");
    EXPECT_EQ(Texts("a/b/app.log"), "text");
}

TEST_F(Logging, TheOldestOfFiveRolledFilesGoesAndAUsersFileStays)
{
    MakeRolledFiles("2001-02-03");
    folder.Write("app.log_notes.txt", "mine");
    // This is the oldest file and its name begins like a rolled one, so only a check of the whole
    // name keeps it from being removed.
    fs::last_write_time(folder / "app.log_notes.txt", fs::file_time_type::clock::now() - std::chrono::hours(99));
    auto expected = folder.Files();
    Start(1);
    Info(kilobyte);
    // The removed file's number is used again under today's date, as 0, 1, 2 and 4 are still
    // taken. The content has to be read now, before the next line moves it there.
    expected[Rolled(3)] = folder.Read("app.log");
    Info("next");
    expected["app.log"] = folder.Read("app.log");
    expected.erase(Rolled(3, "2001-02-03"));
    EXPECT_EQ(folder.Files(), expected);
}

TEST_F(Logging, TheLastRunsLogReplacesTheOldestOfFive)
{
    MakeRolledFiles(Today());
    // A log left by an earlier run is rolled at the first line of this one, whatever its size,
    // while logging again to the same file within a run appends.
    folder.Write("app.log", "last run");
    Start();
    Info("new");
    EXPECT_THAT(folder.Files(),
                ElementsAre(Key("app.log"), Pair(Rolled(0), "old0"), Pair(Rolled(1), "old1"), Pair(Rolled(2), "old2"),
                            Pair(Rolled(3), "last run"), Pair(Rolled(4), "old4")));
    EXPECT_EQ(Texts(), "new");
}

TEST_F(Logging, ALogThatAViewerHoldsIsAppendedToAndCostsNoRolledFile)
{
    MakeRolledFiles("2001-02-03");
    folder.Write("app.log", "last run");
    platform::UniqueHandle viewer = Hold("app.log");
    Start(1);
    for (int i = 0; i < 3; ++i)
        Info(kilobyte);
    // The log and five rolled files: since the log cannot be moved, the oldest rolled file must
    // not have been deleted to make room for it.
    EXPECT_THAT(folder.Files(), SizeIs(6));

    // With the viewer gone, the next line can carry out the roll that was due, and all that was
    // appended meanwhile moves along.
    viewer.reset();
    Info("next");
    EXPECT_EQ(Texts(Rolled(3)), "last run" + kilobyte + kilobyte + kilobyte);
    EXPECT_EQ(Texts(), "next");
}

TEST_F(Logging, ALogThatCannotBeOpenedGetsANumberedNeighbour)
{
    folder.Write("app.log", "another player's");
    // Sharing for reading only makes the library's attempt to open the log for writing fail.
    const platform::UniqueHandle other = Hold("app.log", FILE_SHARE_READ);
    Start();
    Info("mine");
    EXPECT_THAT(folder.Files(), ElementsAre(Pair("app.log", "another player's"), Pair("app0.log", EndsWith("mine"))));
}

// The third and fourth lost their first lines: each line tried one more name and then gave up.
TEST_F(Logging, FourPlayersOnOneFileLoseNoLine)
{
    const char* names[] = {"first", "second", "third", "fourth"};
    {
        // A list builds its elements in place and does not move them, which suits a class that
        // declares a destructor and so gets no move constructor. The enclosing block ends all the
        // players before their files are read.
        std::list<Player> players;
        for (const char* name : names) {
            players.emplace_back(folder / "app", name, 3);
            // Waiting for each player before the next starts fixes which of them gets which file
            // name.
            ASSERT_TRUE(players.back().HasWritten()) << name;
        }
    }
    std::map<std::string, std::string> texts;
    for (const auto& [file, content] : folder.Files())
        texts[file] = WithoutHeaders(content);
    const auto lines = [](const std::string& name) { return name + " 0\n" + name + " 1\n" + name + " 2\n"; };
    EXPECT_THAT(texts, ElementsAre(Pair("app.log", lines("first")), Pair("app0.log", lines("second")),
                                   Pair("app1.log", lines("third")), Pair("app2.log", lines("fourth"))));
}

// The rolled names are 13 characters longer than the log's own. Where the system refuses such names, the log could
// never roll, and grew without end.
TEST_F(Logging, ABaseWhoseRolledNamesWouldBeTooLongGetsNoFile)
{
    const std::string directory = (folder / "").string();
    // The longest path is 259 characters without its terminator, and the tail is 17, so the
    // longest base that works has 242.
    constexpr size_t kLongestPath = MAX_PATH - 1, kRolledTail = sizeof ".log_2024-03-07_0" - 1;
    const std::string fits = directory + std::string(kLongestPath - kRolledTail - directory.size(), 'f');
    const DebuggerOutput debugger;
    // The first base is one character too long for its rolled name, the second leaves room for
    // ".log" and no more. In both cases the log's own name would still fit.
    const std::string tooLong[] = {fits + 'x', directory + std::string(kLongestPath - 4 - directory.size(), 'l')};
    for (const std::string& base : tooLong) {
        ASSERT_EQ(korvel.SetPrintOptions("M", base.c_str(), 1), 0);
        korvel.SetLogLevel("M", KORVEL_LEVEL_INFO);
        Info(kilobyte);
        Info("next");
    }
    EXPECT_TRUE(WithoutHeaders(debugger.text) == kilobyte + "next" + kilobyte + "next");
    EXPECT_THAT(Names(), IsEmpty());

    ASSERT_EQ(korvel.SetPrintOptions("M", fits.c_str(), 1), 0);
    Info(kilobyte);
    Info("next");
    const std::string name = fs::path(fits).filename().string(), rolled = name + ".log_" + Today() + "_0";
    EXPECT_THAT(Names(), ElementsAre(name + ".log", rolled));
    EXPECT_TRUE(Texts(rolled) == kilobyte);
    EXPECT_EQ(Texts(name + ".log"), "next");
}

// They wrapped round: 4194305 KB was a limit of 1 KB.
TEST_F(Logging, ASizeAbove4194304KBIsTheLargest)
{
    for (const int32_t maxSizeKB : {4194305, 4194308, 5000000, INT32_MAX}) {
        const std::string base = "big" + std::to_string(maxSizeKB);
        Start(maxSizeKB, "M", base);
        for (int i = 0; i < 6; ++i)
            Info(kilobyte);
        // Each file must still hold all six lines, more than 6 KB with their headers. In 32 bits,
        // 4194305 KB and 4194308 KB would come to 1 KB and 4 KB, and the file would have rolled.
        EXPECT_EQ(Texts(base + ".log").size(), 6 * kilobyte.size()) << maxSizeKB;
    }
    EXPECT_THAT(Names(), ElementsAre("big2147483647.log", "big4194305.log", "big4194308.log", "big5000000.log"));
}

// Blocks of this size and more fail on one thread, as a path's copy does. The small ones that the run-time library
// needs to throw std::bad_alloc at all are left: without them it ends the process.
constexpr size_t kStarvedFrom = 512;
// Zero is no thread's id, so nothing is starved until a test stores its own.
DWORD g_starvedThread = 0;
void* g_malloc = nullptr;

void* __cdecl StarvedMalloc(size_t bytes)
{
    if (bytes >= kStarvedFrom && GetCurrentThreadId() == g_starvedThread)
        return nullptr;
    return reinterpret_cast<decltype(&malloc)>(g_malloc)(bytes);
}

TEST_F(Logging, OptionsWithoutMemoryForTheirCopiesGive4AndChangeNothing)
{
    Start(1);
    Info("before");
    {
        const ImportPatch patch(korvel.Handle(), "malloc", reinterpret_cast<void*>(&StarvedMalloc), g_malloc);
        // A name this long makes a copy of the path need at least the number of bytes from which
        // allocations fail. It is built before the starving begins.
        const std::string other = (folder / std::string(kStarvedFrom, 'o')).string();
        g_starvedThread = GetCurrentThreadId();
        const int32_t result = korvel.SetPrintOptions("M", other.c_str(), 100);
        // Ended before the result is checked, so that only the one call runs short of memory.
        g_starvedThread = 0;
        EXPECT_EQ(result, KORVEL_ERR_NO_MEMORY);
    }
    Info(kilobyte);
    Info("after");
    EXPECT_THAT(Names(), ElementsAre("app.log", Rolled(0)));
    EXPECT_EQ(Texts(), "after");
    // The old path and the 1 KB limit are both still in force: with the 100 KB of the failed call,
    // "after" would have joined the same file.
    EXPECT_TRUE(Texts(Rolled(0)) == "before" + kilobyte);
}

// Held writes of one thread, as on a slow share.
HANDLE g_slowWritesGo = nullptr;
std::atomic<DWORD> g_slowWriter = 0;
std::atomic<bool> g_slowWriteHeld = false;
void* g_writeFile = nullptr;

BOOL WINAPI SlowWriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped)
{
    if (GetCurrentThreadId() == g_slowWriter) {
        // Set before the wait, so that the test can tell when the writer stands inside its write.
        g_slowWriteHeld = true;
        WaitForSingleObject(g_slowWritesGo, INFINITE);
    }
    return reinterpret_cast<decltype(&WriteFile)>(g_writeFile)(file, bytes, size, written, overlapped);
}

// While one module's line waits for its file, other threads set the port filter and the level of every module, and
// name a new one. Setting the filter of all held the registry's lock while it waited for the slow module, and the new
// module's making waited for that lock.
TEST_F(Logging, AFileOnASlowShareHoldsUpNoOtherModule)
{
    Start(0, "SLOW", "slow");
    // A manual-reset event stays set, so any further write of the slow thread passes at once after
    // the release.
    const platform::UniqueHandle go{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_slowWritesGo = go.get();
    g_slowWriteHeld = false;
    // Declared before the threads, and so undone only after all of them have been joined.
    const ImportPatch patch(korvel.Handle(), "WriteFile", reinterpret_cast<void*>(&SlowWriteFile), g_writeFile);
    std::jthread slow([&] {
        g_slowWriter = GetCurrentThreadId();
        Info("slow line", "SLOW");
        g_slowWriter = 0;
    });
    ASSERT_TRUE(WaitUntil([] { return g_slowWriteHeld.load(); }));
    std::atomic<bool> filtered = false, named = false;
    std::jthread filter([&] {
        EXPECT_EQ(korvel.SetPrintPort(nullptr, 3), 0);
        EXPECT_EQ(korvel.SetLogLevel(nullptr, KORVEL_LEVEL_INFO), 0);
        filtered = true;
    });
    Sleep(100); // for the filter to wait, if it does
    std::jthread other([&] {
        Start(0, "NEW", "new");
        Info("other line", "NEW");
        named = true;
    });
    // Both of these waits come before the event is set. Whatever finishes here did so while the
    // slow line was still held.
    EXPECT_TRUE(WaitUntil([&] { return named.load(); })) << "a new module waited for another's file";
    EXPECT_TRUE(WaitUntil([&] { return filtered.load(); })) << "the settings of all waited for a module's file";
    SetEvent(go.get());
    // The line is in its file only once this thread has ended, so it is joined before the files
    // are read.
    slow.join();
    EXPECT_EQ(Texts("new.log"), "other line");
    EXPECT_EQ(Texts("slow.log"), "slow line");
}

TEST_F(Logging, AnUnusablePathLeavesTheDebuggerOutput)
{
    folder.Write("file", "");
    // The bases fail in different ways: a directory would have to lie inside a plain file, the
    // name is far too long, or it contains a character that Windows does not allow.
    for (const std::string& base : {std::string("file/sub/app"), std::string(5000, 'x'), std::string("a?b")}) {
        const DebuggerOutput debugger;
        Start(0, "M", base);
        Info("text");
        EXPECT_EQ(WithoutHeaders(debugger.text), "text");
        EXPECT_THAT(folder.Files(), SizeIs(1));
    }
}

TEST_F(Logging, ThreadsLoseAndTearNoLineAcrossRollOvers)
{
    constexpr int kThreads = 4, kLines = 250;
    // A thousand lines of about 60 bytes make some 60 KB. That rolls the log several times, yet
    // fits into the log and five rolled files of 16 KB, so no line is lost because the oldest file
    // was deleted.
    Start(16);
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([this, thread] {
                for (int line = 0; line < kLines; ++line)
                    Log(korvel.LogInfo, "M", "%d\n", thread * kLines + line);
            });
        }
    }
    std::vector<int> numbers;
    for (const auto& [name, content] : folder.Files()) {
        std::istringstream texts(WithoutHeaders(content));
        // The iterator stops at the first text that is not a number, so a torn line shows up as
        // missing numbers.
        numbers.insert(numbers.end(), std::istream_iterator<int>(texts), {});
    }
    std::ranges::sort(numbers);
    // The threads write 0 to 999 without overlap, so the sorted numbers equal that range only if
    // none was lost or written twice.
    EXPECT_TRUE(std::ranges::equal(numbers, std::views::iota(0, kThreads * kLines))) << numbers.size() << " lines";
    EXPECT_THAT(folder.Files(), SizeIs(Ge(4)));
}

} // namespace
} // namespace test
