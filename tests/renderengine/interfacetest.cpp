// The RENDER_* functions' checks, the choice of back end, and what the back ends inherit.
#include <climits>
#include <cmath>
#include <future>
#include "rendercaps.h"
#include "renderlog.h"
#include "renderengine/canvas.h"

using namespace render;
using namespace test;
using testing::ElementsAre;

namespace {

// Calls the RENDER_* functions with good and bad arguments on a Direct3D 11 canvas, and checks the
// returned codes, the logged errors and the pixels shown. Where the public functions cannot reach
// a state, the tests go through the canvas to the factory or the back end. They also cover a draw
// that overlaps a destroy, a missing back end, and the viewport and mip level arithmetic.
constexpr RenderPoint2D_ kPoints[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
constexpr RenderRect kBox{10, 10, 90, 90};

// The handle is a copy of the canvas's, so it must be declared after the canvas. Its value stays
// usable for calls made after RENDER_Destroy.
struct Interface : testing::Test {
    Canvas canvas{RENDER_TYPE_D3D11};
    void* const handle = canvas.handle;
};

TEST(Factory, WalksDownFromTheRequestedType)
{
    // Dropping entries from the end of the supported types imitates a system that lacks the
    // highest one, 4.
    const auto walk = [](int requested, size_t dropped = 0) {
        const auto supported = CRenderCaps::GetInstance().GetSupportedRenderTypes();
        return CandidatesFor(static_cast<RenderType>(requested), supported.first(supported.size() - dropped));
    };
    EXPECT_THAT(walk(4), ElementsAre(4, 3, 2, 1, 7));
    EXPECT_THAT(walk(1), ElementsAre(1, 7));
    EXPECT_THAT(walk(7), ElementsAre(7));
    // A request outside the known types, such as 0 or 8, starts at 3 and not at 4.
    EXPECT_THAT(walk(0), ElementsAre(3, 2, 1, 7));
    EXPECT_THAT(walk(8), ElementsAre(3, 2, 1, 7));
    EXPECT_THAT(walk(4, 1), ElementsAre(3, 2, 1, 7)) << "before Windows 7";

    const InitConfig noWindow{RENDER_TYPE_D3D11, nullptr, DEVICE_TYPE_CPU};
    EXPECT_EQ(RENDER_Create(&noWindow), nullptr);
    EXPECT_EQ(RENDER_Create(nullptr), nullptr);
}

TEST_F(Interface, RefusesBadArguments)
{
    // No width: as a text box it yields RENDER_ERR_NULL, as an ellipse RENDER_ERR_INVALID_PARAM.
    const RenderRect empty{10, 10, 10, 90};
    // The window is 200 by 100, and a point on its far edge still counts as inside. The distant
    // one lies so close to INT_MAX that adding a text width to it would overflow.
    const RenderPoint2D_ edge{200, 100}, beyond{201, 0}, distant{INT_MAX - 5, 0};
    EXPECT_THAT((std::array{RENDER_SetElementInfo(handle, nullptr), RENDER_SetFontInfo(handle, nullptr),
                            RENDER_DrawEllipse(handle, nullptr), RENDER_DrawCharacters(handle, "a", nullptr, 0),
                            RENDER_DrawCharacters(handle, nullptr, kPoints, 0),
                            RENDER_DrawCharactersByRect(handle, "a", &empty, 0, nullptr)}),
                testing::Each(RENDER_ERR_NULL));
    // NaN compares false with both limits, so it is refused only if the check asks for a value
    // inside the range.
    EXPECT_THAT(
        (std::array{RENDER_ClearScreen(handle, nullptr), RENDER_DrawLines(handle, kPoints, 1),
                    RENDER_DrawPolygon(handle, kPoints, 3), RENDER_DrawEllipse(handle, &empty),
                    RENDER_DrawArrow(handle, 3, kPoints, 2, 1), RENDER_DrawArrow(handle, -1, kPoints, 2, 1),
                    RENDER_DrawArrow(handle, 0, kPoints, 2, 1e-6f), RENDER_DrawArrow(handle, 0, kPoints, 2, 10.5f),
                    RENDER_DrawArrow(handle, 0, kPoints, 2, NAN), RENDER_DrawCharacters(handle, "a", &beyond, 0),
                    RENDER_DrawCharacters(handle, "a", &distant, 0), RENDER_DrawCharacters(handle, "a", kPoints, NAN)}),
        testing::Each(RENDER_ERR_INVALID_PARAM));
    // The limits themselves, 1e-5 and 10, are allowed, and so is an empty text.
    EXPECT_THAT(
        (std::array{RENDER_DrawArrow(handle, 2, kPoints, 2, 1e-5f), RENDER_DrawArrow(handle, 1, kPoints, 2, 10),
                    RENDER_DrawCharacters(handle, "a", &edge, 0), RENDER_DrawCharacters(handle, "", kPoints, 0)}),
        testing::Each(RENDER_OK));
    EXPECT_EQ(RENDER_GetCharactersOccupancy(handle, nullptr), RenderRect{});
    // The message comes from the RENDER_ClearScreen call without a colour. The pattern leaves the
    // line number open.
    EXPECT_THAT(EngineErrors(), testing::ContainsRegex("renderengine/src/renderengine.cpp:.*: pColor is NULL\n"));
}

TEST_F(Interface, ARefusedStyleOrFontLeavesThePreviousOne)
{
    canvas.SetPen(kGreen, 10);
    canvas.SetFont(kBlue, 40);
    const RenderColor red = ToColor(kRed);
    const auto style = [&](uint32_t size, RenderColor color, int type, DottedAttr dots = {1, 10}) {
        const ElementInfo info{size, color, static_cast<LineType>(type), &dots, nullptr};
        return RENDER_SetElementInfo(handle, &info);
    };
    const auto font = [&](uint32_t size, RenderColor color) {
        const FontInfo info{0, size, color, 0, 10, 0};
        return RENDER_SetFontInfo(handle, &info);
    };
    // The size of 0 is wrong as well, so this also shows that the unsupported type is reported
    // first.
    EXPECT_EQ(style(0, red, LINE_TYPE_HALF_DOTTED), RENDER_ERR_UNSUPPORTED);
    // Sizes go from 1 to 255, and colour components end at 255. For a dotted line, a rate of 0, 2
    // or NaN and a period of 10001 are refused.
    EXPECT_THAT((std::array{style(0, red, 0), style(256, red, 0), style(1, {0, 0, 0, 256}, 0), style(1, red, 3),
                            style(1, red, -1), style(1, red, 1, {2, 10}), style(1, red, 1, {0, 10}),
                            style(1, red, 1, {NAN, 10}), style(1, red, 1, {1, 10001}), font(0, red), font(256, red),
                            font(10, {256, 0, 0, 0})}),
                testing::Each(RENDER_ERR_INVALID_PARAM));

    canvas.Lines({{0, 90}, {200, 90}});
    canvas.Text("H", {10, 10});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        // The line is 200 long and 10 wide, so exactly 2000 green pixels show that neither its
        // width nor its colour was replaced.
        return picture.Count(kGreen, {0, 0, 200, 100}) == 200 * 10 && picture.Count(kBlue, {0, 0, 200, 100}) > 100;
    }));
}

TEST_F(Interface, ALineThatCannotBeTessellatedFailsAlone)
{
    const RenderPoint2D_ endless[] = {{INT_MIN, 50}, {INT_MAX, 50}};
    // A period of 0 never advances, and a period of 1 would ask for about 4.3 billion dashes. Both
    // have to be refused before memory is spent on them.
    for (const DottedAttr dots : {DottedAttr{1, 0}, {1, 1}}) {
        canvas.SetPen(kRed, 4, nullptr, &dots);
        EXPECT_EQ(RENDER_DrawLines(handle, endless, 2), RENDER_ERR_DRAW);
    }
    // A solid style stores its dots unchecked, and a later dotted style without any takes them over.
    const DottedAttr unchecked{NAN, 10};
    for (const ElementInfo& style :
         {ElementInfo{1, {}, LINE_TYPE_SOLID, &unchecked, nullptr}, {1, {}, LINE_TYPE_DOTTED, nullptr, nullptr}})
        ASSERT_OK(RENDER_SetElementInfo(handle, &style));
    // The NaN rate left by the solid style is caught here, when the dashes are made.
    EXPECT_EQ(RENDER_DrawLines(handle, kPoints, 2), RENDER_ERR_DRAW);

    // Each dash is 0.01 * 40 / 2 = 0.2 long, which rounds to nothing, so only the two pointed caps
    // remain, a diamond every 40 pixels. Around (60, 50) with a half width of 10, (67, 50) lies 7
    // away and is inside, while (67, 43) lies 7 + 7 = 14 away and is outside.
    const DottedAttr diamonds{0.01f, 40};
    canvas.SetPen(kGreen, 20, nullptr, &diamonds);
    canvas.Lines({{20, 50}, {200, 50}});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows(
        {{60, 50, kGreen}, {60, 42, kGreen}, {67, 50, kGreen}, {67, 43, kBlack}, {80, 50, kBlack}}));
}

// Global because the trace callback has no parameter through which a context could be passed.
std::vector<std::string> g_traced;

void RENDER_CALL Trace(const char*, const char*, int32_t, const char* format, va_list)
{
    // Keeps the bare format, so the counts below compare with unexpanded strings.
    g_traced.emplace_back(format);
}

TEST_F(Interface, EachPresentTracesTheLinesBatch)
{
    canvas.SetPen(kRed, 2);
    canvas.Lines({{10, 10}, {90, 10}});
    GetRenderLogTable().trace = Trace;
    canvas.Present();
    // Nothing was added since the last Present, so this one accounts for the single message about
    // empty vertices, while both trace Notify.
    EXPECT_EQ(RENDER_Present(handle), RENDER_ERR_NOTHING_DRAWN);
    // Taken out again so that later tests do not go on filling g_traced.
    GetRenderLogTable().trace = nullptr;
    EXPECT_EQ(std::ranges::count(g_traced, "CLinesDrawerRegularImp::Notify\n"), 2);
    EXPECT_EQ(std::ranges::count(g_traced, "m_vertices is empty,Draw nothing!\n"), 1);
}

TEST_F(Interface, ACallerThatNeverPresentsCannotExhaustTheMemory)
{
    const std::vector<RenderPoint2D_> zigzag = [] {
        std::vector<RenderPoint2D_> points;
        for (int x = 0; x < 10000; ++x)
            points.push_back({x, x % 2});
        return points;
    }();
    int result = RENDER_OK;
    // Twenty calls of 9999 segments each, with no Present between them. Only the last result is
    // checked, so the test does not fix the call at which the limit is reached.
    for (int i = 0; i < 20; ++i)
        result = RENDER_DrawLines(handle, zigzag.data(), zigzag.size());
    EXPECT_EQ(result, RENDER_ERR_DRAW);
}

TEST_F(Interface, DestroyDuringADrawLetsTheDrawFinish)
{
    // The size-change callback runs inside the draw, and holds it there.
    std::promise<void> inside, destroyed;
    canvas.Base().SetWindowSizeChangedCallback([&](uint32_t, uint32_t) {
        inside.set_value();
        destroyed.get_future().wait();
    });
    canvas.window.Resize(150, 100);
    // Weak, so that the test itself does not keep the back end alive.
    const std::weak_ptr backEnd = canvas.Factory().m_pRenderBase;
    auto draw = std::async(std::launch::async, [&] { return RENDER_DrawLines(handle, kPoints, 4); });
    // Destroying earlier could overtake the draw before it has begun.
    inside.get_future().wait();

    // The draw is released only further down, so a destroy that waited for it would hang here.
    EXPECT_OK(RENDER_Destroy(handle));
    EXPECT_FALSE(backEnd.expired());
    destroyed.set_value();
    // The result is awaited first, since the back end may go only when the draw has let go of it.
    EXPECT_OK(draw.get());
    EXPECT_TRUE(backEnd.expired());

    EXPECT_THAT((std::array{RENDER_Destroy(handle), RENDER_Present(handle), RENDER_DrawEllipse(handle, &kBox),
                            RENDER_DrawCharacters(handle, "a", kPoints, 0)}),
                testing::Each(RENDER_ERR_INVALID_HANDLE));
    EXPECT_EQ(RENDER_GetRenderType(handle), RENDER_TYPE_NONE);
}

TEST_F(Interface, AFactoryWithoutABackEndRefusesRatherThanDraws)
{
    // RENDER_Create registers no such factory, but the functions do not rely on that.
    CRenderFactory& factory = canvas.Factory();
    // Moving the pointer out leaves the factory with none, and it is put back below.
    const std::shared_ptr<IRenderBase> backEnd = std::move(factory.m_pRenderBase);
    const RenderColor grey{128, 128, 128, 255};
    const FontInfo font{0, 14, grey, 0, 14, 0};
    // The calls are evaluated in the order in which they are listed. Presenting or discarding
    // nothing succeeds, but whatever needs a drawer fails to create one.
    EXPECT_THAT((std::array{RENDER_ClearScreen(handle, &grey), RENDER_Present(handle), RENDER_DiscardFrame(handle),
                            RENDER_DrawLines(handle, kPoints, 2), RENDER_SetFontInfo(handle, &font)}),
                ElementsAre(RENDER_ERR_UNSUPPORTED, RENDER_OK, RENDER_OK, RENDER_ERR_CREATE, RENDER_ERR_CREATE));
    EXPECT_EQ(RENDER_GetCharactersOccupancy(handle, "a"), RenderRect{});

    factory.m_pRenderBase = backEnd;
    EXPECT_OK(RENDER_DrawLines(handle, kPoints, 2)) << "a failed creation is tried again";
}

TEST_F(Interface, ViewportFollowsTheFixedSizeAndTheRatio)
{
    IRenderBase& base = canvas.Base();
    const auto fitted = [&](int32_t width, int32_t height, int32_t ratioWidth, int32_t ratioHeight) {
        base.SetWindowSize(width, height);
        // Called for its effect, not its answer: it takes up the size set just before, which the
        // viewport is then fitted to.
        base.IsWindowSizeChanged();
        base.SetDisplayRatio(ratioWidth, ratioHeight);
        ViewPort port{};
        base.GetViewPort(&port);
        return port;
    };
    // 400 * 9 / 16 = 225 rows, and the 175 left over are halved to 87 above. In the next case 1080
    // * 4 / 3 = 1440 columns leave 240 on either side.
    EXPECT_EQ(fitted(400, 400, 16, 9), (ViewPort{0, 87, 400, 225}));
    EXPECT_EQ(fitted(1920, 1080, 4, 3), (ViewPort{240, 0, 1440, 1080}));
    // A height of 0 cancels the fixed size, so the window's own 200 by 100 applies, and a ratio of
    // 0 to 0 fits nothing.
    EXPECT_EQ(fitted(640, 0, 0, 0), (ViewPort{0, 0, 200, 100}));

    // The first starts right at the edge of the window. In the second, 1 + INT_MAX would overflow,
    // so the sum cannot be formed in an int.
    EXPECT_EQ(base.SetViewPort({200, 0, 1, 1}), RENDER_ERR_INVALID_PARAM);
    EXPECT_EQ(base.SetViewPort({1, 0, INT_MAX, 1}), RENDER_ERR_INVALID_PARAM);
    ASSERT_OK(base.SetViewPort({100, 20, 100, 60}));
    canvas.ShowPicture(ColorBars(64, 64).image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({100, 20, 200, 80})));
    EXPECT_TRUE(canvas.window.Shows({{98, 50, kBlack}, {150, 18, kBlack}}));
}

TEST_F(Interface, MipLevelsCountTheHalvingsThatStayLargerThanTheWindow)
{
    const auto levels = [&](uint32_t width, uint32_t height, bool antiAlias = true, ImageBitDepth depth = BIT_DEPTH_8) {
        return GetTextureLevel(canvas.Factory().m_pRenderBase, antiAlias, depth, width, height);
    };
    // In a 200 by 100 window, 800 by 400 halves once to 400 by 200, and the next half only equals
    // the window: 2 levels. 804 by 404 passes 201 by 101 as well: 3. The huge picture stops at 5.
    // At 200 by 4000 the width is not larger, so there is 1, as without anti-aliasing or with ten
    // bits.
    EXPECT_THAT((std::array{levels(800, 400), levels(804, 404), levels(76800, 43200), levels(200, 4000),
                            levels(800, 400, false), levels(800, 400, true, BIT_DEPTH_10)}),
                ElementsAre(2, 3, 5, 1, 1, 1));
}

TEST_F(Interface, ScreenShotGivesUpWhenNothingIsPresented)
{
    // No other thread presents, so a call that waited for a frame without a limit would not
    // return.
    EXPECT_EQ(canvas.Base().ScreenShot(), nullptr);
}

} // namespace
