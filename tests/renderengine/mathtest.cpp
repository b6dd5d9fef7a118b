// The engine's arithmetic, against worked numbers.
#include <climits>
#include <cmath>
#include <gmock/gmock.h>
#include "base/renderbase/snapshotcache.h"
#include "characterdraw/textlayout.h"
#include "colortransform.h"
#include "elementdrawer/shapes.h"
#include "recordchecks.h"

using namespace render;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Feeds the engine's plain functions small inputs whose results can be worked out by hand, with no
// window or graphics device. It covers outlines and dashes, text decoding and wrapping, matrices,
// colour constants, snapshot packing and the comparisons behind cached geometry. PrintTo and the
// matchers serve the failure messages and allow for float rounding. Inputs at the ends of the int
// range are there because differences between them do not fit in an int.
void PrintTo(const RenderPoint2D_& point, std::ostream* out)
{
    *out << '(' << point.x << ", " << point.y << ')';
}

namespace {

// Compares x and y only; a z is not looked at.
MATCHER_P2(IsAt, x, y, "")
{
    *result_listener << arg.x << ", " << arg.y;
    return std::abs(arg.x - x) < 1e-5 && std::abs(arg.y - y) < 1e-5;
}

TEST(Shapes, ArrowWingsLieThirtyDegreesOffTheWayBack)
{
    // A head of 10 reaches 10 * cos 30 = 8.66 back from the tip, so 91.34 becomes 91 and 8.66
    // becomes 8. The step of 5 to the side comes out as 4. The last case spans the whole int
    // range, whose length overflows an int.
    const struct {
        RenderPoint2D_ from, tip, first, second;
    } cases[] = {
        {{0, 0}, {100, 0}, {91, 4}, {91, -4}},
        {{100, 0}, {0, 0}, {8, -4}, {8, 4}},
        {{0, 0}, {0, 100}, {-4, 91}, {4, 91}},
        {{INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX - 9, 4}, {INT_MAX - 9, -4}},
    };
    RenderPoint2D_ head[ARROW_POINT_SIZE];
    for (const auto& [from, tip, first, second] : cases) {
        ASSERT_TRUE(GetArrowPoints(from, tip, head, 10));
        EXPECT_THAT(head, ElementsAre(first, tip, second));
    }
    // Two equal points give no direction to turn the wings from.
    EXPECT_FALSE(GetArrowPoints({5, 5}, {5, 5}, head, 10));
}

TEST(Shapes, SegmentIsABodyWithPointedCaps)
{
    // Pixel (0, 0) maps to (-1, 1) and (100, 0) to (0, 1), with y pointing up.
    const DeviceMapping toDevice(200, 200);
    std::vector<Vec3> vertices;
    // A segment without length adds nothing: the twelve vertices below all belong to the second
    // one, two triangles for the body and one for each cap.
    AppendSegment(toDevice({7, 7}), toDevice({7, 7}), {0.02f, 0.02f}, vertices);
    AppendSegment(toDevice({0, 0}), toDevice({100, 0}), {0.02f, 0.02f}, vertices);
    EXPECT_THAT(vertices, ElementsAre(IsAt(-1, 1.02), IsAt(-1, 0.98), IsAt(0, 1.02), IsAt(-1, 0.98), IsAt(0, 1.02),
                                      IsAt(0, 0.98), IsAt(-1, 1.02), IsAt(-1, 0.98), IsAt(-1.02, 1), IsAt(0, 0.98),
                                      IsAt(0, 1.02), IsAt(0.02, 1)));
}

TEST(Shapes, DashesFollowTheRateAndThePeriod)
{
    // A dash lasts rate * period / 2 and starts once a period: 1 and 10 give 5 on and 5 off, while
    // 0.5 gives 2.5, rounded to 3. A dash that would end exactly at the end of the line is left
    // out, as at 25, but appears at 26. A line shorter than the period is one solid dash.
    const struct {
        int length;
        DottedAttr attr;
        std::vector<std::pair<int, int>> dashes;
    } cases[] = {
        {25, {1, 10}, {{0, 5}, {10, 15}}},
        {26, {1, 10}, {{0, 5}, {10, 15}, {20, 25}}},
        {9, {1, 10}, {{0, 9}}},
        {10, {1, 10}, {{0, 5}}},
        {3, {1, 1}, {{0, 0}, {1, 1}, {2, 2}}},
        {30, {0.5f, 10}, {{0, 3}, {10, 13}, {20, 23}}},
        {0, {1, 10}, {}},
    };
    for (const auto& [length, attr, expected] : cases) {
        std::vector<RenderPointSolid> dashes;
        // The 100 is the largest number of dashes allowed. No dashes at all still counts as
        // success.
        ASSERT_TRUE(MakeDashes({0, 0}, {length, 0}, attr, 100, dashes));
        std::vector<std::pair<int, int>> spans;
        for (const RenderPointSolid& dash : dashes)
            spans.emplace_back(dash.start.x, dash.end.x);
        EXPECT_EQ(spans, expected) << length;
    }
}

TEST(Shapes, ExtremeValuesStayDefinedAndBounded)
{
    const RenderPoint2D_ low{INT_MIN, INT_MIN}, high{INT_MAX, INT_MAX};
    std::vector<RenderPointSolid> dashes;
    // Either the period is 0, the count far exceeds 1000, or the rate is not a finite positive
    // number.
    for (const DottedAttr attr : {DottedAttr{1, 0}, {1, 1}, {NAN, UINT_MAX}, {-1, UINT_MAX}, {INFINITY, UINT_MAX}})
        EXPECT_FALSE(MakeDashes(low, high, attr, 1000, dashes));
    // A huge rate alone is accepted: the line is about 6.1 billion long, so a period of 2^30 needs
    // only a few dashes.
    EXPECT_TRUE(MakeDashes(low, high, {1e30f, 1u << 30}, 1000, dashes));

    std::vector<RenderPoint2D_> outline;
    MakeEllipseOutline({low.x, low.y, high.x, high.y}, outline);
    EXPECT_EQ(outline.front().x, INT_MAX);
}

TEST(Shapes, EllipseRimStartsOnTheRightAndTurnsDownwards)
{
    std::vector<Vec3> fan;
    MakeEllipseFan({0, 0, 100, 50}, {200, 100}, fan);
    // The centre and 360 rim points, one a degree. Entry 91 is thus a quarter turn on, at the
    // bottom of the ellipse.
    ASSERT_EQ(fan.size(), 361u);
    EXPECT_THAT((std::array{fan[0], fan[1], fan[91]}), ElementsAre(IsAt(-0.5, 0.5), IsAt(0, 0.5), IsAt(-0.5, 0)));

    std::vector<RenderPoint2D_> outline;
    MakeEllipseOutline({0, 0, 101, 50}, outline);
    // The outline has no centre, but repeats its first point at the end to close itself.
    ASSERT_EQ(outline.size(), 361u);
    // The width of 101 halves to 50, so the rim reaches x = 100 and not 101.
    EXPECT_THAT((std::array{outline[0], outline[90], outline[360]}),
                ElementsAreArray<RenderPoint2D_>({{100, 25}, {50, 50}, {100, 25}}));
}

TEST(TextLayout, DecodesWhatItCanAndNeverReadsPastTheEnd)
{
    // Decoding stops at the first bad sequence: the cut one at the end is dropped, and after the
    // overlong C0 80 even the valid z is lost. Results are capped at 499 units.
    const std::pair<std::string, std::u16string> cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD", u"a\u00E9\u4E2D"},
        {"a\xE4\xB8", u"a"},
        {"a\xC0\x80z", u"a"},
        {std::string(499, 'x'), std::u16string(499, u'x')},
        {std::string(600, 'x'), std::u16string(499, u'x')},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(Utf8ToUtf16(text), decoded);
    // Empty parts are kept, also the one after a final separator.
    EXPECT_THAT(SplitString("a\n\nb\n", '\n'), ElementsAre("a", "", "b", ""));
}

TEST(TextLayout, WrapsGreedilyAndDropsWhatCannotFit)
{
    std::vector<std::u16string> lines;
    // Three letters of 30 fit into 100, and the returned 90 is the width of the widest line.
    EXPECT_EQ(WrapLine(u"ABCDEFG", {.width = 210, .charWidths = std::vector(7, 30)}, 100, lines), 90);
    // W is wider than the limit and is dropped, but it still ends the line, so a and b stand
    // apart.
    EXPECT_EQ(WrapLine(u"aWb", {.width = 140, .charWidths = {10, 120, 10}}, 100, lines), 10);
    // Without character widths there is nothing to wrap by, and the text stays whole. The lines of
    // all three calls collect in the same vector.
    EXPECT_EQ(WrapLine(u"unmeasured", {}, 1, lines), 0);
    EXPECT_THAT(lines, ElementsAre(u"ABC", u"DEF", u"G", u"a", u"b", u"unmeasured"));
}

// The tolerance is needed because the cosine of a float quarter turn is not exactly 0.
MATCHER_P(IsVector, expected, "")
{
    *result_listener << arg.x << ", " << arg.y << ", " << arg.z << ", " << arg.w;
    return std::abs(arg.x - expected.x) < 1e-6 && std::abs(arg.y - expected.y) < 1e-6 &&
           std::abs(arg.z - expected.z) < 1e-6 && std::abs(arg.w - expected.w) < 1e-6;
}

TEST(Matrices, RotationTurnsCounterClockwiseAfterTheGivenMatrix)
{
    constexpr float kQuarter = 1.57079633f;
    constexpr Vec4 kPoint{0.5f, -2, 3, 1};
    EXPECT_THAT(MatMulVec4(DiagonalMat4(1), kPoint), IsVector(kPoint));
    // The last component is scaled too, from 1 to 2.
    EXPECT_THAT(MatMulVec4(DiagonalMat4(2), kPoint), IsVector(Vec4{1, -4, 6, 2}));

    const Mat4 aboutZ = RotateMat4(DiagonalMat4(1), kQuarter, {0, 0, 5}); // the axis need not be a unit
    EXPECT_THAT(MatMulVec4(aboutZ, {1, 0, 0, 0}), IsVector(Vec4{0, 1, 0, 0}));
    EXPECT_THAT(MatMulVec4(aboutZ, {0, 1, 0, 0}), IsVector(Vec4{-1, 0, 0, 0}));
    EXPECT_THAT(MatMulVec4(RotateMat4(DiagonalMat4(1), kQuarter, {1, 0, 0}), {0, 1, 0, 0}), IsVector(Vec4{0, 0, 1, 0}));

    // The rotation comes first and the given matrix, here a stretch along x and a move, after it.
    const Mat4 stretchAndMove{{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}}};
    // The point (1, 0) turns to (0, 1), keeps that under the stretch and moves to (3, 5). In the
    // opposite order it would end at (-4, 5).
    const Mat4 turned = RotateMat4(stretchAndMove, kQuarter, {0, 0, 1});
    EXPECT_THAT(MatMulVec4(turned, {1, 0, 0, 1}), IsVector(Vec4{3, 5, 5, 1}));
    EXPECT_THAT(MatMulVec4(turned, {0, 1, 0, 1}), IsVector(Vec4{1, 4, 5, 1}));
}

TEST(ColorTransform, GamutMatrixIsThatOfTheStandard)
{
    // ITU-R BT.2087, from BT.709 to BT.2020.
    constexpr float kExpected[3][3] = {
        {0.6274f, 0.3293f, 0.0433f}, {0.0691f, 0.9195f, 0.0114f}, {0.0164f, 0.0880f, 0.8956f}};
    const Mat4 gamut = MakeGamutMatrix(PRIMARIES_BT709, PRIMARIES_BT2020);
    // Each row adds up to 1, so equal red, green and blue stay equal.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_THAT((std::array{gamut[i].x, gamut[i].y, gamut[i].z}),
                    testing::Pointwise(testing::FloatNear(2e-4f), kExpected[i]));
    // Unknown primaries give the identity instead of a failure.
    EXPECT_EQ(MakeGamutMatrix(static_cast<ColorPrimaries>(7), PRIMARIES_BT709)[0].xyz(), (Vec3{1, 0, 0}));
}

TEST(ColorTransform, OffsetsFollowTheBitsAndLuminanceTheTransfer)
{
    // Direct3D 11 wants constant buffers in multiples of 16 bytes, and 208 is 13 * 16.
    static_assert(sizeof(ColorTransformConstData) == 208);
    const struct {
        int bits;
        ColorTransfer transfer;
        float black, neutral, luminance;
    } cases[] = {
        {8, TRANSFER_SRGB, 16 / 255.0f, 128 / 255.0f, 10},
        {10, TRANSFER_PQ, 64 / 1023.0f, 512 / 1023.0f, 0.1f},
        {12, TRANSFER_HLG, 256 / 4095.0f, 2048 / 4095.0f, 1},
        {7, TRANSFER_UNKNOWN, 0.0625f, 0.5f, 10},
    };
    // Black is 16 and neutral 128 at eight bits, doubled for each further bit: ten bits give 64
    // and 512 out of 1023. An unsupported depth such as 7 falls back to 1/16 and 1/2.
    for (const auto& [bits, transfer, black, neutral, luminance] : cases) {
        const auto data =
            MakeColorTransformConstData({PRIMARIES_BT709, transfer, MATRIX_BT709, 0}, PRIMARIES_BT709, 1000, bits);
        // The offsets are stored negated, so that adding them takes the black or neutral level
        // away.
        EXPECT_FLOAT_EQ(data.transform.WhitePoint[0].w, -black);
        EXPECT_FLOAT_EQ(data.transform.WhitePoint[2].w, -neutral);
        EXPECT_FLOAT_EQ(data.constants.LuminanceScale, luminance);
    }
}

TEST(SnapshotCache, PacksTenBitPlanesOfAnOddSizeIntoBytes)
{
    // Luma rows hold three samples and one of padding, 0xEE, but the last row ends without it, so
    // a copy of whole strides would read past the array. Samples lose two bits: 1023 becomes 255
    // and 8 becomes 2. The oversized 65535 also ends as 255.
    uint16_t luma[] = {1023, 4, 65535, 0xEE, 8, 12, 16, 0xEE, 20, 24, 28}, u[] = {40, 44, 48, 52},
             v[] = {80, 84, 88, 92};
    RenderImage picture{};
    picture.BitDepth = BIT_DEPTH_10;
    int plane = 0;
    for (uint16_t* samples : {luma, u, v}) {
        picture.pData[plane] = reinterpret_cast<uint8_t*>(samples);
        // Chroma halves round up, so a side of 3 needs 2 samples.
        picture.uWidth[plane] = picture.uHeight[plane] = plane == 0 ? 3 : 2;
        picture.uWidthStride[plane] = plane == 0 ? 8 : 4;
        ++plane;
    }

    CSnapshotCache cache;
    EXPECT_EQ(cache.Get(), nullptr);
    ASSERT_TRUE(cache.StorePlanar(picture));
    picture.eImageFormat = IMAGE_FORMAT_NV12;
    // The refused picture leaves the stored one as it was, which the bytes below confirm.
    EXPECT_FALSE(cache.StorePlanar(picture));
    // The planes follow each other without gaps, 9 + 4 + 4 = 17 bytes.
    EXPECT_THAT(std::vector(cache.Get()->pData[0], cache.Get()->pData[2] + 4),
                ElementsAre(255, 1, 255, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 20, 21, 22, 23));
}

TEST(RecordChecks, CompareWhatCachedGeometryDependsOn)
{
    EXPECT_FALSE(IsRectValid({0, 0, 0, 10}));
    EXPECT_TRUE(IsRectInWindow({0, 0, 640, 480}, 640, 480));
    EXPECT_FALSE(IsRectInWindow({0, 0, 641, 480}, 640, 480));
    EXPECT_FALSE(IsRectInWindow({-5, 0, 640, 481}, 640, 480));

    // The fourth component does not count as a difference.
    EXPECT_FALSE((RenderColor{1, 2, 3, 4} != RenderColor{1, 2, 3, 200}));
    EXPECT_TRUE((RenderColor{1, 2, 3, 4} != RenderColor{1, 2, 4, 4}));
    // NaN differs even from itself, so geometry cached under such a rate is never taken as
    // current.
    EXPECT_TRUE((DottedAttr{NAN, 10} != DottedAttr{NAN, 10}));
    EXPECT_TRUE((DottedAttr{1.0f, 10} != DottedAttr{1.0f, 11}));

    const RenderRect zero{}, some{0, 0, 0, 1};
    EXPECT_FALSE(OptionalRecordsDiffer<RenderRect>(nullptr, nullptr));
    // A missing record equals one that is all zeros, so passing null after zeros is no change.
    EXPECT_FALSE(OptionalRecordsDiffer<RenderRect>(nullptr, &zero));
    EXPECT_TRUE(OptionalRecordsDiffer<RenderRect>(&some, nullptr));
    EXPECT_FALSE(OptionalRecordsDiffer(&some, &some));
}

} // namespace
