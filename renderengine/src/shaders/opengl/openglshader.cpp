/*
 * Builds a GLSL program the first time its shader name is bound, keeps it in a map, and feeds the
 * bound program with vertices, constants and textures. Bind selects the record that all the later
 * calls work on, so it has to come first. Uploads and constants make the GL context current for
 * themselves, while the draw steps from UseShader to UnUseShader rely on the caller having done
 * so. Each record owns its own vertex and index buffers, so an upload replaces what was last
 * uploaded for that shader name and leaves the other shaders' geometry alone.
 */
#include "shaders/opengl/openglshader.h"

#include "base/renderbase/openglerror.h"
#include "base/renderbase/openglrenderbase.h"
#include "shaders/opengl/opengluniforms.h"
#include "shaders/opengl/openglvertices.h"

namespace render {
namespace {

// False after a failure, which errorFormat logs with the compiler's message.
bool CompileStage(GLuint program, GLuint shader, const GLSLStage& stage, const char* errorFormat)
{
    // GL joins the two texts into one source in this order, so the stage's own text can call
    // functions from the shared one. The null lengths below mean that both end at their
    // terminator.
    const char* const texts[] = {stage.shared, stage.own};
    glShaderSource(shader, std::size(texts), texts, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char message[1024] = "";
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        return RENDER_FAIL(false, errorFormat, message);
    }
    glAttachShader(program, shader);
    return true;
}

void FillBuffer(GLenum target, const GLBuffer& buffer, std::span<const std::byte> content)
{
    // glBufferData replaces the whole store, so nothing of a longer earlier upload is left behind
    // a shorter one.
    glBindBuffer(target, buffer.Name());
    glBufferData(target, content.size(), content.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

} // namespace

COpenGLShader::COpenGLShader(const std::weak_ptr<IRenderBase>& pRenderBase)
    : m_wpRenderBase(pRenderBase),
      m_pGLWinSys(RequireGLWinSys(pRenderBase, "the pOpenGLRenderBase invalid!", "the m_pGLWinSys is invalid!"))
{
}

COpenGLShader::~COpenGLShader()
{
    // One bracket for all the objects, each of which would otherwise switch contexts for itself.
    const GLContextScope context(*m_pGLWinSys);
    // Cleared by hand because the members are destroyed after this body, when the context scope
    // has already ended.
    m_mapOpenGLShaderData.clear();
}

template <typename Use>
int COpenGLShader::WithContext(const char* failureText, Use use)
{
    if (m_wpRenderBase.expired())
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid weak Ptr!");
    // The scope outlives the call of use() below, so the context stays current until the result is
    // computed.
    const GLContextScope context(*m_pGLWinSys);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "%s", failureText);
    return use();
}

int COpenGLShader::Bind(const std::weak_ptr<IRegularDrawer>& pDrawer, SHADER_NAME eShaderName)
{
    // The lock keeps the drawer alive until SetShader at the end.
    const std::shared_ptr<IRegularDrawer> pLocked = pDrawer.lock();
    if (!pLocked)
        return RENDER_FAIL(RENDER_ERR_NULL, "pDrawer is null!");

    auto found = m_mapOpenGLShaderData.find(eShaderName);
    if (found == m_mapOpenGLShaderData.end()) {
        const GLShaderSource* pSource = FindOpenGLShaderSource(eShaderName);
        if (!pSource)
            return RENDER_FAIL(RENDER_ERR_SHADER, "Shader:%d Not Initial!", static_cast<int>(eShaderName));
        // The record enters the map only once it is complete. After a failure the earlier binding
        // still stands, and the next Bind of this name tries again.
        stOpenGLShaderData record;
        if (const int result =
                WithContext("makecurrentContext failed!", [&] { return InitShaderProgram(*pSource, record); }))
            return RENDER_FAIL(result, "Shader Init Failed.ShaderName:%d\n", static_cast<int>(eShaderName));
        found = m_mapOpenGLShaderData.emplace(eShaderName, std::move(record)).first;
    }
    m_eBindedShaderName = eShaderName;
    // An unordered_map keeps its elements in place when it grows, so the pointer survives later
    // insertions. Code that erased a record would have to reset it.
    m_pBound = &found->second;
    // shared_from_this needs this object to be owned by a shared_ptr already, and throws
    // otherwise.
    pLocked->SetShader(shared_from_this());
    return RENDER_OK;
}

int COpenGLShader::InitShaderProgram(const GLShaderSource& source, stOpenGLShaderData& record)
{
    record.uProgram = GLProgram(*m_pGLWinSys);
    const GLuint program = record.uProgram.Name();
    if (!program)
        return RENDER_FAIL(RENDER_ERR_GL_COMPILE, "gl Create Program Error!");

    record.uVertexShader = GLVertexShader(*m_pGLWinSys);
    record.uFragmentShader = GLFragmentShader(*m_pGLWinSys);
    if (!CompileStage(program, record.uVertexShader.Name(), source.vertex,
                      "compile vertexShader failed. Err info:%s\n") ||
        !CompileStage(program, record.uFragmentShader.Name(), source.fragment,
                      "compile fragmentShader failed, Err info:%s\n"))
        return RENDER_ERR_GL_COMPILE;

    // This also puts the position at location 0, without which some drivers draw nothing.
    record.pAttribLayout = source.format.attributes;
    // Locations bound by name take effect at the next link, so this must come before
    // glLinkProgram. For Text it gives vPosition 0, vColor 1 and vTexCoord 2, the numbers that
    // BindVertexBuffers uses later.
    for (GLuint location = 0; location < record.pAttribLayout.size(); ++location)
        glBindAttribLocation(program, location, record.pAttribLayout[location].strAttribName);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
        return RENDER_FAIL(RENDER_ERR_GL_COMPILE, "link shader failed.\n");

    // Like the attribute layout, this is a view of the static shader tables and owns nothing.
    record.pTextureDesc = source.samplers;
    record.uVertexBuffer = GLBuffer(*m_pGLWinSys);
    record.uIndexBuffer = GLBuffer(*m_pGLWinSys);
    return RENDER_OK;
}

int COpenGLShader::UploadVerAndTexCoords(const VerAndTexCoords& v)
{
    if (v.uVerNum == 0)
        return RENDER_FAIL(RENDER_ERR_NULL, "uVerNum is zero invalid!\n");
    // Vertices go first because that step resets both counts. If it fails, the indices are not
    // tried.
    return WithContext("Make CurrentContext Failed!",
                       [&] { return SetVerAndTexCoords(v) && SetIndices(v) ? RENDER_OK : RENDER_ERR_RESOURCE; });
}

bool COpenGLShader::SetVerAndTexCoords(const VerAndTexCoords& v)
{
    // Before the first Bind the name is None, which the catalogue lacks, so this lookup also keeps
    // the null m_pBound from being used below.
    const GLShaderSource* pSource = FindOpenGLShaderSource(m_eBindedShaderName);
    if (!pSource)
        return RENDER_FAIL(false, "type:%d is not support in SetVerAndTexCoords.\n",
                           static_cast<int>(m_eBindedShaderName));
    std::vector<std::byte> vertices;
    // This runs before the counts are reset, so an upload that lacks a source leaves the previous
    // geometry ready to draw.
    if (!InterleaveVertices(v, pSource->format, vertices))
        return false;

    // After a failure the buffer may be empty, and a draw with the old counts would read beyond it.
    m_pBound->uVerNum = m_pBound->uIndexNum = 0;
    FillBuffer(GL_ARRAY_BUFFER, m_pBound->uVertexBuffer, vertices);
    if (const GLenum error = TakeGLError())
        return RENDER_FAIL(false, "GL Create Vertices Buffer Failed!,errcode:0x%x\n", error);
    m_pBound->uVerNum = v.uVerNum;
    return true;
}

bool COpenGLShader::SetIndices(const VerAndTexCoords& v)
{
    // The index count is already 0 from SetVerAndTexCoords, which makes BindVertexBuffers report a
    // draw without indices.
    if (!v.HasIndices())
        return true;
    FillBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBound->uIndexBuffer, std::as_bytes(std::span(v.pIndex, v.uIndexNum)));
    if (LogGLError("glBufferData(GL_ELEMENT_ARRAY_BUFFER)"))
        return false;
    m_pBound->uIndexNum = v.uIndexNum;
    return true;
}

int COpenGLShader::SetConstData(const ShaderConstDataSet& s)
{
    if (!m_pBound || !s.pConstData || !s.pConstSize || s.ConstDataNum == 0)
        return RENDER_FAIL(RENDER_ERR_NULL,
                           "the pConstData:%p is nullptr or pConstSize:%p is nullptr or ConstDataNum:%d is invalid\n",
                           s.pConstData, s.pConstSize, s.ConstDataNum);
    return WithContext("makecurrentContext failed!", [&] {
        // glUniform calls write to the program in use, so it has to be selected before
        // SetUniforms.
        glUseProgram(m_pBound->uProgram.Name());
        const int result = SetUniforms(m_pBound->uProgram.Name(), m_eBindedShaderName, s);
        glUseProgram(0);
        if (const GLenum error = TakeGLError())
            RENDER_LOG_WARN("SetColor glError:0x%x\n", error);
        return result;
    });
}

int COpenGLShader::UseShader()
{
    if (!m_pBound)
        return RENDER_ERR_NULL;
    return RENDER_GL_FAILED(glUseProgram(m_pBound->uProgram.Name())) ? RENDER_ERR_GL : RENDER_OK;
}

// Needs UseShader first, because glUniform1i sets the sampler of the program in use. Texture i
// goes with sampler i of the layout, so the ids must come in the order of the planes: Y, U, V for
// I420.
int COpenGLShader::BindTextures2Program(const uint32_t* pTextureIds, const uint32_t* pTextureUnits, uint32_t count)
{
    if (!pTextureIds || !pTextureUnits || count == 0)
        return RENDER_FAIL(RENDER_ERR_NULL, "the Textures is invalid, TextureIds:%p, TextureUnit:%p, TextureNums:%d\n",
                           pTextureIds, pTextureUnits, count);
    if (!m_pBound || count != m_pBound->pTextureDesc.size())
        return RENDER_FAIL(RENDER_ERR_TEXTURE_LAYOUT, "invalid Texture layout!\n");

    for (uint32_t i = 0; i < count; ++i) {
        // The active texture is an enum and the sampler value a plain number: unit 2 is
        // GL_TEXTURE2 here and 2 in glUniform1i.
        glActiveTexture(GL_TEXTURE0 + pTextureUnits[i]);
        glBindTexture(GL_TEXTURE_2D, pTextureIds[i]);
        // A name that the linked program doesn't have gives -1, and glUniform1i ignores that
        // location without an error.
        const GLint sampler = glGetUniformLocation(m_pBound->uProgram.Name(), m_pBound->pTextureDesc[i].strTextureName);
        if (RENDER_GL_FAILED(glUniform1i(sampler, pTextureUnits[i])))
            return RENDER_ERR_GL;
    }
    return RENDER_OK;
}

// True means that an index buffer is bound. False stands both for geometry without indices and for
// no bound shader.
bool COpenGLShader::BindVertexBuffers()
{
    if (!m_pBound)
        return false;
    // glVertexAttribPointer records the buffer bound at the time of the call, so this comes before
    // the loop. It also makes the last argument there a byte offset instead of an address.
    glBindBuffer(GL_ARRAY_BUFFER, m_pBound->uVertexBuffer.Name());
    for (GLuint location = 0; location < m_pBound->pAttribLayout.size(); ++location) {
        const GLVertexAttribDesc& attribute = m_pBound->pAttribLayout[location];
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, attribute.iSize, attribute.eType, attribute.bNormalized, attribute.iStride,
                              reinterpret_cast<const void*>(intptr_t{attribute.iOffset}));
    }
    if (m_pBound->uIndexNum == 0)
        return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBound->uIndexBuffer.Name());
    return true;
}

int COpenGLShader::UnUseShader()
{
    // An array left enabled is read by the next draw too, beyond its end or after its buffer is deleted.
    for (GLuint location = 0; m_pBound && location < m_pBound->pAttribLayout.size(); ++location)
        glDisableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return RENDER_GL_FAILED(glUseProgram(0)) ? RENDER_ERR_GL : RENDER_OK;
}

} // namespace render
