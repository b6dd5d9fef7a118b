#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include "front/host/panel.h"
#include "front/host/port.h"
#include "front/paneldesign.h"
#include "support/usage.h"

namespace test {
namespace {

using namespace testing;

// Places at 1920 by 1080.
using design::kTopY, design::kMiddleY, design::kBottomY, design::PointX;
constexpr RECT kTitle{40, 97, 400, 125};
constexpr RECT kOverviewHeading{1440, 750, 1600, 780};
constexpr RECT kDetailsHeading{40, 750, 200, 780};

// Where the row's text has ink, below the row's top.
constexpr RECT ErrorRow(int row, int left = 40, int right = 1000)
{
    const int top = design::kFirstRowY + design::kRowSpacing * row;
    return {left, top + 2, right, top + 25};
}

// The pixels of a colour within a few of a place.
int CountNear(const Picture& picture, Rgb color, int x, int y, int reach = 2)
{
    const RECT at = Scaled(picture, {x, y, x, y});
    return picture.Count(color, {at.left - reach, at.top - reach, at.left + reach + 1, at.top + reach + 1});
}

auto CurveThrough(int index, int y)
{
    return [=](const Picture& picture) { return CountNear(picture, kPanelCyan, PointX(index), y) > 0; };
}

class Panel : public Test {
protected:
    // A picture taken during a present may be half old and half new, so each condition has to hold on its own.
    AssertionResult ShowsInk(RECT area) const
    {
        return window.Shows([&](const Picture& picture) { return Ink(picture, area) > 0; });
    }

    Window window{1280, 720};
    const Library korvel;
    Port port{korvel, 0, window.Handle()};
};

TEST_F(Panel, ShowsTheCurveItsAnomaliesAndTheOverview)
{
    window.Resize(1920, 1080);
    EXPECT_EQ(korvel.SetParam(0, KORVEL_PARAM_START_TIME_SUFFIX, "Coordinated Universal Time", 1), 0);
    port.Play(100);
    port.Play(1, 240);
    port.Play(50, 140);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    ASSERT_TRUE(window.Shows({{PointX(50), kBottomY, kPanelCyan},
                              {PointX(125), kMiddleY, kPanelCyan},
                              {PointX(100), kTopY - 4, kPanelAmber},
                              {29, 300, kPanelAmber},
                              {25, kTopY, kPanelAmber},
                              {PointX(175), kMiddleY, kPanelBackground}}));
    for (const RECT& area : {kTitle, kOverviewHeading, kDetailsHeading, RECT{1700, 832, 1800, 860}, ErrorRow(0, 480)})
        EXPECT_TRUE(ShowsInk(area)) << area.left << ", " << area.top;
    EXPECT_EQ(Ink(window.Capture(), ErrorRow(1)), 0);

    // The eleventh row would lie below the band.
    port.Play(11, 240);
    EXPECT_TRUE(ShowsInk(ErrorRow(9)));
    EXPECT_EQ(Ink(window.Capture(), {40, 1075, 1000, 1080}), 0);

    // The newest row is cyan only in a frame that found something new, and amber in the frames after it. The band lies
    // over it and dims it. A frame shown only in part could lack the cyan, but not have amber in its place.
    const auto newestIs = [](Rgb dimmed) {
        return [=](const Picture& picture) { return picture.Count(dimmed, ErrorRow(0), 10) > 0; };
    };
    const auto newestIsCyan = newestIs({40, 138, 130}), newestIsAmber = newestIs({136, 115, 41});
    EXPECT_TRUE(window.Shows([&](const Picture& picture) {
        port.Play(1, 240);
        return newestIsCyan(picture);
    }));
    EXPECT_TRUE(window.Shows([&](const Picture& picture) { return newestIsAmber(picture) && !newestIsCyan(picture); }));
}

TEST_F(Panel, EachCurveTypeShowsItsOwnSamplesTitleAndMarkers)
{
    const struct {
        KorvelCurve curve;
        KorvelStatistic type;
        int peakAt;
        int titleEnd; // roughly
    } curves[] = {{KORVEL_CURVE_FLOW_SENT_INTERVAL, KORVEL_STAT_FLOW_SENT_INTERVAL, 60, 200},
                  {KORVEL_CURVE_AUXILIARY_TIME, KORVEL_STAT_AUXILIARY_TIME, 90, 0},
                  {KORVEL_CURVE_RENDER_TIME, KORVEL_STAT_RENDER_TIME, 120, 290},
                  {KORVEL_CURVE_RENDER_INTERVAL, KORVEL_STAT_RENDER_INTERVAL, 150, 200}};
    for (const auto& [curve, type, peakAt, titleEnd] : curves) {
        for (int i = 0; i < 200; ++i, port.Drop(1))
            port.SendMs(type, i == peakAt ? 100 : 40);
    }
    for (const auto& row : curves) {
        SCOPED_TRACE(row.curve);
        port.Show(row.curve);
        // 100 ms is twice the average, but no anomaly.
        const bool marked = row.curve != KORVEL_CURVE_RENDER_INTERVAL;
        EXPECT_TRUE(window.Shows([&](const Picture& picture) {
            return CurveThrough(row.peakAt, kTopY)(picture) &&
                   (CountNear(picture, kPanelAmber, PointX(row.peakAt), kTopY) > 0) == marked &&
                   CountNear(picture, kPanelAmber, PointX(30), kBottomY) == 0 &&
                   Ink(picture, {row.titleEnd + 80, kTitle.top, 600, kTitle.bottom}) == 0 &&
                   (row.titleEnd == 0 ||
                    Ink(picture, {row.titleEnd - 20, kTitle.top, row.titleEnd, kTitle.bottom}) > 0);
        }));
    }
}

TEST_F(Panel, ASmallTileKeepsUpdatingAfterAnomalies)
{
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    for (const auto& [width, height] : {std::pair{400, 225}, {319, 179}, {160, 90}, {128, 60}}) {
        SCOPED_TRACE(width);
        window.Resize(width, height);
        for (const int anomalyAt : {width / 4, width / 4 + 80}) {
            port.Play(anomalyAt);
            port.Play(3, 1234567);
            port.Play(197 - anomalyAt, -890); // with these, every digit and the minus are in a label
            EXPECT_TRUE(window.Shows(CurveThrough(anomalyAt + 1, kTopY)));
        }
        // The error rows, which come after every other text of the frame.
        EXPECT_TRUE(ShowsInk({40, 750, 1000, 1080}));
    }
}

TEST_F(Panel, ExtremeValuesStayInTheChart)
{
    port.Show(KORVEL_CURVE_RENDER_TIME);
    const std::pair<int32_t, int32_t> ranges[] = {{INT32_MIN, INT32_MAX}, {INT32_MAX - 1, INT32_MAX}, {1000, 1001}};
    int split = 0;
    for (const auto& [low, high] : ranges) {
        split += 50;
        port.SendMany(KORVEL_STAT_RENDER_TIME, split, high);
        port.SendMany(KORVEL_STAT_RENDER_TIME, 200 - split, low);
        EXPECT_TRUE(window.Shows([&](const Picture& picture) {
            return CurveThrough(split - 5, kTopY)(picture) && CurveThrough(split + 5, kBottomY)(picture);
        })) << low;
    }
}

// Where the texts of one error row lie once a time suffix is set, found by comparing the row with the same row without
// the suffix. Everything after the time has to look as before, only further right.
struct SuffixedRow {
    int suffixEnd = 0;     // one past the suffix's last inked column
    int sequenceStart = 0; // the sequence number's first inked column
    int shift = 0;         // how far the sequence number and the cause moved
    bool drawnAsBefore = false;
};

std::ostream& operator<<(std::ostream& out, const SuffixedRow& row)
{
    return out << "suffix ends at " << row.suffixEnd << ", sequence number begins at " << row.sequenceStart
               << ", moved by " << row.shift << (row.drawnAsBefore ? "" : ", not drawn as before");
}

// Ink counts by column, as InkColumns gives them.
std::optional<SuffixedRow> CompareRows(const std::vector<int>& plain, const std::vector<int>& suffixed)
{
    const auto lastInk = [](const std::vector<int>& columns, size_t before) {
        for (size_t x = std::min(before, columns.size()); x-- > 0;)
            if (columns[x] > 0)
                return static_cast<int>(x);
        return -1;
    };
    const int plainEnd = lastInk(plain, plain.size()), suffixedEnd = lastInk(suffixed, suffixed.size());
    const auto firstDifference = std::ranges::mismatch(plain, suffixed).in1 - plain.begin();
    if (plainEnd < 0 || suffixedEnd < 0 || firstDifference >= plainEnd)
        return std::nullopt;
    // The suffix starts after a space, and the sequence number after the gap that follows the time.
    int sequenceStart = static_cast<int>(firstDifference);
    while (plain[sequenceStart] == 0)
        ++sequenceStart;

    SuffixedRow row;
    row.shift = suffixedEnd - plainEnd;
    if (row.shift < 0)
        return row;
    row.sequenceStart = sequenceStart + row.shift;
    row.suffixEnd = lastInk(suffixed, row.sequenceStart) + 1;
    row.drawnAsBefore =
        std::equal(plain.begin() + sequenceStart, plain.begin() + plainEnd + 1, suffixed.begin() + row.sequenceStart);
    return row;
}

TEST_F(Panel, AnErrorRowLeavesRoomForTheTimeSuffix)
{
    port.Play(100);
    port.Play(1, 240);
    port.Play(50);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    // Left of the overview, which shares the line. Only a frame without new anomalies, whose newest row is amber like
    // the others, is compared.
    constexpr RECT kRow = ErrorRow(0, 0, 1400);
    const auto rowOf = [&](const Picture& picture) {
        const bool newest = picture.Count({40, 138, 130}, Scaled(picture, kRow), 10) > 0;
        return newest ? std::vector<int>{} : InkColumns(picture, kRow);
    };

    const SIZE sizes[] = {{1920, 1080}, {960, 540}};
    std::map<LONG, std::vector<int>> plainRows;
    for (const SIZE size : sizes) {
        window.Resize(size.cx, size.cy);
        // Until the panel draws at the new size, the window shows a corner of the last frame, or what lay beneath.
        std::vector<int> last;
        ASSERT_TRUE(window.Shows([&](const Picture& picture) {
            std::vector<int> row = rowOf(picture);
            const bool steady = picture.width == size.cx && !row.empty() && row == last &&
                                Ink(picture, ErrorRow(0, 40, 50)) > 0 && Ink(picture, ErrorRow(0, 480)) > 0;
            last = std::move(row);
            return steady;
        })) << size.cx;
        plainRows[size.cx] = last;
    }

    // The second suffix comes while the window keeps its size, so it has to be measured without a resize.
    const std::pair<const char*, SIZE> steps[] = {{"+08:00", sizes[1]},
                                                  {"+08:00", sizes[0]},
                                                  {"UTC+08:00 China Standard Time", sizes[0]},
                                                  {"UTC+08:00 China Standard Time", sizes[1]}};
    std::vector<int> previous;
    for (const auto& [suffix, size] : steps) {
        SCOPED_TRACE(testing::Message() << suffix << " at " << size.cx << " by " << size.cy);
        ASSERT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, suffix, std::strlen(suffix)), 0);
        window.Resize(size.cx, size.cy);
        // The last step's frame may still stand, and would do for this one, were the new suffix not measured.
        std::optional<SuffixedRow> row;
        EXPECT_TRUE(window.Shows([&](const Picture& picture) {
            std::vector<int> columns = rowOf(picture);
            row = picture.width == size.cx && columns != previous ? CompareRows(plainRows[size.cx], columns)
                                                                  : std::nullopt;
            const bool apart = row && row->shift > 0 && row->drawnAsBefore && row->suffixEnd < row->sequenceStart;
            if (apart)
                previous = std::move(columns);
            return apart;
        })) << (row ? testing::PrintToString(*row) : "no suffix seen");
    }
}

// A panel that presents nothing gives no sign of life, so a second, slower one serves as its clock.
class StalledPanel : public Panel {
protected:
    StalledPanel()
    {
        port.Send(KORVEL_STAT_FRAME_DURATION, 1000);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        clock.Show(KORVEL_CURVE_AUXILIARY_TIME);
    }

    // Wine can die of an X error when a window is destroyed just as Direct3D turns to it from another.
    ~StalledPanel() override { clock.Close(); }

    void LetFramesPass(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_high = !m_high;
            clock.SendMany(KORVEL_STAT_AUXILIARY_TIME, 100, m_high ? 50 : 40);
            clock.SendMany(KORVEL_STAT_AUXILIARY_TIME, 100, m_high ? 40 : 50);
            ASSERT_TRUE(clockWindow.Shows(CurveThrough(50, m_high ? kTopY : kBottomY)));
        }
    }

    const Window clockWindow{320, 180, 1500};
    const Port clock{korvel, 1, clockWindow.Handle()};

private:
    bool m_high = false;
};

TEST_F(StalledPanel, AFlatZeroCurveCostsNoMemoryAndHoldsUpNoResize)
{
    port.Play(200, 0);
    LetFramesPass(10);
    const int64_t heap = RuntimeHeapBytes();
    LetFramesPass(60);
    EXPECT_LT(RuntimeHeapBytes() - heap, 100'000);
    EXPECT_FALSE(HasCurve(window.Capture()));

    window.Resize(960, 540);
    port.Play(200);
    EXPECT_TRUE(window.Shows(CurveThrough(190, kMiddleY)));
    // Bands left over from the abandoned frames would hide this text.
    EXPECT_TRUE(ShowsInk(kOverviewHeading));
}

TEST_F(StalledPanel, ComesBackOnceItsFontCanBeRead)
{
    LetFramesPass(2);
    platform::UniqueHandle fontLock = platform::AdoptFile(
        CreateFileA("C:\\Windows\\Fonts\\simhei.ttf", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(fontLock);
    port.Play(200);
    LetFramesPass(10);
    EXPECT_FALSE(HasCurve(window.Capture()));

    fontLock.reset();
    EXPECT_TRUE(window.Shows(CurveThrough(190, kMiddleY)));
}

TEST_F(StalledPanel, ComesBackAfterItsWindowHadNoAreaAndOutlivesIt)
{
    window.Resize(0, 0);
    port.Play(100);
    LetFramesPass(3);
    window.Resize(640, 360);
    EXPECT_TRUE(window.Shows(CurveThrough(50, kMiddleY)));

    // No frame may be under way meanwhile; see ~StalledPanel.
    port.Show(KORVEL_CURVE_RENDER_TIME);
    LetFramesPass(3);
    window.Destroy();
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    LetFramesPass(3);
    port.Close();
}

// A player may destroy a tile's window while ports are open and their panels draw into it, and close them only later.
// Should Direct3D still turn to the window while it is being destroyed, which it does from window to window for the
// panels' frames, Wine's X11 driver ends the host with an X error; on the 32-bit build within a few rounds.
TEST(DestroyedWindow, PanelsDrawingWhileTheirWindowGoesLetTheHostLiveAndStillClose)
{
    constexpr uint32_t kPortsOnTheWindow = 4;
    const Library korvel;
    const Window otherWindow{320, 180, 1500};
    // A player's stream threads open ports too, on windows of its main thread.
    std::optional<Port> other;
    std::thread([&] { other.emplace(korvel, kPortsOnTheWindow, otherWindow.Handle()); }).join();
    other->Play(200);
    other->Show(KORVEL_CURVE_RENDER_INTERVAL);
    const auto curve = [](const Picture& picture) { return HasCurve(picture); };
    for (int round = 0; round < 30; ++round) {
        Window window{640, 360};
        std::vector<Port> ports;
        const auto open = [&] {
            for (uint32_t number = 0; number < kPortsOnTheWindow; ++number) {
                ports.emplace_back(korvel, number, window.Handle());
                ports.back().Play(200);
                ports.back().Show(KORVEL_CURVE_RENDER_INTERVAL);
            }
        };
        if (round % 2 == 0)
            open();
        else
            std::thread(open).join();
        ASSERT_TRUE(window.Shows(curve)) << round;
        Sleep(round % 7 * 5);
        window.Destroy();
        for (Port& port : ports) {
            port.Play(1);
            port.Close();
        }
    }
    EXPECT_TRUE(otherWindow.Shows(curve));
}

} // namespace
} // namespace test
