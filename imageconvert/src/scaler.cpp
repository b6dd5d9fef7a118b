#include "scaler.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace imageconvert {
namespace {

// Once the way to allow MMX. Current versions ask the processor themselves and ignore it.
constexpr int MMX_CAPABILITY = INT32_MIN;

// In pixels. Half of it, which is what chroma gets, is still more than libswscale's widest step.
constexpr int32_t ROW_MARGIN = 128;
constexpr int ROW_ALIGNMENT = 32;

// The level is global, but the DLL has a copy of the library to itself. Set once, since handles are made in parallel.
void SilenceLibrary()
{
    [[maybe_unused]] static const bool silenced = (av_log_set_level(AV_LOG_QUIET), true);
}

struct PlaneArrays {
    uint8_t* data[MAX_PLANES]{};
    int strides[MAX_PLANES]{};
};

PlaneArrays ToArrays(const Planes& planes)
{
    PlaneArrays arrays;
    for (size_t plane = 0; plane < MAX_PLANES; ++plane) {
        arrays.data[plane] = planes[plane].data;
        arrays.strides[plane] = int(planes[plane].stride);
    }
    return arrays;
}

} // namespace

PlaneSizes Geometry::Sizes() const
{
    int rowBytes[MAX_PLANES]{};
    av_image_fill_linesizes(rowBytes, format, width);
    const int32_t chromaRows = AV_CEIL_RSHIFT(height, av_pix_fmt_desc_get(format)->log2_chroma_h);
    return {{{rowBytes[0], height}, {rowBytes[1], chromaRows}, {rowBytes[2], chromaRows}, {rowBytes[3], height}}};
}

void TempPicture::Free::operator()(uint8_t* memory) const
{
    av_free(memory);
}

bool TempPicture::Allocate(const Geometry& geometry)
{
    SilenceLibrary();
    // Aligned here, so that the chroma stride is exactly half the luma stride, as the converter needs it.
    const int32_t width = FFALIGN(geometry.width + ROW_MARGIN, 2 * ROW_ALIGNMENT);
    PlaneArrays arrays;
    if (av_image_alloc(arrays.data, arrays.strides, width, geometry.height, geometry.format, ROW_ALIGNMENT) < 0)
        return false;
    m_memory.reset(arrays.data[0]);
    for (size_t plane = 0; plane < MAX_PLANES; ++plane)
        m_planes[plane] = {arrays.data[plane], arrays.strides[plane]};
    return true;
}

void Scaler::Free::operator()(SwsContext* context) const
{
    sws_freeContext(context);
}

bool Scaler::Open(const Geometry& src, const Geometry& dst, int32_t filter)
{
    SilenceLibrary();
    // Given no format at all, libswscale aborts the process instead of refusing.
    if (src.format == AV_PIX_FMT_NONE || dst.format == AV_PIX_FMT_NONE)
        return false;
    m_context.reset(sws_getContext(src.width, src.height, src.format, dst.width, dst.height, dst.format,
                                   filter | MMX_CAPABILITY, nullptr, nullptr, nullptr));
    m_srcHeight = src.height;
    return m_context != nullptr;
}

bool Scaler::Scale(const TempPicture& src, const TempPicture& dst)
{
    const PlaneArrays in = ToArrays(src.GetPlanes());
    const PlaneArrays out = ToArrays(dst.GetPlanes());
    return sws_scale(m_context.get(), in.data, in.strides, 0, m_srcHeight, out.data, out.strides) > 0;
}

} // namespace imageconvert
