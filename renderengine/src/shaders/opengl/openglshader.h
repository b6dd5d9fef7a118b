#pragma once

#include <unordered_map>
#include "base/renderbase/openglobject.h"
#include "base/renderbase/renderbaseinterface.h"
#include "shaders/opengl/openglshadersource.h"

namespace render {

struct stOpenGLShaderData {
    GLVertexShader uVertexShader;
    GLFragmentShader uFragmentShader;
    GLProgram uProgram;
    std::span<const GLVertexAttribDesc> pAttribLayout; // an attribute's index is its location in the program
    std::span<const GLTextureDesc> pTextureDesc;
    GLBuffer uVertexBuffer;
    uint32_t uVerNum = 0;
    GLBuffer uIndexBuffer;
    uint32_t uIndexNum = 0;
};

// The OpenGL shader manager, for pictures and elements alike. Its programs are in openglshadersource.cpp, and what
// they take as constants is in opengluniforms.h.
class COpenGLShader : public IShader, public std::enable_shared_from_this<COpenGLShader> {
public:
    explicit COpenGLShader(const std::weak_ptr<IRenderBase>& pRenderBase);
    ~COpenGLShader() override;

    uint32_t GetVerticesSize() override { return m_pBound ? m_pBound->uVerNum : 0; }
    uint32_t GetVerticesIndexSize() override { return m_pBound ? m_pBound->uIndexNum : 0; }
    // An upload without indices is drawn without any, whatever came before it.
    int UploadVerAndTexCoords(const VerAndTexCoords& v) override;
    int SetConstData(const ShaderConstDataSet& s) override;
    int Bind(const std::weak_ptr<IRegularDrawer>& pDrawer, SHADER_NAME eShaderName) override;

    // The steps of a draw, inside the drawer's bracket. UseShader comes first, and UnUseShader undoes them all.
    int UseShader() override;
    int BindTextures2Program(const uint32_t* pTextureIds, const uint32_t* pTextureUnits, uint32_t count);
    bool BindVertexBuffers() override;
    int UnUseShader();

private:
    template <typename Use>
    int WithContext(const char* failureText, Use use);
    int InitShaderProgram(const GLShaderSource& source, stOpenGLShaderData& record);
    bool SetVerAndTexCoords(const VerAndTexCoords& v);
    bool SetIndices(const VerAndTexCoords& v);

    SHADER_NAME m_eBindedShaderName = SHADER_NAME::None;
    std::unordered_map<SHADER_NAME, stOpenGLShaderData> m_mapOpenGLShaderData;
    stOpenGLShaderData* m_pBound = nullptr; // the record of m_eBindedShaderName
    std::weak_ptr<IRenderBase> m_wpRenderBase;
    std::shared_ptr<CGLWinSys> m_pGLWinSys;
};

} // namespace render
