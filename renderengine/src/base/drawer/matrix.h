// Single-precision vectors and 4x4 matrices.
#pragma once

#include <array>

namespace render {

struct Vec2 {
    float x, y;
    // Compares exactly, without a tolerance.
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x, y, z;
    bool operator==(const Vec3&) const = default;
};

struct Vec4 {
    float x, y, z, w;
    // Drops w without dividing by it.
    constexpr Vec3 xyz() const { return {x, y, z}; }
};

// Four columns.
using Mat4 = std::array<Vec4, 4>;

constexpr Vec4 operator+(const Vec4& a, const Vec4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vec4 operator-(const Vec4& a, const Vec4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vec4 operator*(const Vec4& a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}

// Right-handed: x cross y gives z. Swapping the arguments flips the sign.
constexpr Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Sums the columns weighted by the vector, so w = 1 adds the translation in m[3] and w = 0 leaves
// it out.
constexpr Vec4 MatMulVec4(const Mat4& m, const Vec4& v)
{
    return m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w;
}

// The factor fills w too, so 1 gives the identity, but 2 does not enlarge a point once it is
// divided by w.
constexpr Mat4 DiagonalMat4(float s)
{
    return {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {0, 0, 0, s}}};
}

Vec3 Normalize(const Vec3& v);

// m times a rotation about the axis, counter-clockwise for a positive angle in radians.
Mat4 RotateMat4(const Mat4& m, float angle, const Vec3& axis);

} // namespace render
