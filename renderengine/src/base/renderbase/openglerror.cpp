#include "base/renderbase/openglerror.h"

namespace render {

GLenum TakeGLError()
{
    // There is one flag for each kind of error, but a lost context may report one for ever.
    constexpr int kMaxFlags = 8;
    const GLenum error = glGetError();
    for (int i = 0; error != GL_NO_ERROR && i < kMaxFlags; ++i)
        glGetError();
    return error;
}

bool LogGLError(const char* call, SourceLine where)
{
    const GLenum error = TakeGLError();
    if (error != GL_NO_ERROR)
        RenderLogError(GetRenderLogTable(), kLogModule, where.file, where.line, "%s error, OpenGL Errcode:0x%x\n", call,
                       error);
    return error != GL_NO_ERROR;
}

} // namespace render
