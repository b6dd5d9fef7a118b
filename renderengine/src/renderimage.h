// The picture records that back ends, drawers and GPU resources share.
#pragma once

#include <render/types.h>

namespace render {

enum ImageFormat : int32_t {
    IMAGE_FORMAT_I420 = 0, // planar YUV 4:2:0
    // 1 and 3 pass for I420 on the GDI, DirectDraw and Direct3D 9 back ends and are refused elsewhere.
    IMAGE_FORMAT_YUV_1 = 1,
    IMAGE_FORMAT_NV12 = 2, // luma, then interleaved CbCr at half height
    IMAGE_FORMAT_YUV_3 = 3,
    IMAGE_FORMAT_RGB32 = 4,
    IMAGE_FORMAT_BGRA = 5,
    IMAGE_FORMAT_GRAY8 = 6, // one channel: masks and glyphs
    IMAGE_FORMAT_NONE = 7,
    IMAGE_FORMAT_I444 = 9, // planar YUV with full-size chroma
};

enum ImageBitDepth : int32_t {
    BIT_DEPTH_8 = 0,
    BIT_DEPTH_10 = 1, // each sample in a 16-bit word
};

enum ColorPrimaries : uint8_t {
    PRIMARIES_UNKNOWN = 0,
    PRIMARIES_SMPTE_170M = 1,
    PRIMARIES_BT601_625 = 2,
    PRIMARIES_BT709 = 3,
    PRIMARIES_BT2020 = 4,
    PRIMARIES_P3_D65 = 5,
    PRIMARIES_BT470_M = 6,
};

constexpr bool IsKnown(ColorPrimaries primaries)
{
    return primaries >= PRIMARIES_SMPTE_170M && primaries <= PRIMARIES_BT470_M;
}

enum ColorTransfer : uint8_t {
    TRANSFER_UNKNOWN = 0,
    TRANSFER_LINEAR = 1,
    TRANSFER_SRGB = 2, // taken as gamma 2.2
    TRANSFER_GAMMA_28 = 3,
    TRANSFER_GAMMA_22 = 4,
    TRANSFER_BT709 = 5,
    TRANSFER_PQ = 6, // SMPTE ST 2084
    TRANSFER_HLG = 8,
};

enum ColorMatrix : uint8_t {
    MATRIX_UNKNOWN = 0, // taken as BT.601
    MATRIX_BT601 = 1,
    MATRIX_BT709 = 2,
    MATRIX_BT2020 = 3,
};

struct ColorFormat {
    ColorPrimaries primaries;
    ColorTransfer transfer;
    ColorMatrix matrix;
    uint8_t reserved; // copied, never read
};

// Mastering metadata. Each chromaticity is x, then y.
struct HDRExtraInfo {
    uint16_t GreenPrimary[2], BluePrimary[2], RedPrimary[2], WhitePointXY[2];
    uint32_t MaxMasteringLuminance, MinMasteringLuminance;
    uint16_t MaxContentLightLevel, MaxFrameAverageLightLevel;
};

struct RenderImage_ {
    RenderDeviceType DeviceType;
    ImageFormat eImageFormat;
    ImageBitDepth BitDepth;
    uint32_t reserved;
    // The planes. For a picture on the GPU: a D3D11DecoderPicture, a Direct3D 9 surface, or OpenGL texture names.
    uint8_t* pData[3];
    uint32_t uWidth[3]; // pixels; the second plane of NV12 counts bytes
    uint32_t uHeight[3];
    uint32_t uWidthStride[3];  // bytes for the YUV formats, pixels for the others
    uint32_t uHeightStride[3]; // allocated rows
    const HDRExtraInfo* pHDRExtraInfo;
    ColorFormat colorFormat;
};
using RenderImage = RenderImage_;

// A picture of one plane in memory whose rows have no gaps.
inline RenderImage MakePackedImage(ImageFormat format, const uint8_t* pixels, uint32_t width, uint32_t height)
{
    RenderImage image{};
    image.eImageFormat = format;
    image.pData[0] = const_cast<uint8_t*>(pixels); // drawers only read
    image.uWidth[0] = image.uWidthStride[0] = width;
    image.uHeight[0] = height;
    return image;
}

// What a GPU resource was built for.
struct ImageCommonInfo {
    uint32_t uWidth, uHeight;
    ImageBitDepth BitDepth;
    RenderDeviceType DeviceType;
    ImageFormat m_eImageFormat;

    bool operator==(const ImageCommonInfo&) const = default;
};

constexpr ImageCommonInfo CommonInfoOf(const RenderImage& image)
{
    return {image.uWidth[0], image.uHeight[0], image.BitDepth, image.DeviceType, image.eImageFormat};
}

// An intermediate layer or off-screen target of a size.
constexpr ImageCommonInfo ImageMidInfo(uint32_t width, uint32_t height)
{
    return {width, height, BIT_DEPTH_8, DEVICE_TYPE_CPU, IMAGE_FORMAT_RGB32};
}

} // namespace render
