/*
 * Works out, a pixel at a time, the bytes that a conversion must write, and answers which pairs of
 * formats are supported and how their strides count. ConvertByModel trims the size to what the
 * chroma allows, then sends each pixel through PixelToYuv or PixelToRgb, by the kind of the
 * destination. These read a Sample or a Colour, turn one into the other where the formats call for
 * it, and write the result. Pictures of one format go through CopyByModel instead. Bytes that no
 * step writes keep their old values, so padding can be compared too.
 */
#include "model.h"

#include <algorithm>
#include <utility>

namespace test {
namespace {

struct Colour {
    int r, g, b, a;
};

struct Sample {
    int y, u, v;
};

template <typename... Formats>
bool IsAny(const Format& format, const Formats&... formats)
{
    return ((format == formats) || ...);
}

bool Is420(const Format& format)
{
    return IsAny(format, YUV420P, NV12, NV21);
}

bool IsYuv(const Format& format)
{
    return Is420(format) || format == YUYV;
}

bool Is16Bit(const Format& format)
{
    return IsAny(format, RGB565, RGB555);
}

// Where a channel of a pixel lies in a YUV picture.
struct Place {
    int plane, byte, row;
};

// Neighbouring pixels share chroma, so x / 2 picks the group: in YUYV pixel 3 has its y in byte 6
// and its v in byte 3 / 2 * 4 + 3 = 7. In NV12 v takes the odd byte of each pair, in NV21 the even
// one.
Place PlaceOf(char channel, const Format& format, int x, int y)
{
    if (channel == 'y')
        return {0, x * format.pixelBytes, y};
    const int isV = channel == 'v';
    if (format == YUYV)
        return {0, x / 2 * 4 + 1 + 2 * isV, y};
    if (format == YUV420P)
        return {1 + isV, x / 2, y / 2};
    return {1, x / 2 * 2 + (format == NV12 ? isV : 1 - isV), y / 2};
}

Sample ReadSample(const Picture& picture, int x, int y)
{
    const auto read = [&](char channel) {
        const Place place = PlaceOf(channel, picture.GetFormat(), x, y);
        return picture.At(place.plane, place.byte, place.row);
    };
    return {read('y'), read('u'), read('v')};
}

void WriteChannel(Picture& picture, char channel, int x, int y, int value)
{
    const Place place = PlaceOf(channel, picture.GetFormat(), x, y);
    picture.At(place.plane, place.byte, place.row) = uint8_t(value);
}

int ReadWord(const Picture& picture, int x, int y)
{
    return picture.At(0, 2 * x, y) | picture.At(0, 2 * x + 1, y) << 8;
}

void WriteWord(Picture& picture, int x, int y, int word)
{
    picture.At(0, 2 * x, y) = uint8_t(word);
    picture.At(0, 2 * x + 1, y) = uint8_t(word >> 8);
}

// Takes RGB formats only. The 16-bit ones are widened by adding a channel's top bits below it,
// with shifts that differ by channel and format: a word of all ones gives 251, 255, 255 from
// RGB565 and 249, 251, 251 from RGB555.
Colour ReadColour(const Picture& picture, int x, int y)
{
    const Format& format = picture.GetFormat();
    if (Is16Bit(format)) {
        const int word = ReadWord(picture, x, y);
        const int low = word & 31;
        if (format == RGB565) {
            const int middle = word >> 5 & 63, high = word >> 11;
            return {high * 8 + (high >> 3), middle * 4 + (middle >> 4), low * 8 + (low >> 2), 255};
        }
        const int middle = word >> 5 & 31, high = word >> 10 & 31;
        return {high * 8 + (high >> 4), middle * 8 + (middle >> 3), low * 8 + (low >> 3), 255};
    }
    const auto read = [&](char channel) {
        // The name serves as the byte order: r of "bgra" is byte 2. A format without an a reads as
        // 255.
        const size_t byte = format.name.find(channel);
        return byte == std::string_view::npos ? 255 : picture.At(0, x * format.pixelBytes + int(byte), y);
    };
    return {read('r'), read('g'), read('b'), read('a')};
}

void WriteColour(Picture& picture, int x, int y, Colour c)
{
    const Format& format = picture.GetFormat();
    if (format == RGB565)
        return WriteWord(picture, x, y, c.r >> 3 << 11 | c.g >> 2 << 5 | c.b >> 3);
    if (format == RGB555)
        return WriteWord(picture, x, y, c.r >> 3 << 10 | c.g >> 3 << 5 | c.b >> 3);
    for (int byte = 0; byte < format.pixelBytes; ++byte) {
        const int values[] = {c.r, c.g, c.b, c.a};
        picture.At(0, x * format.pixelBytes + byte, y) = uint8_t(values[RGBA.name.find(format.name[byte])]);
    }
}

Colour ToColour(Sample sample)
{
    const int y = sample.y - 16, u = sample.u - 128, v = sample.v - 128;
    // The sums carry 6 fraction bits. Without the clamp, y = 255 with neutral chroma would give 74
    // * 239 >> 6 = 276, which wraps to 20 when stored as a byte.
    const auto clamp = [](int sum) { return std::clamp(sum >> 6, 0, 255); };
    return {clamp(74 * y + 102 * v), clamp(74 * y - 25 * u - 52 * v), clamp(74 * y + 129 * u), 255};
}

// Each added constant is the offset plus a half for rounding: 16896 = 16 * 1024 + 512. White gives
// 241041 >> 10 = 235 for y, and 128 for u and v.
Sample ToSample(Colour c)
{
    return {(263 * c.r + 516 * c.g + 100 * c.b + 16896) >> 10, (-151 * c.r - 297 * c.g + 449 * c.b + 131584) >> 10,
            (449 * c.r - 376 * c.g - 72 * c.b + 131584) >> 10};
}

// The 8-bit form, which reads red from byte 2.
Sample SampleOfBlock(const Picture& src, int x, int y)
{
    // Chroma uses the sum of a 2 by 2 block, hence a shift of 10 where the luma of the single
    // pixel has 8. Pixel (5, 3) sums columns 4 and 5 of rows 2 and 3. ConvertByModel cuts both
    // sides to even numbers, so the block stays inside the picture.
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        const Colour c = ReadColour(src, x / 2 * 2 + i % 2, y / 2 * 2 + i / 2);
        r += c.b, g += c.g, b += c.r;
    }
    const Colour c = ReadColour(src, x, y);
    return {((66 * c.b + 129 * c.g + 25 * c.r) >> 8) + 16, ((112 * b - 74 * g - 38 * r) >> 10) + 128,
            ((112 * r - 94 * g - 18 * b) >> 10) + 128};
}

void PixelToYuv(const Picture& src, Picture& dst, int x, int y)
{
    const Format &from = src.GetFormat(), &to = dst.GetFormat();
    // Crossed pairs swap red with blue before the formulas and u with v after them. The first swap
    // makes the u formula weigh the real red by 449, so its result belongs in v. Luma keeps the
    // swapped weights.
    const bool crossed = to == YUV420P && IsAny(from, RGB, RGB565, RGB555);
    Sample sample;
    if (IsYuv(from)) {
        sample = ReadSample(src, x, y);
    } else if (crossed && from == RGB) {
        sample = SampleOfBlock(src, x, y);
    } else {
        const Colour c = ReadColour(src, x, y);
        sample = ToSample(crossed ? Colour{c.b, c.g, c.r, c.a} : c);
    }

    WriteChannel(dst, 'y', x, y, sample.y);
    // One row of each pair supplies the 4:2:0 chroma: the lower one from YUYV to NV12 or NV21, the
    // upper one otherwise. A YUYV destination has chroma in every row.
    const int chromaRow = from == YUYV && IsAny(to, NV12, NV21) ? 1 : 0;
    if (x % 2 == 0 && (to == YUYV || y % 2 == chromaRow)) {
        WriteChannel(dst, crossed ? 'v' : 'u', x, y, sample.u);
        WriteChannel(dst, crossed ? 'u' : 'v', x, y, sample.v);
    }
}

void PixelToRgb(const Picture& src, Picture& dst, int x, int y, int dstY)
{
    const Format &from = src.GetFormat(), &to = dst.GetFormat();
    if (Is16Bit(from) && Is16Bit(to)) {
        const int w = ReadWord(src, x, y);
        // The outer channels change places and the middle one loses or gains a low bit: 0x001F in
        // RGB565 becomes 0x7C00 in RGB555. Using y is enough, as only YUV420P sources are flipped.
        return WriteWord(dst, x, y,
                         from == RGB565 ? (w & 31) << 10 | (w >> 6 & 31) << 5 | w >> 11
                                        : (w & 31) << 11 | (w >> 5 & 31) << 6 | (w >> 10 & 31));
    }

    Colour colour;
    if (IsYuv(from)) {
        const Sample s = ReadSample(src, x, y);
        // For 16-bit destinations the channels cross in one of two ways: a 4:2:0 source has u and
        // v exchanged here, and other sources have red and blue exchanged below.
        colour = ToColour(Is420(from) && Is16Bit(to) ? Sample{s.y, s.v, s.u} : s);
    } else {
        colour = ReadColour(src, x, y);
    }
    if (to == BGRA && !IsAny(from, ARGB, YUYV))
        colour.a = 0;
    if (Is16Bit(to) && !Is420(from))
        std::swap(colour.r, colour.b);
    WriteColour(dst, x, dstY, colour);
}

} // namespace

bool Conversion::IsSupported() const
{
    // RGBA is a source for one destination and never a destination itself, while BGR is a
    // destination only.
    if (src == RGBA)
        return dst == YUV420P;
    return src != BGR && dst != RGBA && !(src == RGB555 && dst == RGB555);
}

bool Conversion::HonoursFlip() const
{
    return src == YUV420P && IsAny(dst, RGB, BGR, BGRA);
}

bool Conversion::TakesShortStrideAsTight() const
{
    if (src == dst)
        return !Is420(src);
    return (Is420(src) && IsAny(dst, NV12, NV21)) || (src == RGB555 && dst == RGB565);
}

Unit Conversion::DestinationUnit() const
{
    return src == YUV420P && IsAny(dst, RGB, BGR) ? Unit::Byte : Unit::Pixel;
}

bool Conversion::ReadsSourceChromaStride() const
{
    return !Is420(dst);
}

bool Conversion::ReadsDestinationChromaStride() const
{
    return dst == YUV420P ? IsAny(src, YUYV, RGB, RGB565, RGBA) : !IsYuv(src);
}

std::vector<Conversion> SupportedConversions()
{
    std::vector<Conversion> conversions;
    for (const Format& src : FORMATS) {
        for (const Format& dst : FORMATS) {
            if (Conversion{src, dst}.IsSupported())
                conversions.push_back({src, dst});
        }
    }
    return conversions;
}

Unit UnitOfCopy(const Format& format)
{
    return IsAny(format, BGR, RGBA) ? Unit::Byte : Unit::Pixel;
}

void CopyByModel(const Picture& src, Picture& dst)
{
    const Format& format = src.GetFormat();
    const int height = std::min(src.Height(), dst.Height());
    for (int plane = 0; plane < format.planeCount; ++plane) {
        // A chroma row holds width / 2 samples, or that many pairs when interleaved: width 10
        // gives 5 bytes in YUV420P and 10 in NV12. Padding is not copied.
        const int bytes = plane == 0 ? src.Width() * format.pixelBytes : src.Width() / 2 * (format == YUV420P ? 1 : 2);
        for (int row = 0; row < (plane == 0 ? height : height / 2); ++row) {
            for (int byte = 0; byte < bytes; ++byte)
                dst.At(plane, byte, row) = src.At(plane, byte, row);
        }
    }
}

void ConvertByModel(const Picture& src, Picture& dst, bool flip)
{
    const Format &from = src.GetFormat(), &to = dst.GetFormat();
    if (from == to)
        return CopyByModel(src, dst);

    flip = flip && Conversion{from, to}.HonoursFlip();
    const int width = IsYuv(from) || IsYuv(to) ? src.Width() / 2 * 2 : src.Width();
    // An odd last row is left out, yet the flip mirrors about the full height: of 5 rows, 0 to 3
    // land in 4 to 1, and row 0 of the destination keeps its bytes.
    const int height = Is420(from) || Is420(to) ? src.Height() / 2 * 2 : src.Height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (IsYuv(to))
                PixelToYuv(src, dst, x, y);
            else
                PixelToRgb(src, dst, x, y, flip ? src.Height() - 1 - y : y);
        }
    }
}

} // namespace test
