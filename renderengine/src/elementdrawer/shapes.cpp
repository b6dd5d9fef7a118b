/*
 * Computes the points of arrows, ellipses, thick lines and dashes without touching a back end. The
 * arrow, outline and dash functions give whole pixels, while the fan, segment and diamond
 * functions give device coordinates ready for upload. Both ellipse functions scale one shared
 * table of the unit circle, and the dashes from MakeDashes are widened later by AppendSegment or
 * AppendDiamond.
 */
#include "elementdrawer/shapes.h"

#include "numeric.h"

namespace render {
namespace {

// Cosine and sine of each whole degree.
const std::array<Vec2, kEllipseRimPoints>& UnitCircle()
{
    static const auto circle = [] {
        std::array<Vec2, kEllipseRimPoints> points{};
        for (uint32_t i = 0; i < kEllipseRimPoints; ++i) {
            const double angle = Radians(static_cast<float>(i));
            points[i] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
        }
        return points;
    }();
    return circle;
}

float HalfOf(int64_t value)
{
    return static_cast<float>(value) * 0.5f;
}

struct Ellipse {
    // Sums and differences are taken in 64 bits, as two large 32-bit edges could overflow. Left 10
    // and right 31 give centre 20.5 and radius 10.5, and so do the same edges swapped.
    explicit Ellipse(const RenderRect& rect)
        : centre{HalfOf(int64_t{rect.left} + rect.right), HalfOf(int64_t{rect.top} + rect.bottom)},
          radius{std::abs(HalfOf(int64_t{rect.right} - rect.left)), std::abs(HalfOf(int64_t{rect.bottom} - rect.top))}
    {
    }
    Vec2 centre, radius;
};

} // namespace

bool GetArrowPoints(const RenderPoint2D_& from, const RenderPoint2D_& tip, RenderPoint2D_ out[ARROW_POINT_SIZE],
                    int length)
{
    constexpr double kHalfAngle = 0.52359837f; // a hair below 30 degrees
    // Equal points have no direction, and the slope below would be 0 / 0.
    if (from == tip)
        return false;

    const double dx = static_cast<double>(from.x) - tip.x, dy = static_cast<double>(from.y) - tip.y;
    const double slope = std::atan(dy / dx);
    // The arctangent loses which way the line points, so the sign of reach turns the wings back
    // towards the start. From (0, 0) to a tip at (100, 0) with length 10, reach is -10 and the
    // wings end near (91, 5) and (91, -5). On a vertical line the slope's division gives an
    // infinity, whose arctangent is a quarter turn with the right sign.
    const double reach = tip.x > from.x ? -length : length;
    const auto wing = [&](double angle) {
        return RenderPoint2D_{ToInt32(tip.x + reach * std::cos(angle)), ToInt32(tip.y + reach * std::sin(angle))};
    };
    out[0] = wing(slope - kHalfAngle);
    out[1] = tip;
    out[2] = wing(slope + kHalfAngle);
    return true;
}

void MakeEllipseOutline(const RenderRect& rect, std::vector<RenderPoint2D_>& points)
{
    const Ellipse ellipse(rect);
    const auto pixel = [](float offset, float centre) {
        // Offset and centre become whole numbers separately and are added as doubles, so the sum
        // cannot overflow before the last conversion.
        return ToInt32(static_cast<double>(ToInt32(offset)) + ToInt32(centre));
    };
    points.clear();
    for (const Vec2& unit : UnitCircle())
        points.push_back(
            {pixel(unit.x * ellipse.radius.x, ellipse.centre.x), pixel(unit.y * ellipse.radius.y, ellipse.centre.y)});
    points.push_back(points.front());
}

void MakeEllipseFan(const RenderRect& rect, const DeviceMapping& toDevice, std::vector<Vec3>& vertices)
{
    const Ellipse ellipse(rect);
    // The centre must come first and the rim must follow by angle, because the filled drawer's
    // index table counts on that order.
    vertices = {toDevice(ellipse.centre.x, ellipse.centre.y).xyz()};
    for (const Vec2& unit : UnitCircle())
        vertices.push_back(
            toDevice(unit.x * ellipse.radius.x + ellipse.centre.x, unit.y * ellipse.radius.y + ellipse.centre.y).xyz());
}

void AppendSegment(const Vec4& from, const Vec4& to, Vec2 halfWidth, std::vector<Vec3>& vertices)
{
    static const Mat4 quarterTurn = RotateMat4(DiagonalMat4(1), 1.5707950f, {0, 0, 1});
    // A segment without length has no direction to normalise, so it adds nothing.
    if (from.xyz() == to.xyz())
        return;

    const Vec3 along = Normalize((to - from).xyz());
    const Vec4 across = MatMulVec4(quarterTurn, {along.x, along.y, 0, 0});
    // The side offset gives the line its width and the cap offset lengthens it by half a width at
    // each end. Two triangles form the body and one at each end a pointed cap, 12 vertices in all.
    const Vec4 side{across.x * halfWidth.x, across.y * halfWidth.y, 0, 0};
    const Vec4 cap{along.x * halfWidth.x, along.y * halfWidth.y, 0, 0};
    const Vec3 fromLeft = (from + side).xyz(), fromRight = (from - side).xyz();
    const Vec3 toLeft = (to + side).xyz(), toRight = (to - side).xyz();
    // clang-format off
    vertices.insert(vertices.end(), {fromLeft, fromRight, toLeft,
                                     fromRight, toLeft, toRight,
                                     fromLeft, fromRight, (from - cap).xyz(),
                                     toRight, toLeft, (to + cap).xyz()});
    // clang-format on
}

void AppendDiamond(const Vec4& centre, Vec2 halfWidth, std::vector<Vec3>& vertices)
{
    const Vec3 top{centre.x, centre.y + halfWidth.y, 0}, bottom{centre.x, centre.y - halfWidth.y, 0};
    const Vec3 left{centre.x - halfWidth.x, centre.y, 0}, right{centre.x + halfWidth.x, centre.y, 0};
    vertices.insert(vertices.end(), {top, bottom, left, bottom, top, right});
}

bool MakeDashes(const RenderPoint2D_& from, const RenderPoint2D_& to, const DottedAttr& attr, size_t maxDashes,
                std::vector<RenderPointSolid>& dashes)
{
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy), period = attr.uSolidDotLength;
    if (period == 0 || !std::isfinite(attr.fSolidDotRate) || attr.fSolidDotRate <= 0)
        return false;

    dashes.clear();
    // A period longer than the line leaves one unbroken dash; coinciding points give no dash but
    // still succeed.
    if (period > length) {
        if (length > 0)
            dashes.push_back({from, to});
        return true;
    }

    // The last, incomplete period gets a dash only when it is longer than one.
    const float share = attr.fSolidDotRate / (attr.fSolidDotRate + 1);
    // The rate is dash to gap, so a rate of 1 makes the share 0.5. A length of 100 with period 30
    // holds 3.33 periods; the rest, 0.33, is not above 0.5, so there are three dashes: 0 to 15, 30
    // to 45 and 60 to 75. A length of 110 leaves 0.67 and gets a fourth, 90 to 105.
    const auto periods = static_cast<float>(length / period);
    const float count = std::floor(periods) + (periods - std::floor(periods) > share ? 1.0f : 0.0f);
    if (count > static_cast<float>(maxDashes))
        return false;

    const double dashLength = static_cast<float>(period) * share;
    const RenderPoint2D_ firstEnd{ToInt32(from.x + dx * dashLength / length),
                                  ToInt32(from.y + dy * dashLength / length)};
    dashes.push_back({from, firstEnd});

    const auto step = static_cast<float>(period / length);
    // Later dashes are the first one shifted by whole periods, with both ends moved by the same
    // offset.
    for (size_t i = 1; i < static_cast<size_t>(count); ++i) {
        const float t = static_cast<float>(i) * step;
        const auto moved = [&](const RenderPoint2D_& point) {
            return RenderPoint2D_{ToInt32(static_cast<float>(dx) * t + static_cast<float>(point.x)),
                                  ToInt32(static_cast<float>(dy) * t + static_cast<float>(point.y))};
        };
        dashes.push_back({moved(from), moved(firstEnd)});
    }
    return true;
}

} // namespace render
