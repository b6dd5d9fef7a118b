// Video through DirectDraw: an 8-bit I420 picture is copied into an off-screen YUV surface, which the driver stretches
// onto the window's part of the screen. The objects and surfaces are made in ddrawsetup.cpp.
#pragma once

#include "base/drawer/ddrawpool.h"
#include "base/drawer/drawerinterface.h"
#include "base/drawer/monitormanager.h"
#include "base/drawer/picturegeometry.h"
#include "base/drawer/scaleproc.h"

namespace render {

class CDDrawer final : public IDrawer {
public:
    // Throws unless the driver can stretch and shrink YUV surfaces onto the window.
    explicit CDDrawer(const std::weak_ptr<IRenderBase>& pRenderBase);
    ~CDDrawer() override { ReleaseDDrawObjects(); }

    int SetVerticalSync(bool bEnable) override;
    // The rectangles are not copied: the caller keeps them alive.
    int SetDrawRects(const RenderRect* pSrc, const RenderRect* pDst) override;
    int DrawImage(const RenderImage& stImage) override;

    // Lets the scale handle shrink pictures for a small window, which it does more smoothly than a driver.
    void SetDownScale(bool bEnable) { m_bDownScale = bEnable; }

private:
    bool ResetDDrawObjects();
    void ReleaseDDrawObjects();
    bool SetPlayWindow(HWND hWnd);
    bool DXInit(HWND hWnd);
    bool DXCreatePrimarySurface();
    bool DXAddClipper(HWND hWnd);
    bool DXCreateOffScreenSurface(PixelSize size);
    bool CreateWindowSurface();
    bool CheckCaps();

    PixelSize ClientSize() const;
    bool NeedsDownScale() const;
    PixelSize FitSurfaceToWindow(PixelSize picture) const;
    bool UpdateSurfaces(PixelSize picture);
    bool UpdateDrawRect();

    bool DXRender(const RenderImage& picture, const RenderRect* pSrcRect, const RenderRect* pDstRect);
    HRESULT LockOffScreen(DDSURFACEDESC2& desc);
    // Whether the picture is copied into the off-screen surface rather than scaled.
    bool IsCopied() const { return m_SurfaceSize == EvenCoverOf(m_ImageSize); }
    bool FillAndUnlock(const DDSURFACEDESC2& desc, const RenderImage& picture);
    RECT* ScaleSrcRect(const RenderRect* pSrc, RECT* pOut) const;
    RECT DestinationOnMonitor(const RenderRect* pDstRect) const;
    bool BlitToWindow(RECT* pSource, RECT destination);
    void RestoreSurfaces();

    ComPtr<IDirectDraw7> m_lpDD; // from the pool
    ComPtr<IDirectDrawSurface7> m_lpDDPrimary;
    ComPtr<IDirectDrawSurface7> m_lpDDOffScreen;
    ComPtr<IDirectDrawSurface7> m_lpDDWindow; // where the draw callback draws over the picture
    const HWND m_hWnd;
    PixelSize m_ImageSize{720, 576}; // of the last picture
    PixelSize m_SurfaceSize{};       // of the off-screen surface
    RECT m_rcWindow{};               // the client area, in coordinates of its monitor
    DDrawMonitorList m_MonitorList;
    PlaneCopier* m_pPlaneCopier = nullptr;
    bool m_bVerticalSync = false;
    int32_t m_nMonitorLeft = 0, m_nMonitorTop = 0;
    bool m_bDownScale = false;
    int32_t m_nScaleFormat = kNoScaleFormat;
    ScaleHandle m_colorConvert;
    RenderImage m_PaddedImage{}; // a picture of odd size, made even for the surface
    std::vector<uint8_t> m_PaddedPlanes;
    const RenderRect* m_pSrcRect = nullptr;
    const RenderRect* m_pDstRect = nullptr;
};

} // namespace render
