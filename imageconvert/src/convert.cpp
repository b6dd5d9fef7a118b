/*
 * Implements the converter's handle, which records a size and a pair of formats and does not
 * change after creation. CONVERT_Create looks the pair up once; CONVERT_Process checks each
 * picture against the handle and passes it on to ConvertPicture with the fastest kernels the
 * processor can run. The handle does not own the pair it points to, so destroying it frees the
 * handle alone.
 */
#include <imageconvert/convert.h>

#include "adapter.h"
#include "messages.h"

#include <algorithm>
#include <new>

using namespace imageconvert;

struct CONVERT_HANDLE {
    const Pair* adapter; // null if creation failed
    int32_t width;
    int32_t height;
    int32_t srcFormat;
    int32_t dstFormat;
};

namespace {

constexpr const char* UNKNOWN_FORMAT = "Unknown format";

// Indexed by CONVERT_FORMAT.
constexpr const char* FORMAT_NAMES[CONVERT_FORMAT_COUNT] = {
    "argb", "bgra", "rgb", "yuv420p", "yuyv422", "rgb565", "nv12", "rgb555", UNKNOWN_FORMAT, "nv21", UNKNOWN_FORMAT,
};

bool IsFormat(int32_t format)
{
    return format >= 0 && format < CONVERT_FORMAT_COUNT;
}

const Pair* ChooseAdapter(int32_t srcFormat, int32_t dstFormat)
{
    // The source is judged first, so when both formats are unknown only the source is reported. A
    // null from FindPair falls through to the last message.
    if (!IsFormat(srcFormat))
        std::printf(message::UNSUPPORTED_SOURCE, CONVERT_FormatName(srcFormat));
    else if (!IsFormat(dstFormat))
        std::printf(message::UNSUPPORTED_DESTINATION, CONVERT_FormatName(dstFormat));
    else if (const Pair* pair = FindPair(srcFormat, dstFormat))
        return pair;
    else
        std::printf(message::UNSUPPORTED_PAIR, CONVERT_FormatName(srcFormat), CONVERT_FormatName(dstFormat));
    return nullptr;
}

// Looks only at the planes the format has, so a packed picture may leave data[1] and data[2] null.
// It serves two checks: for a missing plane, with null, and for a shared one, with the other
// picture's address.
bool HasPlane(const CONVERT_PICTURE& picture, Side side, const uint8_t* plane)
{
    return std::count(picture.data, picture.data + side.GetLayout().PlaneCount(), plane) > 0;
}

} // namespace

// For an unsupported pair the caller still receives a handle, which CONVERT_Process rejects and
// which has to be destroyed like any other. On the earlier failures *handle is left as it was.
int32_t CONVERT_Create(CONVERT_HANDLE** handle, const CONVERT_PARAM* param)
{
    if (!handle)
        return Fail(CONVERT_ERR_BAD_CALL, message::NO_CONVERT_HANDLE);
    if (!param)
        return Fail(CONVERT_ERR_BAD_CALL, message::NO_PARAMETERS);

    auto* created =
        new (std::nothrow) CONVERT_HANDLE{nullptr, param->width, param->height, param->srcFormat, param->dstFormat};
    if (!created)
        return Fail(CONVERT_ERR_NO_MEMORY, message::NO_MEMORY_FOR_CONVERT_HANDLE);
    *handle = created;

    created->adapter = ChooseAdapter(param->srcFormat, param->dstFormat);
    return created->adapter ? CONVERT_OK : CONVERT_ERR_UNSUPPORTED;
}

int32_t CONVERT_Process(CONVERT_HANDLE* handle, const CONVERT_PICTURE* src, const CONVERT_PICTURE* dst)
{
    if (!handle || !handle->adapter)
        return Fail(CONVERT_ERR_BAD_CALL, message::NO_CONVERT_HANDLE);
    if (!src || !dst)
        return Fail(CONVERT_ERR_BAD_CALL, message::NO_BUFFER);
    // Only the source's size is compared; the destination must have room for the same width and
    // height.
    if (src->width[0] != handle->width)
        return Fail(CONVERT_ERR_BAD_CALL, message::WRONG_WIDTH);
    if (src->height[0] != handle->height)
        return Fail(CONVERT_ERR_BAD_CALL, message::WRONG_HEIGHT);

    const Pair& pair = *handle->adapter;
    if (HasPlane(*src, pair.src, nullptr) || HasPlane(*dst, pair.dst, nullptr))
        return Fail(CONVERT_ERR_BAD_CALL, message::NO_BUFFER);
    if (pair.dst.Has(NOT_IN_PLACE) && HasPlane(*src, pair.src, dst->data[0]))
        return Fail(CONVERT_ERR_BAD_CALL, message::SAME_BUFFER);

    // Which set is picked affects speed alone, since all sets give the same bytes.
    ConvertPicture(pair, *UsableKernelSets().back(), *src, *dst);
    return CONVERT_OK;
}

int32_t CONVERT_Destroy(CONVERT_HANDLE* handle)
{
    delete handle;
    return CONVERT_OK;
}

const char* CONVERT_FormatName(int32_t format)
{
    return IsFormat(format) ? FORMAT_NAMES[format] : UNKNOWN_FORMAT;
}
