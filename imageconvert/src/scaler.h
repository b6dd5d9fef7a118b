// libswscale, and the buffers in which it is safe to let it work.
#pragma once

#include "planes.h"

#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace imageconvert {

struct Geometry {
    int32_t width = 0;
    int32_t height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;

    // The format is one that libswscale knows.
    PlaneSizes Sizes() const;
};

// libswscale reads and writes past the ends of rows, the last one included: enlarging a 640x360 picture that ends at
// a page boundary crashes it. So it never sees a caller's planes, only these pictures, whose rows have a margin.
class TempPicture {
public:
    bool Allocate(const Geometry& geometry);
    const Planes& GetPlanes() const { return m_planes; }

private:
    struct Free {
        void operator()(uint8_t* memory) const;
    };

    std::unique_ptr<uint8_t, Free> m_memory;
    Planes m_planes;
};

class Scaler {
public:
    // False if libswscale refuses the sizes, the formats or the filter.
    bool Open(const Geometry& src, const Geometry& dst, int32_t filter);

    // The pictures were allocated for the geometries given to Open.
    bool Scale(const TempPicture& src, const TempPicture& dst);

private:
    struct Free {
        void operator()(SwsContext* context) const;
    };

    std::unique_ptr<SwsContext, Free> m_context;
    int32_t m_srcHeight = 0;
};

} // namespace imageconvert
