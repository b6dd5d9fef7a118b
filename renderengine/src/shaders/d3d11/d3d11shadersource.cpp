#include "shaders/d3d11/d3d11shadersource.h"

#include <span>
#include "renderlog.h"

namespace render {
namespace {

// The vertex shader of the texts whose vertices are a position and a texture coordinate.
#define POS_TEX_VERTEX_SHADER                                                                                          \
    "SamplerState Sampler : register(s0);\n"                                                                           \
    "struct Pixel { float4 position : SV_POSITION; float2 uv : TEXCOORD; };\n"                                         \
    "Pixel VS(float4 position : POSITION, float2 uv : TEXCOORD)\n"                                                     \
    "{ Pixel p; p.position = position; p.uv = uv; return p; }\n"

// The same with a colour.
#define POS_TEX_COLOR_VERTEX_SHADER                                                                                    \
    "SamplerState Sampler : register(s0);\n"                                                                           \
    "struct Pixel { float4 position : SV_POSITION; float2 uv : TEXCOORD; float4 color : COLOR; };\n"                   \
    "Pixel VS(float4 position : POSITION, float2 uv : TEXCOORD, float4 color : COLOR)\n"                               \
    "{ Pixel p; p.position = position; p.uv = uv; p.color = color; return p; }\n"

// ComposeVideoShader defines the six steps, from sampleTexture to adjustRange, in front of this.
constexpr char kVideoTemplate[] = POS_TEX_VERTEX_SHADER R"(
Texture2D shaderTexture0 : register(t0);
Texture2D shaderTexture1 : register(t1);
Texture2D shaderTexture2 : register(t2);
Texture2D shaderTexture3 : register(t3);

cbuffer PS_COLOR_TRANSFORM : register(b0)
{
    float4x4 WhitePoint;
    float4x4 Colorspace;
    float4x4 Primaries;
};
cbuffer PS_CONSTANT_BUFFER : register(b1)
{
    float LuminanceScale;
    float Opacity;
    float BoundaryX;
    float BoundaryY;
};

static const float ST2084_m1 = 2610.0 / (4096.0 * 4.0);
static const float ST2084_m2 = (2523.0 / 4096.0) * 128.0;
static const float ST2084_c1 = 3424.0 / 4096.0;
static const float ST2084_c2 = (2413.0 / 4096.0) * 32.0;
static const float ST2084_c3 = (2392.0 / 4096.0) * 32.0;

#define plane(texture) texture.Sample(Sampler, p.uv)
#define hable(x) (((x) * (0.15 * (x) + 0.10 * 0.50) + 0.20 * 0.02) / ((x) * (0.15 * (x) + 0.50) + 0.20 * 0.30) - 0.02 / 0.30)
#define inverse_HLG(v) if (v <= 0.5) { v = v * v * 4.0; } else { v = pow(2.718281828, (v - 0.55991073) / 0.17883277) + 0.28466892; }

float4 PS(Pixel p) : SV_TARGET
{
    float4 rgba = max(mul(mul(sampleTexture, WhitePoint), Colorspace), 0.0);
    float4 rgb = float4(rgba.xyz, 0.0);
    sourceToLinear;
    transformPrimaries;
    toneMapping;
    linearToDisplay;
    adjustRange;
    return float4(rgb.xyz, saturate(rgba.w));
}
)";

constexpr char kVideoRGB[] = POS_TEX_VERTEX_SHADER R"(
Texture2D Texture : register(t0);
float4 PS(Pixel p) : SV_TARGET { return float4(Texture.Sample(Sampler, p.uv).xyz, 1.0); }
)";

constexpr char kGeometry[] = R"(
struct Pixel { float4 position : SV_POSITION; float4 color : VERTEXCOLOR; };
Pixel VS(float4 position : POSITION, float4 color : VERTEXCOLOR)
{ Pixel p; p.position = position; p.color = color; return p; }
float4 PS(Pixel p) : SV_TARGET { return p.color; }
)";

constexpr char kText[] = POS_TEX_COLOR_VERTEX_SHADER R"(
Texture2D TextureBitmap : register(t0);
float4 PS(Pixel p) : SV_TARGET { return float4(p.color.xyz, TextureBitmap.Sample(Sampler, p.uv).x); }
)";

constexpr char kBitmap[] = POS_TEX_COLOR_VERTEX_SHADER R"(
Texture2D TextureBitmap : register(t0);
float4 PS(Pixel p) : SV_TARGET { return TextureBitmap.Sample(Sampler, p.uv); }
)";

constexpr char kMask[] = POS_TEX_VERTEX_SHADER R"(
Texture2D TextureBitmap : register(t0);
float4 PS(Pixel p) : SV_TARGET { return TextureBitmap.Sample(Sampler, p.uv).xxxx; }
)";

using TextOfShader = std::pair<SHADER_NAME, const char*>;

constexpr TextOfShader mapD3D11ShaderSource[] = {
    {SHADER_NAME::VideoI420, kVideoTemplate}, {SHADER_NAME::VideoI420P10, kVideoTemplate},
    {SHADER_NAME::VideoNV12, kVideoTemplate}, {SHADER_NAME::VideoRGB, kVideoRGB},
    {SHADER_NAME::VideoP010, kVideoTemplate},
};

constexpr TextOfShader mapD3D11ElementShaderSource[] = {
    {SHADER_NAME::Geometry, kGeometry},
    {SHADER_NAME::Text, kText},
    {SHADER_NAME::Bitmap_BGRA8, kBitmap},
    {SHADER_NAME::Mask, kMask},
};

#define THREE_PLANES "float3(plane(shaderTexture0).x, plane(shaderTexture1).x, plane(shaderTexture2).x)"
#define TWO_PLANES "float3(plane(shaderTexture0).x, plane(shaderTexture1).xy)"

constexpr TextOfShader kSampleTexture[] = {
    {SHADER_NAME::VideoI420, "float4(" THREE_PLANES ", 1.0)"},
    // These samples keep their ten bits at the bottom of the word; those of P010 keep them at the top.
    {SHADER_NAME::VideoI420P10, "float4(" THREE_PLANES " * 64.0, 1.0)"},
    {SHADER_NAME::VideoNV12, "float4(" TWO_PLANES ", 1.0)"},
    {SHADER_NAME::VideoP010, "float4(" TWO_PLANES ", 1.0)"},
};

const char* Find(std::span<const TextOfShader> table, SHADER_NAME eShaderName)
{
    for (const auto& [name, text] : table)
        if (name == eShaderName)
            return text;
    return nullptr;
}

// Each step is one line of statements on the variable `rgb`.
struct ColorSteps {
    static constexpr char kUnchanged[] = "rgb = rgb";
    const char* sourceToLinear = kUnchanged;
    const char* transformPrimaries = kUnchanged;
    const char* toneMapping = "rgb = rgb * LuminanceScale";
    const char* linearToDisplay = kUnchanged;
    const char* adjustRange = kUnchanged;
};

// Null for a curve that is not known.
const char* SourceToLinear(ColorTransfer source)
{
    switch (source) {
    case TRANSFER_SRGB:
    case TRANSFER_GAMMA_22:
        return "rgb = pow(rgb, 2.2)";
    case TRANSFER_GAMMA_28:
        return "rgb = pow(rgb, 2.8)";
    case TRANSFER_BT709:
        return "rgb = pow(rgb, 1.0 / 0.45)";
    case TRANSFER_PQ:
        return "rgb = pow(max(rgb, 0.0), 1.0 / ST2084_m2); "
               "rgb = max(rgb - ST2084_c1, 0.0) / (ST2084_c2 - ST2084_c3 * rgb); "
               "rgb = pow(rgb, 1.0 / ST2084_m1) * 10000.0";
    case TRANSFER_HLG: // 2000 is the assumed gain of the display
        return "inverse_HLG(rgb.x) inverse_HLG(rgb.y) inverse_HLG(rgb.z) "
               "rgb = rgb * pow(2000.0 * dot(float3(0.2627, 0.6780, 0.0593), rgb.xyz), 0.200)";
    default:
        return nullptr;
    }
}

void ChooseTransfer(ColorSteps& steps, ColorTransfer source, ColorTransfer display)
{
    const char* toLinear = SourceToLinear(source);
    if (toLinear)
        steps.sourceToLinear = toLinear;
    else
        RENDER_LOG_DEBUG("unhandled source transfer %d", source);
    const bool isLinear = toLinear || source == TRANSFER_LINEAR;

    if (display == TRANSFER_SRGB) {
        if (!isLinear)
            return RENDER_LOG_WARN("don't know how to transfer from %d to sRGB", source);
        // Rounding can leave black a hair below zero after the tone mapping, where pow has no value.
        steps.linearToDisplay = "rgb = pow(max(rgb, 0.0), 1.0 / 2.2)";
        if (source == TRANSFER_PQ || source == TRANSFER_HLG)
            steps.toneMapping = "rgb = hable(rgb * LuminanceScale) / hable(11.2)";
    } else if (display == TRANSFER_PQ) {
        if (!isLinear)
            return RENDER_LOG_WARN("don't know how to transfer from %d to SMPTE ST 2084", source);
        steps.linearToDisplay = "rgb = pow(rgb / 10000.0, ST2084_m1); "
                                "rgb = pow((ST2084_c1 + ST2084_c2 * rgb) / (1.0 + ST2084_c3 * rgb), ST2084_m2)";
    } else {
        RENDER_LOG_WARN("don't know how to transfer from %d to %d", source, display);
    }
}

} // namespace

const char* FindVideoShaderSource(SHADER_NAME eShaderName)
{
    return Find(mapD3D11ShaderSource, eShaderName);
}

const char* FindElementShaderSource(SHADER_NAME eShaderName)
{
    return Find(mapD3D11ElementShaderSource, eShaderName);
}

int ComposeVideoShader(std::string& text, SHADER_NAME eShaderName, const ColorFormat& picture,
                       const ColorFormat& display)
{
    const char* sampleTexture = Find(kSampleTexture, eShaderName);
    if (!sampleTexture)
        return RENDER_ERR_UNSUPPORTED;

    ColorSteps steps;
    if (picture.transfer != display.transfer)
        ChooseTransfer(steps, picture.transfer, display.transfer);
    if (picture.primaries != display.primaries) {
        if (IsKnown(picture.primaries))
            steps.transformPrimaries = "rgb = max(mul(rgb, Primaries), 0.0)";
        else
            RENDER_LOG_DEBUG("unhandled color primaries %d", picture.primaries);
    }

    text.clear();
    const auto define = [&](const char* name, const char* body) {
        text += std::string("#define ") + name + ' ' + body + '\n';
    };
    define("sourceToLinear", steps.sourceToLinear);
    define("linearToDisplay", steps.linearToDisplay);
    define("transformPrimaries", steps.transformPrimaries);
    define("toneMapping", steps.toneMapping);
    define("adjustRange", steps.adjustRange);
    define("sampleTexture", sampleTexture);
    text += FindVideoShaderSource(eShaderName);
    return RENDER_OK;
}

} // namespace render
