// The scale handle: turns pictures of one size and pixel format into pictures of another, one picture a call.
//
// Create a handle once for a geometry and a pair of formats, process any number of pictures, destroy it. A handle
// serves one thread at a time; separate handles work in parallel. Nothing here throws, and every failure prints one
// bracketed line to standard output.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum SCALE_PIXFMT {
    // These can be resized and converted, in the pairs that <imageconvert/convert.h> supports.
    SCALE_PIXFMT_YUV420P = 0,
    SCALE_PIXFMT_YUYV422 = 1,
    SCALE_PIXFMT_RGB24 = 2,
    SCALE_PIXFMT_BGR24 = 3,
    SCALE_PIXFMT_NV12 = 25,
    SCALE_PIXFMT_NV21 = 26,
    SCALE_PIXFMT_ARGB = 27,
    SCALE_PIXFMT_RGBA = 28,
    SCALE_PIXFMT_BGRA = 30,
    SCALE_PIXFMT_RGB565 = 37,
    SCALE_PIXFMT_RGB555 = 38,

    // These can only be copied at the same size, and only if libswscale both reads and writes them.
    SCALE_PIXFMT_YUV422P = 4,
    SCALE_PIXFMT_YUV444P = 5,
    SCALE_PIXFMT_YUV410P = 6,
    SCALE_PIXFMT_YUV411P = 7,
    SCALE_PIXFMT_GRAY8 = 8,
    SCALE_PIXFMT_MONOWHITE = 9,
    SCALE_PIXFMT_MONOBLACK = 10,
    SCALE_PIXFMT_PALETTE = 11,
    SCALE_PIXFMT_YUVJ420P = 12,
    SCALE_PIXFMT_YUVJ422P = 13,
    SCALE_PIXFMT_YUVJ444P = 14,
    SCALE_PIXFMT_XVMC_MPEG2_MC = 15,
    SCALE_PIXFMT_XVMC_MPEG2_IDCT = 16,
    SCALE_PIXFMT_UYVY422 = 17,
    SCALE_PIXFMT_UYYVYY411 = 18,
    SCALE_PIXFMT_BGR8 = 19,
    SCALE_PIXFMT_BGR4 = 20,
    SCALE_PIXFMT_BGR4_BYTE = 21,
    SCALE_PIXFMT_RGB8 = 22,
    SCALE_PIXFMT_RGB4 = 23,
    SCALE_PIXFMT_RGB4_BYTE = 24,
    SCALE_PIXFMT_RGB32 = 31,
    SCALE_PIXFMT_RGB32X = 32,
    SCALE_PIXFMT_BGR32 = 33,
    SCALE_PIXFMT_BGR32X = 34,
    SCALE_PIXFMT_BGR565 = 41,
    SCALE_PIXFMT_BGR555 = 42,
    SCALE_PIXFMT_GRAY16BE = 49,
    SCALE_PIXFMT_GRAY16LE = 50,
    SCALE_PIXFMT_YUV440P = 51,
    SCALE_PIXFMT_YUVA420P = 53,
} SCALE_PIXFMT;

typedef enum SCALE_FILTER {
    SCALE_FAST_BILINEAR = 1,
    SCALE_BILINEAR = 2,
} SCALE_FILTER;

typedef enum SCALE_RESULT {
    SCALE_OK = 0,
    SCALE_ERR_BAD_CALL = -1,
} SCALE_RESULT;

// Widths and heights are even and at least 2. The strides are only checked to be no less than the widths: those that
// count come with each picture.
typedef struct SCALE_PARAM {
    int32_t srcWidth;
    int32_t srcHeight;
    int32_t srcStride;
    int32_t dstWidth;
    int32_t dstHeight;
    int32_t dstStride;
    int32_t flags;     // a SCALE_FILTER
    int32_t srcFormat; // a SCALE_PIXFMT
    int32_t dstFormat; // a SCALE_PIXFMT
    int32_t onlyY;     // not 0: plane 0 alone is scaled, and each format must be YUV420P or NV12
} SCALE_PARAM;

// Planes that the format lacks are null.
//
// The strides of planar formats count bytes. Those of the chroma planes must be half that of plane 0 for YUV420P, and
// equal to it for NV12 and NV21. The stride of a packed format counts pixels, but bytes in these cases:
//   - an RGB24 or BGR24 destination that is resized, or converted from YUV420P;
//   - a same-size copy of BGR24, of RGBA, or of a format that can only be copied.
typedef struct SCALE_PICTURE {
    uint8_t* data[4];
    int32_t stride[4];
} SCALE_PICTURE;

typedef struct SCALE_HANDLE SCALE_HANDLE;

// Allocates all that the handle will ever need. Null for bad sizes, unsupported formats or lack of memory.
SCALE_HANDLE* SCALE_Create(const SCALE_PARAM* param);

// The pictures must have the handle's sizes, which cannot be checked, and must not overlap. The result is a
// SCALE_RESULT. A luma-only handle clears planes 1 and 2 and their strides in the destination's record.
int32_t SCALE_Process(SCALE_HANDLE* handle, const SCALE_PICTURE* src, SCALE_PICTURE* dst);

// Null is ignored.
void SCALE_Destroy(SCALE_HANDLE* handle);

#ifdef __cplusplus
}
#endif
