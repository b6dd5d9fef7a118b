// The constants with which the Direct3D 11 video shaders take a picture's YCbCr to a display's RGB.
#pragma once

#include "base/drawer/matrix.h"
#include "renderimage.h"

namespace render {

// The pixel shader's two constant buffers, one after the other. In each matrix, Vec4 j gives component j of the result.
struct ColorTransformConstData {
    struct PS_COLOR_TRANSFORM {
        Mat4 WhitePoint; // takes away the offsets of limited range
        Mat4 Colorspace; // YCbCr to RGB
        Mat4 Primaries;  // from the picture's gamut to the display's
    } transform;
    struct PS_CONSTANT_BUFFER {
        float LuminanceScale, Opacity, BoundaryX, BoundaryY;
    } constants;

    static constexpr uint32_t kBlockSizes[] = {sizeof transform, sizeof constants};
};

// The peak luminance is in candela per square metre; `bits` is the depth of a sample.
ColorTransformConstData MakeColorTransformConstData(const ColorFormat& picture, ColorPrimaries displayPrimaries,
                                                    uint32_t displayPeakLuminance, int bits);

// For linear light. The identity when the two are the same or either is not known.
Mat4 MakeGamutMatrix(ColorPrimaries source, ColorPrimaries display);

} // namespace render
