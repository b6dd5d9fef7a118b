/*
 * Turns the untyped constants of a draw into glUniform calls. SetUniforms picks, by shader number,
 * the struct that pConstData is taken to point at; SetVideoMatrix and SetBlocks compare
 * ConstDataNum with the count for that struct before they cast and read. That count is the only
 * check, so a number paired with another shader's data of equal count is misread.
 */
#include "shaders/opengl/opengluniforms.h"

#include "renderlog.h"

namespace render {
namespace {

constexpr char kWrongCountFormat[] = "the consData input to shader num :%d is invalid!\n";

// A name that the program lacks is passed over.
struct Uniforms {
    // Serves only to look up locations; glUniform* itself writes to whichever program is current.
    GLuint program;

    // The field's C++ type picks the overload, and it must match the GLSL type: OpenGL refuses
    // glUniform1f on an int uniform and leaves the old value.
    void Set(const char* name, int32_t value) const { glUniform1i(glGetUniformLocation(program, name), value); }
    void Set(const char* name, float value) const { glUniform1f(glGetUniformLocation(program, name), value); }
    void Set(const char* name, const Mat4& value) const
    {
        glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, &value[0].x);
    }

    void Set(const ColorAdjustConstData& data) const
    {
        Set("Brightness", data.Brightness);
        Set("Contrast", data.Contrast);
        Set("Saturation", data.Saturation);
        Set("Hue", data.Hue);
    }

    void Set(const SceneConstData& data) const
    {
        Set("model", *data.model);
        Set("view", *data.view);
        Set("projection", *data.projection);
    }

    void Set(const FisheyeConstData& data) const
    {
        Set(SceneConstData{&data.model, &data.view, &data.projection});
        Set("videoWidth", data.videoWidth);
        Set("videoHeight", data.videoHeight);
        Set("videoAngle", data.videoAngle);
        Set("videoU0", data.videoU0);
        Set("videoV0", data.videoV0);
        Set("videoR", data.videoR);
    }
};

// A wrong count is only logged: the matrix keeps its former value.
void SetVideoMatrix(const Uniforms& uniforms, const ShaderConstDataSet& s)
{
    if (s.ConstDataNum == 1)
        uniforms.Set("vMVPMatrix", *static_cast<const Mat4*>(s.pConstData));
    else
        RENDER_LOG_WARN(kWrongCountFormat, s.ConstDataNum);
}

// FisheyeConstData has no kBlocks, so its call must pass the count; the default is instantiated
// only where it is used.
template <typename Data>
int SetBlocks(const Uniforms& uniforms, const ShaderConstDataSet& s, uint32_t blocks = Data::kBlocks)
{
    if (s.ConstDataNum != blocks)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, kWrongCountFormat, s.ConstDataNum);
    uniforms.Set(*static_cast<const Data*>(s.pConstData));
    return RENDER_OK;
}

} // namespace

int SetUniforms(GLuint program, SHADER_NAME eShaderName, const ShaderConstDataSet& s)
{
    const Uniforms uniforms{program};
    switch (eShaderName) {
    case SHADER_NAME::VideoI420:
    case SHADER_NAME::VideoNV12:
    case SHADER_NAME::VideoRGB:
        SetVideoMatrix(uniforms, s);
        return RENDER_OK;
    case SHADER_NAME::ColorAdjust:
        // The result speaks of the adjustment alone: a matrix is set, and reported as the wrong count all the same.
        SetVideoMatrix(uniforms, s);
        // At most one of the two calls sets anything: a count of 4 is warned about above and
        // accepted here.
        return SetBlocks<ColorAdjustConstData>(uniforms, s);
    case SHADER_NAME::Mesh3D:
    case SHADER_NAME::Point3D:
        return SetBlocks<SceneConstData>(uniforms, s);
    case SHADER_NAME::FisheyeAR:
    case SHADER_NAME::FisheyeARStereo:
    case SHADER_NAME::Mesh3DVec3:
        return SetBlocks<FisheyeConstData>(uniforms, s, 1);
    default:
        return RENDER_ERR_UNSUPPORTED;
    }
}

} // namespace render
