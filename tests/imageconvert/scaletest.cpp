// The scale handle: its three modes, luma-only handles, and what it refuses.
#include "harness.h"
#include "model.h"

#include <cstring>
#include <utility>

extern "C" {
#include <libswscale/swscale.h>
}

namespace test {
namespace {

using Handle = std::unique_ptr<SCALE_HANDLE, decltype(&SCALE_Destroy)>;

constexpr SCALE_FILTER FILTERS[] = {SCALE_FAST_BILINEAR, SCALE_BILINEAR};
// Stands for a missing record, a null plane and, when resizing, a zero stride alike.
constexpr const char* NO_BUFFER = "[Error: Input/Output buffer is empty]\n";

// Holds null when creation is refused; unique_ptr then skips the deleter.
Handle Create(const SCALE_PARAM& param)
{
    return {SCALE_Create(&param), SCALE_Destroy};
}

Handle Create(const Picture& src, const Picture& dst, SCALE_FILTER filter = SCALE_BILINEAR, bool onlyY = false)
{
    // The third and sixth figures are strides, given here as the bare widths. The real strides,
    // padding included, arrive with the pictures in Process.
    return Create({src.Width(), src.Height(), src.Width(), dst.Width(), dst.Height(), dst.Width(), filter,
                   src.GetFormat().scaleCode, dst.GetFormat().scaleCode, onlyY});
}

// Makes fresh records for each call, so a change that the library makes to the destination record
// is lost here. A test that wants to see one must build the record itself.
int32_t Process(const Handle& handle, Picture& src, Picture& dst)
{
    const SCALE_PICTURE from = src.ForScaler();
    SCALE_PICTURE to = dst.ForScaler();
    return SCALE_Process(handle.get(), &from, &to);
}

std::string Refusal(SCALE_HANDLE* handle, const SCALE_PICTURE* src, SCALE_PICTURE* dst)
{
    return Printed([&] { EXPECT_EQ(SCALE_Process(handle, src, dst), -1); });
}

// From YUV420P to YUV420P or YUYV, by libswscale itself, in pictures with room for its overruns.
void ResizeByLibrary(const Picture& src, Picture& dst, SCALE_FILTER filter)
{
    // The padding rounds the stride to a multiple of 64 with plenty to spare: width 22 gets 22 +
    // 256 - 22 = 256, and width 96 gets 96 + 256 - 32 = 320. Two more rows follow the picture.
    const auto roomy = [](const Picture& picture) {
        return Picture(picture.GetFormat(), picture.Width(), picture.Height() + 2, {256 - picture.Width() % 64});
    };
    Picture in = roomy(src);
    Picture out = roomy(dst);
    ConvertByModel(src, in);

    const AVPixelFormat format = dst.GetFormat() == YUYV ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_YUV420P;
    SwsContext* context = sws_getContext(src.Width(), src.Height(), AV_PIX_FMT_YUV420P, dst.Width(), dst.Height(),
                                         format, filter, nullptr, nullptr, nullptr);
    // libswscale wants strides in bytes, but a YUYV picture counts its stride in pixels, so stride
    // 256 must go in as 512. The YUV420P input has one byte to a pixel, and its strides serve as
    // they are.
    const int outPitches[4] = {out.Pitch(0), out.Pitch(1), out.Pitch(2)};
    const SCALE_PICTURE from = in.ForScaler();
    EXPECT_EQ(sws_scale(context, from.data, from.stride, 0, src.Height(), out.ForScaler().data, outPitches),
              dst.Height());
    sws_freeContext(context);
    // Copies only the rows that dst has, which drops the spare rows and the wide padding.
    CopyByModel(out, dst);
}

TEST(Scale, ConvertsAtTheSameSize)
{
    for (const Conversion& c : SupportedConversions()) {
        if (c.src == c.dst)
            continue;
        // The two paddings differ, so a stride taken from the wrong picture shows. The destination
        // has another seed than the source, and expected starts as its copy: a byte that should be
        // left alone must still hold its own noise.
        Picture src(c.src, 36, 4, {4});
        Picture dst(c.dst, 36, 4, {6}, c.DestinationUnit(), 2);
        Picture expected = dst;
        ConvertByModel(src, expected);
        EXPECT_EQ(Process(Create(src, dst), src, dst), SCALE_OK);
        EXPECT_TRUE(SameBytes(dst, expected)) << c.src.name << " to " << c.dst.name;
    }
}

TEST(Scale, CopiesOneFormatInTheUnitOfItsStrides)
{
    for (const Format& format : FORMATS) {
        const Unit unit = UnitOfCopy(format);
        // Against a source padding of 4, these give a narrower, an equal and a wider destination
        // stride.
        for (const int dstPadding : {0, 4, 10}) {
            Picture src(format, 10, 6, {4}, unit);
            Picture dst(format, 10, 6, {dstPadding}, unit, 2);
            Picture expected = dst;
            CopyByModel(src, expected);
            EXPECT_EQ(Process(Create(src, dst), src, dst), SCALE_OK);
            EXPECT_TRUE(SameBytes(dst, expected)) << Name(dst);
        }
    }
}

TEST(Scale, CopiesFormatsThatOnlyTheScalerKnows)
{
    constexpr int WIDTH = 10, HEIGHT = 6, STRIDE = 48;
    // Sizes are for 10 by 6 pixels and round up: at one bit a pixel a row takes 2 bytes, and the
    // quarter-size chroma of YUV410P is 3 by 2.
    const struct {
        SCALE_PIXFMT format;
        std::vector<std::pair<int, int>> planes; // bytes in a row, rows
    } cases[] = {
        {SCALE_PIXFMT_UYVY422, {{20, 6}}},
        {SCALE_PIXFMT_RGB32X, {{40, 6}}},
        {SCALE_PIXFMT_MONOWHITE, {{2, 6}}},
        {SCALE_PIXFMT_GRAY16BE, {{20, 6}}},
        {SCALE_PIXFMT_RGB8, {{10, 6}}},
        {SCALE_PIXFMT_YUV410P, {{10, 6}, {3, 2}, {3, 2}}},
        {SCALE_PIXFMT_YUVJ422P, {{10, 6}, {5, 6}, {5, 6}}},
        {SCALE_PIXFMT_YUVA420P, {{10, 6}, {5, 3}, {5, 3}, {10, 6}}},
    };
    for (const auto& [format, planes] : cases) {
        // One buffer of ones serves as every source plane. The destination starts as zeros and the
        // stride of 48 exceeds the longest row, 40 bytes, so a copy that ran into the padding
        // would leave ones there.
        Bytes ones(STRIDE * HEIGHT, 1);
        std::vector<Bytes> actual(planes.size(), Bytes(ones.size()));
        std::vector<Bytes> expected = actual;
        SCALE_PICTURE src{}, dst{};
        for (size_t plane = 0; plane < planes.size(); ++plane) {
            src.data[plane] = ones.data();
            dst.data[plane] = actual[plane].data();
            src.stride[plane] = dst.stride[plane] = STRIDE;
            for (int row = 0; row < planes[plane].second; ++row)
                std::fill_n(&expected[plane][row * STRIDE], planes[plane].first, 1);
        }
        const Handle handle = Create({WIDTH, HEIGHT, WIDTH, WIDTH, HEIGHT, WIDTH, SCALE_BILINEAR, format, format, 0});
        EXPECT_EQ(SCALE_Process(handle.get(), &src, &dst), SCALE_OK);
        EXPECT_EQ(actual, expected) << "format " << format;
    }
}

TEST(Scale, ResizesBetweenConversionsToAndFromYuv420p)
{
    // Some pairs, such as RGBA to NV21 and RGB555 to itself, are not supported at equal size. They
    // work here because a resize goes through YUV420P, with one conversion before it and one
    // after.
    const Conversion conversions[] = {{YUV420P, YUV420P}, {YUV420P, YUYV}, {YUV420P, BGR}, {YUV420P, BGRA},
                                      {RGBA, NV21},       {YUYV, YUYV},    {NV12, RGB},    {RGB555, RGB555}};
    for (const Conversion& c : conversions) {
        for (const SCALE_FILTER filter : FILTERS) {
            // Enlarges, shrinks, and changes the height alone.
            for (const auto& [width, height] : {std::pair{96, 40}, {22, 10}, {48, 26}}) {
                Picture src(c.src, 48, 20, {4});
                // The last step starts from YUV420P whatever the source was, so the unit is that
                // of YUV420P to c.dst: NV12 to RGB counts bytes here, but pixels at equal size.
                Picture dst(c.dst, width, height, {6}, Conversion{YUV420P, c.dst}.DestinationUnit(), 2);
                Picture planar(YUV420P, 48, 20);
                // The scaler writes YUYV itself, with chroma in every row; a detour through
                // YUV420P would halve the chroma rows. The conversion into expected is then a
                // plain copy.
                Picture resized(c.dst == YUYV ? YUYV : YUV420P, width, height);
                Picture expected = dst;
                ConvertByModel(src, planar);
                ResizeByLibrary(planar, resized, filter);
                ConvertByModel(resized, expected);

                EXPECT_EQ(Process(Create(src, dst, filter), src, dst), SCALE_OK);
                EXPECT_TRUE(SameBytes(dst, expected)) << Name(src) << " to " << Name(dst) << ", filter " << filter;
            }
        }
    }
}

TEST(Scale, LumaOnlyLeavesChromaAloneAndClearsItFromTheRecord)
{
    for (const Conversion& c : {Conversion{YUV420P, YUV420P}, {YUV420P, NV12}, {NV12, YUV420P}, {NV12, NV12}}) {
        // At 16 the size stays that of the source, and at 40 the luma is resized.
        for (const auto& [size, filter] :
             {std::pair{16, SCALE_BILINEAR}, {40, SCALE_BILINEAR}, {40, SCALE_FAST_BILINEAR}}) {
            Picture planar(YUV420P, 16, 16);
            Picture resized(YUV420P, size, size);
            ResizeByLibrary(planar, resized, filter);

            Picture src(c.src, 16, 16, {2});
            Picture dst(c.dst, size, size, {4}, Unit::Pixel, 2);
            Picture expected = dst;
            ConvertByModel(planar, src);
            // Only the luma samples change in expected, so the chroma planes and all padding of
            // dst must keep their noise.
            for (int row = 0; row < size; ++row)
                std::memcpy(&expected.At(0, 0, row), &resized.At(0, 0, row), size);

            // The source record has no chroma at all, so a handle that needed it could not
            // succeed.
            const SCALE_PICTURE from{{src.ForScaler().data[0]}, {src.Pitch(0)}};
            SCALE_PICTURE to = dst.ForScaler();
            EXPECT_EQ(SCALE_Process(Create(src, dst, filter, true).get(), &from, &to), SCALE_OK);
            EXPECT_TRUE(SameBytes(dst, expected)) << Name(src) << " to " << Name(dst) << ", filter " << filter;
            EXPECT_TRUE(!to.data[1] && !to.data[2] && to.stride[1] == 0 && to.stride[2] == 0);
        }
    }
}

TEST(Scale, CreationFailsWithOneLine)
{
    // The texts are compared whole, so spacing and line ends count: SMALL ends without a line
    // break, and CONTEXT has no space after its first colon.
    constexpr auto SMALL = "[Error: Input/Output buffer width/height/stride should larger than 1]";
    constexpr auto ODD = "[Error: Input/Output buffer width/height should be even number]\n";
    constexpr auto STRIDE = "[Error: Input/Output buffer width larger than stride]\n";
    constexpr auto LUMA = "[Error: scale only y, just supported with:\n\tsrc_format(PIX_FMT_YUV420P | PIX_FMT_NV12)\n"
                          "\tdst_format(PIX_FMT_YUV420P | PIX_FMT_NV12)]\n";
    constexpr auto MEMORY = "[Error: Temp buffer alloc Failed]\n";
    constexpr auto CONTEXT = "[Error:Cannot initialize the conversion context]\n";
    constexpr auto SOURCE = "[Error: Unknown format as the source format is not supported]\n";
    constexpr auto DESTINATION = "[Error: Unknown format as the destation format is not supported]\n";
    // The largest even int32_t. INT32_MAX itself is odd and would get the ODD message before any
    // buffer is sized.
    constexpr int32_t HUGE_SIZE = INT32_MAX - 1;
    // Figures come in the order that Create uses. Several cases break more than one rule, to fix
    // which check speaks first: size, then evenness, then stride, then luma formats. An unknown
    // source is named before an unknown destination. Of the MEMORY cases, 65536 * 32768 is one
    // more than INT32_MAX, and 65536 * 65536 would be 0 in 32 bits.
    const std::pair<SCALE_PARAM, const char*> cases[] = {
        {{7, 8, 1, 8, 8, 8, 1, 0, 1, 1}, SMALL},
        {{8, 8, 8, 8, -2, 8, 1, 0, 0, 0}, SMALL},
        {{8, 8, 4, 7, 8, 8, 1, 0, 0, 0}, ODD},
        {{8, 9, 8, 8, 8, 8, 1, 0, 0, 0}, ODD},
        {{8, 8, 7, 8, 8, 8, 1, 0, 1, 1}, STRIDE},
        {{8, 8, 8, 8, 8, 7, 1, 0, 0, 0}, STRIDE},
        {{8, 8, 8, 8, 8, 8, 1, 0, 1, 1}, LUMA},
        {{8, 8, 8, 16, 16, 16, 1, 26, 0, 1}, LUMA},
        {{8, 8, 8, 8, 8, 8, 1, 0, 28, 0}, "[Error: yuv420p convert to Unknown format is not supported]\n"},
        {{8, 8, 8, 16, 16, 16, 1, 3, 0, 0}, "[Error: Unknown format convert to yuv420p is not supported]\n"},
        {{8, 8, 8, 8, 8, 8, 1, 0, 17, 0}, DESTINATION},
        {{8, 8, 8, 16, 16, 16, 1, 25, 17, 0}, DESTINATION},
        {{8, 8, 8, 16, 16, 16, 1, 17, 17, 0}, SOURCE},
        {{8, 8, 8, 8, 8, 8, 1, SCALE_PIXFMT_PALETTE, SCALE_PIXFMT_PALETTE, 0}, CONTEXT},
        {{8, 8, 8, 8, 8, 8, 1, 999, 999, 0}, CONTEXT},
        {{8, 8, 8, 16, 16, 16, SCALE_FAST_BILINEAR | SCALE_BILINEAR, 25, 3, 0}, CONTEXT},
        {{65536, 32768, 65536, 8, 8, 8, 1, 25, 0, 0}, MEMORY},
        {{8, 8, 8, 65536, 65536, 65536, 1, 0, 3, 0}, MEMORY},
        {{8, 8, 8, 2, 100'000'000, 2, 1, 0, 3, 0}, MEMORY},
        {{HUGE_SIZE, HUGE_SIZE, HUGE_SIZE, HUGE_SIZE, HUGE_SIZE, HUGE_SIZE, 1, 0, 3, 0}, MEMORY},
    };
    // Must be a reference, since the trace gets the case's index from its address.
    for (const auto& refused : cases) {
        SCOPED_TRACE(&refused - cases);
        EXPECT_EQ(Printed([&] { EXPECT_EQ(Create(refused.first), nullptr); }), refused.second);
    }
    EXPECT_EQ(Printed([] { EXPECT_EQ(SCALE_Create(nullptr), nullptr); }), "[Error: Parameter is empty]\n");
    // Needs a call of its own, because a Handle never passes null to its deleter.
    SCALE_Destroy(nullptr);
}

// Copy, convert, and resize with and without converters.
template <typename Check>
void InEveryMode(Check check)
{
    for (const Conversion& c : {Conversion{YUV420P, YUV420P}, {NV12, NV21}}) {
        // Size 8 equals the source, which gives the copy for the first pair and the conversion for
        // the second. Size 20 makes both resize, the first without converters and the second with
        // them.
        for (const int size : {8, 20}) {
            Picture src(c.src, 8, 8);
            Picture dst(c.dst, size, size, {}, Unit::Pixel, 2);
            SCOPED_TRACE(Name(src) + " to " + Name(dst));
            check(Create(src, dst), src, dst);
        }
    }
}

TEST(Scale, ProcessingReportsBadCalls)
{
    InEveryMode([](const Handle& handle, Picture& src, Picture& dst) {
        const Picture untouched = dst;
        SCALE_PICTURE from = src.ForScaler();
        SCALE_PICTURE to = dst.ForScaler();
        EXPECT_EQ(Refusal(nullptr, &from, &to), "[Error: Scale Handler is empty]\n");
        // The destination record stands in for the source too, so both name the same buffers.
        EXPECT_EQ(Refusal(handle.get(), &to, &to), "[Error: Please use different Buffers for Input and Output]\n");
        EXPECT_EQ(Refusal(handle.get(), nullptr, &to), NO_BUFFER);
        EXPECT_EQ(Refusal(handle.get(), &from, nullptr), NO_BUFFER);
        // Planes 0 and 1 exist in all the formats used here. Plane 2 is left out, as NV12 and NV21
        // have none.
        for (uint8_t** plane : {&from.data[0], &from.data[1], &to.data[0], &to.data[1]}) {
            // Each pointer is put back after its check, so one plane at a time is missing.
            uint8_t* const data = std::exchange(*plane, nullptr);
            EXPECT_EQ(Refusal(handle.get(), &from, &to), NO_BUFFER);
            *plane = data;
        }
        EXPECT_TRUE(SameBytes(dst, untouched));
    });
}

TEST(Scale, ResizingReportsAPlaneWithoutAStride)
{
    Picture src(YUV420P, 8, 8);
    Picture dst(YUYV, 20, 20);
    SCALE_PICTURE from = src.ForScaler();
    SCALE_PICTURE to = dst.ForScaler();
    // The plane keeps its pointer and loses only its stride. The sizes differ so that the handle
    // resizes, and the source has to be YUV420P for plane 2 to exist.
    from.stride[2] = 0;
    EXPECT_EQ(Refusal(Create(src, dst).get(), &from, &to), NO_BUFFER);
}

// The sanitizer's hook is the one way to see the allocations of libswscale too.
#ifdef __SANITIZE_ADDRESS__
int g_allocations = 0;

// The sanitizer calls this for each allocation, so it does nothing but count; allocating here
// would call it again.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t)
{
    ++g_allocations;
}

TEST(Scale, ProcessingAllocatesNothing)
{
    InEveryMode([](const Handle& handle, Picture& src, Picture& dst) {
        // Building the pictures and the handle must have been counted. That shows the hook is at
        // work, without which a count of 0 below would prove nothing. The exchange also resets the
        // count just before the call.
        ASSERT_GT(std::exchange(g_allocations, 0), 0);
        // The result is kept and checked last, so that the count is read before another assertion
        // can allocate.
        const int32_t result = Process(handle, src, dst);
        EXPECT_EQ(g_allocations, 0);
        EXPECT_EQ(result, SCALE_OK);
    });
}
#endif

} // namespace
} // namespace test
