#include "log/logmodule.h"

#include "log/logfiles.h"
#include "util/clock.h"

namespace Korvel {
namespace {

constexpr std::string_view kPortFilteredModule = "OSTREL";
constexpr size_t kMaxBaseLength = 999;
constexpr uint32_t kKilobyte = 1024;

// Wraps modulo 2^32 on purpose: that is how a host asks for a limit of 0, and -1 for the largest.
uint32_t SizeLimit(int32_t maxSizeKB, uint32_t currentBytes)
{
    if (maxSizeKB == 0)
        return currentBytes / kKilobyte * kKilobyte;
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
    const std::lock_guard lock(writeMutex);
    printPortOn = port >= 0;
    if (printPortOn)
        printPort = std::to_string(port);
}

void LogModule::SetPrintOptions(const char* name, const char* logPath, int32_t maxSizeKB)
{
    const std::lock_guard lock(writeMutex);
    moduleName = name;
    if (!logPath)
        return;
    configuredPath = std::string_view(logPath).substr(0, kMaxBaseLength);
    SetBasePath(configuredPath);
    maxBytes = SizeLimit(maxSizeKB, maxBytes);
}

void LogModule::SetBasePath(const std::string& path)
{
    fileHandle.reset();
    activeBase.clear();
    if (MakeDirectoryChain(path))
        activeBase = path;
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
    if (printPortOn && !PassesPrintPort(text.View().substr(composed.headerLength)))
        return;

    OutputDebugStringA(text.CStr());
    if (!activeBase.empty())
        AppendToFile(text.View(), {now.year, now.month, now.day});
}

bool LogModule::PassesPrintPort(std::string_view text) const
{
    return moduleName != kPortFilteredModule || LastPortNamedIn(text) == printPort;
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
    if (!fileHandle) {
        // Most likely a second player is writing "app.log"; this one goes on in "app0.log".
        activeBase = (configuredPath + std::to_string(altSuffix++)).substr(0, kMaxBaseLength);
        fileHandle = OpenForAppending(CurrentFile());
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
