// A log line through Korvel.dll, against the three system calls that it makes, and against spdlog writing to the same
// two outputs; a line below the level, against spdlog with the logger found by name.
#include "measure.h"

#include "front/host/files.h"
#include "front/host/library.h"
#include "support/importpatch.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/msvc_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr const char* MODULE = "bench";
constexpr const char* LINE_FORMAT = "frame %d shown after %d ms on port:%d\n";
constexpr int FRAME = 1234, INTERVAL = 40, PORT = 7;
constexpr int32_t NO_SIZE_LIMIT = -1; // so that no rollover falls into a round
constexpr double WRITTEN_TARGET = 1.10, PEER_TARGET = 1.0;

using bench::Require;

// Counts the heap blocks that a module asks the C runtime for, by patching its import table.
class AllocationCounter {
public:
    explicit AllocationCounter(HMODULE module)
        : m_malloc(module, "malloc", reinterpret_cast<void*>(&CountedMalloc), s_malloc),
          m_calloc(module, "calloc", reinterpret_cast<void*>(&CountedCalloc), s_calloc),
          m_realloc(module, "realloc", reinterpret_cast<void*>(&CountedRealloc), s_realloc)
    {
    }

    static long Count() { return s_count.load(); }

private:
    static void* CountedMalloc(size_t size)
    {
        ++s_count;
        return reinterpret_cast<void* (*)(size_t)>(s_malloc)(size);
    }
    static void* CountedCalloc(size_t count, size_t size)
    {
        ++s_count;
        return reinterpret_cast<void* (*)(size_t, size_t)>(s_calloc)(count, size);
    }
    static void* CountedRealloc(void* block, size_t size)
    {
        ++s_count;
        return reinterpret_cast<void* (*)(void*, size_t)>(s_realloc)(block, size);
    }

    static inline std::atomic<long> s_count = 0;
    static inline void *s_malloc = nullptr, *s_calloc = nullptr, *s_realloc = nullptr;
    const test::ImportPatch m_malloc, m_calloc, m_realloc;
};

// Korvel's own calls for one line, made bare: the debugger output, the size check and the write.
class BareLine {
public:
    BareLine(const std::filesystem::path& path, std::string line)
        : m_line(std::move(line)), m_file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        Require(m_file != INVALID_HANDLE_VALUE, "open the bare log");
        SetFilePointerEx(m_file, {}, nullptr, FILE_END);
    }
    ~BareLine() { CloseHandle(m_file); }
    BareLine(const BareLine&) = delete;
    BareLine& operator=(const BareLine&) = delete;

    void Write() const
    {
        OutputDebugStringA(m_line.c_str());
        volatile DWORD size = GetFileSize(m_file, nullptr);
        static_cast<void>(size);
        DWORD written = 0;
        WriteFile(m_file, m_line.data(), static_cast<DWORD>(m_line.size()), &written, nullptr);
    }

private:
    const std::string m_line;
    const HANDLE m_file;
};

// The same header as Korvel's lines, and a flush after each, so that the line is in the file when the call returns.
std::shared_ptr<spdlog::logger> PeerLogger(const std::filesystem::path& path)
{
    const auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string());
    const auto debugger = std::make_shared<spdlog::sinks::msvc_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>(MODULE, spdlog::sinks_init_list{file, debugger});
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%dT%H:%M:%S:%e %l %n %s:%#] tid:%t, %v",
                                                                      spdlog::pattern_time_type::local, ""));
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::trace);
    spdlog::register_logger(logger);
    return logger;
}

void PeerLine(spdlog::level::level_enum level)
{
    spdlog::get(MODULE)->log(spdlog::source_loc{"player.cpp", 42, ""}, level, "frame {} shown after {} ms on port:{}\n",
                             FRAME, INTERVAL, PORT);
}

} // namespace

int main()
{
    const test::TempFolder folder;
    const test::Library korvel;
    const auto write = [&](test::LogFunction function) {
        return test::Log(function, MODULE, LINE_FORMAT, FRAME, INTERVAL, PORT);
    };
    Require(korvel.SetPrintOptions(MODULE, (folder / "korvel").string().c_str(), NO_SIZE_LIMIT) == KORVEL_OK &&
                korvel.SetLogLevel(MODULE, KORVEL_LEVEL_INFO) == KORVEL_OK && write(korvel.LogInfo) == KORVEL_OK,
            "log a line");
    // The bare calls write the very line that Korvel wrote.
    const std::string line = folder.Read("korvel.log");
    Require(line.size() > std::strlen(LINE_FORMAT) && line.back() == '\n', "read the line back");
    const BareLine bare(folder / "bare.log", line);
    PeerLogger(folder / "peer.log");

    bench::PrintHeading("Logging, one module, 64-bit");
    const auto [written, bareTime, peerTime] = bench::MedianTimes(
        {.rounds = 101, .callsPerRound = 50}, [&] { write(korvel.LogInfo); }, [&] { bare.Write(); },
        [&] { PeerLine(spdlog::level::info); });
    bench::PrintRow({"a written log line", written, "bare calls", bareTime, WRITTEN_TARGET});
    bench::PrintRow({"a written log line", written, "spdlog flushed", peerTime, PEER_TARGET});

    const AllocationCounter allocations(korvel.Handle());
    // A new module takes memory, so a count of 0 below is not for want of seeing it.
    const long beforeModule = AllocationCounter::Count();
    Require(korvel.SetLogLevel("counted", KORVEL_LEVEL_OFF) == KORVEL_OK && AllocationCounter::Count() > beforeModule,
            "see the library allocate");
    const long before = AllocationCounter::Count();
    const auto [refused, peerRefused] = bench::MedianTimes(
        {.rounds = 101, .callsPerRound = 10000}, [&] { write(korvel.LogDebug); },
        [&] { PeerLine(spdlog::level::debug); });
    bench::PrintRow({"a line below the level", refused, "spdlog by name", peerRefused, PEER_TARGET});
    const long allocated = AllocationCounter::Count() - before;
    std::printf("%-44s %10ld  %-14s %10s %7s %7s  %s\n", "  heap blocks for those lines", allocated, "", "", "", "0",
                allocated == 0 ? "met" : "MISSED");

    // Each call had to leave its line in the file.
    Require(folder.Read("korvel.log").size() == line.size() * (1 + 101 * 51), "find every line in the file");
    spdlog::drop_all();
}
