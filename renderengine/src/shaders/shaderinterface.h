// The shader numbers, the records that carry vertices and constants to them, and the shader manager's interface.
#pragma once

#include <memory>
#include "base/drawer/matrix.h"
#include "recordchecks.h"

namespace render {

class IRegularDrawer;

enum class SHADER_NAME : int32_t {
    None = -1,
    VideoI420 = 0,       // three 8-bit planes
    VideoI420P10 = 1,    // three planes of 10 bits in 16; Direct3D 11 only
    VideoNV12 = 2,       // luma and interleaved chroma
    VideoRGB = 3,        // one colour texture
    VideoP010 = 4,       // two 10-bit planes; Direct3D 11 only
    KeepInput = 5,       // in no catalogue; a pipeline that is set to it keeps its input
    ColorAdjust = 6,     // brightness, contrast, saturation and hue; OpenGL only, like the next four
    Mesh3D = 7,          // I420 on a mesh
    FisheyeAR = 8,       // an I420 fisheye picture dewarped onto a sphere
    FisheyeARStereo = 9, // the same through a stereographic projection
    Mesh3DVec3 = 10,     // I420 on a mesh of three-component positions
    Geometry = 11,       // per-vertex colours
    Text = 12,           // glyph coverage tinted by the vertex colour
    Bitmap_BGRA8 = 13,   // one bitmap texture
    Point3D = 14,        // points coloured by a hue step 0..9; OpenGL only
    Mask = 15,           // one channel as premultiplied white; Direct3D 11 only
};

// Borrowed for one call. Each shader reads only the arrays that it needs, uVerNum entries of each.
struct VerAndTexCoords {
    uint32_t uVerNum = 0;
    const Vec3* pVertices = nullptr; // clip space, for the shaders without matrices
    const Vec2* pTexCoords = nullptr;
    const RenderColor* pVerticesColor = nullptr;
    uint32_t uIndexNum = 0;
    const uint32_t* pIndex = nullptr;
    const Vec4* pVerticesPoint = nullptr; // x, y, z and hue step

    bool HasIndices() const { return pIndex && uIndexNum; }
};

// Borrowed for one call. On Direct3D 11: two blocks, one after the other, for the pixel shader's constant buffers.
// On OpenGL the content depends on the shader; see opengl/opengluniforms.h.
struct ShaderConstDataSet {
    const void* pConstData = nullptr;
    const uint32_t* pConstSize = nullptr; // bytes of each block
    uint32_t ConstDataNum = 0;
};

// A triangle strip over the whole target, with texture row 0 at the top.
inline constexpr std::array<Vec3, 4> DefaultQuadVertices{{{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}}};
inline constexpr std::array<Vec2, 4> DefaultQuadTexCoords{{{1, 0}, {1, 1}, {0, 0}, {0, 1}}};

constexpr Vec4 ToUnitColor(const RenderColor& color)
{
    constexpr float max = kMaxColorComponent;
    return {color.r / max, color.g / max, color.b / max, color.a / max};
}

// Owns the programs and vertex buffers of the shader numbers that it has bound. Every operation but Bind works on the
// number bound last. It must be held by a shared pointer.
class IShader {
public:
    // The counts of the last successful upload; 0 before the first.
    virtual uint32_t GetVerticesSize() = 0;
    virtual uint32_t GetVerticesIndexSize() = 0;
    // Where in its buffers the last upload begins, as vertices and as indices.
    virtual uint32_t GetFirstVertex() { return 0; }
    virtual uint32_t GetFirstIndex() { return 0; }

    // These two take the back end's lock themselves.
    virtual int UploadVerAndTexCoords(const VerAndTexCoords& coords) = 0;
    virtual int SetConstData(const ShaderConstDataSet& constants) = 0;

    // These two prepare a draw, under the lock that the drawer holds. True means that the draw must be indexed.
    virtual bool BindVertexBuffers() = 0;
    virtual int UseShader() = 0;

    // Selects a number, building it on first use, and makes this the drawer's shader. A failure changes nothing.
    virtual int Bind(const std::weak_ptr<IRegularDrawer>& pDrawer, SHADER_NAME eShaderName) = 0;

    virtual ~IShader() = default;
};

} // namespace render
