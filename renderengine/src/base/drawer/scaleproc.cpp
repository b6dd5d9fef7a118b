/*
 * Scales pictures into locked surfaces through the function pointers held by CScaleSymbol.
 * ScaleToSurface makes a handle with ScaleInit when it gets an empty one, describes the surface's
 * planes, and runs ScaleProcess; a handle that exists is used again without comparing sizes.
 */
#include "base/drawer/scaleproc.h"

#include "base/drawer/picturegeometry.h"
#include "renderlog.h"

namespace render {
namespace {

SCALE_PICTURE Describe(const LockedSurface& surface, int32_t nScaleFormat)
{
    const int32_t half = surface.pitch / 2;
    // The planes are listed as Y, U, V although V comes first in the surface's memory; swapping
    // them would swap the colours. A pitch of 1920 gives chroma strides of 960.
    if (nScaleFormat == SCALE_PIXFMT_YUV420P)
        return {{surface.pBits, surface.PlaneU(), surface.PlaneV()}, {surface.pitch, half, half}};
    return {{surface.pBits}, {half}}; // the stride of packed YUV counts pixels
}

} // namespace

CScaleSymbol::CScaleSymbol()
{
    RENDER_LOG_DEBUG("Init Scale success\n");
}

void ScaleInit(int32_t srcWidth, int32_t srcHeight, int32_t srcStride, int32_t dstWidth, int32_t dstHeight,
               int32_t dstStride, int32_t srcFormat, int32_t dstFormat, ScaleHandle* pHandle, bool bBilinear)
{
    const int32_t flags = bBilinear ? SCALE_BILINEAR : SCALE_FAST_BILINEAR;
    const SCALE_PARAM param{srcWidth,  srcHeight, srcStride, dstWidth,  dstHeight,
                            dstStride, flags,     srcFormat, dstFormat, 0};
    pHandle->reset(); // first, so that the buffers of both are never held at once
    pHandle->reset(CScaleSymbol::GetInstance().m_pfnCreate(&param));
}

int32_t ScaleProcess(SCALE_HANDLE* handle, const SCALE_PICTURE& destination, const RenderImage& source)
{
    // Zeroed first, so that entries beyond the picture's planes stay null.
    SCALE_PICTURE from{}, to{};
    for (size_t plane = 0; plane < std::size(source.pData); ++plane) {
        from.data[plane] = source.pData[plane];
        from.stride[plane] = static_cast<int32_t>(source.uWidthStride[plane]);
        to.data[plane] = destination.data[plane];
        to.stride[plane] = destination.stride[plane];
    }
    return CScaleSymbol::GetInstance().m_pfnProcess(handle, &from, &to);
}

void ScaleDestroy(SCALE_HANDLE* handle)
{
    // Called by ScaleHandle as its deleter, so emptying or replacing a handle ends here.
    CScaleSymbol::GetInstance().m_pfnDestroy(handle);
}

bool ScaleToSurface(ScaleHandle& handle, int32_t nScaleFormat, const LockedSurface& surface, const RenderImage& picture)
{
    if (!handle) {
        const auto [width, height] = SizeOf(picture);
        ScaleInit(width, height, static_cast<int32_t>(picture.uWidthStride[0]), surface.width, surface.height,
                  surface.pitch, SCALE_PIXFMT_YUV420P, nScaleFormat, &handle, true);
    }
    // If creation failed the handle is still empty: this call gives false and the next one tries
    // again.
    return handle && ScaleProcess(handle.get(), Describe(surface, nScaleFormat), picture) == SCALE_OK;
}

} // namespace render
