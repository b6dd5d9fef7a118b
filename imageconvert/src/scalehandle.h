// What stands behind a scale handle. It is born in one of three modes and keeps it:
//   copy      same size and format, or the luma planes of the same size
//   convert   same size: srcConverter does it all
//   resize    source, srcTemp, libswscale, dstTemp, destination; each outer step is a converter or a plain copy
#pragma once

#include "scaler.h"

#include <imageconvert/convert.h>
#include <imageconvert/scale.h>

struct SCALE_HANDLE {
public:
    // The parameters have been checked.
    explicit SCALE_HANDLE(const SCALE_PARAM& param);

    // Both print their line when they fail.
    bool Prepare(int32_t filter);
    bool Process(const SCALE_PICTURE& src, SCALE_PICTURE& dst);

private:
    struct DestroyConverter {
        void operator()(CONVERT_HANDLE* converter) const { CONVERT_Destroy(converter); }
    };
    using Converter = std::unique_ptr<CONVERT_HANDLE, DestroyConverter>;

    static Converter MakeConverter(int32_t width, int32_t height, int32_t from, int32_t to);
    bool PrepareResize();
    bool Resize(const SCALE_PICTURE& src, const SCALE_PICTURE& dst);

    // The pictures as the scaler sees them.
    imageconvert::Geometry ScalerSource() const;
    imageconvert::Geometry ScalerDestination() const;
    AVPixelFormat ScalerFormat(int32_t format, const Converter& converter) const;

    imageconvert::Scaler context;
    int32_t srcWidth;
    int32_t srcHeight;
    int32_t dstWidth;
    int32_t dstHeight;
    imageconvert::TempPicture dstTemp;
    imageconvert::TempPicture srcTemp;
    int32_t srcFormat;
    int32_t dstFormat;
    bool onlyY;
    bool convertOnly = false;
    bool copyOnly = false;
    Converter srcConverter;
    Converter dstConverter;
};
