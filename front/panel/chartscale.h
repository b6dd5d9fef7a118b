#pragma once

#include <optional>
#include "panel/layout.h"

namespace Korvel {

// Maps a curve into the chart. The ends of the range lie a twelfth of the chart's height inside it, whatever the
// values are.
class ChartScale {
public:
    // A flat curve gets a range around it. Nothing for one that is flat at zero or below.
    static std::optional<ChartScale> Fit(const PanelLayout& layout, int32_t max, int32_t min, int32_t maxPoints);

    // Widening can take them beyond 32 bits.
    int64_t Max() const { return m_max; }
    int64_t Min() const { return m_min; }

    // Where the ticks of Max and Min go.
    int32_t MaxY() const { return m_maxY; }
    int32_t MinY() const { return m_minY; }

    int32_t Y(int32_t value) const;
    // Of the curve's point with this index, from 0.
    int32_t X(size_t index) const;

private:
    ChartScale(const PanelLayout& layout, int64_t max, int64_t min, int32_t maxPoints);

    int64_t m_max, m_min;
    int32_t m_maxY, m_minY, m_span;
    int32_t m_left;
    double m_step;
};

} // namespace Korvel
