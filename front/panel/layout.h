// Where the panel's parts lie in a window. They are designed for 1920 by 1080 and scaled from there.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <render/types.h>
#include "util/timestamp.h"

namespace Korvel {

// Every client size gives values that the render engine accepts.
struct PanelLayout {
    PanelLayout() = default;
    PanelLayout(int32_t clientWidth, int32_t clientHeight) : m_nClientWidth(clientWidth), m_nClientHeight(clientHeight)
    {
    }

    int32_t ScaleX(int32_t reference) const { return static_cast<int32_t>(int64_t{m_nClientWidth} * reference / 1920); }
    int32_t ScaleY(int32_t reference) const
    {
        return static_cast<int32_t>(int64_t{m_nClientHeight} * reference / 1080);
    }

    // How far the overview's second count lies right of the first.
    int32_t CountSpacing() const;
    uint32_t LineWidth() const;
    uint32_t FontSize(int32_t reference) const;
    // GDI draws every character this wide whatever the height, so it shrinks and grows with the line height.
    int32_t FontWidth(int32_t reference) const;
    // The circle around an anomaly of the rendering-interval curve. Never empty.
    RenderRect AnomalyMarker(RenderPoint2D_ centre) const;
    int32_t ErrorRowY(int32_t row) const;
    // The engine refuses a text that starts outside the window, which in a small one would end every frame.
    RenderPoint2D_ KeepInside(RenderPoint2D_ point) const;

    int32_t m_nClientWidth = 0;
    int32_t m_nClientHeight = 0;

    // The chart.
    int32_t m_nAxisX = ScaleX(29);
    int32_t m_nCurveRight = ScaleX(1400);
    int32_t m_nChartTop = ScaleY(97);
    int32_t m_nChartHeight = ScaleY(610);
    int32_t m_nScaleLabelX = ScaleX(30);

    // The band at the bottom, and its texts.
    int32_t m_nPanelLeft = ScaleX(24);
    int32_t m_nPanelTop = ScaleY(739);
    int32_t m_nPanelWidth = ScaleX(1872);
    int32_t m_nPanelHeight = ScaleY(317);
    int32_t m_nTextLeft = ScaleX(40);
    int32_t m_nOverviewLeft = static_cast<int32_t>(int64_t{m_nPanelWidth} * 3 / 4) + m_nTextLeft;
    int32_t m_nSecondCountLeft = m_nOverviewLeft + CountSpacing(); // of "Unsmooth" and its count
    int32_t m_nHeadingY = ScaleY(750);
    int32_t m_nFirstRowY = ScaleY(805);
    int32_t m_nStartTimeY = ScaleY(832);
    int32_t m_nCountLabelY = ScaleY(888);
    int32_t m_nCountValueY = ScaleY(915);

    uint32_t m_nBigFontSize = FontSize(16);
    uint32_t m_nBigLineHeight = ScaleX(22);
    uint32_t m_nSmallFontSize = FontSize(14);
    uint32_t m_nSmallLineHeight = ScaleX(19);
};

// The width of a column of the error rows, from that of a sample text. GDI text measures 0, so there it is estimated
// from the text's length and the font's mean character width.
int32_t ColumnWidth(int32_t measuredWidth, int32_t characters, int32_t fontWidth);

// A time as the panel prints it, followed by a space and the suffix when there is one: "2024-03-07 08:09:10 +08:00".
ShortText FormatPanelTime(const TimeStamp& time, std::string_view suffix);

// Where an error row's texts begin after its label, which starts at the band's text margin.
struct ErrorColumns {
    int32_t m_nColumn1 = 0; // the time, with its suffix
    int32_t m_nColumn2 = 0; // the frame's sequence number
    int32_t m_nColumn3 = 0; // the cause
    bool operator==(const ErrorColumns&) const = default;
};

// The width of a text in the font that spaces the columns, or 0 where it cannot be measured.
using MeasureText = std::function<int32_t(const char* text)>;

// Each column is as wide as a sample of what it holds. The time's sample is printed as the rows print their times, so
// a suffix widens the column by a space and its own width, and the columns after it move along.
ErrorColumns PlaceErrorColumns(const PanelLayout& layout, int32_t fontWidth, std::string_view timeSuffix,
                               const MeasureText& measure);

} // namespace Korvel
