// The geometry of arrows, ellipses, line segments and dashes.
#pragma once

#include <cstddef>
#include <vector>
#include "base/drawer/devicemapping.h"

namespace render {

inline constexpr uint32_t ARROW_POINT_SIZE = 3;

// Wing, tip, wing, the wings 30 degrees to either side of the way back. False when the two points coincide.
bool GetArrowPoints(const RenderPoint2D_& from, const RenderPoint2D_& tip, RenderPoint2D_ out[ARROW_POINT_SIZE],
                    int length);

inline constexpr uint32_t kEllipseRimPoints = 360;

// The rim in whole pixels, closed by its first point once more.
void MakeEllipseOutline(const RenderRect& rect, std::vector<RenderPoint2D_>& points);

// The centre, then the rim.
void MakeEllipseFan(const RenderRect& rect, const DeviceMapping& toDevice, std::vector<Vec3>& vertices);

inline constexpr size_t kVerticesPerSegment = 12;

// Appends a segment as triangles: its body, and a pointed cap half a width long at each end. The caps of neighbouring
// segments overlap in place of a join. halfWidth is half the line width in device units, along x and along y.
void AppendSegment(const Vec4& from, const Vec4& to, Vec2 halfWidth, std::vector<Vec3>& vertices);

// Appends a diamond, for a dash that has shrunk to a point.
void AppendDiamond(const Vec4& centre, Vec2 halfWidth, std::vector<Vec3>& vertices);

struct RenderPointSolid {
    RenderPoint2D_ start, end;
    bool operator==(const RenderPointSolid&) const = default;
};

// The dashes of a dotted segment; one shorter than a period is a single dash. False when the attributes make no
// pattern or there would be more than maxDashes.
bool MakeDashes(const RenderPoint2D_& from, const RenderPoint2D_& to, const DottedAttr& attr, size_t maxDashes,
                std::vector<RenderPointSolid>& dashes);

} // namespace render
