/*
 * Keeps a list of DirectDraw devices with their monitors and matches windows to it by nearest
 * monitor. Refresh fills the list through DDrawEnumCallback; GetMonitorGUID searches it, while the
 * other queries ask Windows directly.
 */
#include "base/drawer/monitormanager.h"

#include <algorithm>
#include <utility>
#include <ddraw.h>
#include "base/renderbase/renderbaseinterface.h"
#include "numeric.h"
#include "systemlibrary.h"

namespace render {

BOOL WINAPI DDrawMonitorList::DDrawEnumCallback(GUID* pGuid, char*, char*, void* pContext, HMONITOR hMonitor)
{
    // The entry without a GUID stands for the primary driver. No exception may pass through DirectDraw.
    std::vector<DDrawMonitor>& monitors = static_cast<DDrawMonitorList*>(pContext)->m_Monitors;
    // When memory runs out the device is left out and the enumeration goes on.
    if (pGuid && TryResize(monitors, monitors.size() + 1))
        monitors.back() = {*pGuid, hMonitor};
    return DDENUMRET_OK;
}

void DDrawMonitorList::Refresh()
{
    // Looked up once per process; if it is not found, the list stays empty.
    static const auto enumerate =
        FindSystemFunction<decltype(&DirectDrawEnumerateExA)>(L"ddraw.dll", "DirectDrawEnumerateExA");
    m_Monitors.clear();
    if (enumerate)
        enumerate(DDrawEnumCallback, this, DDENUM_ATTACHEDSECONDARYDEVICES);
}

bool DDrawMonitorList::GetMonitorGUID(HWND hWnd, GUID* pGuid) const
{
    const auto found = std::ranges::find(m_Monitors, NearestMonitor(hWnd), &DDrawMonitor::hMonitor);
    *pGuid = found != m_Monitors.end() ? found->guid : GUID{};
    return found != m_Monitors.end();
}

bool DDrawMonitorList::IsMonitorChanged(HWND hWnd)
{
    // The new monitor is stored even when nothing changed, ready for the next call.
    const HMONITOR hPrevious = std::exchange(m_hLastMonitor, NearestMonitor(hWnd));
    return hPrevious && hPrevious != m_hLastMonitor;
}

BOOL DDrawMonitorList::GetMonitorOrigin(HWND hWnd, int32_t* pLeft, int32_t* pTop)
{
    MONITORINFO info{};
    // GetMonitorInfoA fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(NearestMonitor(hWnd), &info))
        return FALSE;
    *pLeft = info.rcMonitor.left;
    *pTop = info.rcMonitor.top;
    return TRUE;
}

void DDrawMonitorList::GetWindowScreenRect(HWND hWnd, RECT* pRect)
{
    *pRect = {};
    // The client rectangle starts at 0, 0 and is then moved: 800 by 600 at (100, 50) becomes (100,
    // 50, 900, 650).
    POINT origin{};
    GetClientRect(hWnd, pRect);
    ClientToScreen(hWnd, &origin);
    OffsetRect(pRect, origin.x, origin.y);
}

} // namespace render
