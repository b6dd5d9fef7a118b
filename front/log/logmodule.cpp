#include "log/logmodule.h"

#include "log/logfiles.h"
#include "util/clock.h"

namespace Korvel {
namespace {

constexpr std::string_view kPortFilteredModule = "OSTREL";
constexpr size_t kMaxBaseLength = 999;
constexpr uint32_t kKilobyte = 1024;
// 4 GiB, which wraps round to a limit of 0.
constexpr int32_t kRollByDateKB = 4194304;
// For the players that find "app.log" and some of its numbered neighbours taken.
constexpr int kMostNumberedTries = 8;

// Wraps modulo 2^32 on purpose: that is how a host asks for a limit of 0, and -1 for the largest. A larger size than
// 4 GiB is the largest too.
uint32_t SizeLimit(int32_t maxSizeKB, uint32_t currentBytes)
{
    if (maxSizeKB == 0)
        return currentBytes / kKilobyte * kKilobyte;
    if (maxSizeKB > kRollByDateKB)
        return UINT32_MAX;
    return static_cast<uint32_t>(maxSizeKB) * (maxSizeKB > 0 ? kKilobyte : 1);
}

// Wide text in a line is in the system's ANSI code page, as the file names of a log are; what it lacks becomes "?".
size_t AnsiOfCharacter(std::u16string_view character, char* out)
{
    static const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int count = WideCharToMultiByte(CP_ACP, flags, reinterpret_cast<const wchar_t*>(character.data()),
                                          static_cast<int>(character.size()), out, kMaxNarrowBytes, nullptr, nullptr);
    if (count > 0)
        return static_cast<size_t>(count);
    out[0] = '?';
    return 1;
}

} // namespace

void LogModule::SetPrintPort(int32_t port)
{
    std::string text = port >= 0 ? std::to_string(port) : std::string();
    const std::lock_guard lock(filterMutex);
    printPortOn = port >= 0;
    if (printPortOn)
        printPort = std::move(text);
}

void LogModule::SetPrintOptions(const char* name, const char* logPath, int32_t maxSizeKB)
{
    const std::lock_guard lock(writeMutex);
    // The copies come first, so that a lack of memory for them leaves everything as it was.
    std::string newName = name;
    if (!logPath) {
        moduleName = std::move(newName);
        return;
    }
    std::string path(std::string_view(logPath).substr(0, kMaxBaseLength)), base = path;
    if (!NamesFitPathLimit(base) || !MakeDirectoryChain(base))
        base.clear();

    moduleName = std::move(newName);
    configuredPath = std::move(path);
    fileHandle.reset();
    activeBase = std::move(base);
    maxBytes = SizeLimit(maxSizeKB, maxBytes);
}

void LogModule::WritePassedLine(LogLevel lineLevel, const char* file, int32_t line, const char* module,
                                const char* format, va_list args)
{
    const std::lock_guard lock(writeMutex);
    const TimeStamp now = LocalTime();
    const LogLine composed =
        ComposeLogLine({now, lineLevel, module, file, line, static_cast<int32_t>(GetCurrentThreadId())}, format, args,
                       AnsiOfCharacter);
    const FileText& text = composed.text;
    if (!PassesPrintPort(text.View().substr(composed.headerLength)))
        return;

    OutputDebugStringA(text.CStr());
    if (!activeBase.empty())
        AppendToFile(text.View(), {now.year, now.month, now.day});
}

bool LogModule::PassesPrintPort(std::string_view text) const
{
    const std::lock_guard lock(filterMutex);
    return !printPortOn || moduleName != kPortFilteredModule || LastPortNamedIn(text) == printPort;
}

void LogModule::AppendToFile(std::string_view line, Date today)
{
    if (!fileHandle || maxBytes == 0)
        OpenFile(today);
    if (fileHandle && maxBytes != 0 && GetFileSize(fileHandle.get(), nullptr) > maxBytes) {
        RollOver(today);
        OpenFile(today);
    }
    DWORD written = 0;
    if (fileHandle)
        WriteFile(fileHandle.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void LogModule::OpenFile(Date today)
{
    const std::lock_guard lock(writeMutex);
    if (fileHandle && fileDate == today)
        return;
    RollOver(today);
    fileHandle = OpenForAppending(CurrentFile());
    // Most likely other players are writing "app.log": the second goes on in "app0.log", the third in "app1.log". After
    // a failure of another kind no further number is tried, since each would most likely fail alike.
    for (int tries = 0; !fileHandle && tries < kMostNumberedTries; ++tries) {
        std::string numbered = (configuredPath + std::to_string(altSuffix++)).substr(0, kMaxBaseLength);
        if (!NamesFitPathLimit(numbered))
            break;
        activeBase = std::move(numbered);
        fileHandle = OpenForAppending(CurrentFile());
        if (!fileHandle && GetLastError() != ERROR_SHARING_VIOLATION)
            break;
    }
    fileDate = today;
}

void LogModule::RollOver(Date today)
{
    if (!fileHandle && !renameOnFirstOpen)
        return;
    renameOnFirstOpen = false;
    fileHandle.reset();
    MoveLogAside(CurrentFile(), today, maxRolled);
}

} // namespace Korvel
