// The scale handle's entry points, and their checks of what the caller gives.
#include <imageconvert/scale.h>

#include "messages.h"
#include "scalehandle.h"

#include <algorithm>
#include <new>

using namespace imageconvert;

namespace {

constexpr int32_t MIN_SIZE = 2;

bool HasLumaPlane(int32_t format)
{
    return format == SCALE_PIXFMT_YUV420P || format == SCALE_PIXFMT_NV12;
}

// Whether a 32-bit process could hold a buffer for such a picture, at two bytes a pixel and a spare row.
bool FitsInMemory(int64_t width, int64_t height)
{
    return (height + 1) * width <= INT32_MAX / 2;
}

// The line for the first thing that is wrong, or null.
const char* FindFault(const SCALE_PARAM& p)
{
    if (std::min({p.srcWidth, p.srcHeight, p.srcStride, p.dstWidth, p.dstHeight, p.dstStride}) < MIN_SIZE)
        return message::SIZE_TOO_SMALL;
    if ((p.srcWidth | p.srcHeight | p.dstWidth | p.dstHeight) % 2 != 0)
        return message::SIZE_ODD;
    if (p.srcStride < p.srcWidth || p.dstStride < p.dstWidth)
        return message::STRIDE_TOO_SMALL;
    if (p.onlyY && !(HasLumaPlane(p.srcFormat) && HasLumaPlane(p.dstFormat)))
        return message::LUMA_ONLY_FORMATS;
    if (!FitsInMemory(p.srcWidth, p.srcHeight) || !FitsInMemory(p.dstWidth, p.dstHeight))
        return message::NO_MEMORY_FOR_BUFFER;
    return nullptr;
}

} // namespace

SCALE_HANDLE* SCALE_Create(const SCALE_PARAM* param)
{
    if (!param)
        return Fail(nullptr, message::NO_PARAMETERS);
    if (const char* fault = FindFault(*param))
        return Fail(nullptr, fault);

    std::unique_ptr<SCALE_HANDLE> handle(new (std::nothrow) SCALE_HANDLE(*param));
    if (!handle)
        return Fail(nullptr, message::NO_MEMORY_FOR_SCALE_HANDLE);
    return handle->Prepare(param->flags) ? handle.release() : nullptr;
}

int32_t SCALE_Process(SCALE_HANDLE* handle, const SCALE_PICTURE* src, SCALE_PICTURE* dst)
{
    if (!handle)
        return Fail(SCALE_ERR_BAD_CALL, message::NO_SCALE_HANDLE);
    if (!src || !dst)
        return Fail(SCALE_ERR_BAD_CALL, message::NO_BUFFER);
    if (src->data[0] == dst->data[0])
        return Fail(SCALE_ERR_BAD_CALL, message::SAME_BUFFER);
    return handle->Process(*src, *dst) ? SCALE_OK : SCALE_ERR_BAD_CALL;
}

void SCALE_Destroy(SCALE_HANDLE* handle)
{
    delete handle;
}
