// The upper part of CDiagDraw's frame: axis, title, scale labels, markers and the curve.
#include "panel/diagdraw.h"

namespace Korvel {
namespace {

constexpr float kArrowHeadRate = 0.5f;

// In pixels, at every window size.
constexpr int32_t kTickLength = 5;
constexpr int32_t kLabelRise = 10;
constexpr int32_t kPeakRadius = 5;

constexpr int32_t kAnomalyLabelOffset = 7; // at the reference size

const char* TitleOf(CurveType type)
{
    switch (type) {
    case CurveType::RenderInterval:
        return "Rendering Interval Curve(ms)";
    case CurveType::FlowSentInterval:
        return "Flow Sent Interval Curve(ms)";
    case CurveType::RenderTime:
        return "Rendering Time Consumption Curve(ms)";
    default:
        return "";
    }
}

} // namespace

bool CDiagDraw::DrawChart(const QoeSnapshot& snapshot, CurveType title)
{
    const auto scale = ChartScale::Fit(m_layout, snapshot.max, snapshot.min, m_nMaxPoints);
    if (!scale)
        return false;

    Use(Pen::Axis);
    Use(Font::Label);
    const int32_t x = m_layout.m_nAxisX, top = m_layout.m_nChartTop;
    const RenderPoint2D_ axis[] = {{x, top + m_layout.m_nChartHeight}, {x, top}};
    // GDI and Direct3D 9 draw the shaft and report that they cannot fill the head.
    RENDER_DrawArrow(m_hRender.get(), ARROW_TYPE_FILLED, axis, std::size(axis), kArrowHeadRate);

    return Print(TitleOf(title), {m_layout.m_nTextLeft, top}) && DrawScaleLabels(*scale, snapshot.average) &&
           DrawCurve(snapshot, *scale);
}

bool CDiagDraw::DrawScaleLabels(const ChartScale& scale, int32_t average)
{
    const auto tick = [this](int32_t y) {
        const RenderPoint2D_ ends[] = {{m_layout.m_nAxisX, y}, {m_layout.m_nAxisX - kTickLength, y}};
        return RENDER_DrawLines(m_hRender.get(), ends, std::size(ends)) == RENDER_OK;
    };
    const auto label = [this](int64_t value, int32_t y) {
        return Print(std::to_string(value).c_str(), {m_layout.m_nScaleLabelX, y - kLabelRise});
    };
    return tick(scale.MaxY()) && label(scale.Max(), scale.MaxY()) && tick(scale.MinY()) &&
           label(scale.Min(), scale.MinY()) && label(average, scale.Y(average));
}

bool CDiagDraw::DrawCurve(const QoeSnapshot& snapshot, const ChartScale& scale)
{
    std::vector<RenderPoint2D_> points;
    points.reserve(snapshot.samples.size());
    for (size_t i = 0; i < snapshot.samples.size(); ++i) {
        const int32_t value = snapshot.samples[i].valueMs;
        const RenderPoint2D_ point = points.emplace_back(scale.X(i), scale.Y(value));
        // The analysis looks at rendering intervals only; on the other curves, twice the average stands out.
        if (snapshot.curveType == CurveType::RenderInterval) {
            // The analysis gives a point for each sample; a point that is missing marks nothing.
            if (i < snapshot.points.size() && snapshot.points[i].type != AnomalyType::None &&
                !DrawAnomalyMarker(point, value))
                return false;
        } else if (value >= int64_t{2} * snapshot.average && !DrawPeakMarker(point, value)) {
            return false;
        }
    }
    return Use(Pen::Curve) &&
           RENDER_DrawLines(m_hRender.get(), points.data(), static_cast<uint32_t>(points.size())) == RENDER_OK;
}

bool CDiagDraw::DrawAnomalyMarker(RenderPoint2D_ point, int32_t value)
{
    const RenderPoint2D_ labelAt{point.x + m_layout.ScaleX(kAnomalyLabelOffset),
                                 point.y - m_layout.ScaleY(kAnomalyLabelOffset)};
    return DrawMarker(m_layout.AnomalyMarker(point), labelAt, value);
}

bool CDiagDraw::DrawPeakMarker(RenderPoint2D_ point, int32_t value)
{
    const RenderRect circle{point.x - kPeakRadius, point.y - kPeakRadius, point.x + kPeakRadius, point.y + kPeakRadius};
    return DrawMarker(circle, {circle.right, circle.bottom}, value);
}

bool CDiagDraw::DrawMarker(const RenderRect& circle, RenderPoint2D_ labelAt, int32_t value)
{
    return Use(Pen::Marker) && RENDER_DrawEllipse(m_hRender.get(), &circle) == RENDER_OK &&
           Print(std::to_string(value).c_str(), labelAt);
}

} // namespace Korvel
