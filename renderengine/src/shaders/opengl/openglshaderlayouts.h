// The tables that tie interleaved vertices and textures to the attribute and sampler names of the GLSL texts.
#pragma once

#include <span>
#include <GL/glew.h>
#include "shaders/shaderinterface.h"

namespace render {

struct GLTextureDesc {
    const char* strTextureName;
};

// Where in a VerAndTexCoords an attribute comes from.
enum class VertexSource {
    Position,
    Color,
    TexCoord,
    PointPosition,
    PointHue,
};

struct GLVertexAttribDesc {
    const char* strAttribName;
    int32_t iSize;   // components
    int32_t iOffset; // bytes, like the stride
    GLenum eType;
    bool bNormalized;
    int32_t iStride;
    VertexSource eSource;
};

struct GLVertexFormat {
    std::span<const GLVertexAttribDesc> attributes;
    const char* incompleteText; // logged for an upload that lacks one of their sources
};

namespace OpenGLShaderLayouts {

// In the order of the planes.
inline constexpr GLTextureDesc TextureDescRGB[] = {{"SamplerRGB"}};
inline constexpr GLTextureDesc TextureDescNV12[] = {{"SamplerY"}, {"SamplerUV"}};
inline constexpr GLTextureDesc TextureDescI420[] = {{"SamplerY"}, {"SamplerU"}, {"SamplerV"}};

inline constexpr GLVertexAttribDesc AttribLayoutPos[] = {
    {"vPosition", 3, 0, GL_FLOAT, false, 12, VertexSource::Position},
};
inline constexpr GLVertexAttribDesc AttribLayoutPosColor[] = {
    {"vPosition", 3, 0, GL_FLOAT, false, 28, VertexSource::Position},
    {"vColor", 4, 12, GL_FLOAT, false, 28, VertexSource::Color},
};
inline constexpr GLVertexAttribDesc AttribLayoutPosTex[] = {
    {"vPosition", 3, 0, GL_FLOAT, false, 20, VertexSource::Position},
    {"vTexCoord", 2, 12, GL_FLOAT, false, 20, VertexSource::TexCoord},
};
inline constexpr GLVertexAttribDesc AttribLayoutPosHue[] = {
    {"vPosition", 3, 0, GL_FLOAT, false, 16, VertexSource::PointPosition},
    {"hue", 1, 12, GL_FLOAT, false, 16, VertexSource::PointHue},
};
inline constexpr GLVertexAttribDesc AttribLayoutPosColorTex[] = {
    {"vPosition", 3, 0, GL_FLOAT, false, 36, VertexSource::Position},
    {"vColor", 4, 12, GL_FLOAT, false, 36, VertexSource::Color},
    {"vTexCoord", 2, 28, GL_FLOAT, false, 36, VertexSource::TexCoord},
};

} // namespace OpenGLShaderLayouts

} // namespace render
