// The pixel-format converter: turns a picture into another format at the same size.
//
// Any of the formats converts to any other and to itself, except that BGR24 is a destination only, RGBA is a source
// only and converts only to YUV420P, and RGB555 has no copy. Pairs differ in which field is red, in the alpha that
// they write, in where chroma comes from and in the strides that they read: src/pairs.h has a line for each.
//
// Handles are independent, and processing does not change them. Nothing here throws, and every failure prints one
// bracketed line to standard output.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The names of the 24-bit and 32-bit formats give the order of their bytes; 16-bit pixels are little-endian.
typedef enum CONVERT_FORMAT {
    CONVERT_FORMAT_ARGB = 0,
    CONVERT_FORMAT_BGRA = 1,
    CONVERT_FORMAT_RGB = 2,
    CONVERT_FORMAT_YUV420P = 3,
    CONVERT_FORMAT_YUYV422 = 4,
    CONVERT_FORMAT_RGB565 = 5,
    CONVERT_FORMAT_NV12 = 6,
    CONVERT_FORMAT_RGB555 = 7,
    CONVERT_FORMAT_BGR24 = 8,
    CONVERT_FORMAT_NV21 = 9,
    CONVERT_FORMAT_RGBA = 10,
    CONVERT_FORMAT_COUNT
} CONVERT_FORMAT;

typedef enum CONVERT_RESULT {
    CONVERT_OK = 0,
    CONVERT_ERR_BAD_CALL = -1,
    CONVERT_ERR_UNSUPPORTED = -3,
    CONVERT_ERR_NO_MEMORY = -4,
} CONVERT_RESULT;

// Sizes should be even where a YUV format takes part: a last odd column, or a last odd row of a 4:2:0 picture, has no
// chroma and is not converted.
typedef struct CONVERT_PARAM {
    int32_t width;
    int32_t height;
    int32_t srcFormat; // a CONVERT_FORMAT
    int32_t dstFormat; // a CONVERT_FORMAT
} CONVERT_PARAM;

// Of the sizes only entry 0 of the source is read. Strides count bytes in planar formats and pixels in packed ones,
// but bytes in an RGB or BGR24 picture made from YUV420P.
typedef struct CONVERT_PICTURE {
    uint8_t* data[4];
    int32_t width[4];
    int32_t height[4];
    int32_t stride[4];
    int32_t flip; // not 0 in the source: YUV420P to RGB, BGR24 and BGRA write their rows bottom-up
} CONVERT_PICTURE;

typedef struct CONVERT_HANDLE CONVERT_HANDLE;

// The result is a CONVERT_RESULT. After CONVERT_ERR_UNSUPPORTED the variable holds a handle too, which converts
// nothing but must be destroyed; the other failures leave the variable as it was.
int32_t CONVERT_Create(CONVERT_HANDLE** handle, const CONVERT_PARAM* param);

// Allocates nothing and leaves the padding of rows alone. The source must have the handle's size and the destination
// room for it. After CONVERT_ERR_BAD_CALL nothing has been written.
int32_t CONVERT_Process(CONVERT_HANDLE* handle, const CONVERT_PICTURE* src, const CONVERT_PICTURE* dst);

// Null is allowed. Always CONVERT_OK.
int32_t CONVERT_Destroy(CONVERT_HANDLE* handle);

// "Unknown format" for BGR24, RGBA and whatever is no CONVERT_FORMAT.
const char* CONVERT_FormatName(int32_t format);

#ifdef __cplusplus
}
#endif
