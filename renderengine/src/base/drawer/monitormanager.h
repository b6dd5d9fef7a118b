#pragma once

#include <cstdint>
#include <vector>
#include <windows.h>

namespace render {

struct DDrawMonitor {
    GUID guid;
    HMONITOR hMonitor;
};

// DirectDraw's display devices, and where a window lies among them. A window belongs to its nearest monitor.
class DDrawMonitorList {
public:
    DDrawMonitorList() { Refresh(); }

    // Enumerates the devices again. There are none without DirectDraw.
    void Refresh();
    // False, with a GUID of zeros, when the window's monitor has no listed device.
    bool GetMonitorGUID(HWND hWnd, GUID* pGuid) const;
    // Since the last call; so never on the first.
    bool IsMonitorChanged(HWND hWnd);

    // A failure leaves the outputs as they were.
    static BOOL GetMonitorOrigin(HWND hWnd, int32_t* pLeft, int32_t* pTop);
    // The client area in screen coordinates; empty for a window that is gone.
    static void GetWindowScreenRect(HWND hWnd, RECT* pRect);

private:
    static BOOL WINAPI DDrawEnumCallback(GUID* pGuid, char*, char*, void* pContext, HMONITOR hMonitor);

    std::vector<DDrawMonitor> m_Monitors;
    HMONITOR m_hLastMonitor = nullptr;
};

} // namespace render
