// What only the Direct3D 11 back end does: colour management, decoded pictures, anti-aliasing and the mask.
#include <cmath>
#include "base/drawer/d3d11gpures.h"
#include "characterdraw/glyphatlas.h"
#include "characterdraw/imp/ftcharacterengine.h"
#include "elementdrawer/imp/elementdrawregularimp.h"
#include "shaders/d3d11/d3d11vertices.h"
#include "renderengine/d3d11standins.h"

using namespace render;
using namespace test;

namespace {

using Triple = std::array<double, 3>;

constexpr ColorFormat kHdr10{PRIMARIES_BT2020, TRANSFER_PQ, MATRIX_BT2020, 0};
constexpr ColorFormat kHlg{PRIMARIES_BT2020, TRANSFER_HLG, MATRIX_BT2020, 0};
// All values differ, so a field that lands in the wrong place shows.
constexpr HDRExtraInfo kMastering{{1, 2}, {3, 4}, {5, 6}, {7, 8}, 1000, 50, 900, 400};
constexpr auto kSrgbSpace = DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709,
               kPqSpace = DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020;

// The colour pipeline, written out once more in double precision.
namespace model {

// The constants of the PQ curve. Since c1 is 1 + c3 - c2, a signal of 1 decodes to exactly 1,
// which ToLinear scales to 10000 cd/m2.
constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 32, c1 = 3424.0 / 4096, c2 = 2413.0 / 128, c3 = 2392.0 / 128;

Triple Each(Triple rgb, auto function)
{
    return {function(rgb[0]), function(rgb[1]), function(rgb[2])};
}

// Cuts negative results to 0. Colours outside the target's range would otherwise reach std::pow
// with a negative base and come out as NaN.
Triple Times(const std::array<Triple, 3>& matrix, Triple v)
{
    const auto row = [&](int i) {
        return std::max(0.0, matrix[i][0] * v[0] + matrix[i][1] * v[1] + matrix[i][2] * v[2]);
    };
    return {row(0), row(1), row(2)};
}

Triple ToRgb(Yuv color, ImageBitDepth depth, ColorMatrix matrix)
{
    // A 10-bit sample counts as the top bits of a 16-bit word, so its unit is 64 / 65535. The
    // offsets stay those of 8 bits: black, code 64, gives 0.0625 against 0.0627, a hair below
    // zero, and neutral chroma is slightly off zero too.
    const double unit = depth == BIT_DEPTH_10 ? 64 / 65535.0 : 1 / 255.0, y = 1.164384;
    const Triple centred{color.y * unit - 16 / 255.0, color.u * unit - 128 / 255.0, color.v * unit - 128 / 255.0};
    // Each matrix has a row for each of red, green and blue, and a column for each of Y, U and V.
    // Any matrix but BT.709 and BT.2020 is taken as BT.601.
    if (matrix == MATRIX_BT709)
        return Times({{{y, 0, 1.792741}, {y, -0.213249, -0.532909}, {y, 2.112402, 0}}}, centred);
    if (matrix == MATRIX_BT2020)
        return Times({{{y, 0, 1.678674}, {y, -0.127007, -0.440988}, {y, 2.141772, 0}}}, centred);
    return Times({{{y, 0, 1.596027}, {y, -0.391762, -0.812968}, {y, 2.017232, 0}}}, centred);
}

// The unit of the result depends on the transfer: cd/m2 for PQ, scene light times a gain for HLG,
// and 0 to 1 for the plain powers. LuminanceScale evens out the first two.
Triple ToLinear(Triple rgb, ColorTransfer transfer)
{
    if (transfer == TRANSFER_PQ)
        return Each(rgb, [](double v) {
            const double p = std::pow(v, 1 / m2);
            return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
        });
    if (transfer == TRANSFER_HLG) {
        // The two branches meet at the knee: a signal of 0.5 gives 1 from the square, and 0.7153 +
        // 0.2847 = 1 from the exponential.
        rgb = Each(
            rgb, [](double v) { return v <= 0.5 ? 4 * v * v : std::exp((v - 0.55991073) / 0.17883277) + 0.28466892; });
        // One gain, taken from the luminance of all three channels, multiplies each of them. A
        // power for each channel on its own would shift the hue.
        const double gain = std::pow(2000 * (0.2627 * rgb[0] + 0.678 * rgb[1] + 0.0593 * rgb[2]), 0.2);
        return Each(rgb, [=](double v) { return v * gain; });
    }
    // Whatever is not listed, sRGB among it, decodes with a plain power of 2.2, without the linear
    // piece near black.
    const double gamma = transfer == TRANSFER_LINEAR     ? 1
                         : transfer == TRANSFER_GAMMA_28 ? 2.8
                         : transfer == TRANSFER_BT709    ? 1 / 0.45
                                                         : 2.2;
    return Each(rgb, [=](double v) { return std::pow(v, gamma); });
}

// The filmic tone curve, with the strengths of its shoulder (a), linear part (b), linear angle (c) and toe (d), and the
// toe's numerator (e) and denominator (f).
double Hable(double x)
{
    // The subtraction of e / f makes the curve start at 0: for x = 0 the fraction is d * e / (d *
    // f), which is the same value.
    constexpr double a = 0.15, b = 0.50, c = 0.10, d = 0.20, e = 0.02, f = 0.30;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}

// The tone map takes the display's peak luminance, 100 cd/m2 for an SDR display and 10000 for PQ, as a share of the
// signal's reference white, which is 10000 cd/m2 for PQ and 1000 for HLG, and maps a scaled 11.2 to white.
constexpr double kSdrPeak = 100, kPqPeak = 10000, kPqReference = 10000, kHlgReference = 1000, kHableWhite = 11.2;

// Gives 0.01 for PQ on an SDR display, 0.1 for HLG there and 10 for HLG on a PQ display. Every
// transfer but PQ gets the HLG reference, so call it for these two only.
double LuminanceScale(double displayPeak, ColorTransfer transfer)
{
    return displayPeak / (transfer == TRANSFER_PQ ? kPqReference : kHlgReference);
}

Rgb Quantise(Triple rgb)
{
    const auto level = [](double v) { return static_cast<int>(std::lround(255 * std::clamp(v, 0.0, 1.0))); };
    return {level(rgb[0]), level(rgb[1]), level(rgb[2])};
}

// The steps must keep this order. The primaries can be converted only in linear light, the tone
// map needs the converted values, and the display's gamma comes last. A picture of unknown
// transfer skips them all and shows the plain result of its YUV matrix.
Rgb OnSrgbDisplay(Yuv color, ImageBitDepth depth, ColorFormat format)
{
    Triple rgb = ToRgb(color, depth, format.matrix);
    if (format.transfer == TRANSFER_UNKNOWN)
        return Quantise(rgb);
    rgb = ToLinear(rgb, format.transfer);
    // Each row adds up to about 1, so white and greys stay as they are.
    if (format.primaries == PRIMARIES_BT2020)
        rgb = Times({{{1.6605, -0.5876, -0.0728}, {-0.1246, 1.1329, -0.0083}, {-0.0182, -0.1006, 1.1187}}}, rgb);
    // Dividing by the curve's value at 11.2 sends that input to 1. PQ light of 1000 cd/m2 enters
    // the curve as 10 and so ends just below white.
    if (format.transfer == TRANSFER_PQ || format.transfer == TRANSFER_HLG)
        rgb = Each(rgb,
                   [&](double v) { return Hable(v * LuminanceScale(kSdrPeak, format.transfer)) / Hable(kHableWhite); });
    return Quantise(Each(rgb, [](double v) { return std::pow(std::max(v, 0.0), 1 / 2.2); }));
}

// The display takes BT.2020 and PQ itself, so there is neither a change of primaries nor a tone
// map. The linear value is scaled by 10, taken as a share of 10000 cd/m2 and encoded with the
// inverse of the PQ branch in ToLinear.
Rgb HlgOnPqDisplay(Yuv color)
{
    return Quantise(Each(ToLinear(ToRgb(color, BIT_DEPTH_10, MATRIX_BT2020), TRANSFER_HLG), [](double v) {
        const double p = std::pow(v * LuminanceScale(kPqPeak, TRANSFER_HLG) / kPqPeak, m1);
        return std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
    }));
}

} // namespace model

// Five upright stripes: black, a dark grey, and three colours on both sides of HLG's knee.
struct Stripes : YuvPicture {
    // The codes are those of 10 bits. For 8 bits the two lowest bits are dropped, not rounded: 260
    // becomes 65 and 450 becomes 112.
    static Yuv ColorOf(uint32_t stripe, ImageBitDepth depth)
    {
        constexpr Yuv kColors[] = {{64, 512, 512}, {260, 512, 512}, {400, 440, 600}, {560, 420, 450}, {700, 600, 500}};
        const int shift = depth == BIT_DEPTH_10 ? 0 : 2;
        return {kColors[stripe].y >> shift, kColors[stripe].u >> shift, kColors[stripe].v >> shift};
    }

    Stripes(ImageBitDepth depth, ColorFormat color, ImageFormat format = IMAGE_FORMAT_I420)
        : YuvPicture(
              80, 16, [=](uint32_t x, uint32_t) { return ColorOf(x / 16, depth); }, depth, format)
    {
        image.colorFormat = color;
        // Set for every colour format, SDR ones included. The record is a constant of static
        // duration, so the pointer outlives any picture.
        image.pHDRExtraInfo = &kMastering;
    }

    // Holds for a picture that fills a canvas of 200 by 100. The 80 columns are then stretched by
    // 2.5, so a stripe is 40 pixels wide and the probes at 20, 60, 100, 140 and 180 hit the
    // middles, away from blended borders. Each channel may be off by 2.
    std::vector<ExpectedPixel> Expected(const std::function<Rgb(Yuv)>& model) const
    {
        std::vector<ExpectedPixel> pixels;
        for (int stripe = 0; stripe < 5; ++stripe)
            pixels.push_back({20 + 40 * stripe, 50, model(ColorOf(stripe, image.BitDepth)), 2});
        return pixels;
    }

    std::vector<ExpectedPixel> Expected() const
    {
        return Expected([&](Yuv color) { return model::OnSrgbDisplay(color, image.BitDepth, image.colorFormat); });
    }
};

// The magenta has to be on the screen first, or the stripes of the case before could pass for the
// new ones. ResetByImage then prepares the drawer for the depth, layout and colour format of the
// picture. A failed ASSERT leaves only this function, not the test that called it.
void ShowNewKindOfPicture(const Canvas& canvas, const RenderImage& picture)
{
    const RenderColor magenta{255, 0, 255, 255};
    RENDER_ClearScreen(canvas.handle, &magenta);
    ASSERT_TRUE(canvas.window.Shows({{100, 50, {255, 0, 255}}}));
    ASSERT_OK(canvas.Factory().m_pBasicImageDrawer->ResetByImage(picture));
    canvas.ShowPicture(picture);
}

struct D3D11 : testing::Test {
    Canvas canvas{RENDER_TYPE_D3D11};
};

// One canvas goes through all the cases, so each of them also tests the change from the kind of
// picture before it. The expected pixels come from the model above, not from stored numbers.
TEST_F(D3D11, ColoursMatchTheFormulas)
{
    const struct {
        ImageBitDepth depth;
        ColorFormat color;
        ImageFormat format = IMAGE_FORMAT_I420;
    } cases[] = {
        {BIT_DEPTH_8, {}, IMAGE_FORMAT_I444},
        {BIT_DEPTH_8, {PRIMARIES_BT709, TRANSFER_SRGB, MATRIX_BT709, 0}},
        {BIT_DEPTH_8, {PRIMARIES_BT2020, TRANSFER_BT709, MATRIX_BT2020, 0}},
        {BIT_DEPTH_8, {PRIMARIES_BT709, TRANSFER_GAMMA_28, MATRIX_BT601, 0}},
        {BIT_DEPTH_8, {PRIMARIES_BT709, TRANSFER_LINEAR, MATRIX_BT601, 0}},
        {BIT_DEPTH_10, {}},
        {BIT_DEPTH_10, kHdr10},
        {BIT_DEPTH_10, kHlg},
    };
    for (const auto& [depth, color, format] : cases) {
        const Stripes stripes(depth, color, format);
        ShowNewKindOfPicture(canvas, stripes.image);
        EXPECT_TRUE(canvas.window.Shows(stripes.Expected()))
            << "depth " << depth << ", transfer " << int{color.transfer};
    }
}

// The picture is drawn through the two views and caught through the array slice, so both ways to a
// decoder's content are covered.
TEST_F(D3D11, DecodedPicturesAreDrawnAndCaught)
{
    for (const ImageBitDepth depth : {BIT_DEPTH_8, BIT_DEPTH_10}) {
        const Stripes stripes(depth, depth == BIT_DEPTH_10 ? kHdr10 : ColorFormat{});
        const DecodedPicture decoded(D3D11Device(canvas), stripes.image);
        ShowNewKindOfPicture(canvas, decoded.image);
        EXPECT_TRUE(canvas.window.Shows(stripes.Expected())) << depth;

        const RenderImage* shot = canvas.ScreenShotOf(decoded.image);
        ASSERT_NE(shot, nullptr);
        // Probes the last column of each stripe in the last row. A wrong pitch, or chroma sought
        // right after the 16 visible rows instead of the 24 allocated ones, would show here. The
        // screenshot has 8 bits for both depths, so the 10-bit codes are expected with their two
        // lowest bits cut off.
        for (uint32_t stripe = 0; stripe < 5; ++stripe)
            EXPECT_EQ(SampleAt(*shot, stripe * 16 + 15, 15), Stripes::ColorOf(stripe, BIT_DEPTH_8)) << depth;
    }
}

TEST_F(D3D11, EachWindowDrawsWithItsOwnColourTransform)
{
    const Canvas other(RENDER_TYPE_D3D11, 200, 100, 300, 0);
    const Stripes plain(BIT_DEPTH_8, {}), hdr(BIT_DEPTH_10, kHdr10);
    // The order matters. The first window is prepared for the plain picture, then the second one
    // prepares and draws HDR, and only then does the first one draw. A transform shared by the two
    // windows would give one of them the wrong colours.
    ASSERT_OK(canvas.Factory().m_pBasicImageDrawer->ResetByImage(plain.image));
    ShowNewKindOfPicture(other, hdr.image);
    canvas.ShowPicture(plain.image);
    EXPECT_TRUE(canvas.window.Shows(plain.Expected()));
    EXPECT_TRUE(other.window.Shows(hdr.Expected()));
}

TEST_F(D3D11, RefusesWhatItCannotDraw)
{
    Stripes stripes(BIT_DEPTH_10, kHdr10);
    for (const ImageFormat format : {IMAGE_FORMAT_YUV_1, IMAGE_FORMAT_NV12, IMAGE_FORMAT_NONE}) {
        stripes.image.eImageFormat = format;
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(stripes.image), RENDER_ERR_UNSUPPORTED);
    }
    stripes.image.pHDRExtraInfo = nullptr;
    EXPECT_EQ(canvas.Factory().m_pBasicImageDrawer->ResetByImage(stripes.image), RENDER_ERR_SHADER);

    CRenderPipelineDrawer pipeline(canvas.Factory().m_pRenderBase, RENDER_TYPE_D3D11);
    // Each refusal below has its own state: no pipeline yet, a layer index of 1, no vertices at
    // all, constants for another shader than the one that is set, and text vertices that lack
    // colours.
    EXPECT_EQ(pipeline.DrawGeometry(), RENDER_ERR_PIPELINE);
    EXPECT_EQ(pipeline.SetPipeline({.layerindex = 1}), RENDER_ERR_INVALID_PARAM);
    ASSERT_OK(pipeline.SetPipeline({.eShaderName = SHADER_NAME::ColorAdjust}));
    EXPECT_EQ(pipeline.SetVerAndTexCoords(SHADER_NAME::ColorAdjust, {}), RENDER_ERR_SHADER);
    ASSERT_OK(pipeline.SetPipeline({.eShaderName = SHADER_NAME::Text}));
    EXPECT_EQ(pipeline.SetConstData(SHADER_NAME::Geometry, {}), RENDER_ERR_SHADER);
    EXPECT_EQ(
        pipeline.SetVerAndTexCoords(SHADER_NAME::Text, {4, DefaultQuadVertices.data(), DefaultQuadTexCoords.data()}),
        RENDER_ERR_NULL);

    // A resource that holds a three-plane picture can be drawn from but not drawn to.
    const auto threePlanes = std::make_shared<CD3D11GPURes>(canvas.Factory().m_pRenderBase);
    ASSERT_OK(threePlanes->UpdateGPURes(ColorBars(16, 16).image));
    EXPECT_EQ(canvas.Base().SetRenderTarget(threePlanes), RENDER_ERR_NULL);
    // Nothing above has drawn into the frame, so there is nothing to present.
    EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_NOTHING_DRAWN);

    // The constructor reports an environment of another render type by throwing a string literal,
    // so the test names const char* and not an exception class.
    const D3D11RenderEnv foreign{.eEnvType = RENDER_TYPE_D3D9};
    EXPECT_THROW(CD3D11RenderBase(&foreign, nullptr, canvas.window.Handle()), const char*);
}

TEST_F(D3D11, AShaderIsCompiledOnceAndWhatDoesNotFitItLeavesItsVertices)
{
    constexpr Rgb kBackground{40, 40, 40};
    // On the canvas of 200 by 100 the corners lie at (20, 10), (180, 10) and (20, 90). The slanted
    // edge passes x = 40 at y = 80 and x = 160 at y = 20, so of the two pixels probed below, (40,
    // 25) is inside and (160, 75) outside.
    constexpr Vec3 kCorners[] = {{-0.8f, 0.8f, 0}, {0.8f, 0.8f, 0}, {-0.8f, -0.8f, 0}};
    constexpr RenderColor kReds[] = {ToColor(kRed), ToColor(kRed), ToColor(kRed)};
    constexpr RenderColor kBlues[] = {ToColor(kBlue), ToColor(kBlue), ToColor(kBlue)};
    // The two constant blocks take 192 + 16 = 208 bytes, which are the 52 floats below.
    constexpr uint32_t kBlockSizes[] = {192, 16};
    const std::array<float, 52> constants{};
    ASSERT_OK(canvas.Base().ClearScreen(kBackground.r, kBackground.g, kBackground.b, 255));

    // Counts from here on, across both calls of SetPipeline, the refused uploads and the draw. One
    // vertex shader is expected for all of them.
    int compiled = 0;
    using Compiling = VtablePatch<&ID3D11Device::CreateVertexShader>;
    const Compiling compiling(D3D11Device(canvas), [&](ID3D11Device* self, auto... args) {
        ++compiled;
        return Compiling::original(self, args...);
    });
    CRenderPipelineDrawer pipeline(canvas.Factory().m_pRenderBase, RENDER_TYPE_D3D11);
    ASSERT_OK(pipeline.SetPipeline({.eShaderName = SHADER_NAME::KeepInput}));
    EXPECT_EQ(pipeline.SetVerAndTexCoords(SHADER_NAME::KeepInput, {3, kCorners, DefaultQuadTexCoords.data()}),
              RENDER_ERR_SHADER);

    const SHADER_NAME geometry = SHADER_NAME::Geometry;
    ASSERT_OK(pipeline.SetPipeline({.eShaderName = geometry, .eGeometryType = GEOMETRY_TRIANGLE_LIST}));
    ASSERT_OK(pipeline.SetVerAndTexCoords(geometry, {.uVerNum = 3, .pVertices = kCorners, .pVerticesColor = kReds}));
    // The refused calls come between a good upload and the draw. The triangle must still be red:
    // blue would mean that a refused call had replaced the vertices.
    EXPECT_EQ(pipeline.SetVerAndTexCoords(geometry, {.uVerNum = 0, .pVertices = kCorners, .pVerticesColor = kBlues}),
              RENDER_ERR_NULL);
    EXPECT_EQ(pipeline.SetVerAndTexCoords(geometry, {.uVerNum = 3, .pVertices = kCorners}), RENDER_ERR_NULL);
    EXPECT_EQ(pipeline.SetConstData(geometry, {constants.data(), kBlockSizes, 1}), RENDER_ERR_NULL);
    EXPECT_EQ(pipeline.SetConstData(geometry, {constants.data(), nullptr, 2}), RENDER_ERR_NULL);
    ASSERT_OK(pipeline.SetConstData(geometry, {constants.data(), kBlockSizes, 2}));
    ASSERT_OK(pipeline.DrawGeometry());
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{40, 25, kRed}, {160, 75, kBackground}}));
    EXPECT_EQ(compiled, 1);
}

// The bitmap shader ignores the vertex colours, so only what is uploaded shows whether each vertex had one of its own.
TEST_F(D3D11, ABitmapUploadsAColourForEachOfItsFourVertices)
{
    using Vertex = D3D11ShaderVertexPosTexColor;
    std::vector<Vertex> uploaded;
    // Textures are mapped and unmapped through the same methods. They fail the query for
    // ID3D11Buffer and are passed over, as are buffers with other uses, such as constants.
    const auto isVertexBuffer = [](ID3D11Resource* resource) {
        ComPtr<ID3D11Buffer> buffer;
        D3D11_BUFFER_DESC desc{};
        if (FAILED(resource->QueryInterface(IID_PPV_ARGS(&buffer))))
            return false;
        buffer->GetDesc(&desc);
        return (desc.BindFlags & D3D11_BIND_VERTEX_BUFFER) != 0;
    };
    // Copies at once, because the source belongs to the caller or to a mapping and is gone soon
    // after. It reads four whole vertices, so the buffer must hold at least that many.
    const auto take = [&](const void* data) {
        uploaded.resize(4);
        std::memcpy(uploaded.data(), data, 4 * sizeof(Vertex));
    };
    // A new buffer gets its content at creation, one that is large enough by a map.
    using Creation = VtablePatch<&ID3D11Device::CreateBuffer>;
    using Mapping = VtablePatch<&ID3D11DeviceContext::Map>;
    using Unmapping = VtablePatch<&ID3D11DeviceContext::Unmap>;
    void* mapped = nullptr;
    const Creation creation(D3D11Device(canvas), [&](ID3D11Device* self, const D3D11_BUFFER_DESC* desc,
                                                     const D3D11_SUBRESOURCE_DATA* content, ID3D11Buffer** buffer) {
        // A buffer may also be created without content and filled later, which the patches of Map
        // and Unmap catch.
        if ((desc->BindFlags & D3D11_BIND_VERTEX_BUFFER) && content)
            take(content->pSysMem);
        return Creation::original(self, desc, content, buffer);
    });
    ID3D11DeviceContext* context = static_cast<D3D11RenderEnv*>(D3D11Base(canvas).GetRenderEnv())->pD3d11Context;
    const Mapping mapping(context, [&](ID3D11DeviceContext* self, ID3D11Resource* resource, UINT subresource,
                                       D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE* result) {
        const HRESULT hr = Mapping::original(self, resource, subresource, type, flags, result);
        // Any other mapping, or a failed one, sets the pointer to null, so that the next Unmap
        // does not take its data for vertices.
        mapped = SUCCEEDED(hr) && isVertexBuffer(resource) ? result->pData : nullptr;
        return hr;
    });
    const Unmapping unmapping(context, [&](ID3D11DeviceContext* self, ID3D11Resource* resource, UINT subresource) {
        // The content is complete only now, and the pointer is no longer valid after the real
        // Unmap, so the copy has to come first.
        if (mapped)
            take(mapped);
        mapped = nullptr;
        Unmapping::original(self, resource, subresource);
    });

    const uint32_t texels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const RenderImage bitmap = MakePackedImage(IMAGE_FORMAT_BGRA, reinterpret_cast<const uint8_t*>(texels), 2, 2);
    CElementDrawRegularImp drawer(canvas.Factory().m_pRenderBase, RENDER_TYPE_D3D11);
    ASSERT_OK(drawer.DrawBitmap({}, bitmap, nullptr, {0, 0, 100, 100}));
    ASSERT_EQ(uploaded.size(), 4u);
    for (const Vertex& vertex : uploaded) {
        EXPECT_THAT((std::array{vertex.color.x, vertex.color.y, vertex.color.z, vertex.color.w}), testing::Each(0.0f));
        // A quad that shows the whole bitmap has only 0 and 1 as texture coordinates. Other values
        // would mean that the uploaded vertices are laid out differently from Vertex.
        EXPECT_THAT((std::array{vertex.texCoord.x, vertex.texCoord.y}), testing::Each(testing::AnyOf(0.0f, 1.0f)));
    }
}

// What a line of text costs in an atlas that it does not fit: it is laid out again in an emptied atlas, and each glyph
// that this cannot take gets a texture and an upload of its own. The line is one draw for each run of glyphs that share
// a texture, and one upload for the atlas. Which glyphs the emptied atlas takes follows from their sizes.
struct LineCost {
    int draws = 0, uploads = 0;
};

// Predicts the cost by adding the glyphs, in order, to an atlas of its own. The characters must
// all differ, since a repeated one would be added twice here.
LineCost CostInAnEmptiedAtlas(std::u16string_view text, uint32_t size)
{
    const FontInfo font{0, size, {}, 0, size, FW_BOLD};
    const FreeTypeScope freeType;
    CGlyphAtlas atlas;
    // The atlas is uploaded once, whatever it takes, so the count of uploads starts at 1.
    LineCost cost{0, 1};
    bool lastInAtlas = false;
    for (const char16_t character : text) {
        const std::optional<RenderedGlyph> glyph = freeType->Render(character, font, 0);
        EXPECT_TRUE(glyph);
        const bool inAtlas = glyph && atlas.Add(glyph->coverage.data(), glyph->placement.width, glyph->placement.rows);
        // A glyph joins the draw before it only if both are in the atlas. For two glyphs inside,
        // one outside and one inside again, that makes three draws and two uploads.
        cost.draws += !inAtlas || !lastInAtlas;
        cost.uploads += !inAtlas;
        lastInAtlas = inAtlas;
    }
    return cost;
}

// Under Wine a change of texture costs about as much as the draw of a glyph, so a line's glyphs share one.
TEST_F(D3D11, ALineIsOneDrawAndItsAtlasIsUploadedOnlyWithNewGlyphs)
{
    // Wide enough for the largest line, below the fixture's canvas.
    const Canvas wide(RENDER_TYPE_D3D11, 1900, 260, 0, 120);
    ID3D11DeviceContext* context = static_cast<D3D11RenderEnv*>(D3D11Base(wide).GetRenderEnv())->pD3d11Context;
    int draws = 0, uploads = 0;
    using Drawing = VtablePatch<&ID3D11DeviceContext::Draw>;
    using Uploading = VtablePatch<&ID3D11DeviceContext::UpdateSubresource>;
    const Drawing drawing(context, [&](ID3D11DeviceContext* self, UINT count, UINT first) {
        ++draws;
        Drawing::original(self, count, first);
    });
    const Uploading uploading(context, [&](ID3D11DeviceContext* self, auto... args) {
        ++uploads;
        Uploading::original(self, args...);
    });

    std::string han;
    std::u16string hanGlyphs;
    // Eight different characters, the codes 37 apart. All of them are below 0x10000, so one
    // char16_t holds each, and the text drawn and the text predicted are the same.
    for (unsigned code = 0x56FD; code < 0x56FD + 8 * 37; code += 37) {
        han += Utf8Of(code);
        hanGlyphs += static_cast<char16_t>(code);
    }
    constexpr uint32_t kHanSize = 200;
    const LineCost han200 = CostInAnEmptiedAtlas(hanGlyphs, kHanSize);
    // If the whole line fitted, its cost would be that of any new line, and the overflow would go
    // untested.
    ASSERT_GT(han200.uploads, 1) << "even an emptied atlas would take the whole line";
    constexpr char kLine[] = "Seq 1024: 40 ms, lost 7%";
    // The cases build on each other through the one atlas, so their order counts. The first line
    // brings new glyphs, its repeat none, and another size needs new ones again. The Han line then
    // empties the atlas, which makes the first line new once more.
    const struct {
        const char* text;
        uint32_t size;
        LineCost cost;
    } cases[] = {
        {kLine, 16, {1, 1}}, {kLine, 16, {1, 0}}, // nothing new
        {kLine, 18, {1, 1}}, {han.c_str(), kHanSize, han200},
        {kLine, 16, {1, 1}}, // the atlas was emptied for the line before
    };
    for (const auto& [text, size, cost] : cases) {
        wide.SetFont(kWhite, size);
        // Reset after the font is set and right before the text, so that only the text is counted.
        draws = uploads = 0;
        wide.Text(text, {4, 4});
        EXPECT_EQ(draws, cost.draws) << text << " at " << size;
        EXPECT_EQ(uploads, cost.uploads) << text << " at " << size;
    }
    wide.Present();
    // The counts alone would also be right for text that stays invisible, so some of it has to be
    // seen.
    EXPECT_TRUE(wide.window.Shows([](const Picture& picture) {
        return picture.Count(kWhite, {0, 0, 200, 30}, 60) > 100;
    }));
}

// The glyphs are cached before their upload, which the next line must then make.
TEST_F(D3D11, GlyphsOfAFailedUploadAreUploadedWithTheNextLine)
{
    canvas.SetFont(kWhite, 40);
    const RenderPoint2D_ at{10, 10};
    {
        // Makes every new texture fail until the end of the block, where the patch is taken off.
        // The engine is called directly here, since the canvas's own helper expects success.
        const VtablePatch<&ID3D11Device::CreateTexture2D> noMemory(D3D11Device(canvas),
                                                                   [](auto...) { return E_OUTOFMEMORY; });
        EXPECT_EQ(RENDER_DrawCharacters(canvas.handle, "HH", &at, 0), RENDER_ERR_RESOURCE);
    }
    // The same two letters again bring no new glyph. If the atlas counted as uploaded after the
    // failure, this line would stay empty.
    canvas.Text("HH", at);
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        return picture.Count(kWhite, {10, 10, 80, 60}, 60) > 200;
    }));
}

TEST_F(D3D11, DrawingRecoversFromAFailedTexture)
{
    const YuvPicture bars = ColorBars(64, 48);
    // Leaves textures for 64 by 48 behind. The picture of 32 by 32 needs others and fails to get
    // them, after which the first size must be drawn properly again and not with what the failed
    // change left.
    ASSERT_OK(canvas.VideoDrawer().DrawImage(bars.image));
    {
        const VtablePatch<&ID3D11Device::CreateTexture2D> noMemory(D3D11Device(canvas),
                                                                   [](auto...) { return E_OUTOFMEMORY; });
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(ColorBars(32, 32).image), RENDER_ERR_TEXTURE);
    }
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));
}

TEST_F(D3D11, DrawingRecoversFromAFailedResize)
{
    canvas.window.Resize(300, 200);
    {
        const VtablePatch<&ID3D11Device::CreateRenderTargetView> noMemory(D3D11Device(canvas),
                                                                          [](auto...) { return E_OUTOFMEMORY; });
        bool changed = false;
        EXPECT_EQ(canvas.Base().CheckWindows(changed), RENDER_ERR_SWAP_CHAIN);
        // The second call must fail as well: after a failed resize the target is still missing,
        // and the engine may not take the new size as done.
        EXPECT_EQ(RENDER_ClearScreen(canvas.handle, &canvas.Factory().m_ClearColor), RENDER_ERR_SWAP_CHAIN);
    }
    canvas.ShowPicture(ColorBars(64, 48).image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 300, 200})));
}

TEST_F(D3D11, AntiAliasingSoftensEdgesWhileItIsOn)
{
    // The end of the line follows the window's width, which changes during the test. Pure white
    // proves that the line is there at all. Greys between 58 and 198 are the soft edge: more than
    // 100 of them must be found with anti-aliasing, and no more than 100 without.
    const auto showsSoftEdges = [&](bool soft) {
        canvas.SetPen(kWhite, 9);
        canvas.Lines({{0, 10}, {static_cast<int>(canvas.Base().GetWindowWidth()), 80}});
        canvas.Present();
        return canvas.window.Shows([&](const Picture& picture) {
            const RECT all{0, 0, picture.width, picture.height};
            return picture.Count(kWhite, all) > 1000 && (picture.Count({128, 128, 128}, all, 70) > 100) == soft;
        });
    };
    ASSERT_OK(canvas.Base().SetAntiling(true));
    EXPECT_TRUE(showsSoftEdges(true));
    ASSERT_OK(canvas.Base().SetAntiling(false));
    EXPECT_TRUE(showsSoftEdges(false));

    // Off and on again between two frames makes a new target, which then follows a resize.
    ASSERT_OK(canvas.Base().SetAntiling(true));
    EXPECT_TRUE(showsSoftEdges(true));
    ASSERT_OK(canvas.Base().SetAntiling(false));
    ASSERT_OK(canvas.Base().SetAntiling(true));
    canvas.window.Resize(400, 100);
    // This patch lies beyond the old width of 200, so it shows only if the new target has grown to
    // 400 with the window.
    canvas.FillRect({380, 0, 400, 10}, ToColor(kRed));
    EXPECT_TRUE(showsSoftEdges(true));
    EXPECT_TRUE(canvas.window.Shows({{390, 5, kRed}}));

    canvas.Base().SetAntiling(false);
    canvas.Base().SetWindowSize(961, 541);
    canvas.Base().IsWindowSizeChanged();
    // Not every size can have anti-aliasing: the windows of 200 and 400 pixels above got it, while
    // 961 by 541 is refused.
    EXPECT_EQ(canvas.Base().SetAntiling(true), RENDER_ERR_UNSUPPORTED);
}

// The picture shrinks about eightfold, to 200 by 100. Pixel 4 has its centre near column 36, and
// 36 % 8 is 4, so a plain sample finds black. The average over eight columns is 255 / 8, about 32.
TEST_F(D3D11, AntiAliasingAveragesAPictureThatIsDrawnSmall)
{
    // One white column in eight, where sampling at an eighth of the size sees only the black ones.
    const YuvPicture fine(1608, 808, [](uint32_t x, uint32_t) { return x % 8 == 0 ? kYuvWhite : Yuv{16, 128, 128}; });
    const DecodedPicture decoded(D3D11Device(canvas), fine.image);
    for (const RenderImage& picture : {fine.image, decoded.image}) {
        for (const bool on : {false, true}) {
            ASSERT_OK(canvas.Base().SetAntiling(on));
            ShowNewKindOfPicture(canvas, picture);
            EXPECT_TRUE(canvas.window.Shows({{4, 50, on ? Rgb{32, 32, 32} : kBlack, 4}})) << picture.DeviceType << on;
        }
    }
}

TEST_F(D3D11, MaskMultipliesTheWholeFrameAndOnlyThatOne)
{
    // Six texels across 200 pixels are some 33 pixels each, so each pair covers a third of the
    // width: unchanged, halved and black. In pairs, the probe at 100 lies between two equal texels
    // and filtering cannot alter it. One row is stretched over the whole height, hence the probes
    // at 5 and 95.
    const uint8_t pixels[] = {255, 255, 128, 128, 0, 0};
    const auto setMask = [&](uint32_t width) {
        canvas.Factory().m_pProfiledWindowDrawer = std::make_shared<CProfiledWindowDrawer>(
            canvas.Factory().m_pRenderBase, RENDER_TYPE_D3D11, CProfiledWindowDrawer::MaskImage{pixels, width, 1});
    };
    setMask(6);
    // The second frame has other colours. If the mask also acted on what the first frame left, the
    // halves would not come out as exactly half of the new colour.
    for (const Rgb color : {Rgb{200, 100, 0}, Rgb{0, 100, 200}}) {
        canvas.FillRect({0, 0, 200, 100}, ToColor(color));
        canvas.Present();
        const Rgb half{color.r / 2, color.g / 2, color.b / 2};
        EXPECT_TRUE(canvas.window.Shows({{30, 50, color}, {100, 5, half}, {100, 95, half}, {170, 50, kBlack}}));
    }
    // An empty mask is accepted when the drawer is made and refused only when the frame is
    // presented.
    setMask(0);
    EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_INVALID_IMAGE);
}

TEST_F(D3D11, DrawCallbackPaintsOverTheFrame)
{
    RECT area{20, 20, 60, 60};
    // The lambda captures nothing, as its rectangle and brush come through the two pointers. The
    // rectangle must therefore outlive every frame that is presented with the callback.
    canvas.Base().SetDrawCallback(
        [](HWND, HDC dc, void* rect, void* brush) {
            FillRect(dc, static_cast<RECT*>(rect), static_cast<HBRUSH>(brush));
        },
        &area, GetStockObject(WHITE_BRUSH));
    // Two frames, since the square has to be painted again over each new one.
    for (const Rgb color : {kRed, kBlue}) {
        canvas.FillRect({0, 0, 200, 100}, ToColor(color));
        canvas.Present();
        EXPECT_TRUE(canvas.window.Shows({{40, 40, kWhite}, {100, 40, color}}));
    }
}

TEST_F(D3D11, TenBitSwapChainPresents)
{
    ASSERT_TRUE(D3D11Base(canvas).SwapchainInit(10));
    // Draws from inside the check, so that each look at the window is followed by a fresh frame.
    // The picture at hand was taken before that frame, so the first look cannot match yet.
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        canvas.FillRect({0, 0, 200, 100}, {200, 100, 50, 255});
        canvas.Present();
        return IsNear(picture.At(100, 50), {200, 100, 50});
    }));
}

TEST_F(D3D11, ColourSpaceFitsThePictureAndTheDisplay)
{
    EXPECT_EQ(canvas.Base().SetColorSpace(&kHdr10), RENDER_ERR_NULL) << "without a swap chain of version 3";

    constexpr auto kStudio709 = DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709,
                   kStudio2020 = DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P2020;
    constexpr ColorFormat kSdr709{PRIMARIES_BT709, TRANSFER_SRGB, MATRIX_BT709, 0};
    // PQ is chosen only for an HDR picture, if the chain supports it and the display is PQ or
    // unknown. An SDR picture gets sRGB if it can, and otherwise the studio space of its
    // primaries. sRGB is also the last resort, even where it is not listed as supported.
    const struct {
        const ColorFormat* picture;
        std::set<DXGI_COLOR_SPACE_TYPE> supported;
        std::optional<DXGI_COLOR_SPACE_TYPE> display;
        DXGI_COLOR_SPACE_TYPE chosen;
    } cases[] = {
        {nullptr, {kSrgbSpace, kPqSpace}, kPqSpace, kSrgbSpace},
        {&kHdr10, {kSrgbSpace, kPqSpace}, {}, kPqSpace},
        {&kHlg, {kStudio2020, kPqSpace}, {}, kPqSpace},
        {&kHdr10, {kSrgbSpace, kPqSpace}, kSrgbSpace, kSrgbSpace},
        {&kSdr709, {kSrgbSpace, kStudio709}, {}, kSrgbSpace},
        {&kSdr709, {kStudio709}, kPqSpace, kStudio709},
        {&kHdr10, {kStudio709}, {}, kSrgbSpace},
    };
    // Must come before the render base, whose swap chain is then found to have the newer versions.
    // Being declared first, it is also destroyed last.
    NewerSwapChains system(canvas);
    const Window window(10, 10, 300, 0);
    CD3D11RenderBase base(nullptr, nullptr, window.Handle());
    for (const auto& [picture, supported, display, chosen] : cases) {
        system.supported = supported;
        system.display = display;
        EXPECT_OK(base.SetColorSpace(picture));
        EXPECT_EQ(system.chosen, chosen);
        // The same peaks as in the model: 10000 for a PQ display and 100 for any other.
        EXPECT_EQ(base.GetDisplayLuminancePeek(), chosen == kPqSpace ? 10000u : 100u);
    }

    // The display is still unknown from the last case, so PQ is tried and the chain refuses it.
    // The primaries must then be those of an SDR display, not the BT.2020 that was asked for.
    system.supported = {kPqSpace};
    system.answer = E_FAIL;
    EXPECT_EQ(base.SetColorSpace(&kHdr10), RENDER_ERR_COLOR_SPACE);
    EXPECT_EQ(base.GetColorPrimaries(), PRIMARIES_BT709);
}

TEST_F(D3D11, HdrDisplayGetsPqAndTheMasteringMetadata)
{
    NewerSwapChains system(canvas);
    system.supported = {kSrgbSpace, kPqSpace};
    const Canvas hdr(RENDER_TYPE_D3D11, 200, 100, 300, 0);
    // The display is left unknown, so support for PQ is enough for the HLG picture to be sent as
    // PQ.
    ASSERT_OK(hdr.Base().SetColorSpace(&kHlg));
    const Stripes stripes(BIT_DEPTH_10, kHlg);
    ShowNewKindOfPicture(hdr, stripes.image);
    EXPECT_TRUE(hdr.window.Shows(stripes.Expected(model::HlgOnPqDisplay)));

    // Metadata with nothing but zeros tells the display nothing and must not be passed on.
    const HDRExtraInfo unknown{};
    hdr.Base().SetHDRMetaData(&unknown);
    EXPECT_FALSE(system.metadata);
    hdr.Base().SetHDRMetaData(&kMastering);
    // DXGI wants red, green, blue and white, while HDRExtraInfo has red as its third pair, so {5,
    // 6} moves to the front. The luminances and light levels keep their order.
    const DXGI_HDR_METADATA_HDR10 expected{{5, 6}, {1, 2}, {3, 4}, {7, 8}, 1000, 50, 900, 400};
    EXPECT_EQ(std::memcmp(&system.metadata.value(), &expected, sizeof expected), 0);
}

} // namespace
