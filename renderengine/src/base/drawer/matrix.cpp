/*
 * Normalizes vectors and multiplies a matrix by an axis-angle rotation.
 */
#include "base/drawer/matrix.h"

#include <cmath>

namespace render {

Vec3 Normalize(const Vec3& v)
{
    // The vector must not be zero: its infinite scale would turn the components into NaN.
    const float scale = 1.0f / static_cast<float>(std::sqrt(double{v.x * v.x + v.y * v.y + v.z * v.z}));
    return {v.x * scale, v.y * scale, v.z * scale};
}

Mat4 RotateMat4(const Mat4& m, float angle, const Vec3& axis)
{
    const Vec3 a = Normalize(axis);
    const auto c = static_cast<float>(std::cos(double{angle}));
    const auto s = static_cast<float>(std::sin(double{angle}));
    const Vec3 t{(1 - c) * a.x, (1 - c) * a.y, (1 - c) * a.z};
    // A quarter turn about z has the first column (0, 1, 0, 0), taking x to y. The translation
    // m[3] stays.
    return {
        MatMulVec4(m, {c + t.x * a.x, t.x * a.y + s * a.z, t.x * a.z - s * a.y, 0}),
        MatMulVec4(m, {t.y * a.x - s * a.z, c + t.y * a.y, t.y * a.z + s * a.x, 0}),
        MatMulVec4(m, {t.z * a.x + s * a.y, t.z * a.y - s * a.x, c + t.z * a.z, 0}),
        m[3],
    };
}

} // namespace render
