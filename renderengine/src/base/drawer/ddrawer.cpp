/*
 * Shows each picture through a chain of DirectDraw surfaces. DrawImage rebuilds the objects when
 * they are missing or the monitor has changed, brings the window rectangle and the surfaces up to
 * date, fills the locked off-screen surface and blits it to the primary one. UpdateDrawRect has to
 * run before UpdateSurfaces, because it drops a window surface of the wrong size, which the latter
 * makes anew. While a draw callback is set, the picture takes a detour through that window
 * surface.
 */
#include "base/drawer/ddrawer.h"

#include <bit>
#include "base/renderbase/surfacedc.h"
#include "renderlog.h"

namespace render {
namespace {

constexpr int32_t kScalerAlignment = 2; // the scale handle refuses odd sizes

// A plain function, so that it can serve as the deleter of the guard in FillAndUnlock and still
// give its result when called directly.
HRESULT Unlock(IDirectDrawSurface7* pSurface)
{
    return pSurface->Unlock(nullptr);
}

PixelSize SizeOf(const RECT& rect)
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

CDDrawer::CDDrawer(const std::weak_ptr<IRenderBase>& pRenderBase)
    : IDrawer(pRenderBase), m_hWnd(RequireWindow(pRenderBase))
{
    // No picture is known yet, so the surfaces are made for the default m_ImageSize. A failed
    // reset has already given its object back to the pool, which matters because the destructor
    // does not run after a throw.
    if (!ResetDDrawObjects())
        throw "SetPlayWindow failed in DDRaw!";
}

int CDDrawer::SetVerticalSync(bool bEnable)
{
    m_bVerticalSync = bEnable;
    return RENDER_OK;
}

int CDDrawer::SetDrawRects(const RenderRect* pSrc, const RenderRect* pDst)
{
    m_pSrcRect = pSrc;
    m_pDstRect = pDst;
    return RENDER_OK;
}

int CDDrawer::DrawImage(const RenderImage& stImage)
{
    RENDER_LOG_TRACE("Enter DDrawer.\n");
    RENDER_RETURN_IF_FAILED(CheckEightBitYuv(stImage));
    if (!HasI420Planes(stImage))
        return RENDER_FAIL(RENDER_ERR_DRAW, "The picture lacks a plane!\n");
    // A missing off-screen surface means that an earlier rebuild failed; it is tried again with
    // each picture.
    if ((!m_lpDDOffScreen || m_MonitorList.IsMonitorChanged(m_hWnd)) && !ResetDDrawObjects())
        return RENDER_ERR_DRAW;

    const bool isOnMonitor = UpdateDrawRect();
    if (!UpdateSurfaces(SizeOf(stImage)))
        return RENDER_ERR_DRAW;
    // Not an error: the picture is dropped without a blit, a callback or a snapshot.
    if (!isOnMonitor)
        return RENDER_OK;
    if (!DXRender(stImage, m_pSrcRect, m_pDstRect))
        return RENDER_ERR_DRAW;

    if (const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock())
        pRenderBase->OfferSnapshot(stImage);
    return RENDER_OK;
}

PixelSize CDDrawer::ClientSize() const
{
    RECT area;
    DDrawMonitorList::GetWindowScreenRect(m_hWnd, &area);
    return SizeOf(area);
}

bool CDDrawer::NeedsDownScale() const
{
    if (!m_bDownScale)
        return false;
    const auto [width, height] = ClientSize();
    return !IsLargeWindow(width, height);
}

// The off-screen surface is even: drivers lay out the chroma of odd YUV surfaces in their own ways, and packed
// formats hold pixels in pairs. A picture of odd size is widened to it before the copy.
PixelSize CDDrawer::FitSurfaceToWindow(PixelSize picture) const
{
    return NeedsDownScale() ? FitToWindow(picture, ClientSize(), kScalerAlignment) : EvenCoverOf(picture);
}

bool CDDrawer::UpdateSurfaces(PixelSize picture)
{
    // Both sizes count: with down-scaling, a resized window can change the surface under an
    // unchanged picture. m_ImageSize is stored only after success; after a failure the off-screen
    // surface is null, so the next DrawImage starts with a full reset.
    if (const PixelSize surface = FitSurfaceToWindow(picture); picture != m_ImageSize || surface != m_SurfaceSize) {
        m_lpDDWindow.Reset();
        if (!DXCreateOffScreenSurface(surface))
            return false;
        m_ImageSize = picture;
    }
    if (!HasDrawCallback())
        m_lpDDWindow.Reset();
    else if (!m_lpDDWindow)
        return CreateWindowSurface();
    return true;
}

// False for a window wholly above and left of its monitor. One beyond another edge is left to the clipper.
bool CDDrawer::UpdateDrawRect()
{
    RECT area;
    DDrawMonitorList::GetWindowScreenRect(m_hWnd, &area);
    // The primary surface counts from its monitor's corner, not the desktop's. On a monitor that
    // starts at x = 1920, a window from 2000 to 2640 becomes 80 to 720.
    OffsetRect(&area, -m_nMonitorLeft, -m_nMonitorTop);
    if (area.right < 0 && area.bottom < 0)
        return false;
    // Only the size matters to the window surface, so a window that merely moves keeps it.
    if (SizeOf(area) != SizeOf(m_rcWindow))
        m_lpDDWindow.Reset();
    m_rcWindow = area;
    return true;
}

bool CDDrawer::DXRender(const RenderImage& picture, const RenderRect* pSrcRect, const RenderRect* pDstRect)
{
    DDSURFACEDESC2 desc{};
    const HRESULT hr = LockOffScreen(desc);
    if (hr == DDERR_SURFACELOST)
        return ResetDDrawObjects(); // and this picture is skipped
    if (FAILED(hr)) {
        // There is nothing to draw on, so the callback gets a null DC.
        RunDrawCallback(m_hWnd, nullptr);
        return RENDER_FAIL(false, "CDDrawRender::DXRender--FAILED(hr)\n");
    }
    RECT source;
    // The off-screen surface must be unlocked before the blit, which fails on a locked one.
    return FillAndUnlock(desc, picture) &&
           BlitToWindow(ScaleSrcRect(pSrcRect, &source), DestinationOnMonitor(pDstRect));
}

// Restores lost surfaces and tries once more. Restoring does not bring back their pixels, but the
// off-screen surface is filled anew after each lock.
HRESULT CDDrawer::LockOffScreen(DDSURFACEDESC2& desc)
{
    desc.dwSize = sizeof desc;
    const HRESULT hr = m_lpDDOffScreen->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (hr != DDERR_SURFACELOST)
        return hr;
    RestoreSurfaces();
    return m_lpDDOffScreen->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
}

bool CDDrawer::FillAndUnlock(const DDSURFACEDESC2& desc, const RenderImage& picture)
{
    // Unlocks on the early returns below. The last step releases the guard first, so that the
    // surface is unlocked just once and the result can be checked.
    platform::Unique<IDirectDrawSurface7*, &Unlock> locked(m_lpDDOffScreen.Get());
    if (!desc.lpSurface)
        return RENDER_FAIL(false, "m_lpDDOffScreen->Unlock(nullptr);\n");

    const LockedSurface surface{static_cast<uint8_t*>(desc.lpSurface), desc.lPitch, m_SurfaceSize.width,
                                m_SurfaceSize.height};
    // A 720x576 picture is copied as it is. One of 721x577 has a surface of 722x578, so it is also
    // copied, but padded first. Any other surface size means scaling.
    if (IsCopied()) {
        const bool isOdd = m_SurfaceSize != m_ImageSize;
        if (isOdd && !PadToEven(picture, m_PaddedPlanes, m_PaddedImage))
            return RENDER_FAIL(false, "The picture cannot be widened to an even size!\n");
        CopyToSurface(m_pPlaneCopier, surface, isOdd ? m_PaddedImage : picture);
    } else if (!ScaleToSurface(m_colorConvert, m_nScaleFormat, surface, picture))
        return RENDER_FAIL(false, "The picture cannot be scaled into the off-screen surface!\n");

    if (FAILED(Unlock(locked.release())))
        return RENDER_FAIL(false, "hr = m_lpDDOffScreen->Unlock(nullptr) failed\n");
    return true;
}

// The rectangle is in pixels of the picture, but the blit reads the surface, which may be smaller.
// Null makes the blit take the whole surface; otherwise the result points to pOut, which must
// outlive the blit.
RECT* CDDrawer::ScaleSrcRect(const RenderRect* pSrc, RECT* pOut) const
{
    const std::optional<RenderRect> mapped = MapToSurface(pSrc, m_ImageSize, m_SurfaceSize);
    if (!mapped)
        return nullptr;
    *pOut = std::bit_cast<RECT>(*mapped);
    return pOut;
}

RECT CDDrawer::DestinationOnMonitor(const RenderRect* pDstRect) const
{
    if (!pDstRect)
        return m_rcWindow;
    auto destination = std::bit_cast<RECT>(*pDstRect);
    // The caller's rectangle is relative to the client area: with the window at x = 80, 10 to 110
    // becomes 90 to 190.
    OffsetRect(&destination, m_rcWindow.left, m_rcWindow.top);
    return destination;
}

bool CDDrawer::BlitToWindow(RECT* pSource, RECT destination)
{
    IDirectDrawSurface7* pShown = m_lpDDOffScreen.Get();
    if (m_lpDDWindow) {
        // The borrowed DC lives only until the end of this statement. It has to be gone before the
        // next blit, since a surface is locked while its DC is out.
        if (SUCCEEDED(m_lpDDWindow->Blt(nullptr, pShown, pSource, 0, nullptr)))
            RunDrawCallback(m_hWnd, BorrowDC(m_lpDDWindow.Get()).get());
        pShown = m_lpDDWindow.Get();
        // The source part was already cut out by the first blit, so the window surface is shown
        // whole.
        pSource = nullptr;
    }
    if (m_bVerticalSync)
        m_lpDD->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);

    const HRESULT hr = m_lpDDPrimary->Blt(&destination, pShown, pSource, DDBLT_ASYNC, nullptr);
    // Prepares the surfaces for the next picture; this one still counts as failed.
    if (hr == DDERR_SURFACELOST)
        RestoreSurfaces();
    if (FAILED(hr))
        return RENDER_FAIL(false, "CDDrawRender::DXRender FAILED failed! hr is %d.\n", static_cast<int>(hr));
    return true;
}

void CDDrawer::RestoreSurfaces()
{
    for (IDirectDrawSurface7* pSurface : {m_lpDDPrimary.Get(), m_lpDDOffScreen.Get(), m_lpDDWindow.Get()}) {
        if (pSurface)
            pSurface->Restore();
    }
}

} // namespace render
