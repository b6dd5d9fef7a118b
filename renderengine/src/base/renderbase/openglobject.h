// Owners of OpenGL names.
#pragma once

#include <utility>
#include <GL/glew.h>
#include "base/renderbase/glwinsys/glwinsys.h"

namespace render {

// Made with the context current, but destroyed anywhere: it takes its own bracket. When the context cannot be had any
// more, the object is left to go with it.
template <typename Kind>
class GLObject {
public:
    GLObject() = default;
    explicit GLObject(CGLWinSys& winSys) : m_pGLWinSys(winSys.shared_from_this()), m_uName(Kind::Make()) {}
    GLObject(GLObject&& other) noexcept { *this = std::move(other); }
    GLObject& operator=(GLObject&& other) noexcept
    {
        std::swap(m_pGLWinSys, other.m_pGLWinSys);
        std::swap(m_uName, other.m_uName);
        return *this;
    }
    ~GLObject()
    {
        if (!m_uName)
            return;
        if (const GLContextScope context{*m_pGLWinSys})
            Kind::Delete(m_uName);
    }

    // 0 when there is none, or it could not be made.
    const GLuint& Name() const { return m_uName; }

private:
    std::shared_ptr<CGLWinSys> m_pGLWinSys;
    GLuint m_uName = 0;
};

// The functions are taken by reference because most of them are pointers that GLEW fills in later.
template <auto& Generate, auto& DeleteNames>
struct GLGeneratedKind {
    static GLuint Make()
    {
        GLuint name = 0;
        Generate(1, &name);
        return name;
    }
    static void Delete(GLuint name) { DeleteNames(1, &name); }
};

template <GLenum Stage>
struct GLShaderKind {
    static GLuint Make() { return glCreateShader(Stage); }
    static void Delete(GLuint name) { glDeleteShader(name); }
};

struct GLProgramKind {
    static GLuint Make() { return glCreateProgram(); }
    static void Delete(GLuint name) { glDeleteProgram(name); }
};

using GLTexture = GLObject<GLGeneratedKind<glGenTextures, glDeleteTextures>>;
using GLBuffer = GLObject<GLGeneratedKind<glGenBuffers, glDeleteBuffers>>;
using GLFrameBuffer = GLObject<GLGeneratedKind<glGenFramebuffers, glDeleteFramebuffers>>;
using GLRenderBuffer = GLObject<GLGeneratedKind<glGenRenderbuffers, glDeleteRenderbuffers>>;
using GLVertexShader = GLObject<GLShaderKind<GL_VERTEX_SHADER>>;
using GLFragmentShader = GLObject<GLShaderKind<GL_FRAGMENT_SHADER>>;
using GLProgram = GLObject<GLProgramKind>;

} // namespace render
