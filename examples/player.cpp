// A stand-in for a video player. It opens a window and a diagnostics port, plays eight seconds of a troubled stream,
// and leaves its log, the analysis report and a picture of the panel in a folder.
//
//     player FOLDER [WIDTH HEIGHT]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <korvel.h>
#include "window.h"

namespace {

constexpr char kModule[] = "PLAYER";
constexpr uint32_t kPort = 0;
constexpr int kFrameMs = 40;
constexpr int kLastFrame = 230;

// What goes wrong, at which frame.
struct Trouble {
    int frame;
    const char* what;
    int lateMs = 0;
    int renderMs = 0;
    int lostFrames = 0;
    int error = 0; // a KorvelStatistic
    int errorCode = 0;
};

constexpr Trouble kScript[] = {
    {.frame = 25, .what = "the network stalls", .lateMs = 220},
    {.frame = 50, .what = "the decoder fails", .lateMs = 90, .lostFrames = 4, .error = KORVEL_STAT_DECODE_ERROR},
    {.frame = 85, .what = "rendering is slow", .lateMs = 170, .renderMs = 165},
    {.frame = 115,
     .what = "frames are lost",
     .lateMs = 130,
     .lostFrames = 12,
     .error = KORVEL_STAT_STREAM_ERROR,
     .errorCode = 7},
    {.frame = 160, .what = "the network stalls", .lateMs = 340},
    {.frame = 190,
     .what = "a frame is damaged",
     .lateMs = 60,
     .lostFrames = 14,
     .error = KORVEL_STAT_STREAM_ERROR,
     .errorCode = 4},
};

// The exports take a va_list, so each host has a small wrapper like this one.
void Log(decltype(&KORVEL_LogInfo) write, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write(kModule, __FILE__, line, format, args);
    va_end(args);
}
#define LOG_INFO(...) Log(KORVEL_LogInfo, __LINE__, __VA_ARGS__)
#define LOG_WARN(...) Log(KORVEL_LogWarn, __LINE__, __VA_ARGS__)

void Send(int type, int64_t value, int frame)
{
    KORVEL_SendStatisticMessage(kPort, type, value, frame, 0, nullptr);
}

Trouble TroubleAt(int frame)
{
    for (const Trouble& trouble : kScript)
        if (trouble.frame == frame)
            return trouble;
    return {frame, nullptr};
}

void Play()
{
    Send(KORVEL_STAT_FRAME_DURATION, kFrameMs * 1000, 0);
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        const Trouble trouble = TroubleAt(frame);
        if (trouble.what)
            LOG_WARN("port:%u frame %d: %s\n", kPort, frame, trouble.what);
        if (trouble.error)
            Send(trouble.error, trouble.errorCode, frame);
        frame += trouble.lostFrames;

        const int jitterMs = std::rand() % 9 - 4;
        const int intervalMs = kFrameMs + jitterMs + trouble.lateMs;
        PumpMessagesFor(intervalMs);
        Send(KORVEL_STAT_FLOW_SENT_INTERVAL, (intervalMs - trouble.renderMs) * 1000, frame);
        Send(KORVEL_STAT_RENDER_TIME, (8 + jitterMs + trouble.renderMs) * 1000, frame);
        Send(KORVEL_STAT_RENDER_INTERVAL, intervalMs * 1000, frame);
    }
    // Time for the analysis, which runs on a thread of its own, to see the last frames.
    PumpMessagesFor(1000);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "player: %s\n", what);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
        return Fail("usage: player FOLDER [WIDTH HEIGHT]");
    // A report's path needs a drive letter. Its file name supplies a channel id and a device id.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    const std::filesystem::path report = folder / "1_DEMO_report.txt";

    KORVEL_SetPrintOptions(kModule, (folder / "player").string().c_str(), 1024);
    KORVEL_SetLogLevel(kModule, KORVEL_LEVEL_INFO);

    const HWND window =
        argc == 4 ? OpenVideoWindow(std::atoi(argv[2]), std::atoi(argv[3])) : OpenVideoWindow(1920, 1080);
    if (KORVEL_SetDiagHwnd(kPort, window) != KORVEL_OK || KORVEL_OpenDiag(kPort) != KORVEL_OK)
        return Fail("the port could not be opened");
    if (KORVEL_ExportReport(kPort, reinterpret_cast<const char*>(report.u8string().c_str())) != KORVEL_OK)
        return Fail("the report file could not be made");
    KORVEL_OverlayCurve(kPort, KORVEL_CURVE_RENDER_INTERVAL);

    LOG_INFO("port:%u starts playing\n", kPort);
    Play();
    const bool pictureSaved = SavePicture(window, folder / "panel.png");
    KORVEL_CloseDiag(kPort);
    LOG_INFO("port:%u is closed\n", kPort);
    DestroyWindow(window);

    if (!pictureSaved)
        return Fail("the picture could not be saved");
    std::printf("log:     %s/player.log\n", argv[1]);
    std::printf("report:  %s/%s\n", argv[1], report.filename().string().c_str());
    std::printf("picture: %s/panel.png\n", argv[1]);
    return EXIT_SUCCESS;
}
