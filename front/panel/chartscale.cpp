#include "panel/chartscale.h"

#include <algorithm>

namespace Korvel {
namespace {

constexpr int64_t kFlatMargin = 10;

int32_t Twelfths(int32_t length, int32_t count)
{
    return static_cast<int32_t>(int64_t{length} * count / 12);
}

} // namespace

std::optional<ChartScale> ChartScale::Fit(const PanelLayout& layout, int32_t max, int32_t min, int32_t maxPoints)
{
    if (max > min)
        return ChartScale(layout, max, min, maxPoints);
    if (max <= 0)
        return std::nullopt;
    const int64_t margin = std::min<int64_t>(max, kFlatMargin);
    return ChartScale(layout, max + margin, max - margin, maxPoints);
}

ChartScale::ChartScale(const PanelLayout& layout, int64_t max, int64_t min, int32_t maxPoints)
    : m_max(max), m_min(min), m_maxY(layout.m_nChartTop + Twelfths(layout.m_nChartHeight, 1)),
      m_minY(layout.m_nChartTop + Twelfths(layout.m_nChartHeight, 11)), m_span(Twelfths(layout.m_nChartHeight, 10)),
      m_left(layout.m_nAxisX), m_step(static_cast<double>(layout.m_nCurveRight - layout.m_nAxisX) / maxPoints)
{
    if (m_step <= 0)
        m_step = 1;
}

int32_t ChartScale::Y(int32_t value) const
{
    // Measured from the top of the range. From zero, the rounding of the span would grow with the values and push a
    // curve of 1000 to 1001 ms off its labels.
    const int64_t depth = m_max - std::clamp<int64_t>(value, m_min, m_max);
    return m_maxY + static_cast<int32_t>(depth * m_span / (m_max - m_min));
}

int32_t ChartScale::X(size_t index) const
{
    return static_cast<int32_t>(m_left + m_step * static_cast<double>(index));
}

} // namespace Korvel
