#pragma once

#include <vector>
#include "base/drawer/drawerinterface.h"
#include "base/drawer/picturegeometry.h"
#include "base/drawer/scaleproc.h"

namespace render {

// Video through GDI: an 8-bit I420 picture, or a crop of it, is scaled into a 24-bit bitmap and covers the even part
// of the client area. The destination rectangle and the viewport play no part.
class CGDIDrawer final : public IDrawer {
public:
    explicit CGDIDrawer(const std::weak_ptr<IRenderBase>& pRenderBase);

    // The crop is not copied: the caller keeps it alive.
    int SetDrawRects(const RenderRect* pSrc, const RenderRect* pDst) override;
    int DrawImage(const RenderImage& stImage) override;

private:
    int GDIRender(const RenderImage& image, const RenderRect* pSrcRect);
    int ClipImage(const RenderImage& image, const RenderRect& crop);
    int CreateClippedYUV(RenderImage& image, int32_t width, int32_t height);
    int ResetScaler(const RenderImage& source, PixelSize client);
    int BlitToWindow();
    int32_t DIBPitch() const;

    const HWND m_hWnd;
    const RenderRect* m_pSrcRect = nullptr;
    std::vector<uint8_t> m_pDIBData;        // rows top-down
    PixelSize m_DIBSize{}, m_LastSrcSize{}; // what the scale handle was made for
    ScaleHandle m_pScaleHandle;
    RenderImage m_ClippedImage{};
    std::vector<uint8_t> m_ClippedPlanes;
};

} // namespace render
