/*
 * Carries out a scale handle's work by one of three routes, chosen in the constructor: a plain
 * copy, a format conversion, or a real resize. Prepare builds what the route needs and has to
 * succeed before Process, which uses the converters, temporary pictures and context without
 * checking for them. A resize fills srcTemp by conversion or copy, lets libswscale scale it into
 * dstTemp, and delivers that by conversion or copy. Whether a converter exists decides the format
 * on libswscale's side, so converters are made before any geometry is asked for.
 */
#include "scalehandle.h"

#include "messages.h"
#include "scaleformats.h"

#include <algorithm>
#include <optional>

using namespace imageconvert;

namespace {

// The converter reads no size but that of plane 0.
CONVERT_PICTURE Describe(const SCALE_PICTURE& picture, int32_t width, int32_t height)
{
    CONVERT_PICTURE described{.data = {}, .width = {width}, .height = {height}, .stride = {}, .flip = 0};
    std::ranges::copy(picture.data, described.data);
    std::ranges::copy(picture.stride, described.stride);
    return described;
}

// The result only points at the temporary picture's planes, so it must not outlive them. It serves
// as a destination while srcTemp is filled and as a source when dstTemp is delivered.
SCALE_PICTURE AsPicture(const TempPicture& temp)
{
    SCALE_PICTURE picture;
    for (size_t plane = 0; plane < MAX_PLANES; ++plane) {
        picture.data[plane] = temp.GetPlanes()[plane].data;
        picture.stride[plane] = int32_t(temp.GetPlanes()[plane].stride);
    }
    return picture;
}

bool Convert(CONVERT_HANDLE* converter, const SCALE_PICTURE& src, const SCALE_PICTURE& dst, int32_t width,
             int32_t height)
{
    const CONVERT_PICTURE from = Describe(src, width, height);
    const CONVERT_PICTURE to = Describe(dst, width, height);
    return CONVERT_Process(converter, &from, &to) == CONVERT_OK;
}

// Nothing if a plane that is needed lacks its pointer or its stride.
std::optional<Planes> Unpack(const SCALE_PICTURE& picture, ptrdiff_t strideUnit, const PlaneSizes& sizes)
{
    Planes planes;
    // Stops at the first plane without bytes, so a luma-only copy never looks at the chroma
    // pointers. The planes left over stay null, and CopyPlane skips them for their size of zero.
    for (size_t plane = 0; plane < MAX_PLANES && sizes[plane].rowBytes > 0; ++plane) {
        if (!picture.data[plane] || picture.stride[plane] == 0)
            return std::nullopt;
        // Turns the caller's stride into bytes: 640 with a unit of 2 becomes 1280. A negative
        // stride keeps its sign.
        planes[plane] = {picture.data[plane], picture.stride[plane] * strideUnit};
    }
    return planes;
}

bool Copy(const SCALE_PICTURE& src, int32_t srcStrideUnit, const SCALE_PICTURE& dst, int32_t dstStrideUnit,
          const Geometry& geometry)
{
    // One set of sizes serves both sides, since a copy changes neither the size nor the layout of
    // the planes it moves.
    const PlaneSizes sizes = geometry.Sizes();
    const std::optional<Planes> from = Unpack(src, srcStrideUnit, sizes);
    const std::optional<Planes> to = Unpack(dst, dstStrideUnit, sizes);
    if (!from || !to)
        return Fail(false, message::NO_BUFFER);
    CopyPlanes(*from, *to, sizes);
    return true;
}

int32_t ConverterFormat(int32_t format)
{
    return FindScaleFormat(format).converterFormat;
}

int32_t StrideUnit(int32_t format)
{
    return FindScaleFormat(format).strideUnit;
}

// The unit for temporary pictures, whose strides are in bytes already.
constexpr int32_t BYTES = 1;

} // namespace

SCALE_HANDLE::SCALE_HANDLE(const SCALE_PARAM& param)
    : srcWidth(param.srcWidth), srcHeight(param.srcHeight), dstWidth(param.dstWidth), dstHeight(param.dstHeight),
      srcFormat(param.srcFormat), dstFormat(param.dstFormat), onlyY(param.onlyY != 0)
{
    // With equal sizes, NV12 to YUV420P is a conversion, but with onlyY it is a copy, because both
    // formats keep luma alone in plane 0. With different sizes neither flag is set here.
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        copyOnly = srcFormat == dstFormat || onlyY;
        convertOnly = !copyOnly;
    }
}

bool SCALE_HANDLE::Prepare(int32_t filter)
{
    // This route needs neither temporary pictures nor a libswscale context, so it ends here.
    if (convertOnly) {
        srcConverter = MakeConverter(srcWidth, srcHeight, srcFormat, dstFormat);
        return srcConverter != nullptr;
    }
    if (!copyOnly && !PrepareResize())
        return false;
    // A copy has a context too, since it is libswscale that decides which formats are supported.
    return context.Open(ScalerSource(), ScalerDestination(), filter) || Fail(false, message::NO_CONTEXT);
}

bool SCALE_HANDLE::Process(const SCALE_PICTURE& src, SCALE_PICTURE& dst)
{
    // Clears chroma planes 1 and 2 in the caller's own struct, not in a copy. The conversion route
    // is never affected, since the constructor does not choose it with onlyY.
    if (onlyY) {
        dst.data[1] = dst.data[2] = nullptr;
        dst.stride[1] = dst.stride[2] = 0;
    }
    if (convertOnly)
        return Convert(srcConverter.get(), src, dst, srcWidth, srcHeight);
    // Not libswscale's own copy, which overwrites the padding of packed rows.
    if (copyOnly)
        return Copy(src, StrideUnit(srcFormat), dst, StrideUnit(dstFormat), ScalerSource());
    return Resize(src, dst);
}

// Returns null if the converter is refused, and the callers pass that on as their own failure.
SCALE_HANDLE::Converter SCALE_HANDLE::MakeConverter(int32_t width, int32_t height, int32_t from, int32_t to)
{
    const CONVERT_PARAM param{width, height, ConverterFormat(from), ConverterFormat(to)};
    CONVERT_HANDLE* created = nullptr;
    const int32_t result = CONVERT_Create(&created, &param);
    Converter converter(created); // a refused one must be destroyed as well
    return result == CONVERT_OK ? std::move(converter) : nullptr;
}

bool SCALE_HANDLE::PrepareResize()
{
    // Libswscale is given YUV420P, so any other source is converted first. With onlyY the luma
    // plane is copied as it is and no converter is needed.
    if (!onlyY && srcFormat != SCALE_PIXFMT_YUV420P) {
        srcConverter = MakeConverter(srcWidth, srcHeight, srcFormat, SCALE_PIXFMT_YUV420P);
        if (!srcConverter)
            return false;
    }
    // YUYV422 is exempt here, though not as a source: libswscale writes it directly into dstTemp.
    if (!onlyY && dstFormat != SCALE_PIXFMT_YUV420P && dstFormat != SCALE_PIXFMT_YUYV422) {
        dstConverter = MakeConverter(dstWidth, dstHeight, SCALE_PIXFMT_YUV420P, dstFormat);
        if (!dstConverter)
            return false;
    }
    // Has to follow the converters: for an NV12 source, ScalerSource gives YUV420P only once
    // srcConverter is set, and srcTemp would otherwise get the wrong layout.
    if (!srcTemp.Allocate(ScalerSource()) || !dstTemp.Allocate(ScalerDestination()))
        return Fail(false, message::NO_MEMORY_FOR_BUFFER);
    return true;
}

bool SCALE_HANDLE::Resize(const SCALE_PICTURE& src, const SCALE_PICTURE& dst)
{
    const bool filled = srcConverter ? Convert(srcConverter.get(), src, AsPicture(srcTemp), srcWidth, srcHeight)
                                     : Copy(src, StrideUnit(srcFormat), AsPicture(srcTemp), BYTES, ScalerSource());
    if (!filled)
        return false;
    // Scaling runs between the two temporary pictures only, so the caller's strides and padding
    // never reach libswscale.
    if (!context.Scale(srcTemp, dstTemp))
        return Fail(false, message::SCALER_FAILED);
    // With onlyY the geometry is a single grey plane, so just plane 0 of the destination is
    // written.
    return dstConverter ? Convert(dstConverter.get(), AsPicture(dstTemp), dst, dstWidth, dstHeight)
                        : Copy(AsPicture(dstTemp), BYTES, dst, StrideUnit(dstFormat), ScalerDestination());
}

Geometry SCALE_HANDLE::ScalerSource() const
{
    return {srcWidth, srcHeight, ScalerFormat(srcFormat, srcConverter)};
}

Geometry SCALE_HANDLE::ScalerDestination() const
{
    return {dstWidth, dstHeight, ScalerFormat(dstFormat, dstConverter)};
}

AVPixelFormat SCALE_HANDLE::ScalerFormat(int32_t format, const Converter& converter) const
{
    // Comes first because luma alone is a grey picture, whatever format it was taken from.
    if (onlyY)
        return AV_PIX_FMT_GRAY8;
    // A converter means that libswscale sees its YUV420P side; without one it sees the caller's
    // format, as in a plain copy.
    return converter ? AV_PIX_FMT_YUV420P : FindScaleFormat(format).scalerFormat;
}
