/*
 * Issues OpenGL draw calls for geometry and for textured pictures. DrawGeometry and DrawImage both
 * go through Draw, which makes the context current, sets the target and leaves the shader and the
 * vertices to DrawVertices. The shader in m_pShader has to be set before drawing and supplies the
 * vertices as well as the program.
 */
#include "base/drawer/opengldrawer.h"

#include "base/renderbase/openglerror.h"
#include "base/renderbase/openglrenderbase.h"
#include "shaders/opengl/openglshader.h"

namespace render {
namespace {

// A line strip is drawn as a loop, so its last point is joined to its first.
constexpr std::pair<DrawerGeometryType, GLenum> mapOpenGLGeometryType[] = {
    {GEOMETRY_LINE_LIST, GL_LINES},
    {GEOMETRY_LINE_STRIP, GL_LINE_LOOP},
    {GEOMETRY_TRIANGLE_STRIP, GL_TRIANGLE_STRIP},
    {GEOMETRY_TRIANGLE_LIST, GL_TRIANGLES},
    {GEOMETRY_POINTS, GL_POINTS},
};

GLenum PrimitiveOf(DrawerGeometryType eType)
{
    for (const auto& [type, primitive] : mapOpenGLGeometryType)
        if (type == eType)
            return primitive;
    // A type without an entry in the table is drawn as points.
    return GL_POINTS;
}

// May return early with the shader still in use; Draw releases it in either case.
int DrawVertices(COpenGLShader& shader, GLenum primitive, IGPURes* pTextures, VertexRange range)
{
    RENDER_RETURN_IF_FAILED(shader.UseShader());
    if (pTextures)
        RENDER_RETURN_IF_FAILED(shader.BindTextures2Program(pTextures->GetResourceID(), pTextures->GetResourceUnit(),
                                                            pTextures->GetResourceNum()));
    const auto [first, count] = range.Within(shader.GetVerticesSize());
    // With an index buffer the whole index list is drawn and the range has no effect; it limits
    // only glDrawArrays.
    const bool failed =
        shader.BindVertexBuffers()
            ? RENDER_GL_FAILED(glDrawElements(primitive, shader.GetVerticesIndexSize(), GL_UNSIGNED_INT, nullptr))
            : RENDER_GL_FAILED(glDrawArrays(primitive, static_cast<GLint>(first), static_cast<GLsizei>(count)));
    return failed ? RENDER_ERR_GL : RENDER_OK;
}

} // namespace

COpenGLDrawer::COpenGLDrawer(const std::weak_ptr<IRenderBase>& pRenderBase)
    : IRegularDrawer(pRenderBase), m_pGLWinSys(RequireGLWinSys(pRenderBase))
{
}

int COpenGLDrawer::DrawGeometry(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t width)
{
    // For other shapes the width is dropped, and 0 tells Draw to leave the line width alone.
    const bool isLines = eType == GEOMETRY_LINE_LIST || eType == GEOMETRY_LINE_STRIP;
    return Draw(pTarget, eType, isLines ? width : 0, nullptr, {});
}

int COpenGLDrawer::DrawImage(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType,
                             const std::shared_ptr<IGPURes>& pGPURes, VertexRange range)
{
    return pGPURes ? Draw(pTarget, eType, 0, pGPURes.get(), range) : RENDER_ERR_NULL;
}

int COpenGLDrawer::Draw(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t lineWidth,
                        IGPURes* pTextures, VertexRange range)
{
    // Holding the shared pointer keeps the render base alive until the draw is over.
    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid weak Ptr!\n");
    // Null both when no shader is set and when the shader belongs to another back end.
    auto* pShader = dynamic_cast<COpenGLShader*>(m_pShader.get());
    if (!pShader)
        return RENDER_FAIL(RENDER_ERR_NULL, "the Shader is empty!\n");
    // Stands before the first OpenGL call and lasts until the return, so UnUseShader still has a
    // current context.
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "Make CurrentContext Failed!\n");

    if (lineWidth != 0) {
        glLineWidth(static_cast<GLfloat>(lineWidth));
        if (LogGLError("glLineWidth((GLfloat)width)"))
            return RENDER_ERR_GL;
    }
    RENDER_RETURN_IF_FAILED(pRenderBase->SetRenderTarget(pTarget));
    // The result is kept rather than returned at once, so that the shader is also released after a
    // failed draw.
    const int result = DrawVertices(*pShader, PrimitiveOf(eType), pTextures, range);
    pShader->UnUseShader();
    return result;
}

} // namespace render
