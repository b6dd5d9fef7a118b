// Where the panel puts its parts in a client area of 1920 by 1080, the size that it is designed for, worked out from
// its design rather than from the code that draws it: other sizes scale these, truncating.
#pragma once

namespace test::design {

inline constexpr int kWidth = 1920, kHeight = 1080;

// The chart lies from y 97 down, 610 high. The curve's largest value is drawn a twelfth of that below its top, and the
// smallest ten twelfths further down, which the truncations put a pixel above the tick a twelfth above the bottom. Its
// 200 points are spread from the axis at x 29 to x 1400.
inline constexpr int kChartTop = 97, kChartHeight = 610;
inline constexpr int kTopY = kChartTop + kChartHeight / 12;
inline constexpr int kBottomY = kTopY + kChartHeight * 10 / 12;
inline constexpr int kMiddleY = (kTopY + kBottomY) / 2;
inline constexpr int kAxisX = 29, kCurveRight = 1400, kPoints = 200;

constexpr int PointX(int index)
{
    return kAxisX + (kCurveRight - kAxisX) * index / kPoints;
}

// The error rows, 27 apart, the first at the height of the start time's label.
inline constexpr int kFirstRowY = 805, kRowSpacing = 27;

} // namespace test::design
