// The catalogue of GLSL programs.
#pragma once

#include "shaders/opengl/openglshaderlayouts.h"

namespace render {

// GLSL 1.10 has no includes, so a stage is compiled from two texts, one after the other.
struct GLSLStage {
    const char* shared; // functions that several stages call
    const char* own;
};

struct GLShaderSource {
    SHADER_NAME eShaderName;
    GLSLStage vertex, fragment;
    GLVertexFormat format;
    std::span<const GLTextureDesc> samplers;
};

// Null for a number that OpenGL does not offer.
const GLShaderSource* FindOpenGLShaderSource(SHADER_NAME eShaderName);

} // namespace render
