/*
 * Holds the GLSL texts and the catalogue that joins them into programs by shader name. A catalogue
 * row pairs a vertex and a fragment stage with the vertex format and the sampler names they are
 * fed by. A stage is a shared text of helpers followed by its own text with main, and
 * COpenGLShader compiles the two as one source. GL ties the parts together by name only, so
 * varyings must agree between the stages of a row, and attributes and samplers with the layout
 * tables.
 */
#include "shaders/opengl/openglshadersource.h"

#include <algorithm>

namespace render {
namespace {

using namespace OpenGLShaderLayouts;

// For stages that need no helpers, since CompileStage passes GL two texts for every stage. The
// texts have no #version line and so count as GLSL 1.10, which doesn't turn an int into a float by
// itself: hence 1.0 and float(videoR).
constexpr char kNothingShared[] = "";

// Meshes and points are modelled with x mirrored.
constexpr char kMirroredScene[] = R"(
uniform mat4 model, view, projection;

vec4 project(vec3 p)
{
    return projection * view * (model * vec4(-p.x, p.y, p.z, 1.0));
}
)";

// An equidistant lens that looks along +y: a ray's distance from the picture's centre grows with its angle to that
// axis, and reaches videoR at half of videoAngle. `height` is negative where the lens sees nothing.
constexpr char kFisheyeLens[] = R"(
uniform mat4 model, view, projection;
uniform int videoWidth, videoHeight, videoU0, videoV0, videoR;
uniform float videoAngle;
attribute vec3 vPosition;
varying vec2 texCoord;
varying float height;

vec2 fisheyeTexCoord(vec3 p)
{
    vec2 pixel = vec2(float(videoU0), float(videoV0));
    float offAxis = length(p.xz);
    if (offAxis >= 0.000001) {
        float focal = 2.0 * float(videoR) / videoAngle;
        float radius = focal * acos(clamp(p.y / length(p), -1.0, 1.0));
        pixel += radius * vec2(p.x, -p.z) / offAxis;
    }
    return pixel / vec2(float(videoWidth), float(videoHeight));
}
)";

// BT.601, limited range.
constexpr char kYuv[] = R"(
vec4 yuvToRgb(float luma, float cb, float cr)
{
    float y = 1.16438355 * (luma - 0.0625), u = cb - 0.5, v = cr - 0.5;
    return vec4(y + 1.596 * v, y - 0.391 * u - 0.813 * v, y + 2.018 * u, 1.0);
}

vec4 sampleI420(sampler2D y, sampler2D u, sampler2D v, vec2 at)
{
    return yuvToRgb(texture2D(y, at).r, texture2D(u, at).r, texture2D(v, at).r);
}
)";

// Hue runs from 0 to 1. The two 0.001 keep greys and black from dividing by zero.
constexpr char kHsv[] = R"(
vec3 rgbToHsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
    float chroma = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * chroma + 0.001)), chroma / (q.x + 0.001), q.x);
}

vec3 hsvToRgb(vec3 hsv)
{
    vec3 c = clamp(abs(mod(hsv.x * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return hsv.z * mix(vec3(1.0), c * c * (3.0 - 2.0 * c), hsv.y);
}
)";

// The whole transform arrives as one matrix. The varying texCoord is what the I420, NV12, RGB and
// colour adjusting fragment stages read, under that same name and type.
constexpr GLSLStage kVideoVertex{kNothingShared, R"(
uniform mat4 vMVPMatrix;
attribute vec3 vPosition;
attribute vec2 vTexCoord;
varying vec2 texCoord;

void main()
{
    gl_Position = vMVPMatrix * vec4(vPosition, 1.0);
    texCoord = vTexCoord;
}
)"};

// A vertex (1, 2, 3) reaches the model matrix as (-1, 2, 3, 1). The mirroring comes before the
// model matrix, so that matrix works in mirrored coordinates.
constexpr GLSLStage kMeshVertex{kMirroredScene, R"(
attribute vec3 vPosition;
attribute vec2 vTexCoord;
varying vec2 texCoord;

void main()
{
    gl_Position = project(vPosition);
    texCoord = vTexCoord;
}
)"};

// The height compares the bare y with a cosine, so it fits vertices on a unit sphere, and
// videoAngle is in radians. For a lens of 180 degrees the cosine is 0 and everything below y = 0
// is unseen. At the rim the ray is videoAngle / 2 off the axis, and the radius is 2 * videoR /
// videoAngle * videoAngle / 2 = videoR.
constexpr GLSLStage kFisheyeVertex{kFisheyeLens, R"(
void main()
{
    gl_Position = projection * view * model * vec4(vPosition, 1.0);
    texCoord = fisheyeTexCoord(vPosition);
    height = vPosition.y - cos(videoAngle / 2.0);
}
)"};

// Here the projected sphere stands still, and the model matrix turns the picture on it.
constexpr GLSLStage kFisheyeStereoVertex{kFisheyeLens, R"(
void main()
{
    gl_Position = projection * view * vec4(2.0 * vPosition.xy / (1.0 - vPosition.z), 1.0, 1.0);
    vec3 ray = (model * vec4(vPosition, 1.0)).xyz;
    texCoord = fisheyeTexCoord(ray);
    height = 2.0 * ray.y - cos(videoAngle / 2.0);
}
)"};

// No matrix is applied: positions must already be in clip space, where -1 to 1 is the visible
// range of x and y. Text and bitmaps work the same way.
constexpr GLSLStage kGeometryVertex{kNothingShared, R"(
attribute vec3 vPosition;
attribute vec4 vColor;
varying vec4 color;

void main()
{
    gl_Position = vec4(vPosition, 1.0);
    color = vColor;
}
)"};

// Takes both a colour and a texture coordinate per vertex, so it is the one stage that needs all
// three attributes of the 36-byte format.
constexpr GLSLStage kTextVertex{kNothingShared, R"(
attribute vec3 vPosition;
attribute vec4 vColor;
attribute vec2 vTexCoord;
varying vec4 color;
varying vec2 texCoord;

void main()
{
    gl_Position = vec4(vPosition, 1.0);
    color = vColor;
    texCoord = vTexCoord;
}
)"};

constexpr GLSLStage kBitmapVertex{kNothingShared, R"(
attribute vec3 vPosition;
attribute vec2 vTexCoord;
varying vec2 texCoord;

void main()
{
    gl_Position = vec4(vPosition, 1.0);
    texCoord = vTexCoord;
}
)"};

// Despite its name, the attribute holds a step number and not a hue. Step 1 lies a third of the
// way from blue (hue 2/3) to green (hue 1/3), so the fragment stage subtracts about 0.11 from each
// component and gets roughly hue 0.56, saturation 0.89 and value 0.89.
constexpr GLSLStage kPointVertex{kMirroredScene, R"(
attribute vec3 vPosition;
attribute float hue;
varying float hueStep;

void main()
{
    gl_Position = project(vPosition);
    hueStep = hue;
}
)"};

// Expects limited range planes. White with luma 235 samples as 0.9216 and gives 1.164 * (0.9216 -
// 0.0625), about 1.0, while luma 16 gives about 0. With cb and cr at 0.5 the chroma terms vanish
// and the three channels are equal.
constexpr GLSLStage kI420Fragment{kYuv, R"(
uniform sampler2D SamplerY, SamplerU, SamplerV;
varying vec2 texCoord;

void main()
{
    gl_FragColor = sampleI420(SamplerY, SamplerU, SamplerV, texCoord);
}
)"};

// Cb is read from red and Cr from alpha, which is how a luminance-alpha texture returns its two
// bytes. A two-channel red-green texture would sample with alpha 1 and so give a constant Cr.
constexpr GLSLStage kNV12Fragment{kYuv, R"(
uniform sampler2D SamplerY, SamplerUV;
varying vec2 texCoord;

void main()
{
    vec4 chroma = texture2D(SamplerUV, texCoord);
    gl_FragColor = yuvToRgb(texture2D(SamplerY, texCoord).r, chroma.r, chroma.a);
}
)"};

// The height is interpolated and tested per pixel, so the black border follows the edge of the
// lens's view inside a triangle too. The picture is sampled before the test, outside any branch.
constexpr GLSLStage kFisheyeFragment{kYuv, R"(
uniform sampler2D SamplerY, SamplerU, SamplerV;
varying vec2 texCoord;
varying float height;

void main()
{
    vec4 seen = sampleI420(SamplerY, SamplerU, SamplerV, texCoord);
    gl_FragColor = height < 0.0 ? vec4(0.0, 0.0, 0.0, 1.0) : seen;
}
)"};

// Passes the texel on as it is, alpha included, so the channel order on the display is that of the
// texture.
constexpr GLSLStage kRGBFragment{kNothingShared, R"(
uniform sampler2D SamplerRGB;
varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(SamplerRGB, texCoord);
}
)"};

// The texel is taken for BGRA, and the result keeps that order.
constexpr GLSLStage kColorAdjustFragment{kHsv, R"(
uniform sampler2D SamplerRGB;
uniform float Brightness, Contrast, Saturation, Hue;
varying vec2 texCoord;

void main()
{
    vec3 hsv = rgbToHsv(texture2D(SamplerRGB, texCoord).bgr);
    hsv.x += Hue;
    if (hsv.x > 1.0)
        hsv.x -= 1.0;
    else if (hsv.x < 0.0)
        hsv.x += 1.0;
    hsv.yz *= 1.0 + vec2(Saturation, Brightness);
    vec3 adjusted = (hsvToRgb(clamp(hsv, 0.0, 1.0)) - 0.5) * Contrast + 0.5;
    gl_FragColor = vec4(adjusted.bgr, 1.0);
}
)"};

constexpr GLSLStage kGeometryFragment{kNothingShared, R"(
varying vec4 color;

void main()
{
    gl_FragColor = color;
}
)"};

// The red channel of the texture is the glyph's coverage and becomes the alpha, so letters take
// shape only with blending on. The rgb comes from the vertices.
constexpr GLSLStage kTextFragment{kNothingShared, R"(
uniform sampler2D SamplerRGB;
varying vec4 color;
varying vec2 texCoord;

void main()
{
    gl_FragColor = vec4(color.rgb, texture2D(SamplerRGB, texCoord).r);
}
)"};

// Swaps red and blue for bitmaps whose bytes were uploaded unswapped: a texel read as (0.2, 0.4,
// 0.6, 1) comes out as (0.6, 0.4, 0.2, 1).
constexpr GLSLStage kBitmapFragment{kNothingShared, R"(
uniform sampler2D SamplerRGB;
varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(SamplerRGB, texCoord).bgra;
}
)"};

// Steps 0, 3, 6 and 9 are blue, green, yellow and red. Those between lose in saturation and value as much as they do
// in hue. Any other number counts as the nearest step.
constexpr GLSLStage kPointFragment{kHsv, R"(
varying float hueStep;

vec3 between(vec3 from, vec3 to, float steps)
{
    vec3 hsv = rgbToHsv(from);
    return hsvToRgb(clamp(hsv - (hsv.x - rgbToHsv(to).x) * steps / 3.0, 0.0, 1.0));
}

void main()
{
    vec3 blue = vec3(0.0, 0.0, 1.0), green = vec3(0.0, 1.0, 0.0);
    vec3 yellow = vec3(1.0, 1.0, 0.0), red = vec3(1.0, 0.0, 0.0);
    float n = max(floor(hueStep + 0.5), 0.0);
    gl_FragColor = vec4(n < 3.0   ? between(blue, green, n)
                        : n < 6.0 ? between(green, yellow, n - 3.0)
                        : n < 9.0 ? between(yellow, red, n - 6.0)
                                  : between(red, red, 0.0), 1.0);
}
)"};

// The lens stages compute their texture coordinates from the position, so three floats, 12 bytes,
// are enough.
constexpr GLVertexFormat kPos{AttribLayoutPos, "the pVertices is nullptr ,in FisheyeAR, this is needed!\n"};
// The colour follows the position's 12 bytes and takes 16, which makes the stride 28.
constexpr GLVertexFormat kPosColor{AttribLayoutPosColor,
                                   "the pVerticesColor or pVertices is nullptr ,in Geometry, this is needed!\n"};
constexpr GLVertexFormat kPosTex{AttribLayoutPosTex,
                                 "the pTexCoords or pVertices is nullptr ,in Soft/ColorAdjust, this is needed!\n"};
// Both attributes come from the point sources, so an upload for this format fills pVerticesPoint
// instead of pVertices.
constexpr GLVertexFormat kPosHue{AttribLayoutPosHue, "the pVerticesPoint is nullptr ,in Point3D, this is needed!\n"};
constexpr GLVertexFormat kPosColorTex{
    AttribLayoutPosColorTex, "the pVertices or pVerticesColor or pTexCoords is nullptr ,in Text, this is needed!\n"};

// One row per name, in any order, since the search returns the first match. A name without a row
// can be neither bound nor uploaded to. A sampler name that differs from the GLSL text raises no
// GL error, and its sampler then stays at unit 0.
constexpr GLShaderSource mapOpenGLShaderSource[] = {
    {SHADER_NAME::VideoI420, kVideoVertex, kI420Fragment, kPosTex, TextureDescI420},
    {SHADER_NAME::VideoNV12, kVideoVertex, kNV12Fragment, kPosTex, TextureDescNV12},
    {SHADER_NAME::VideoRGB, kVideoVertex, kRGBFragment, kPosTex, TextureDescRGB},
    {SHADER_NAME::ColorAdjust, kVideoVertex, kColorAdjustFragment, kPosTex, TextureDescRGB},
    // The two meshes differ only in how they take their constants.
    {SHADER_NAME::Mesh3D, kMeshVertex, kI420Fragment, kPosTex, TextureDescI420},
    {SHADER_NAME::Mesh3DVec3, kMeshVertex, kI420Fragment, kPosTex, TextureDescI420},
    {SHADER_NAME::FisheyeAR, kFisheyeVertex, kFisheyeFragment, kPos, TextureDescI420},
    {SHADER_NAME::FisheyeARStereo, kFisheyeStereoVertex, kFisheyeFragment, kPos, TextureDescI420},
    {SHADER_NAME::Text, kTextVertex, kTextFragment, kPosColorTex, TextureDescRGB},
    {SHADER_NAME::Bitmap_BGRA8, kBitmapVertex, kBitmapFragment, kPosTex, TextureDescRGB},
    // These two sample nothing.
    {SHADER_NAME::Geometry, kGeometryVertex, kGeometryFragment, kPosColor, TextureDescI420},
    {SHADER_NAME::Point3D, kPointVertex, kPointFragment, kPosHue, TextureDescI420},
};

} // namespace

// The result points into a static table, so callers may keep it, and the spans in it, for as long
// as the program runs. Null means that the name has no row, as with None.
const GLShaderSource* FindOpenGLShaderSource(SHADER_NAME eShaderName)
{
    const auto* found = std::ranges::find(mapOpenGLShaderSource, eShaderName, &GLShaderSource::eShaderName);
    return found != std::end(mapOpenGLShaderSource) ? found : nullptr;
}

} // namespace render
