#pragma once

#include "shaders/d3d11/d3d11shader.h"

namespace render {

// The Direct3D 11 shader manager for Geometry, Text, Bitmap_BGRA8 and Mask. Only Geometry takes indices.
class CD3D11ElementShader : public CD3D11Shader {
public:
    explicit CD3D11ElementShader(const std::weak_ptr<IRenderBase>& pRenderBase) : CD3D11Shader(pRenderBase, nullptr) {}

    int UploadVerAndTexCoords(const VerAndTexCoords& v) override;

private:
    int BuildShader(SHADER_NAME eShaderName, stD3D11ShaderData& record) override;
    int UploadPosColorVertices(const VerAndTexCoords& v);
    int UploadPosTexColorVertices(const VerAndTexCoords& v);
    int UploadPosTexVertices(const VerAndTexCoords& v);
};

} // namespace render
