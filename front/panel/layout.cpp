#include "panel/layout.h"

#include <algorithm>
#include <cstring>

namespace Korvel {
namespace {

constexpr int32_t kMaxSize = 255; // of a line or a font, in the engine
constexpr int32_t kMarkerRadius = 6;
constexpr int32_t kRowPitch = 27, kBandHeight = 317;
constexpr int32_t kCountSpacing = 100;

// The widest label, a time, and the widest sequence number.
constexpr const char* kLabelSample = "Skip Frames:";
constexpr TimeStamp kTimeSample{2023, 11, 5, 24, 16, 38, 58, 0};
constexpr const char* kFrameSample = "Seq:2147483648";

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// The count labels grow with the window's height on Direct3D 11 and OpenGL, whose font size follows it, and with its
// width on GDI, whose characters are as wide as the width gives. Their spacing keeps up with whichever grows more.
int32_t PanelLayout::CountSpacing() const
{
    return std::max(ScaleX(kCountSpacing), ScaleY(kCountSpacing));
}

uint32_t PanelLayout::LineWidth() const
{
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{m_nClientWidth} * 2 / 1080, 1, kMaxSize));
}

uint32_t PanelLayout::FontSize(int32_t reference) const
{
    return std::clamp(ScaleY(reference), 1, kMaxSize);
}

int32_t PanelLayout::FontWidth(int32_t reference) const
{
    return std::max(1, ScaleX(reference));
}

RenderRect PanelLayout::AnomalyMarker(RenderPoint2D_ centre) const
{
    const int32_t dx = std::max(1, ScaleX(kMarkerRadius)), dy = std::max(1, ScaleY(kMarkerRadius));
    return {centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy};
}

int32_t PanelLayout::ErrorRowY(int32_t row) const
{
    return static_cast<int32_t>(int64_t{m_nPanelHeight} * row * kRowPitch / kBandHeight) + m_nFirstRowY;
}

RenderPoint2D_ PanelLayout::KeepInside(RenderPoint2D_ point) const
{
    return {std::max(0, std::min(point.x, m_nClientWidth)), std::max(0, std::min(point.y, m_nClientHeight))};
}

int32_t ColumnWidth(int32_t measuredWidth, int32_t characters, int32_t fontWidth)
{
    // A quarter more than the mean, because digits are wider than that and columns need a gap.
    return measuredWidth > 0 ? measuredWidth : Saturated(int64_t{characters} * fontWidth * 5 / 4);
}

ShortText FormatPanelTime(const TimeStamp& time, std::string_view suffix)
{
    ShortText text = FormatDateTime(time);
    if (!suffix.empty())
        text.AppendText(" ").AppendText(suffix);
    return text;
}

ErrorColumns PlaceErrorColumns(const PanelLayout& layout, int32_t fontWidth, std::string_view timeSuffix,
                               const MeasureText& measure)
{
    const auto widthOf = [&](const char* sample) {
        return int64_t{ColumnWidth(measure(sample), static_cast<int32_t>(std::strlen(sample)), fontWidth)};
    };
    ErrorColumns columns;
    columns.m_nColumn1 = Saturated(layout.m_nTextLeft + widthOf(kLabelSample));
    columns.m_nColumn2 = Saturated(columns.m_nColumn1 + widthOf(FormatPanelTime(kTimeSample, timeSuffix).CStr()));
    columns.m_nColumn3 = Saturated(columns.m_nColumn2 + widthOf(kFrameSample));
    return columns;
}

} // namespace Korvel
