// The HLSL texts. Each has the entry points "VS" and "PS".
//
// They keep to what both the Windows compiler and Wine's understand: no calls of user functions, no texture arrays,
// no ?:, step or exp. What would be a function is a macro.
#pragma once

#include <string>
#include "renderimage.h"
#include "shaders/shaderinterface.h"

namespace render {

// Null for a number that is not in the catalogue. The video texts, but for VideoRGB, are templates.
const char* FindVideoShaderSource(SHADER_NAME eShaderName);
const char* FindElementShaderSource(SHADER_NAME eShaderName);

// Fills a video template with the steps that take a picture's colours to a display's.
int ComposeVideoShader(std::string& text, SHADER_NAME eShaderName, const ColorFormat& picture,
                       const ColorFormat& display);

} // namespace render
