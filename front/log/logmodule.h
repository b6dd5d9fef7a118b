#pragma once

#include <atomic>
#include <cstdarg>
#include <string>
#include <platform/handles.h>
#include <platform/mutex.h>
#include "log/logline.h"

namespace Korvel {

// One named log: its level, its port filter and its rolling file. Any thread may call any operation.
class LogModule {
public:
    void SetLevel(LogLevel newLevel) { level.store(newLevel, std::memory_order_relaxed); }
    // A negative port switches the filter off.
    void SetPrintPort(int32_t port);
    // See KORVEL_SetPrintOptions. Throws std::bad_alloc, and changes nothing, when its copies find no memory.
    void SetPrintOptions(const char* name, const char* logPath, int32_t maxSizeKB);

    // Sends one line to the debugger output and the file. A line that the level refuses costs one comparison.
    void Write(LogLevel lineLevel, const char* file, int32_t line, const char* module, const char* format, va_list args)
    {
        if (lineLevel <= level.load(std::memory_order_relaxed))
            WritePassedLine(lineLevel, file, line, module, format, args);
    }

    // Sees to it that a file of this date is open, rolling one of another date over.
    void OpenFile(Date today);

private:
    static constexpr int32_t maxRolled = 5;

    void WritePassedLine(LogLevel lineLevel, const char* file, int32_t line, const char* module, const char* format,
                         va_list args);
    bool PassesPrintPort(std::string_view text) const;
    void AppendToFile(std::string_view line, Date today);
    void RollOver(Date today);
    std::string CurrentFile() const { return activeBase + ".log"; }

    std::atomic<LogLevel> level = LogLevel::Off;

    // The filter is set apart from the file, so that setting it never waits for a file on a slow share. Within a
    // line's writing it is taken after writeMutex.
    mutable platform::Mutex filterMutex;
    bool printPortOn = false;
    std::string printPort;

    platform::RecursiveMutex writeMutex; // guards all that follows, and is held while the file is made or written
    std::string moduleName;              // empty until SetPrintOptions; only the port filter looks at it
    std::string configuredPath;
    std::string activeBase; // configuredPath, with a number added if that could not be opened; empty: no file
    uint32_t altSuffix = 0;
    uint32_t maxBytes = 20480; // 0 rolls by date instead
    platform::UniqueHandle fileHandle;
    Date fileDate;
    bool renameOnFirstOpen = true; // the last run's log has yet to be moved aside
};

} // namespace Korvel
