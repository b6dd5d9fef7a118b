#pragma once

#include <dxgi1_6.h>
#include "renderimage.h"

namespace render {

struct DXGIColorSpace {
    DXGI_COLOR_SPACE_TYPE dxgi;
    const char* name;
    bool isYCbCr;
    ColorPrimaries primaries;
    ColorTransfer transfer;
    ColorMatrix matrix;
    bool isFullRange;
};

// In order of preference. The first row is the fallback.
// clang-format off
inline constexpr DXGIColorSpace DXGIColorSpaceTable[] = {
    {DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709,           "RGB Rec.709 gamma:22 range:FULL",        false, PRIMARIES_BT709,      TRANSFER_SRGB,   MATRIX_BT709,  true},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P601,       "YCBCR Rec.601 gamma:22 range:STUDIO",    true,  PRIMARIES_SMPTE_170M, TRANSFER_SRGB,   MATRIX_BT601,  false},
    {DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P601,         "YCBCR Rec.601 gamma:22 range:FULL",      true,  PRIMARIES_SMPTE_170M, TRANSFER_SRGB,   MATRIX_BT601,  true},
    {DXGI_COLOR_SPACE_RGB_FULL_G10_NONE_P709,           "RGB Rec.709 gamma:10 range:FULL",        false, PRIMARIES_BT709,      TRANSFER_LINEAR, MATRIX_BT709,  true},
    {DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P709,         "RGB Rec.709 gamma:22 range:STUDIO",      false, PRIMARIES_BT709,      TRANSFER_SRGB,   MATRIX_BT709,  false},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709,       "YCBCR Rec.709 gamma:22 range:STUDIO",    true,  PRIMARIES_BT709,      TRANSFER_SRGB,   MATRIX_BT709,  false},
    {DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P709,         "YCBCR Rec.709 gamma:22 range:FULL",      true,  PRIMARIES_BT709,      TRANSFER_SRGB,   MATRIX_BT709,  true},
    {DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P2020,        "RGB Rec.2020 gamma:22 range:STUDIO",     false, PRIMARIES_BT2020,     TRANSFER_SRGB,   MATRIX_BT2020, false},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P2020,      "YCBCR Rec.2020 gamma:22 range:STUDIO",   true,  PRIMARIES_BT2020,     TRANSFER_SRGB,   MATRIX_BT2020, false},
    {DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P2020,        "YCBCR Rec.2020 gamma:22 range:FULL",     true,  PRIMARIES_BT2020,     TRANSFER_SRGB,   MATRIX_BT2020, true},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_TOPLEFT_P2020,   "YCBCR Rec.2020 gamma:22 range:STUDIO",   true,  PRIMARIES_BT2020,     TRANSFER_SRGB,   MATRIX_BT2020, false},
    {DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P2020,          "RGB Rec.2020 gamma:22 range:FULL",       false, PRIMARIES_BT2020,     TRANSFER_SRGB,   MATRIX_BT2020, true},
    {DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020,        "RGB Rec.2020 gamma:2084 range:FULL",     false, PRIMARIES_BT2020,     TRANSFER_PQ,     MATRIX_BT2020, true},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020,    "YCBCR Rec.2020 gamma:2084 range:STUDIO", true,  PRIMARIES_BT2020,     TRANSFER_PQ,     MATRIX_BT2020, false},
    {DXGI_COLOR_SPACE_RGB_STUDIO_G2084_NONE_P2020,      "RGB Rec.2020 gamma:2084 range:STUDIO",   false, PRIMARIES_BT2020,     TRANSFER_PQ,     MATRIX_BT2020, false},
    {DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_TOPLEFT_P2020, "YCBCR Rec.2020 gamma:2084 range:STUDIO", true,  PRIMARIES_BT2020,     TRANSFER_PQ,     MATRIX_BT2020, false},
};
// clang-format on

} // namespace render
