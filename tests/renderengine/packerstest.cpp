// The arithmetic of the GDI, DirectDraw and Direct3D 9 drawers. Every buffer is exactly as large as it must be, so
// that the sanitizers see any step outside.
#include <cstring>
#include <gmock/gmock.h>
#include "base/drawer/packers.h"
#include "base/drawer/picturegeometry.h"

using namespace render;

namespace {

// Checks the drawers' pixel copies and size calculations against plain reference results. Source
// builds a three-plane picture whose samples follow from plane and position, so a test can work
// out what should arrive anywhere. For the surface formats, a Model names the bytes that a pixel
// should produce, and the packer's whole buffer is compared with the one filled through it. Bytes
// that no model names keep the fill value, so a stray write into row padding or an unpaired last
// column shows too. The geometry tests compare with rectangles and sizes worked out by hand.
constexpr uint8_t kUntouched = 0xEE;
enum Plane {
    Y,
    U,
    V
};

// Each plane has a stride of its own, and its last row has no padding.
struct Source {
    // At width 16 with the default padding the strides are 18, 12 and 14, so a copy that uses one
    // plane's stride for another goes wrong. Width and height must be at least 2: a chroma height
    // of 0 would make the unsigned h - 1 wrap round.
    Source(uint32_t width, uint32_t height, ImageBitDepth depth = BIT_DEPTH_8, uint32_t padding = 2)
    {
        const uint32_t bytes = depth == BIT_DEPTH_10 ? 2 : 1;
        image.BitDepth = depth;
        for (const Plane plane : {Y, U, V}) {
            const uint32_t w = image.uWidth[plane] = plane == Y ? width : width / 2;
            const uint32_t h = image.uHeight[plane] = plane == Y ? height : height / 2;
            const uint32_t stride = image.uWidthStride[plane] = (w + padding * (plane + 1)) * bytes;
            planes[plane] = std::vector<uint8_t>((h - 1) * stride + w * bytes);
            image.pData[plane] = planes[plane].data();
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint16_t sample = At(plane, x, y);
                    // With one byte per sample this takes the low byte, which comes first on a
                    // little-endian machine and holds the whole value, as At stays below 256
                    // there.
                    std::memcpy(&planes[plane][y * stride + x * bytes], &sample, bytes);
                }
        }
    }

    uint16_t At(Plane plane, uint32_t x, uint32_t y) const
    {
        return (x * 7 + y * 59 + plane * 331) % (image.BitDepth == BIT_DEPTH_10 ? 1024 : 256);
    }

    // pData points into planes. A copy of the image alone shares these buffers and must not
    // outlive the Source.
    RenderImage image{};
    std::vector<uint8_t> planes[3];
};

// Calls put(offset, value) for every byte that a surface format holds.
using Put = std::function<void(int offset, int value)>;
using Model = std::function<void(const Source&, int x, int y, int pitch, int height, const Put&)>;

// An offset of 0 puts luma on the even bytes and chroma on the odd ones; 1 swaps them. Even
// columns carry U and odd ones V, so two pixels share a pair. A last odd column or row has no
// chroma sample and stays unwritten: at width 35, x = 34 gives 17, which is already the chroma
// width.
Model Packed(int lumaOffset)
{
    return [=](const Source& source, int x, int y, int pitch, int height, const Put& put) {
        if (x / 2 >= static_cast<int>(source.image.uWidth[U]) || y / 2 >= height / 2)
            return;
        put(y * pitch + 2 * x + lumaOffset, source.At(Y, x, y));
        put(y * pitch + 2 * x + 1 - lumaOffset, source.At(x % 2 ? V : U, x / 2, y / 2));
    };
}

// Here x and y count chroma samples. The callers pass luma positions, which cover the smaller
// chroma planes as well.
bool HasChroma(const Source& source, uint32_t x, uint32_t y)
{
    return x < source.image.uWidth[U] && y < source.image.uHeight[U];
}

Model Yv12(int shift)
{
    return [=](const Source& source, int x, int y, int pitch, int height, const Put& put) {
        put(y * pitch + x, source.At(Y, x, y) >> shift);
        if (!HasChroma(source, x, y))
            return;
        put(pitch * height + y * pitch / 2 + x, source.At(V, x, y) >> shift);
        // U follows a quarter of the luma size after V, even at an odd height: with pitch 76 and
        // height 5, V starts at 380 and U at 475, two and a half chroma rows later.
        put(pitch * height * 5 / 4 + y * pitch / 2 + x, source.At(U, x, y) >> shift);
    };
}

void P010(const Source& source, int x, int y, int pitch, int height, const Put& put)
{
    // The ten bits sit at the top of a little-endian word. Sample 66 becomes 0x1080: the low byte
    // 0x80 is left when the store cuts 66 << 6 to eight bits, and the high byte is 66 >> 2 = 0x10.
    const auto putWord = [&](int offset, int sample) {
        put(offset, sample << 6);
        put(offset + 1, sample >> 2);
    };
    putWord(y * pitch + 2 * x, source.At(Y, x, y));
    if (!HasChroma(source, x, y))
        return;
    putWord((height + y) * pitch + 4 * x, source.At(U, x, y));
    putWord((height + y) * pitch + 4 * x + 2, source.At(V, x, y));
}

TEST(Packers, MatchTheirModelsAtAnyWidth)
{
    const struct {
        const char* name;
        ImageBitDepth depth;
        std::function<void(const LockedSurface&, const RenderImage&)> copy;
        Model model;
    } kFormats[] = {
        {"YUY2", BIT_DEPTH_8, std::bind_front(CopyToSurface, CopyI420ToYUY2), Packed(0)},
        {"UYVY", BIT_DEPTH_8, std::bind_front(CopyToSurface, CopyI420ToUYVY), Packed(1)},
        {"YV12", BIT_DEPTH_8, std::bind_front(CopyToSurface, CopyI420ToYV12), Yv12(0)},
        {"YV12 from 10 bits", BIT_DEPTH_10, CopyTenBitsToYV12, Yv12(2)},
        {"P010", BIT_DEPTH_10, CopyTenBitsToP010, P010},
    };
    for (const auto& format : kFormats) {
        for (const auto [width, height] : {PixelSize{2, 2}, {14, 4}, {16, 2}, {18, 6}, {35, 5}, {46, 4}, {64, 4}}) {
            const Source source(width, height, format.depth);
            // A multiple of 4 that exceeds the two bytes per pixel, so each row ends in padding:
            // width 16 gives 36, width 35 gives 76.
            const int pitch = (2 * width + 7) / 4 * 4;
            std::vector<uint8_t> actual(pitch * height * 3 / 2, kUntouched), expected = actual;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    format.model(source, x, y, pitch, height, [&](int at, int value) { expected.at(at) = value; });

            format.copy({actual.data(), pitch, width, height}, source.image);
            EXPECT_EQ(actual, expected) << format.name << ", " << width << " by " << height;
        }
    }
}

TEST(PictureGeometry, APictureNeedsThreeWholePlanes)
{
    const Source source(16, 8, BIT_DEPTH_8, 0);
    EXPECT_TRUE(HasI420Planes(source.image));
    void (*const kFaults[])(RenderImage&) = {
        [](RenderImage& image) { image.pData[V] = nullptr; },
        [](RenderImage& image) { image.uWidth[Y] = 0; },
        [](RenderImage& image) { image.uHeight[U] = 3; },
        [](RenderImage& image) { image.uWidth[V] = 7; },
        [](RenderImage& image) { image.uWidthStride[Y] = 15; },
        [](RenderImage& image) { image.BitDepth = BIT_DEPTH_10; },
        [](RenderImage& image) { image.DeviceType = DEVICE_TYPE_GPU; },
    };
    for (const auto& spoil : kFaults) {
        // A fresh copy for each fault, so that a rejection comes from that fault alone.
        RenderImage image = source.image;
        spoil(image);
        EXPECT_FALSE(HasI420Planes(image)) << &spoil - kFaults;
    }
}

TEST(PictureGeometry, FittingKeepsTheLastHalfThatIsLargerThanTheWindow)
{
    // Each side is halved separately: 1280 stops at 320, since 160 is below 300, and 720 stops at
    // 360.
    EXPECT_EQ(FitToWindow({1280, 720}, {300, 200}, 4), (PixelSize{320, 360}));
    EXPECT_EQ(FitToWindow({1000, 50}, {600, 200}, 4), (PixelSize{1000, 52}));
    EXPECT_EQ(FitToWindow({1920, 1080}, {0, 140}, 2), (PixelSize{2, 270}));
    // An empty side stays 0, while 1080 is halved to 135 and then rounded up to a multiple of 4.
    EXPECT_EQ(FitToWindow({0, 1080}, {100, 100}, 4), (PixelSize{0, 136}));
}

TEST(PictureGeometry, ACropGetsEvenEdgesInsideItsSurface)
{
    const RenderRect odd{1, 3, 99, 70}, half{640, 360, 1280, 722}, unset{4, 4, 0, 8}, before{-3, -9, 51, 20};
    // Edges round up to even numbers and are then held to the surface, so 99 becomes 100 and
    // returns to 99.
    EXPECT_EQ(MapToSurface(&odd, {99, 60}, {99, 60}), (RenderRect{2, 4, 99, 60}));
    EXPECT_EQ(MapToSurface(&before, {99, 60}, {99, 60}), (RenderRect{0, 0, 52, 20}));
    EXPECT_EQ(ClampCrop({120, -5, 130, 8}, {99, 60}), (RenderRect{99, 0, 99, 8}));
    // The scale is a quarter across and a half down; the bottom edge 722 would map to 361 and is
    // held to 360.
    EXPECT_EQ(MapToSurface(&half, {1280, 720}, {320, 360}), (RenderRect{160, 180, 320, 360}));
    EXPECT_EQ(MapToSurface(&unset, {16, 16}, {16, 16}), std::nullopt);
    EXPECT_EQ(MapToSurface(nullptr, {16, 16}, {16, 16}), std::nullopt);
}

TEST(PictureGeometry, OnlyACropInsideThePictureIsCopied)
{
    const Source source(21, 12);
    for (const RenderRect crop : {RenderRect{-2, 0, 8, 8},
                                  {0, -1, 8, 8},
                                  {12, 0, 22, 8},
                                  {0, 6, 8, 14},
                                  {8, 0, 4, 8},
                                  {INT32_MAX - 2, 0, INT32_MAX, 8},
                                  {11, 0, 21, 8} /* its last chroma is missing */})
        EXPECT_FALSE(IsCropInside(crop, source.image)) << crop.left << ", " << crop.top;

    // The 11 by 7 crop shrinks to 10 by 6. Its chroma starts at the halves rounded up, (5, 3), and
    // the five by three samples end at (9, 5), the last ones the source has.
    const RenderRect crop{9, 5, 20, 12};
    ASSERT_TRUE(IsCropInside(crop, source.image));
    ASSERT_EQ(EvenSizeOf(crop), (PixelSize{10, 6}));
    const Source cropped(10, 6, BIT_DEPTH_8, 0);
    // Writes through the pointers in the const image, replacing the pattern that the constructor
    // put there; the four samples checked below differ from that pattern.
    CopyCrop(source.image, crop, cropped.image);
    EXPECT_EQ(cropped.planes[Y].front(), source.At(Y, 9, 5));
    EXPECT_EQ(cropped.planes[Y].back(), source.At(Y, 18, 10));
    EXPECT_EQ(cropped.planes[U].front(), source.At(U, 5, 3));
    EXPECT_EQ(cropped.planes[V].back(), source.At(V, 9, 5));
}

} // namespace
