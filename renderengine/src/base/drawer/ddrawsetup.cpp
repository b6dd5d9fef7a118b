// How the DirectDraw drawer gets its objects and surfaces.
#include "base/drawer/ddrawer.h"
#include "renderlog.h"

namespace render {
namespace {

// The off-screen formats in the order of preference, and what fills each.
constexpr DWORD ddpfPixelFormats[] = {MAKEFOURCC('Y', 'V', '1', '2'), MAKEFOURCC('U', 'Y', 'V', 'Y'),
                                      MAKEFOURCC('Y', 'U', 'Y', '2')};
// This table and the next are indexed like ddpfPixelFormats, so all three must keep the same order
// and length.
constexpr PlaneCopier* DDrawPlaneCopyFuncs[] = {CopyI420ToYV12, CopyI420ToUYVY, CopyI420ToYUY2};
constexpr int32_t DDrawScaleFormats[] = {SCALE_PIXFMT_YUV420P, SCALE_PIXFMT_UYVY422, SCALE_PIXFMT_YUYV422};

constexpr DWORD kNeededCaps = DDCAPS_BLT | DDCAPS_BLTFOURCC;
constexpr DWORD kNeededEffects =
    DDFXCAPS_BLTSHRINKX | DDFXCAPS_BLTSHRINKY | DDFXCAPS_BLTSTRETCHX | DDFXCAPS_BLTSTRETCHY;

// All but the content of the pixel format.
DDSURFACEDESC2 VideoMemorySurface(PixelSize size)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = size.width;
    desc.dwHeight = size.height;
    // Asking for video memory explicitly makes the creation fail when there is none left, rather
    // than fall back to system memory.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    return desc;
}

} // namespace

// The old object goes back to the pool first, so SetPlayWindow can take the same one again if the
// monitor is unchanged. The second release leaves no half-built set behind: CheckCaps can fail
// when the off-screen surface already exists, and DrawImage takes that surface as the sign that
// all is ready.
bool CDDrawer::ResetDDrawObjects()
{
    ReleaseDDrawObjects();
    if (SetPlayWindow(m_hWnd))
        return true;
    ReleaseDDrawObjects();
    return RENDER_FAIL(false, "SetPlayWindow(m_hWnd) Failed!\n");
}

// The surfaces go before the object, because another drawer may take it as soon as it is given
// back. Repeated calls do no harm. The picture size is kept, so that a rebuild fits the last
// picture.
void CDDrawer::ReleaseDDrawObjects()
{
    m_lpDDWindow.Reset();
    m_lpDDOffScreen.Reset();
    m_lpDDPrimary.Reset();
    if (m_lpDD)
        CDDrawObjSingleton::GetInstance().GiveBack(m_lpDD.Get());
    m_lpDD.Reset();
    m_colorConvert.reset();
}

// The steps build on each other: DXInit provides the object that makes the surfaces, and the
// clipper needs the primary surface.
bool CDDrawer::SetPlayWindow(HWND hWnd)
{
    RENDER_LOG_TRACE("Enter CDDrawRender SetPlayWindow, hWnd:%p\n", hWnd);
    if (!DXInit(hWnd))
        return RENDER_FAIL(false, "CDDrawRender DXInit Failed.\n");
    if (!DXCreatePrimarySurface())
        return RENDER_FAIL(false, "CDDrawRender DXCreatePrimarySurface Failed.\n");
    if (!DXAddClipper(hWnd))
        return RENDER_FAIL(false, "CDDrawRender DXAddClipper Failed.\n");
    if (const PixelSize size = FitSurfaceToWindow(m_ImageSize); !DXCreateOffScreenSurface(size))
        return RENDER_FAIL(false, "CDDrawRender DXCreateOffScreenSurface Failed. width:%d, height:%d\n", size.width,
                           size.height);
    return CheckCaps();
}

bool CDDrawer::DXInit(HWND hWnd)
{
    // Asked only so that a move between now and the first picture is noticed too.
    m_MonitorList.IsMonitorChanged(hWnd);
    // UpdateDrawRect subtracts this origin from the window's screen position.
    DDrawMonitorList::GetMonitorOrigin(hWnd, &m_nMonitorLeft, &m_nMonitorTop);
    const HMONITOR hMonitor = NearestMonitor(hWnd);

    CDDrawObjSingleton& pool = CDDrawObjSingleton::GetInstance();
    m_lpDD = pool.Take(hMonitor);
    if (!m_lpDD) {
        GUID guid;
        bool isListed = m_MonitorList.GetMonitorGUID(hWnd, &guid);
        // The monitor may have been attached after the list was made, so the list is refreshed and
        // asked once more. Without a window, a missing GUID is accepted and the default device is
        // used.
        if (!isListed && hWnd) {
            RENDER_LOG_TRACE("CDDrawRender::DXInit get monitor guid failed, hwnd is %d\n",
                             static_cast<int>(HandleToLong(hWnd)));
            m_MonitorList.Refresh();
            Sleep(1);
            isListed = m_MonitorList.GetMonitorGUID(hWnd, &guid);
            if (!isListed)
                return false;
        }
        m_lpDD = pool.Create(isListed ? &guid : nullptr, hMonitor);
    }
    // DirectDraw creates no surfaces before the cooperative level is set. A pooled object needs it
    // too, as GiveBack has detached it from its last window.
    return m_lpDD && !RENDER_HRESULT_FAILED(m_lpDD->SetCooperativeLevel(hWnd, DDSCL_NORMAL | DDSCL_MULTITHREADED));
}

bool CDDrawer::DXCreatePrimarySurface()
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // Only the caps are given, since a primary surface takes its size and format from the display
    // mode.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (const HRESULT hr = m_lpDD->CreateSurface(&desc, &m_lpDDPrimary, nullptr); FAILED(hr))
        return RENDER_FAIL(false, "CDDrawRender::DXCreatePrimarySurface CreateSurface Failed, ErorCode[%ld]\n", hr);
    return true;
}

// The clipper follows the window's visible region, so the blit does not paint over windows in
// front of it. The primary surface holds its own reference, which keeps the clipper alive after
// this returns.
bool CDDrawer::DXAddClipper(HWND hWnd)
{
    ComPtr<IDirectDrawClipper> pClipper;
    return SUCCEEDED(m_lpDD->CreateClipper(0, &pClipper, nullptr)) && SUCCEEDED(pClipper->SetHWnd(0, hWnd)) &&
           SUCCEEDED(m_lpDDPrimary->SetClipper(pClipper.Get()));
}

bool CDDrawer::DXCreateOffScreenSurface(PixelSize size)
{
    m_lpDDOffScreen.Reset();
    m_colorConvert.reset();
    // The first format that the driver accepts wins. If it refuses YV12 but takes UYVY, index 1
    // selects CopyI420ToUYVY and SCALE_PIXFMT_UYVY422. Copier, scale format and size are set only
    // on success, so they match the surface; if every format fails, the surface stays null.
    for (int nIndex = 0; nIndex < std::ssize(ddpfPixelFormats); ++nIndex) {
        DDSURFACEDESC2 desc = VideoMemorySurface(size);
        desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
        desc.ddpfPixelFormat.dwFourCC = ddpfPixelFormats[nIndex];
        if (const HRESULT hr = m_lpDD->CreateSurface(&desc, &m_lpDDOffScreen, nullptr); FAILED(hr)) {
            RENDER_LOG_ERROR("CDDrawRender::DXCreateOffScreenSurface CreateSurface Failed, ErorCode[%ld]\n", hr);
            continue;
        }
        RENDER_LOG_TRACE("ddpfPixelFormats[nIndex]= %d\n", nIndex);
        m_pPlaneCopier = DDrawPlaneCopyFuncs[nIndex];
        m_nScaleFormat = DDrawScaleFormats[nIndex];
        m_SurfaceSize = size;
        return true;
    }
    return RENDER_FAIL(false, "CDDrawRender.nIndex >= 3\n");
}

bool CDDrawer::CreateWindowSurface()
{
    const PixelSize client = ClientSize();
    // A minimised window can have an empty client area, for which no surface can be made, so the
    // picture's size stands in.
    DDSURFACEDESC2 desc = VideoMemorySurface(client.width != 0 ? client : m_ImageSize);
    DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    // RGB rather than YUV, because the callback draws with GDI, which gets no DC for a FourCC
    // surface.
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = 32;
    format.dwRBitMask = 0xFF0000;
    format.dwGBitMask = 0x00FF00;
    format.dwBBitMask = 0x0000FF;
    return !RENDER_HRESULT_FAILED(m_lpDD->CreateSurface(&desc, &m_lpDDWindow, nullptr));
}

bool CDDrawer::CheckCaps()
{
    DDCAPS caps{};
    caps.dwSize = sizeof caps;
    if (FAILED(m_lpDD->GetCaps(&caps, nullptr)))
        return RENDER_FAIL(false, "CDDrawRender GetCaps Failed.\n");
    // Comparing with the whole mask demands every bit: a driver that stretches but cannot shrink
    // is refused.
    if ((caps.dwCaps & kNeededCaps) != kNeededCaps || (caps.dwFXCaps & kNeededEffects) != kNeededEffects)
        return RENDER_FAIL(false, "CDDrawRender Check Caps Failed.\n");
    return true;
}

} // namespace render
