// How each of the converter's formats lies in memory.
#pragma once

#include "planes.h"

#include <imageconvert/convert.h>

namespace imageconvert {

constexpr CONVERT_FORMAT ARGB = CONVERT_FORMAT_ARGB;
constexpr CONVERT_FORMAT BGRA = CONVERT_FORMAT_BGRA;
constexpr CONVERT_FORMAT RGB = CONVERT_FORMAT_RGB;
constexpr CONVERT_FORMAT YUV420P = CONVERT_FORMAT_YUV420P;
constexpr CONVERT_FORMAT YUYV422 = CONVERT_FORMAT_YUYV422;
constexpr CONVERT_FORMAT RGB565 = CONVERT_FORMAT_RGB565;
constexpr CONVERT_FORMAT NV12 = CONVERT_FORMAT_NV12;
constexpr CONVERT_FORMAT RGB555 = CONVERT_FORMAT_RGB555;
constexpr CONVERT_FORMAT BGR24 = CONVERT_FORMAT_BGR24;
constexpr CONVERT_FORMAT NV21 = CONVERT_FORMAT_NV21;
constexpr CONVERT_FORMAT RGBA = CONVERT_FORMAT_RGBA;

enum class Family {
    ByteRgb,       // a byte for each channel
    WordRgb,       // three fields in 16 bits, green in the middle
    PackedYuv,     // Y0, U, Y1, V for each pair of pixels
    PlanarYuv,     // a Y plane, and a U and a V plane with a sample for each 2x2 pixels
    SemiPlanarYuv, // the same with U and V side by side in one plane
};

// Which byte of a pixel holds each channel.
struct ByteOrder {
    static constexpr int ABSENT = -1;
    int red = ABSENT;
    int green = ABSENT;
    int blue = ABSENT;
    int alpha = ABSENT;
};

constexpr int MAX_PIXEL_BYTES = 4;

struct Layout {
    Family family;
    int pixelBytes;      // in plane 0
    ByteOrder order{};   // of ByteRgb
    int greenBits = 0;   // of WordRgb
    bool vFirst = false; // of SemiPlanarYuv

    constexpr bool IsRgb() const { return family == Family::ByteRgb || family == Family::WordRgb; }
    constexpr bool Is420() const { return family == Family::PlanarYuv || family == Family::SemiPlanarYuv; }
    constexpr int PlaneCount() const { return family == Family::PlanarYuv ? 3 : Is420() ? 2 : 1; }

    constexpr PlaneSizes Sizes(ptrdiff_t width, ptrdiff_t height) const
    {
        PlaneSizes sizes{{{width * pixelBytes, height}}};
        if (family == Family::PlanarYuv)
            sizes[1] = sizes[2] = {width / 2, height / 2};
        else if (family == Family::SemiPlanarYuv)
            sizes[1] = {width / 2 * 2, height / 2};
        return sizes;
    }
};

// Indexed by CONVERT_FORMAT.
constexpr Layout LAYOUTS[CONVERT_FORMAT_COUNT] = {
    {.family = Family::ByteRgb, .pixelBytes = 4, .order = {1, 2, 3, 0}}, // ARGB
    {.family = Family::ByteRgb, .pixelBytes = 4, .order = {2, 1, 0, 3}}, // BGRA
    {.family = Family::ByteRgb, .pixelBytes = 3, .order = {0, 1, 2}},    // RGB
    {.family = Family::PlanarYuv, .pixelBytes = 1},                      // YUV420P
    {.family = Family::PackedYuv, .pixelBytes = 2},                      // YUYV422
    {.family = Family::WordRgb, .pixelBytes = 2, .greenBits = 6},        // RGB565
    {.family = Family::SemiPlanarYuv, .pixelBytes = 1},                  // NV12
    {.family = Family::WordRgb, .pixelBytes = 2, .greenBits = 5},        // RGB555
    {.family = Family::ByteRgb, .pixelBytes = 3, .order = {2, 1, 0}},    // BGR24
    {.family = Family::SemiPlanarYuv, .pixelBytes = 1, .vFirst = true},  // NV21
    {.family = Family::ByteRgb, .pixelBytes = 4, .order = {0, 1, 2, 3}}, // RGBA
};

} // namespace imageconvert
