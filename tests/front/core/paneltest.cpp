#include <cstring>
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include "front/paneldesign.h"
#include "panel/chartscale.h"

namespace Korvel {

void PrintTo(const ErrorColumns& columns, std::ostream* out)
{
    *out << '{' << columns.m_nColumn1 << ", " << columns.m_nColumn2 << ", " << columns.m_nColumn3 << '}';
}

namespace {

using testing::AllOf, testing::Ge, testing::Le;

constexpr int32_t kPoints = 200;
const PanelLayout kReference(1920, 1080);

TEST(PanelLayout, ScalesDownByTruncating)
{
    const PanelLayout half(960, 540);
    EXPECT_EQ(half.m_nChartTop, 48);
    EXPECT_EQ(half.m_nPanelTop, 369);
    EXPECT_EQ(half.m_nPanelTop + half.m_nPanelHeight, 527);
    // Two pixels of 1080 for the lines, whatever the width: 960 x 2 / 1080 truncates to 1, and 1920 x 2 / 1080 to 3.
    EXPECT_EQ(half.LineWidth(), 1u);
    EXPECT_EQ(kReference.LineWidth(), 3u);
    EXPECT_EQ(half.FontWidth(8), 4);
    EXPECT_EQ(kReference.FontWidth(8), 8);
    for (int32_t row = 0; row < 10; ++row)
        EXPECT_EQ(kReference.ErrorRowY(row), test::design::kFirstRowY + row * test::design::kRowSpacing);
    // Six pixels of 1920 to each side of the point, and six of 1080 above and below it.
    EXPECT_EQ(kReference.AnomalyMarker({100, 50}), (RenderRect{94, 44, 106, 56}));
}

// At half the size every place of the layout is half that of the design's, truncated.
TEST(PanelLayout, HalfTheSizeIsHalfThePlaces)
{
    const PanelLayout half(960, 540);
    const auto places = [](const PanelLayout& layout) {
        return std::vector<int32_t>{layout.m_nAxisX,       layout.m_nCurveRight,
                                    layout.m_nChartTop,    layout.m_nChartHeight,
                                    layout.m_nScaleLabelX, layout.m_nPanelLeft,
                                    layout.m_nPanelTop,    layout.m_nPanelWidth,
                                    layout.m_nPanelHeight, layout.m_nTextLeft,
                                    layout.m_nHeadingY,    layout.m_nFirstRowY,
                                    layout.m_nStartTimeY,  layout.m_nCountLabelY,
                                    layout.m_nCountValueY, layout.m_nOverviewLeft - layout.m_nTextLeft};
    };
    std::vector<int32_t> halved = places(kReference);
    for (int32_t& place : halved)
        place /= 2;
    EXPECT_EQ(places(half), halved);
}

TEST(PanelLayout, EverySizeGivesWhatTheEngineAccepts)
{
    const int32_t sizes[] = {0, 1, 77, 90, 160, 319, 32767, INT32_MAX};
    for (const int32_t width : sizes) {
        for (const int32_t height : sizes) {
            SCOPED_TRACE(testing::Message() << width << " by " << height);
            const PanelLayout layout(width, height);
            EXPECT_THAT((std::array{layout.LineWidth(), layout.m_nBigFontSize, layout.m_nSmallFontSize}),
                        testing::Each(AllOf(Ge(1u), Le(255u))));
            const RenderRect marker = layout.AnomalyMarker({0, 0});
            EXPECT_TRUE(marker.left < 0 && marker.top < 0 && marker.right > 0 && marker.bottom > 0);
            EXPECT_EQ(layout.KeepInside({-10, INT32_MAX}), (RenderPoint2D_{0, height}));
            EXPECT_LE(layout.ErrorRowY(9), height);
            EXPECT_GE(layout.FontWidth(8), 1);
            const ErrorColumns columns =
                PlaceErrorColumns(layout, layout.FontWidth(8), std::string(2000, '+'), [](const char*) { return 0; });
            EXPECT_TRUE(columns.m_nColumn1 <= columns.m_nColumn2 && columns.m_nColumn2 <= columns.m_nColumn3);

            const ChartScale scale = ChartScale::Fit(layout, INT32_MAX, INT32_MIN, kPoints).value();
            EXPECT_THAT(scale.Y(INT32_MIN), AllOf(Ge(0), Le(height)));
            EXPECT_GE(scale.X(kPoints - 1), 0);
        }
    }
}

// The count labels stand 100 pixels apart at the reference size, where their font is 14 pixels large. The spacing has
// to keep up with that font, which follows the height (Direct3D 11, OpenGL), and with the width, which GDI's characters
// follow; and "Unsmooth", some five times as wide as the font is large, has to end inside the window.
TEST(PanelLayout, TheCountsKeepApartAsTheirFontGrows)
{
    EXPECT_EQ(kReference.m_nSecondCountLeft - kReference.m_nOverviewLeft, 100);
    std::vector<std::pair<int32_t, int32_t>> sizes{{1080, 1920}, {1080, 1080}, {3840, 1080}, {16, 2160}};
    for (int32_t width = 128; width <= 3840; width += 16)
        sizes.emplace_back(width, width * 9 / 16);
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        const PanelLayout layout(width, height);
        const int32_t spacing = layout.m_nSecondCountLeft - layout.m_nOverviewLeft;
        const int64_t fontSize = layout.m_nSmallFontSize;
        EXPECT_GE(spacing, width * 100 / 1920);
        // Below 1 the engine's smallest font is used.
        if (layout.ScaleY(14) >= 1) {
            EXPECT_GE(spacing * 14, fontSize * 100 - 14);
        }
        if (width * 9 == height * 16) {
            EXPECT_LT(layout.m_nSecondCountLeft + 5 * fontSize, width);
        }
    }
}

TEST(PanelLayout, ColumnsKeepApartWhereTextMeasuresZero)
{
    EXPECT_EQ(ColumnWidth(93, 12, 8), 93);
    EXPECT_GT(ColumnWidth(0, 12, 8), 12 * 8);
}

// Seven pixels a byte, as a proportional font might measure; or nothing, as GDI text does.
int32_t SevenEach(const char* text)
{
    return static_cast<int32_t>(std::strlen(text)) * 7;
}

int32_t Nothing(const char*)
{
    return 0;
}

TEST(PanelLayout, TheTimeColumnLeavesRoomForItsSuffix)
{
    const PanelLayout half(960, 540);
    const std::vector<std::string> kSamples{"Skip Frames:", "2023-11-24 16:38:58", "Seq:2147483648"};
    const std::vector<std::string> kSamplesWithSuffix{"Skip Frames:", "2023-11-24 16:38:58 +08:00", "Seq:2147483648"};
    const struct {
        const PanelLayout& layout;
        std::string_view suffix;
        int32_t (*measure)(const char*);
        std::vector<std::string> measured;
        ErrorColumns columns;
    } cases[] = {
        // The label's 12 bytes, the time's 19, and the sequence number's 14.
        {kReference, "", SevenEach, kSamples, {124, 257, 355}},
        {kReference, "+08:00", SevenEach, kSamplesWithSuffix, {124, 306, 404}},
        // Without a measure, 8 pixels a character and a quarter more.
        {kReference, "", Nothing, kSamples, {160, 350, 490}},
        {kReference, "+08:00", Nothing, kSamplesWithSuffix, {160, 420, 560}},
        {half, "", Nothing, kSamples, {80, 175, 245}},
        {half, "+08:00", Nothing, kSamplesWithSuffix, {80, 210, 280}},
    };
    for (const auto& [layout, suffix, measure, measured, columns] : cases) {
        SCOPED_TRACE(testing::Message() << layout.m_nClientWidth << " wide, suffix \"" << suffix << '"');
        std::vector<std::string> texts;
        const ErrorColumns placed = PlaceErrorColumns(layout, layout.FontWidth(8), suffix, [&](const char* text) {
            texts.emplace_back(text);
            return measure(text);
        });
        EXPECT_EQ(placed, columns);
        EXPECT_EQ(texts, measured);
    }
}

TEST(PanelLayout, ATimeIsPrintedWithItsSuffix)
{
    constexpr TimeStamp kTime{2024, 3, 4, 7, 8, 9, 10, 45};
    EXPECT_STREQ(FormatPanelTime(kTime, "").CStr(), "2024-03-07 08:09:10");
    EXPECT_STREQ(FormatPanelTime(kTime, "+08:00").CStr(), "2024-03-07 08:09:10 +08:00");
    // Cut where every panel text is cut, so that what is measured is what is printed.
    EXPECT_EQ(FormatPanelTime(kTime, std::string(2000, 'x')).View().size(), 1023u);
}

TEST(ChartScale, AFlatCurveGetsARangeAroundIt)
{
    const std::tuple<int32_t, int64_t, int64_t> cases[] = {
        {40, 30, 50}, {10, 0, 20}, {4, 0, 8}, {INT32_MAX, INT32_MAX - 10, INT32_MAX + 10LL}};
    for (const auto& [value, min, max] : cases) {
        const ChartScale scale = ChartScale::Fit(kReference, value, value, kPoints).value();
        EXPECT_EQ(scale.Min(), min);
        EXPECT_EQ(scale.Max(), max);
        EXPECT_EQ(scale.Y(value), test::design::kMiddleY);
    }
    EXPECT_FALSE(ChartScale::Fit(kReference, 0, 0, kPoints));
}

TEST(ChartScale, TheRangeMeetsItsTicksWhateverTheValues)
{
    const std::pair<int32_t, int32_t> ranges[] = {
        {30, 50}, {1000, 1001}, {-5, 0}, {INT32_MAX - 1, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    for (const auto& [min, max] : ranges) {
        const ChartScale scale = ChartScale::Fit(kReference, max, min, kPoints).value();
        EXPECT_EQ(scale.Y(max), test::design::kTopY);
        EXPECT_NEAR(scale.Y(min), test::design::kBottomY, 1);
        for (const int index : {0, 100, kPoints - 1})
            EXPECT_EQ(scale.X(index), test::design::PointX(index));
    }
}

} // namespace
} // namespace Korvel
