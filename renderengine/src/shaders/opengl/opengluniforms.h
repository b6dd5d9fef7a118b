// What a ShaderConstDataSet points at on OpenGL. The sizes of its blocks are not read.
//
//   VideoI420, VideoNV12, VideoRGB          1 block: a Mat4
//   ColorAdjust                             1 block: a Mat4; or 4 blocks: ColorAdjustConstData
//   Mesh3D, Point3D                         3 blocks: SceneConstData
//   FisheyeAR, FisheyeARStereo, Mesh3DVec3  1 block: FisheyeConstData
#pragma once

#include <GL/glew.h>
#include "shaders/shaderinterface.h"

namespace render {

// A picture is left nearly as it is by {0, 1, 0, 0}. The hue is in whole turns.
struct ColorAdjustConstData {
    float Brightness, Contrast, Saturation, Hue;

    static constexpr uint32_t kBlocks = 4;
};

struct SceneConstData {
    const Mat4 *model, *view, *projection;

    static constexpr uint32_t kBlocks = 3;
};

struct FisheyeConstData {
    int32_t videoWidth, videoHeight;
    float videoAngle;                 // the lens's field of view, in radians
    int32_t videoU0, videoV0, videoR; // the centre and radius of its circle, in pixels
    Mat4 model, view, projection;
};

// Sets the uniforms of a shader number's program, which must be current.
int SetUniforms(GLuint program, SHADER_NAME eShaderName, const ShaderConstDataSet& s);

} // namespace render
