// Pictures for tests. Each plane is an allocation that ends with its last row, so the sanitizer sees any step beyond.
#pragma once

#include <imageconvert/convert.h>
#include <imageconvert/scale.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// What the tests know of a format, apart from what the library does.
struct Format {
    std::string_view name; // of the 24-bit and 32-bit formats, the order of their bytes
    CONVERT_FORMAT code;
    SCALE_PIXFMT scaleCode;
    int pixelBytes;
    int planeCount = 1;

    bool operator==(const Format& other) const { return code == other.code; }
};

constexpr Format ARGB{"argb", CONVERT_FORMAT_ARGB, SCALE_PIXFMT_ARGB, 4};
constexpr Format BGRA{"bgra", CONVERT_FORMAT_BGRA, SCALE_PIXFMT_BGRA, 4};
constexpr Format RGB{"rgb", CONVERT_FORMAT_RGB, SCALE_PIXFMT_RGB24, 3};
constexpr Format YUV420P{"yuv420p", CONVERT_FORMAT_YUV420P, SCALE_PIXFMT_YUV420P, 1, 3};
constexpr Format YUYV{"yuyv422", CONVERT_FORMAT_YUYV422, SCALE_PIXFMT_YUYV422, 2};
constexpr Format RGB565{"rgb565", CONVERT_FORMAT_RGB565, SCALE_PIXFMT_RGB565, 2};
constexpr Format NV12{"nv12", CONVERT_FORMAT_NV12, SCALE_PIXFMT_NV12, 1, 2};
constexpr Format RGB555{"rgb555", CONVERT_FORMAT_RGB555, SCALE_PIXFMT_RGB555, 2};
constexpr Format BGR{"bgr", CONVERT_FORMAT_BGR24, SCALE_PIXFMT_BGR24, 3};
constexpr Format NV21{"nv21", CONVERT_FORMAT_NV21, SCALE_PIXFMT_NV21, 1, 2};
constexpr Format RGBA{"rgba", CONVERT_FORMAT_RGBA, SCALE_PIXFMT_RGBA, 4};
constexpr Format FORMATS[] = {ARGB, BGRA, RGB, YUV420P, YUYV, RGB565, NV12, RGB555, BGR, NV21, RGBA};

enum class Unit {
    Pixel,
    Byte,
};

// In the unit of each stride. Without a figure of its own, the chroma stride follows that of plane 0.
struct Padding {
    static constexpr int FOLLOWS = -1;
    int first = 0;
    int chroma = FOLLOWS;
};

class Picture {
public:
    // Filled with noise, the padding too; the same seed gives the same noise.
    Picture(const Format& format, int width, int height, Padding padding = {}, Unit unit = Unit::Pixel,
            unsigned seed = 1);

    const Format& GetFormat() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch(int plane) const { return m_pitches[plane]; }

    uint8_t& At(int plane, int byte, int row) { return m_planes[plane].at(row * m_pitches[plane] + byte); }
    uint8_t At(int plane, int byte, int row) const { return m_planes[plane].at(row * m_pitches[plane] + byte); }

    // All bytes, plane after plane. Assign repeats a list that is too short.
    Bytes Flatten() const;
    void Assign(const Bytes& flat);

    CONVERT_PICTURE ForConverter();
    SCALE_PICTURE ForScaler();

private:
    Format m_format;
    int m_width;
    int m_height;
    int m_strides[4]{};
    int m_pitches[4]{};
    std::vector<Bytes> m_planes;
};

} // namespace test
