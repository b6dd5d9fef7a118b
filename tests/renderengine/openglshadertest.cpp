// Each GLSL program against its formula, read back from the screen.
#include <algorithm>
#include <cmath>
#include <sstream>
#include "base/renderbase/openglrenderbase.h"
#include "renderengine/canvas.h"
#include "shaders/opengl/opengluniforms.h"

using namespace render;
using namespace test;

namespace {

constexpr int kWidth = 200, kHeight = 100, kPictureSize = 64;
constexpr uint32_t kUnreadSizes[4] = {};

// Scales x and y, and then moves them. No two of these commute, and none is its own transpose.
constexpr Mat4 Transform(float scale, float x, float y)
{
    return {{{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, 0.1f, 0}, {x, y, 0, 1}}};
}
constexpr Mat4 kModel = Transform(0.9f, 0.1f, 0), kView = Transform(0.5f, 0, 0.2f),
               kProjection = Transform(1.2f, -0.2f, -0.1f);

Vec4 Project(const Vec4& world)
{
    return MatMulVec4(kProjection, MatMulVec4(kView, world));
}

Vec4 Mirrored(const Vec3& p)
{
    return Project(MatMulVec4(kModel, {-p.x, p.y, p.z, 1}));
}

ExpectedPixel PixelAt(const Vec4& clip, Rgb color)
{
    return {static_cast<int>((1 + clip.x) * kWidth / 2), static_cast<int>((1 - clip.y) * kHeight / 2), color};
}

int ToByte(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// A picture whose colour tells where it was sampled.
Yuv GradientSample(uint32_t x, uint32_t y)
{
    return {static_cast<int>(90 + x), static_cast<int>(64 + 2 * x), static_cast<int>(64 + 2 * y)};
}

Rgb GradientAt(Vec2 at)
{
    // The centre of a luma sample lies half a pixel in, and that of a chroma sample a whole one.
    const double x = at.x * kPictureSize, row = at.y * kPictureSize;
    const double y = 1.16438355 * ((90 + x - 0.5) / 255 - 0.0625), u = (64 + 2 * (x - 1)) / 255 - 0.5,
                 v = (64 + 2 * (row - 1)) / 255 - 0.5;
    return {ToByte(y + 1.596 * v), ToByte(y - 0.391 * u - 0.813 * v), ToByte(y + 2.018 * u)};
}

// Draws points, each of which shows exactly what the program makes of one vertex.
class Programs : public testing::Test {
protected:
    static constexpr Rgb kBackground{40, 40, 40};
    static constexpr Vec3 kPositions[] = {{-0.8f, 0.7f, 0}, {0.6f, 0.4f, 0.5f}, {0.1f, -0.8f, -0.5f}};
    static constexpr Vec2 kTexCoords[] = {{0.1f, 0.2f}, {0.9f, 0.4f}, {0.4f, 0.85f}};
    static constexpr VerAndTexCoords kTexturedPoints{std::size(kPositions), kPositions, kTexCoords};

    Programs()
    {
        EXPECT_OK(canvas.Base().ClearScreen(kBackground.r, kBackground.g, kBackground.b, 255));
        const GLContextScope context(*RequireGLWinSys(canvas.Factory().m_pRenderBase));
        glPointSize(5);
    }

    void Use(SHADER_NAME eShaderName, const VerAndTexCoords& vertices)
    {
        shader = eShaderName;
        EXPECT_OK(pipeline.SetPipeline({.eShaderName = shader, .eGeometryType = GEOMETRY_POINTS}));
        EXPECT_OK(pipeline.SetVerAndTexCoords(shader, vertices));
    }

    int SetConstants(const void* data, uint32_t blocks)
    {
        return pipeline.SetConstData(shader, {data, kUnreadSizes, blocks});
    }

    // Without a picture, draws geometry.
    testing::AssertionResult Shows(const RenderImage* picture, const std::vector<ExpectedPixel>& pixels)
    {
        EXPECT_OK(picture ? pipeline.DrawImage(*picture) : pipeline.DrawGeometry());
        canvas.Present();
        return canvas.window.Shows(pixels) << "\n  with shader " << static_cast<int>(shader);
    }

    // Draws one point from a picture of one texel, whose four bytes are given from the highest down.
    testing::AssertionResult TurnsTexel(uint32_t texel, ImageFormat format, const Vec4& place, Rgb expected)
    {
        const RenderImage picture = MakePackedImage(format, reinterpret_cast<const uint8_t*>(&texel), 1, 1);
        return Shows(&picture, {PixelAt(place, expected)});
    }

    static std::vector<ExpectedPixel> GradientPoints(const std::function<Vec4(const Vec3&)>& place)
    {
        std::vector<ExpectedPixel> pixels;
        for (size_t i = 0; i < std::size(kPositions); ++i)
            pixels.push_back(PixelAt(place(kPositions[i]), GradientAt(kTexCoords[i])));
        return pixels;
    }

    Canvas canvas{RENDER_TYPE_OPENGL, kWidth, kHeight};
    CRenderPipelineDrawer pipeline{canvas.Factory().m_pRenderBase, RENDER_TYPE_OPENGL};
    SHADER_NAME shader = SHADER_NAME::None;
    const YuvPicture gradient{kPictureSize, kPictureSize, GradientSample};
};

TEST_F(Programs, VideoI420AndNV12ConvertAndTakeAMatrix)
{
    Use(SHADER_NAME::VideoI420, kTexturedPoints);
    ASSERT_OK(SetConstants(&kModel, 1));
    ASSERT_OK(SetConstants(&kView, 2)); // a wrong count sets nothing
    EXPECT_TRUE(Shows(&gradient.image, GradientPoints([](Vec3 p) { return MatMulVec4(kModel, {p.x, p.y, p.z, 1}); })));

    constexpr uint32_t kStride = kPictureSize + 2; // rows that are not aligned to four bytes
    std::vector<uint8_t> chroma(kStride * kPictureSize / 2);
    for (uint32_t y = 0; y < kPictureSize; y += 2) {
        for (uint32_t x = 0; x < kPictureSize; x += 2) {
            chroma[y / 2 * kStride + x] = GradientSample(x, y).u;
            chroma[y / 2 * kStride + x + 1] = GradientSample(x, y).v;
        }
    }
    RenderImage nv12 = gradient.image;
    nv12.eImageFormat = IMAGE_FORMAT_NV12;
    nv12.pData[1] = chroma.data();
    nv12.pData[2] = nullptr;
    nv12.uWidth[1] = kPictureSize;
    nv12.uWidthStride[1] = kStride;
    Use(SHADER_NAME::VideoNV12, kTexturedPoints);
    ASSERT_OK(SetConstants(&kView, 1));
    EXPECT_TRUE(Shows(&nv12, GradientPoints([](Vec3 p) { return MatMulVec4(kView, {p.x, p.y, p.z, 1}); })));
}

TEST_F(Programs, OneTextureIsPassedOnExchangedOrTakenForCoverage)
{
    constexpr RenderColor kTint{240, 140, 40, 0}; // its own alpha does not count
    constexpr VerAndTexCoords kPoint{1, kPositions, kTexCoords};
    constexpr Vec4 kPlace{kPositions[0].x, kPositions[0].y, 0, 1};

    Use(SHADER_NAME::VideoRGB, kPoint);
    ASSERT_OK(SetConstants(&kView, 1));
    EXPECT_TRUE(TurnsTexel(0x80'00'78'C8, IMAGE_FORMAT_RGB32, MatMulVec4(kView, kPlace), {120, 80, 20}));

    Use(SHADER_NAME::Bitmap_BGRA8, kPoint);
    EXPECT_TRUE(TurnsTexel(0x80'00'78'C8, IMAGE_FORMAT_BGRA, kPlace, {20, 80, 120}));

    Use(SHADER_NAME::Text, {1, kPositions, kTexCoords, &kTint});
    EXPECT_TRUE(TurnsTexel(0x40, IMAGE_FORMAT_GRAY8, kPlace, {90, 65, 40}));
}

TEST_F(Programs, ColorAdjustWorksInHsv)
{
    Use(SHADER_NAME::ColorAdjust, {1, kPositions, kTexCoords});
    EXPECT_EQ(SetConstants(&kView, 1), RENDER_ERR_INVALID_PARAM); // but the matrix is set
    const Vec4 place = MatMulVec4(kView, {kPositions[0].x, kPositions[0].y, 0, 1});

    // The texel is BGRA for (200, 125, 100): hue 1/24, saturation 1/2. Halfway up a ramp of hue stays halfway, while a
    // quarter is smoothed to 5/32. The result is BGRA again, so the screen shows it from right to left.
    const struct {
        ColorAdjustConstData adjustment;
        Rgb shown;
    } cases[] = {
        {{0, 1, 0, 0}, {100, 116, 200}},
        {{-0.5f, 1, 0, 0}, {50, 58, 100}},
        {{1, 1, 3, 0}, {0, 40, 255}}, // value and saturation stop at 1
        {{0, 0.5f, 0, 0}, {114, 122, 164}},
        {{0, 1, -1, 0}, {200, 200, 200}},
        {{0, 1, 0, -1.0f / 3}, {200, 100, 116}},
        {{0, 1, 0, 1 + 1.0f / 24}, {100, 150, 200}},
    };
    for (const auto& [adjustment, shown] : cases) {
        ASSERT_OK(SetConstants(&adjustment, 4));
        EXPECT_TRUE(TurnsTexel(0x00'C8'7D'64, IMAGE_FORMAT_BGRA, place, shown));
    }
}

TEST_F(Programs, MeshesAreMirroredAndProjected)
{
    const SceneConstData scene{&kModel, &kView, &kProjection};
    Use(SHADER_NAME::Mesh3D, kTexturedPoints);
    EXPECT_EQ(SetConstants(&scene, 1), RENDER_ERR_INVALID_PARAM);
    ASSERT_OK(SetConstants(&scene, 3));
    EXPECT_TRUE(Shows(&gradient.image, GradientPoints(Mirrored)));

    // Moved, so that the frame before cannot pass for this one.
    const FisheyeConstData block{0, 0, 0, 0, 0, 0, Transform(0.9f, 0.5f, 0), kView, kProjection};
    Use(SHADER_NAME::Mesh3DVec3, kTexturedPoints);
    EXPECT_EQ(SetConstants(&block, 3), RENDER_ERR_INVALID_PARAM);
    ASSERT_OK(SetConstants(&block, 1));
    EXPECT_TRUE(Shows(&gradient.image, GradientPoints([&](Vec3 p) {
        return Project(MatMulVec4(block.model, {-p.x, p.y, p.z, 1}));
    })));
}

TEST_F(Programs, FisheyesDewarpAndAreBlackBeyondTheLens)
{
    constexpr FisheyeConstData kLens{200, 160, 2.4f, 90, 85, 60, kModel, kView, kProjection};
    const auto seen = [&](const Vec4& p, double height) {
        if (height < std::cos(kLens.videoAngle / 2))
            return kBlack;
        const float offAxis = std::hypot(p.x, p.z);
        const float radius = 2 * kLens.videoR / kLens.videoAngle * std::atan2(offAxis, p.y);
        const float scale = offAxis > 0 ? radius / offAxis : 0;
        return GradientAt(
            {(kLens.videoU0 + scale * p.x) / kLens.videoWidth, (kLens.videoV0 - scale * p.z) / kLens.videoHeight});
    };
    // On the axis, two within the lens, one that only the stereographic program sees, and one that neither does.
    constexpr Vec3 kRays[] = {{0, 1, 0}, {0.6f, 0.7f, -0.4f}, {-0.4f, 0.5f, 0.3f}, {0.3f, 0.3f, -0.2f}, {0, -0.6f, 0}};

    std::vector<ExpectedPixel> plain, stereographic;
    for (const auto& [x, y, z] : kRays) {
        const Vec4 turned = MatMulVec4(kModel, {x, y, z, 1});
        plain.push_back(PixelAt(Project(turned), seen({x, y, z, 1}, y)));
        stereographic.push_back(PixelAt(Project({2 * x / (1 - z), 2 * y / (1 - z), 1, 1}), seen(turned, 2 * turned.y)));
    }
    stereographic.erase(stereographic.begin()); // the axis is projected out of the window

    for (const auto& [name, pixels] :
         {std::pair{SHADER_NAME::FisheyeAR, plain}, {SHADER_NAME::FisheyeARStereo, stereographic}}) {
        Use(name, {std::size(kRays), kRays});
        ASSERT_OK(SetConstants(&kLens, 1));
        EXPECT_TRUE(Shows(&gradient.image, pixels));
    }
}

namespace hue {

// Hue in turns, saturation and value, by the usual conversion of a pixel.
struct Hsv {
    double h, s, v;
};

Hsv Of(Rgb color)
{
    const double r = color.r / 255.0, g = color.g / 255.0, b = color.b / 255.0;
    const double max = std::max({r, g, b}), chroma = max - std::min({r, g, b});
    double sixths = 0;
    if (chroma > 0 && max == r)
        sixths = std::fmod((g - b) / chroma + 6, 6);
    else if (chroma > 0 && max == g)
        sixths = (b - r) / chroma + 2;
    else if (chroma > 0)
        sixths = (r - g) / chroma + 4;
    return {sixths / 6, max > 0 ? chroma / max : 0, max};
}

// Steps 0, 3, 6 and 9 are blue, green, yellow and red, with hues of 4, 2, 1 and 0 sixths.
constexpr Rgb kAnchors[] = {kBlue, kGreen, {255, 255, 0}, kRed};
constexpr double kAnchorHues[] = {4.0 / 6, 2.0 / 6, 1.0 / 6, 0};
// A byte either way in the channels that saturation and value are read from.
constexpr double kTolerance = 2.0 / 255;

// Whether the pixels of the ten steps are what they promise: the anchors exactly, and each step between them a hue
// between its anchors' and below the step before, with a saturation and a value that are short of full by as much as
// its hue has moved from the anchor before: a third of the way to the next anchor's hue, or two thirds.
bool AreTheSteps(const std::vector<Rgb>& pixels, std::ostream& why)
{
    bool all = true;
    for (size_t step = 0; step < pixels.size(); ++step) {
        const Hsv seen = Of(pixels[step]);
        const size_t anchor = step / 3, between = step % 3;
        bool right = false;
        if (between == 0) {
            right = pixels[step] == kAnchors[anchor];
        } else {
            const double from = kAnchorHues[anchor], to = kAnchorHues[anchor + 1];
            const double shortOfFull = (from - to) * static_cast<double>(between) / 3;
            right = seen.h < from && seen.h > to && seen.h < Of(pixels[step - 1]).h &&
                    std::abs(seen.s - (1 - shortOfFull)) <= kTolerance &&
                    std::abs(seen.v - (1 - shortOfFull)) <= kTolerance;
        }
        why << "\n  step " << step << ": " << pixels[step] << ", hue " << seen.h * 360 << " degrees, saturation "
            << seen.s << ", value " << seen.v << (right ? "" : "  <- wrong");
        all = all && right;
    }
    return all;
}

} // namespace hue

TEST_F(Programs, PointsTakeTheColourOfTheirHueStep)
{
    constexpr int kSteps = 10;
    std::vector<Vec4> points;
    std::vector<ExpectedPixel> places;
    for (int i = 0; i < kSteps; ++i) {
        const auto step = static_cast<float>(i);
        points.push_back({step / 5 - 1, step / 10, 0, step});
        places.push_back(PixelAt(Mirrored(points.back().xyz()), {}));
    }
    const SceneConstData scene{&kModel, &kView, &kProjection};
    Use(SHADER_NAME::Point3D, {.uVerNum = kSteps, .pVerticesPoint = points.data()});
    ASSERT_OK(SetConstants(&scene, 3));
    EXPECT_OK(pipeline.DrawGeometry());
    canvas.Present();
    std::ostringstream why;
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        std::vector<Rgb> pixels;
        for (const ExpectedPixel& place : places)
            pixels.push_back(picture.At(place.x, place.y));
        why.str("");
        return hue::AreTheSteps(pixels, why);
    })) << why.str();
}

TEST_F(Programs, GeometryBlendsItsColoursAlongLinesOfAWidth)
{
    constexpr Vec3 kCorners[] = {{-0.8f, 0.6f, 0}, {0.8f, 0.6f, 0}, {-0.8f, -0.6f, 0}};
    constexpr RenderColor kColors[] = {ToColor(kRed), ToColor(kBlue), ToColor(kRed)};
    const auto draw = [&](DrawerGeometryType type, uint32_t width) {
        Use(SHADER_NAME::Geometry, {.uVerNum = 3, .pVertices = kCorners, .pVerticesColor = kColors});
        EXPECT_OK(pipeline.SetPipeline({.eShaderName = shader, .eGeometryType = type}));
        EXPECT_OK(pipeline.DrawGeometry(width));
        canvas.Present();
    };
    draw(GEOMETRY_LINE_LIST, 6);
    EXPECT_TRUE(canvas.window.Shows({{100, 22, {127, 0, 128}}, {100, 24, kBackground}, {20, 50, kBackground}}));
    draw(GEOMETRY_LINE_STRIP, 0); // closed, and as wide as before
    EXPECT_TRUE(canvas.window.Shows({{22, 50, kRed}, {50, 40, kBackground}}));
    draw(DrawerGeometryType{6}, 0);
    EXPECT_TRUE(canvas.window.Shows({{180, 20, kBlue}, {100, 20, kBackground}}));
}

TEST_F(Programs, WhatDoesNotFitAProgramIsRefusedAndLeavesItsVertices)
{
    for (const SHADER_NAME missing : {SHADER_NAME::KeepInput, SHADER_NAME::Mask}) {
        ASSERT_OK(pipeline.SetPipeline({.eShaderName = missing}));
        EXPECT_EQ(pipeline.SetVerAndTexCoords(missing, kTexturedPoints), RENDER_ERR_SHADER);
    }

    Use(SHADER_NAME::Bitmap_BGRA8, kTexturedPoints);
    EXPECT_EQ(SetConstants(&kModel, 1), RENDER_ERR_UNSUPPORTED);
    EXPECT_EQ(pipeline.SetConstData(shader, {&kModel, nullptr, 1}), RENDER_ERR_NULL);
    EXPECT_EQ(pipeline.SetVerAndTexCoords(shader, {0, kPositions, kTexCoords}), RENDER_ERR_NULL);
    EXPECT_EQ(pipeline.SetVerAndTexCoords(shader, {1, kPositions}), RENDER_ERR_RESOURCE);
    EXPECT_EQ(pipeline.DrawImage(gradient.image), RENDER_ERR_TEXTURE_LAYOUT);
    EXPECT_TRUE(TurnsTexel(0xFF'00'FF'00, IMAGE_FORMAT_BGRA, {kPositions[2].x, kPositions[2].y, 0, 1}, kGreen));
}

} // namespace
