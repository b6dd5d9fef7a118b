#include "dll/configwatcher.h"

#include <cstdlib>
#include <optional>
#include <korvel.h>
#include "diag/diagmanager.h"
#include "dll/module.h"
#include "util/guarded.h"

namespace Korvel {
namespace {

constexpr char kConfigFileName[] = "OstrelConfig.ini";
constexpr char kSection[] = "DEBUG";
constexpr uint32_t kPassIntervalMs = 5000;
constexpr int64_t kMinWindowSide = 450;

struct ConfigWatcher {
    // Found once, at load: asking for it takes the loader lock, where unloading would find the thread stuck.
    const std::string path = GetModuleDirectory() + kConfigFileName;
    CNxThread thread;
    std::atomic<bool> stop = false;
    CNxEvent wakeUp;
    // The port whose diagnostics the watcher made itself, last; never one that the host opened.
    struct OwnPort {
        uint32_t port;
        DiagManager::Opening opening;
    };
    std::optional<OwnPort> autoDiagPort;
};

std::unique_ptr<ConfigWatcher> g_configWatcher;

bool ConfigFileExists(const ConfigWatcher& watcher)
{
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE file = CreateFileA(watcher.path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    return platform::AdoptFile(file) != nullptr;
}

// Nothing for a key that is absent or empty; 0 for a value that is no number.
std::optional<int32_t> ReadKey(const ConfigWatcher& watcher, const char* key)
{
    char value[64];
    if (GetPrivateProfileStringA(kSection, key, "", value, sizeof value, watcher.path.c_str()) == 0)
        return std::nullopt;
    return std::strtol(value, nullptr, 10);
}

// 0 for a window that is gone or too small for the panel.
int64_t QualifyingArea(HWND window)
{
    RECT client{};
    if (!window || !GetClientRect(window, &client))
        return 0;
    const int64_t width = client.right, height = client.bottom;
    return width >= kMinWindowSide && height >= kMinWindowSide ? width * height : 0;
}

std::optional<uint32_t> PortWithLargestWindow(const DiagManager& manager)
{
    std::optional<uint32_t> bestPort;
    int64_t bestArea = 0;
    for (uint32_t port = 0; port < kPortCount; ++port) {
        if (const int64_t area = QualifyingArea(manager.GetHwnd(port)); area > bestArea) {
            bestArea = area;
            bestPort = port;
        }
    }
    return bestPort;
}

// A port that is no longer the largest stays open. The watcher closes only diagnostics that it made itself and that
// nobody has closed since: a port that the host opened, named a report for and still feeds is left to the host.
void AutoOpenLargestWindow(ConfigWatcher& watcher, DiagManager& manager)
{
    const std::optional<uint32_t> port = PortWithLargestWindow(manager);
    // Opening needs the loader lock, which whoever stops us is holding.
    if (watcher.stop)
        return;
    if (port) {
        DiagManager::Opening made = 0;
        manager.Open(*port, made);
        if (made)
            watcher.autoDiagPort = {*port, made};
    } else if (watcher.autoDiagPort) {
        manager.Close(watcher.autoDiagPort->port, watcher.autoDiagPort->opening);
        watcher.autoDiagPort.reset();
    }
}

void ReloadConfig(ConfigWatcher& watcher)
{
    // The system may keep what it read of the file for as long as the file's time stays the same. A read that met the
    // file half rewritten could then be kept under its new time, and a copy restored with its old time never read.
    // Letting go of what it keeps writes back only changes made through these functions, and the watcher makes none.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, watcher.path.c_str());
    if (const auto level = ReadKey(watcher, "loglevel"))
        KORVEL_SetLogLevel(nullptr, *level);
    if (const auto port = ReadKey(watcher, "printlogport"))
        KORVEL_SetPrintPort(nullptr, *port);

    DiagManager* manager = ReadKey(watcher, "enablegraphicsanalyze") == 1 ? GetDiagManager() : nullptr;
    if (!manager)
        return;
    AutoOpenLargestWindow(watcher, *manager);
    const auto curve = static_cast<CurveType>(ReadKey(watcher, "graphicscurvetype").value_or(0));
    if (watcher.autoDiagPort && curve >= CurveType::RenderInterval && curve <= CurveType::RenderTime)
        manager->SetCurveType(watcher.autoDiagPort->port, curve, watcher.autoDiagPort->opening);
}

void ConfigWatcherLoop(ConfigWatcher& watcher)
{
    while (!watcher.stop) {
        if (ConfigFileExists(watcher))
            Guarded([&] { ReloadConfig(watcher); });
        watcher.wakeUp.Wait(kPassIntervalMs);
    }
}

DWORD WINAPI ConfigWatcherThreadProc(void* watcher)
{
    ConfigWatcherLoop(*static_cast<ConfigWatcher*>(watcher));
    return 0;
}

} // namespace

void StartConfigWatcher()
{
    Guarded([] { g_configWatcher = std::make_unique<ConfigWatcher>(); });
    if (g_configWatcher && g_configWatcher->wakeUp.Create())
        g_configWatcher->thread.Start(ConfigWatcherThreadProc, g_configWatcher.get());
}

bool StopConfigWatcher(uint32_t timeoutMs)
{
    const std::unique_ptr<ConfigWatcher> watcher = std::move(g_configWatcher);
    if (!watcher)
        return true;
    watcher->stop = true;
    watcher->wakeUp.Signal();
    return watcher->thread.Stop(timeoutMs);
}

} // namespace Korvel
