// The converter's entry points: what they refuse, and with which line.
#include "harness.h"
#include "model.h"

namespace test {
namespace {

// Output is compared whole, so the line break at the end is part of what is checked.
constexpr const char* NO_HANDLE = "[Error: Convert handle is empty]\n";
constexpr const char* NO_BUFFER = "[Error: Input/Output buffer is empty]\n";

// Checks the result code inside the capture and returns the printed line, so a caller has only the
// text left to compare. Null arguments are passed on as they are.
std::string Refusal(CONVERT_HANDLE* handle, const CONVERT_PICTURE* src, const CONVERT_PICTURE* dst)
{
    return Printed([&] { EXPECT_EQ(CONVERT_Process(handle, src, dst), -1); });
}

// An unsupported handle is still handed out, and refuses to work.
std::string CreationRefusal(int32_t srcFormat, int32_t dstFormat)
{
    const CONVERT_PARAM param{2, 2, srcFormat, dstFormat};
    // Starting from null shows that creation itself set the handle, although it returned -3.
    CONVERT_HANDLE* handle = nullptr;
    std::string line = Printed([&] { EXPECT_EQ(CONVERT_Create(&handle, &param), -3); });
    EXPECT_NE(handle, nullptr);
    // A complete record for both sides leaves the handle as the only cause for a refusal.
    Picture picture(YUV420P, 2, 2);
    const CONVERT_PICTURE record = picture.ForConverter();
    EXPECT_EQ(Refusal(handle, &record, &record), NO_HANDLE);
    // The refused handle still belongs to the caller and has to be released.
    EXPECT_EQ(CONVERT_Destroy(handle), 0);
    return line;
}

TEST(Converter, RefusesUnsupportedPairsByName)
{
    // The messages have no name of their own for BGR and RGBA, so a pair such as BGR to an
    // unsupported format is reported as "Unknown format" on that side.
    const auto name = [](const Format& format) {
        return std::string(format == BGR || format == RGBA ? "Unknown format" : format.name);
    };
    for (const Format& src : FORMATS) {
        for (const Format& dst : FORMATS) {
            if (Conversion{src, dst}.IsSupported())
                continue;
            EXPECT_EQ(CreationRefusal(src.code, dst.code),
                      "[Error: " + name(src) + " convert to " + name(dst) + " is not supported]\n");
        }
    }
}

TEST(Converter, RefusesUnknownFormatsSourceFirst)
{
    for (const int32_t unknown : {-2, 11, INT32_MAX}) {
        // With both codes unknown, the source is the one named, so it is looked at first. The
        // destination's message needs a known source, here RGB.
        EXPECT_EQ(CreationRefusal(unknown, unknown), "[Error: Unknown format as the source format is not supported]\n");
        EXPECT_EQ(CreationRefusal(RGB.code, unknown),
                  "[Error: Unknown format as the destation format is not supported]\n");
    }
}

TEST(Converter, RefusesASourceOfAnotherSize)
{
    Picture src(RGB, 4, 4);
    Picture dst(ARGB, 4, 4);
    // A copy taken before the calls shows at the end that a refused call wrote nothing, not even
    // into the padding.
    const Picture untouched = dst;
    const Converter converter = MakeConverter(src, dst);
    CONVERT_PICTURE from = src.ForConverter();
    const CONVERT_PICTURE to = dst.ForConverter();

    // With only the height wrong, the height is named. Once the width is wrong as well, the width
    // is named, so it is checked first. Both of these lines end without a line break, unlike the
    // other messages.
    from.height[0] = 2;
    EXPECT_EQ(Refusal(converter.get(), &from, &to), "[Error: Buffer Height is not equal init configuration]");
    from.width[0] = 2;
    EXPECT_EQ(Refusal(converter.get(), &from, &to), "[Error: Buffer Width is not equal init configuration]");
    EXPECT_TRUE(SameBytes(dst, untouched));
}

TEST(Converter, RefusesNullRecords)
{
    const CONVERT_PARAM param{2, 2, RGB.code, RGB.code};
    CONVERT_HANDLE* handle = nullptr;
    EXPECT_EQ(Printed([&] { EXPECT_EQ(CONVERT_Create(nullptr, &param), -1); }), NO_HANDLE);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(CONVERT_Create(&handle, nullptr), -1); }), "[Error: Parameter is empty]\n");
    // The call without parameters must leave the caller's pointer as it was.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(CONVERT_Destroy(nullptr), 0);

    Picture picture(RGB, 2, 2);
    const CONVERT_PICTURE record = picture.ForConverter();
    const Converter converter = MakeConverter(picture, picture);
    EXPECT_EQ(Refusal(nullptr, &record, &record), NO_HANDLE);
    EXPECT_EQ(Refusal(converter.get(), nullptr, &record), NO_BUFFER);
    EXPECT_EQ(Refusal(converter.get(), &record, nullptr), NO_BUFFER);
}

TEST(Converter, RefusesEveryNullPlaneThatIsNeeded)
{
    // The four pairs differ in their number of planes on each side, and the last one is a plain
    // copy.
    for (const Conversion& c : {Conversion{YUV420P, BGR}, {NV12, YUV420P}, {YUYV, NV21}, {ARGB, ARGB}}) {
        Picture src(c.src, 4, 4);
        Picture dst(c.dst, 4, 4, {}, c.DestinationUnit(), 2);
        const Picture untouched = dst;
        const Converter converter = MakeConverter(src, dst);
        // One index runs over the planes of both pictures. From YUV420P to BGR, 0 to 2 are planes
        // of the source and 3 is the one plane of the destination.
        for (int plane = 0; plane < c.src.planeCount + c.dst.planeCount; ++plane) {
            // Records are made anew in each turn, so exactly one plane is null at a time.
            CONVERT_PICTURE from = src.ForConverter();
            CONVERT_PICTURE to = dst.ForConverter();
            (plane < c.src.planeCount ? from.data[plane] : to.data[plane - c.src.planeCount]) = nullptr;
            EXPECT_EQ(Refusal(converter.get(), &from, &to), NO_BUFFER);
        }
        EXPECT_TRUE(SameBytes(dst, untouched));
    }
}

TEST(Converter, DoesNotPackSemiPlanarPicturesOverThemselves)
{
    for (const Format& format : {NV12, NV21}) {
        Picture src(format, 4, 4);
        const Picture untouched = src;
        // The YUYV picture only lends its format to the converter and may go at the end of this
        // statement.
        const Converter converter = MakeConverter(src, Picture(YUYV, 4, 4));
        const CONVERT_PICTURE from = src.ForConverter();
        // Overlap with either source plane, the luma or the chroma, has to be noticed, not just an
        // equal first pointer.
        for (uint8_t* plane : {from.data[0], from.data[1]}) {
            const CONVERT_PICTURE to{{plane}, {4}, {4}, {4}, 0};
            EXPECT_EQ(Refusal(converter.get(), &from, &to),
                      "[Error: Please use different Buffers for Input and Output]\n");
        }
        EXPECT_TRUE(SameBytes(src, untouched));
    }
}

} // namespace
} // namespace test
