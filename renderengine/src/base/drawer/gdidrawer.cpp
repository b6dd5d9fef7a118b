/*
 * Shows I420 pictures in a window through GDI. DrawImage checks the picture and passes it to
 * GDIRender, which measures the client area, copies the crop if one is set, scales to 24-bit
 * pixels in m_pDIBData and lets BlitToWindow put them on the render base's DC. The scale handle
 * and the buffers are kept from picture to picture, and ResetScaler renews the handle when the
 * source or client size changes.
 */
#include "base/drawer/gdidrawer.h"

#include "base/drawer/monitormanager.h"
#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

// A client area with a shorter side than this is skipped and counts as success, so a minimized
// window raises no error.
constexpr int32_t kMinClientSide = 10;
constexpr int32_t kPixelBytes = 3, kRowAlignment = 4;

} // namespace

CGDIDrawer::CGDIDrawer(const std::weak_ptr<IRenderBase>& pRenderBase)
    : IDrawer(pRenderBase), m_hWnd(RequireWindow(pRenderBase))
{
}

int CGDIDrawer::SetDrawRects(const RenderRect* pSrc, const RenderRect*)
{
    // Null selects the whole picture. The rectangle is read again at each DrawImage, so the
    // caller's later changes to it take effect.
    m_pSrcRect = pSrc;
    return RENDER_OK;
}

int CGDIDrawer::DrawImage(const RenderImage& stImage)
{
    RENDER_LOG_TRACE("Enter GDI Render\n");
    RENDER_RETURN_IF_FAILED(CheckEightBitYuv(stImage));
    if (!m_hWnd)
        return RENDER_FAIL(RENDER_ERR_DRAW, "GDI Render Failed, hWnd is NULL.\n");
    // The caller gets RENDER_ERR_DRAW whatever GDIRender returned.
    if (RENDER_LOG_IF_FAILED(GDIRender(stImage, m_pSrcRect)) != RENDER_OK)
        return RENDER_ERR_DRAW;

    // The snapshot is offered the picture as it came in, neither cropped nor scaled, and also when
    // the window was too small to draw in.
    if (const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock())
        pRenderBase->OfferSnapshot(stImage);
    return RENDER_OK;
}

int CGDIDrawer::GDIRender(const RenderImage& image, const RenderRect* pSrcRect)
{
    RECT area;
    DDrawMonitorList::GetWindowScreenRect(m_hWnd, &area);
    // A client area of 641 by 479 gives 640 by 478; the odd last column and row are not painted.
    const PixelSize client{RoundDownToEven(area.right - area.left), RoundDownToEven(area.bottom - area.top)};
    if (client.width < kMinClientSide || client.height < kMinClientSide)
        return RENDER_OK;

    if (pSrcRect && ClipImage(image, *pSrcRect) != RENDER_OK)
        return RENDER_FAIL(RENDER_ERR_CROP, "Clip YUV Error!\n");
    const RenderImage& source = pSrcRect ? m_ClippedImage : image;
    if (!HasI420Planes(source))
        return RENDER_FAIL(RENDER_ERR_SCALE_HANDLE, "Invalid Param\n");

    if (!m_pScaleHandle || SizeOf(source) != m_LastSrcSize || client != m_DIBSize)
        RENDER_RETURN_IF_FAILED(ResetScaler(source, client));
    if (ScaleProcess(m_pScaleHandle.get(), {{m_pDIBData.data()}, {DIBPitch()}}, source) != SCALE_OK)
        return RENDER_ERR_SCALE_HANDLE;
    return BlitToWindow();
}

int CGDIDrawer::ClipImage(const RenderImage& image, const RenderRect& wanted)
{
    if (!HasI420Planes(image))
        return RENDER_FAIL(RENDER_ERR_CROP, "Invalid Param\n");
    const RenderRect crop = ClampCrop(wanted, SizeOf(image));
    // The crop is tested even after clamping, since a rectangle that misses the picture leaves
    // nothing to copy.
    if (!IsCropInside(crop, image) ||
        CreateClippedYUV(m_ClippedImage, EvenSizeOf(crop).width, EvenSizeOf(crop).height) != 0)
        return RENDER_FAIL(RENDER_ERR_CROP, "Invalid Clipped YUV Region.\n");
    CopyCrop(image, crop, m_ClippedImage);
    return RENDER_OK;
}

// Allocates only for a crop that is larger than any before it.
int CGDIDrawer::CreateClippedYUV(RenderImage& image, int32_t width, int32_t height)
{
    // The product is formed in 64 bits, so large sizes do not overflow. 640 by 360 needs 345600
    // bytes: 230400 of luma and 57600 for each chroma plane.
    if (!TryResize(m_ClippedPlanes, uint64_t{3} * width * height / 2))
        return RENDER_FAIL(-1, "Create Clipped YUV, Out of memory.\n");

    uint8_t* pNext = m_ClippedPlanes.data();
    // The planes lie back to back without padding. The pointers are set anew for each crop,
    // because the vector may have moved when it grew.
    for (size_t plane = 0; plane < std::size(image.pData); ++plane) {
        image.uWidth[plane] = image.uWidthStride[plane] = plane == 0 ? width : width / 2;
        image.uHeight[plane] = plane == 0 ? height : height / 2;
        image.pData[plane] = pNext;
        pNext += size_t{image.uWidth[plane]} * image.uHeight[plane];
    }
    return 0;
}

int32_t CGDIDrawer::DIBPitch() const
{
    // GDI wants each row to fill whole groups of four bytes: 638 pixels take 1914 bytes and get a
    // pitch of 1916.
    return (m_DIBSize.width * kPixelBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

int CGDIDrawer::ResetScaler(const RenderImage& source, PixelSize client)
{
    // With the handle gone first, a failure below leaves it null, and GDIRender tries again at the
    // next picture although the new sizes are already stored.
    m_pScaleHandle.reset();
    // Must come before DIBPitch, which reads this width.
    m_DIBSize = client;
    m_LastSrcSize = SizeOf(source);
    if (!TryResize(m_pDIBData, static_cast<uint64_t>(DIBPitch()) * client.height))
        return RENDER_FAIL(RENDER_ERR_NULL, "GDI Render Failed, Out of memory.\n");

    ScaleInit(m_LastSrcSize.width, m_LastSrcSize.height, static_cast<int32_t>(source.uWidthStride[0]), client.width,
              client.height, client.width, SCALE_PIXFMT_YUV420P, SCALE_PIXFMT_BGR24, &m_pScaleHandle, false);
    if (!m_pScaleHandle)
        return RENDER_FAIL(RENDER_ERR_SCALE_HANDLE, "Init Scale Handle Error!\n");
    return RENDER_OK;
}

int CGDIDrawer::BlitToWindow()
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "the pRenderBase invalid!\n");
    pRenderBase->SetRenderTarget(nullptr); // counted first, so that the window does not flash black
    const HDC dc = pRenderBase->GetRenderDC();
    if (!dc)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "GDI Render Failed, hDC is NULL.\n");
    const platform::UniqueMemoryDC memory(CreateCompatibleDC(dc));
    if (!memory)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "GDI Render Failed, hMemDC is NULL.\n");

    const auto [width, height] = m_DIBSize;
    BITMAPINFO info{};
    // The negative height marks the rows as top-down, the order in which m_pDIBData holds them.
    info.bmiHeader = {sizeof info.bmiHeader,
                      width,
                      -height,
                      1,
                      kPixelBytes * CHAR_BIT,
                      BI_RGB,
                      static_cast<DWORD>(m_pDIBData.size()),
                      0,
                      0,
                      0,
                      0};
    const platform::UniqueGdiObject<HBITMAP> bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0));
    if (!bitmap)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "GDI Render Failed, hBitMap is NULL.\n");

    // Declared after the DC and the bitmap, so it is destroyed before them: GDI does not delete a
    // bitmap that is still selected into a DC.
    const platform::SelectedObject selected(memory.get(), bitmap.get());
    SetStretchBltMode(memory.get(), COLORONCOLOR);
    // Both copies are one to one, as ScaleProcess has already scaled the picture. Composing it in
    // memory first lets the window receive it in one step.
    StretchDIBits(memory.get(), 0, 0, width, height, 0, 0, width, height, m_pDIBData.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, width, height, memory.get(), 0, 0, width, height, SRCCOPY);
    // Runs after the copy, so that whatever the callback draws lies on top of the picture.
    RunDrawCallback(m_hWnd, dc);
    return RENDER_OK;
}

} // namespace render
