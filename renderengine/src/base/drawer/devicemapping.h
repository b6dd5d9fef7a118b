#pragma once

#include <render/types.h>
#include "base/drawer/matrix.h"

namespace render {

// From window pixels to device coordinates, which run from -1 to 1 across a window, with y upwards.
class DeviceMapping {
public:
    DeviceMapping(uint32_t width, uint32_t height)
        : m_width(static_cast<float>(width)), m_height(static_cast<float>(height))
    {
    }

    // Nothing can be mapped into a window without area.
    bool IsValid() const { return m_width > 0 && m_height > 0; }
    Vec2 Size() const { return {m_width, m_height}; }

    Vec4 operator()(float x, float y) const
    {
        const Mat4 matrix{{{2 / m_width, 0, 0, 0}, {0, -2 / m_height, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}}};
        return MatMulVec4(matrix, {x, y, 0, 1});
    }
    Vec4 operator()(const RenderPoint2D_& point) const
    {
        return (*this)(static_cast<float>(point.x), static_cast<float>(point.y));
    }

private:
    float m_width, m_height;
};

} // namespace render
