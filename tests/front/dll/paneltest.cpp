#include <optional>
#include <thread>
#include "front/host/panel.h"
#include "front/host/port.h"
#include "support/usage.h"

namespace test {
namespace {

using namespace testing;

// Places at 1920 by 1080.
constexpr int kTopY = 147, kMiddleY = 401, kBottomY = 655;
constexpr RECT kTitle{40, 97, 400, 125};
constexpr RECT kOverviewHeading{1440, 750, 1600, 780};
constexpr RECT kDetailsHeading{40, 750, 200, 780};

constexpr int PointX(int index)
{
    return 29 + 1371 * index / 200;
}

constexpr RECT ErrorRow(int row, int left = 40, int right = 1000)
{
    return {left, 807 + 27 * row, right, 830 + 27 * row};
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

// Sends samples of any kind, for the curves that Port::Play does not feed.
void SendMany(const Port& port, KorvelStatistic type, int count, int32_t milliseconds)
{
    for (int i = 0; i < count; ++i)
        port.SendMs(type, milliseconds);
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

    // The newest row is cyan only in a frame that found something new. The band lies over it and dims it.
    const auto newestIsCyan = [](const Picture& picture) { return picture.Count({40, 138, 130}, ErrorRow(0), 10) > 0; };
    EXPECT_TRUE(window.Shows([&](const Picture& picture) {
        port.Play(1, 240);
        return newestIsCyan(picture);
    }));
    EXPECT_TRUE(window.Shows(std::not_fn(newestIsCyan)));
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
        // These come after "Unsmooth", which starts beyond the right edge of such a window.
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
        SendMany(port, KORVEL_STAT_RENDER_TIME, split, high);
        SendMany(port, KORVEL_STAT_RENDER_TIME, 200 - split, low);
        EXPECT_TRUE(window.Shows([&](const Picture& picture) {
            return CurveThrough(split - 5, kTopY)(picture) && CurveThrough(split + 5, kBottomY)(picture);
        })) << low;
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
            SendMany(clock, KORVEL_STAT_AUXILIARY_TIME, 100, m_high ? 50 : 40);
            SendMany(clock, KORVEL_STAT_AUXILIARY_TIME, 100, m_high ? 40 : 50);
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
