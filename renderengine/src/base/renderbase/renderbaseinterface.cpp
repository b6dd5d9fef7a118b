/*
 * Holds what the render back ends share: the window size, the viewport, the draw count, the commit
 * state and the handing over of screenshots. CheckWindows refreshes the stored window size, and
 * GetViewPort works from that stored size, so a resize does not reach the drawing before then. For
 * a screenshot, ScreenShot raises a flag and waits, OfferSnapshot stores a picture while the flag
 * is up, and SignalScreenShot wakes the waiter.
 */
#include "base/renderbase/renderbaseinterface.h"

#include "renderlog.h"

namespace render {
namespace {

constexpr DWORD kScreenShotTimeoutMs = 2000;

// 0 by 0 for a window that is gone.
SIZE ClientSize(HWND window)
{
    RECT area{};
    GetClientRect(window, &area);
    return {area.right - area.left, area.bottom - area.top};
}

} // namespace

// Both sides must exceed half. On a desktop of 1920 by 1080, 961 by 541 is large, but 960 by 540
// and 1920 by 500 are not.
bool IsLargeWindow(int32_t width, int32_t height)
{
    const SIZE desktop = ClientSize(GetDesktopWindow());
    return width > desktop.cx / 2 && height > desktop.cy / 2;
}

IRenderBase::IRenderBase(HWND window) : m_pHWND(window)
{
    m_ScreenShotEvent.Create(false, false);
    GetWindowClientSize(m_pHWND, &m_nWindowWidth, &m_nWindowHeight);
}

int IRenderBase::CheckWindows(bool& bWinChanged)
{
    bWinChanged = IsWindowSizeChanged();
    return RENDER_OK;
}

void IRenderBase::GetWindowClientSize(HWND window, int32_t* pWidth, int32_t* pHeight) const
{
    SIZE size{m_nFixedWidth, m_nFixedHeight};
    if (size.cx == 0 || size.cy == 0)
        size = ClientSize(window);
    *pWidth = size.cx;
    *pHeight = size.cy;
}

bool IRenderBase::IsWindowSizeChanged()
{
    int32_t nWidth = 0, nHeight = 0;
    GetWindowClientSize(m_pHWND, &nWidth, &nHeight);
    if (nWidth == m_nWindowWidth && nHeight == m_nWindowHeight)
        return false;

    RENDER_LOG_INFO("Window Size Changed! m_pHWND:%p, nWidth:%d, m_nWindowWidth:%d, nHeight:%d, m_nWindowHeight:%d\n",
                    m_pHWND, nWidth, m_nWindowWidth, nHeight, m_nWindowHeight);
    // The callback runs before the stored size changes, so it has to use its arguments:
    // GetWindowWidth and GetWindowHeight still give the old size inside it.
    if (m_fnWindowSizeChanged)
        m_fnWindowSizeChanged(nWidth, nHeight);
    m_nWindowWidth = nWidth;
    m_nWindowHeight = nHeight;
    return true;
}

int IRenderBase::SetWindowSize(int32_t width, int32_t height)
{
    m_nFixedWidth = width;
    m_nFixedHeight = height;
    return RENDER_OK;
}

int IRenderBase::SetDisplayRatio(int32_t width, int32_t height)
{
    m_nDisplayRatioWidth = width;
    m_nDisplayRatioHeight = height;
    return RENDER_OK;
}

int IRenderBase::SetViewPort(ViewPort stViewPort)
{
    // Computed in 64 bits, because a start plus a huge length would overflow 32. In a window 1920
    // wide, a start of 960 fits with a length of 960 but not 961.
    const auto fits = [](int64_t start, int64_t length, int64_t limit) {
        return start < limit && start + length <= limit;
    };
    if (!fits(stViewPort.LeftX, stViewPort.Width, m_nWindowWidth) ||
        !fits(stViewPort.LeftY, stViewPort.Height, m_nWindowHeight))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "stViewPort invalid in SetViewPort!\n");
    m_stViewPort = stViewPort;
    return RENDER_OK;
}

int IRenderBase::GetViewPort(ViewPort* pViewPort) const
{
    ViewPort& out = *pViewPort;
    out = m_stViewPort == ViewPort{} ? ViewPort{0, 0, m_nWindowWidth, m_nWindowHeight} : m_stViewPort;

    const int64_t ratioWidth = m_nDisplayRatioWidth, ratioHeight = m_nDisplayRatioHeight;
    if (ratioWidth <= 0 || ratioHeight <= 0)
        return RENDER_OK;

    const auto centre = [](int32_t& start, int32_t& length, int64_t fitted) {
        start = static_cast<int32_t>(start + (length - fitted) / 2);
        length = static_cast<int32_t>(fitted);
    };
    // Full width is tried first, and full height is used when that comes out too tall. For 4:3 in
    // 1920 by 1080, the height would be 1440, so the width becomes 1440 and LeftX 240. For 21:9
    // the height is 822 and LeftY 129.
    if (const int64_t height = out.Width * ratioHeight / ratioWidth; height > out.Height)
        centre(out.LeftX, out.Width, out.Height * ratioWidth / ratioHeight);
    else
        centre(out.LeftY, out.Height, height);
    RENDER_LOG_TRACE("GetViewPort LeftX:%d, LeftY:%d, Width:%d, Height:%d\n", out.LeftX, out.LeftY, out.Width,
                     out.Height);
    return RENDER_OK;
}

RenderImage* IRenderBase::ScreenShot()
{
    RENDER_LOG_TRACE("Enter IRenderBase ScreenShot\n");
    m_bScreenShot = true;
    m_ScreenShotEvent.Wait(kScreenShotTimeoutMs);
    m_bScreenShot = false;
    // Drops a signal that came after the wait had timed out but before the flag was lowered; left
    // set, it could end the next wait too early. After a timeout the picture returned may be an
    // older one.
    m_ScreenShotEvent.Reset();
    return m_Snapshot.Get();
}

void IRenderBase::OfferSnapshot(const RenderImage& picture)
{
    if (!m_bScreenShot)
        return;
    if (picture.DeviceType == DEVICE_TYPE_CPU)
        DrawImageSnapshotByCPU(picture);
    else if (picture.DeviceType == DEVICE_TYPE_GPU)
        m_fnDrawImageSnapshot(picture);
}

void IRenderBase::SignalScreenShot()
{
    // Lowered here and not only by the waiter, or the next frame could overwrite the picture while it is being read.
    if (m_bScreenShot.exchange(false))
        m_ScreenShotEvent.Set();
}

int IRenderBase::CommitIfPending()
{
    if (m_nCommitState == COMMIT_PENDING) {
        RENDER_RETURN_IF_FAILED(CommitDataToRenderTarget());
        // Reached only when the copy succeeded; after a failure the state stays pending.
        m_nCommitState = COMMIT_DONE;
    }
    return RENDER_OK;
}

HDC IRenderBase::BeginDrawOnDC(HDC dc)
{
    if (CountDraw()) {
        const RECT area{0, 0, m_nWindowWidth, m_nWindowHeight};
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    return dc;
}

void IRenderBase::SetWindowSizeChangedCallback(std::function<void(uint32_t, uint32_t)> fnCallback)
{
    m_fnWindowSizeChanged = std::move(fnCallback);
}

void IRenderBase::SetDrawCallback(DrawCallback pCallback, void* pUserData1, void* pUserData2)
{
    // These are three plain fields written one after another, so a present running on another
    // thread could pair the new function with the old user data.
    m_pDrawCallback = pCallback;
    m_pUserData1 = pUserData1;
    m_pUserData2 = pUserData2;
}

} // namespace render
