#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <windows.h>
#include "base/renderbase/nxevent.h"
#include "base/renderbase/snapshotcache.h"

namespace render {

class CGLWinSys;
class IGPURes;

// Window pixels.
struct ViewPort {
    int32_t LeftX, LeftY, Width, Height;
    bool operator==(const ViewPort&) const = default;
};

using DrawCallback = void (*)(HWND window, HDC dc, void* pUserData1, void* pUserData2);

// A render back end: one for each handle and window.
//
// A frame is CheckWindows before each drawing call, SetRenderTarget or GetRenderDC for each draw, and then Present or
// DiscardFrame, all on one thread at a time. The first draw of a frame clears the target. What a back end cannot do
// gives RENDER_ERR_UNSUPPORTED.
class IRenderBase {
public:
    virtual ~IRenderBase() = default;
    IRenderBase(const IRenderBase&) = delete;
    IRenderBase& operator=(const IRenderBase&) = delete;

    // Follows the window's size. A back end with a swap chain does so only between frames.
    virtual int CheckWindows(bool& bWinChanged);
    // Counts a draw and directs it to a target; empty means the window.
    virtual int SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget) = 0;
    // Shows the frame and answers a waiting ScreenShot.
    virtual int Present() = 0;
    virtual int ClearScreen(uint32_t /*r*/, uint32_t /*g*/, uint32_t /*b*/, uint32_t /*a*/)
    {
        return RENDER_ERR_UNSUPPORTED;
    }
    virtual int SetVerticalSync(bool) { return RENDER_ERR_UNSUPPORTED; }

    // Waits at most two seconds for the next present, so the drawing thread must not call it. Gives the last video
    // picture that a screenshot caught, or null; it stays valid until the next screenshot or the back end's end.
    virtual RenderImage* ScreenShot();

    virtual int SetAntiling(bool /*bEnable*/) { return RENDER_ERR_UNSUPPORTED; }
    // Copies the off-screen target to the window's buffer. Present calls it, under the back end's lock.
    virtual int CommitDataToRenderTarget() { return RENDER_ERR_UNSUPPORTED; }

    // Counts a draw and lends a device context until the present; null where there is none.
    virtual HDC GetRenderDC() { return nullptr; }
    // The D3D11RenderEnv, D3D9RenderEnv or CGLWinSys, valid as long as the back end; null on the others.
    virtual void* GetRenderEnv() { return nullptr; }

    // A size to use in place of the client area's, while neither side is 0.
    virtual int SetWindowSize(int32_t width, int32_t height);
    // An aspect ratio to fit into the viewport, while both numbers are above 0.
    virtual int SetDisplayRatio(int32_t width, int32_t height);
    // All zero means the whole window.
    virtual int SetViewPort(ViewPort stViewPort);
    // As of the last CheckWindows.
    virtual uint32_t GetWindowWidth() { return m_nWindowWidth; }
    virtual uint32_t GetWindowHeight() { return m_nWindowHeight; }

    virtual std::shared_ptr<IGPURes> GetOffScreenRes() { return nullptr; }

    virtual int SetColorSpace(const ColorFormat* /*pColorInfo*/) { return RENDER_OK; }
    virtual void SetHDRMetaData(const HDRExtraInfo*) {}
    virtual ColorPrimaries GetColorPrimaries() { return PRIMARIES_UNKNOWN; }
    // In candela per square metre.
    virtual uint32_t GetDisplayLuminancePeek() { return 0; }

    // Ends a frame without showing it: the next draw clears the target, and the swap chain may be resized again.
    virtual void DiscardFrame() { m_nDrawCount = 0; }

    HWND GetWindowHandle() const { return m_pHWND; }
    void GetWindowClientSize(HWND window, int32_t* pWidth, int32_t* pHeight) const;
    bool IsWindowSizeChanged();
    int GetViewPort(ViewPort* pViewPort) const;
    bool IsAntiAliasOn() const { return m_bAntiAlias; }

    // The video drawers hand every picture here. It is copied only while a screenshot waits.
    void OfferSnapshot(const RenderImage& picture);
    bool IsScreenShotWaiting() const { return m_bScreenShot; }
    bool DrawImageSnapshotByCPU(const RenderImage& picture) { return m_Snapshot.StorePlanar(picture); }

    // Runs inside CheckWindows.
    void SetWindowSizeChangedCallback(std::function<void(uint32_t, uint32_t)> fnCallback);
    // Runs just before Direct3D 11 or OpenGL presents, under the back end's lock. Set it on the drawing thread.
    void SetDrawCallback(DrawCallback pCallback, void* pUserData1, void* pUserData2);

protected:
    enum CommitState : int32_t {
        COMMIT_NONE = 0,
        COMMIT_PENDING = 1, // the last draw went into the off-screen target
        COMMIT_DONE = 2,
    };

    // Reads the window's size.
    explicit IRenderBase(HWND window);

    // True for the first draw of a frame.
    bool CountDraw() { return ++m_nDrawCount == 1; }
    int CommitIfPending();
    void SignalScreenShot();
    // For the back ends that lend a device context: counts the draw and paints the first of a frame black.
    HDC BeginDrawOnDC(HDC dc);

    std::atomic<bool> m_bScreenShot = false;
    std::function<bool(const RenderImage_&)> m_fnDrawImageSnapshot = [](const RenderImage_&) { return true; };
    std::atomic<bool> m_bAntiAlias = false;
    std::shared_ptr<CGLWinSys> m_pGLWinSys; // OpenGL only; here so that it outlives that back end's own members
    const HWND m_pHWND;
    int32_t m_nWindowWidth = 0, m_nWindowHeight = 0;
    std::atomic<int32_t> m_nFixedWidth = 0, m_nFixedHeight = 0;
    std::atomic<int32_t> m_nDisplayRatioWidth = 0, m_nDisplayRatioHeight = 0;
    ViewPort m_stViewPort{};
    std::atomic<uint32_t> m_nDrawCount = 0; // since the last present
    std::function<void(uint32_t, uint32_t)> m_fnWindowSizeChanged;
    DrawCallback m_pDrawCallback = nullptr;
    void* m_pUserData1 = nullptr;
    void* m_pUserData2 = nullptr;
    std::atomic<CommitState> m_nCommitState = COMMIT_NONE;
    CSnapshotCache m_Snapshot;
    CNxEvent m_ScreenShotEvent;
};

// Larger than half the desktop both ways: too large for anti-aliasing or software scaling to be worth their cost.
bool IsLargeWindow(int32_t width, int32_t height);

inline HMONITOR NearestMonitor(HWND window)
{
    return MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
}

} // namespace render
