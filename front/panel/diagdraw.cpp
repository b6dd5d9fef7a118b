#include "panel/diagdraw.h"

#include <atomic>
#include "util/addressspace.h"
#include "util/guarded.h"

namespace Korvel {
namespace {

constexpr RenderColor kClear{18, 21, 26, 0};
constexpr RenderColor kBand{18, 21, 26, 128};
constexpr RenderColor kAmber{255, 209, 56, 255};
constexpr RenderColor kCyan{62, 255, 234, 255};
constexpr RenderColor kWhite{245, 245, 245, 255};

constexpr uint32_t kBandOutline = 2;
// At 1920 by 1080. The widths only matter to GDI text.
constexpr int32_t kLabelFontWidth = 10, kTextFontWidth = 8;
constexpr int32_t kLabelFontWeight = 10, kTextFontWeight = 8;
constexpr int32_t kProportionalFace = 0, kFixedFace = 1;

void* CreateRenderHandle(HWND window)
{
    // Wine makes a swap chain even for a window that has gone, and then presents into it.
    if (!IsWindow(window) || !HasAddressSpaceBeyond(kPanelReserve))
        return nullptr;
    // The engine falls back from Direct3D 11 by itself.
    const InitConfig config{RENDER_TYPE_D3D11, window, DEVICE_TYPE_CPU};
    return RENDER_Create(&config);
}

// The Direct3D 11 panels of the process share one device, which draws their frames one after another. A frame that
// would have to wait behind several others is left out, and its panel shows the last one a little longer: hundreds of
// panels waiting for the device would hold up every port that opens or closes until they had all drawn.
constexpr int32_t kMostFramesAtOnce = 4;
std::atomic<int32_t> g_nFramesUnderWay = 0;

// Panels of other back ends draw at once.
class FrameTurn {
public:
    explicit FrameTurn(bool sharesDevice)
        : m_bCounted(sharesDevice), m_bGiven(!sharesDevice || g_nFramesUnderWay.fetch_add(1) < kMostFramesAtOnce)
    {
    }
    ~FrameTurn()
    {
        if (m_bCounted)
            g_nFramesUnderWay.fetch_sub(1);
    }
    FrameTurn(const FrameTurn&) = delete;
    FrameTurn& operator=(const FrameTurn&) = delete;

    explicit operator bool() const { return m_bGiven; }

private:
    const bool m_bCounted, m_bGiven;
};

// A destruction lets go within milliseconds; one that takes longer, under emulation say, is not waited for beyond this.
constexpr uint32_t kGiveWayMs = 100;

std::shared_ptr<CNxEvent> NewLetGoEvent()
{
    std::shared_ptr<CNxEvent> event = std::make_shared<CNxEvent>();
    return event->Create() ? event : nullptr;
}

} // namespace

// Watched first, so that a destruction that begins while the swap chain is made is not missed. The destruction waits
// for the making, taking the messages that it may need meanwhile, and the handle is released as soon as it is made.
CDiagDraw::CDiagDraw(HWND window, int32_t maxPoints, TimeStamp enterTime, HANDLE wakeWorker)
    : m_hDiagWnd(window), m_nMaxPoints(maxPoints), m_stEnterTime(enterTime), m_hWakeWorker(wakeWorker)
{
    Guarded([&] { m_pLetGo = NewLetGoEvent(); });
    WatchWindow(window, *this);
    GiveWayToDestructions();
    if (!m_bWindowGone)
        m_hRender.reset(CreateRenderHandle(window));
    m_bSharesDevice = RENDER_GetRenderType(m_hRender.get()) == RENDER_TYPE_D3D11;
    if (m_bWindowGone)
        ReleaseRender();
    else
        RENDER_ClearScreen(m_hRender.get(), &kClear);
    m_bMade = true;
}

// Once no destruction can ask any more, the handle goes; and a destruction that asked just before is let go.
CDiagDraw::~CDiagDraw()
{
    StopWatching(*this);
    ReleaseRender();
}

// A panel on a window that is going is waited for itself, and lets go at once.
void CDiagDraw::GiveWayToDestructions() const
{
    if (!m_bWindowGone && (!m_bMade || m_hRender))
        Korvel::GiveWayToDestructions(m_hWakeWorker, kGiveWayMs);
}

std::shared_ptr<CNxEvent> CDiagDraw::LetGoOfWindow(bool madeOnly)
{
    if (m_bAbandoned)
        return nullptr;
    m_bWindowGone = true;
    if (m_hWakeWorker)
        SetEvent(m_hWakeWorker);
    return madeOnly && !m_bMade ? nullptr : m_pLetGo;
}

void CDiagDraw::ReleaseRender()
{
    m_hRender.reset();
    if (m_pLetGo)
        m_pLetGo->Signal();
}

void CDiagDraw::SetCurveType(CurveType type)
{
    const std::lock_guard lock(m_lockPanel);
    m_captions.m_eCurveType = type;
}

void CDiagDraw::SetParam(KorvelParam id, const char* text)
{
    const std::lock_guard lock(m_lockPanel);
    if (id == KORVEL_PARAM_ANOMALY_TIME_SUFFIX)
        m_captions.m_strParam144 = text;
    else if (id == KORVEL_PARAM_START_TIME_SUFFIX)
        m_captions.m_strParam145 = text;
}

CDiagDraw::Captions CDiagDraw::CopyCaptions()
{
    const std::lock_guard lock(m_lockPanel);
    return m_captions;
}

void CDiagDraw::Draw(const QoeSnapshot& snapshot)
{
    // A window whose destruction has begun, one of another process, or one that went unseen.
    if (m_bWindowGone || (m_hRender && !IsWindow(m_hDiagWnd)))
        ReleaseRender();
    if (!m_hRender || snapshot.samples.size() < kMinCurveSamples)
        return;
    const Captions captions = CopyCaptions();
    if (!UpdateLayout(captions.m_strParam144))
        return;
    const FrameTurn turn(m_bSharesDevice);
    if (!turn)
        return;
    // Shapes that are neither presented nor discarded would pile up in the engine, frame after frame.
    platform::Unique<void*, &RENDER_DiscardFrame> unfinishedFrame(m_hRender.get());
    // A frame that the window's destruction cut short is never presented: the window may be half gone.
    if (DrawFrame(snapshot, captions) && !m_bWindowGone && RENDER_Present(m_hRender.get()) == RENDER_OK)
        std::ignore = unfinishedFrame.release();
}

bool CDiagDraw::DrawFrame(const QoeSnapshot& snapshot, const Captions& captions)
{
    DrawBand();
    if (!DrawChart(snapshot, captions.m_eCurveType))
        return false;
    // The curve is worth showing even without these.
    if (DrawOverview(snapshot, captions))
        DrawErrorDetails(snapshot, captions.m_strParam144);
    return true;
}

void CDiagDraw::DrawBand()
{
    const int32_t left = m_layout.m_nPanelLeft, right = left + m_layout.m_nPanelWidth;
    const int32_t top = m_layout.m_nPanelTop, bottom = top + m_layout.m_nPanelHeight;
    const RenderPoint2D_ corners[] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    Use(Pen::Background);
    RENDER_DrawPolygon(m_hRender.get(), corners, std::size(corners));
}

bool CDiagDraw::UpdateLayout(const std::string& timeSuffix)
{
    RECT client{};
    if (!GetClientRect(m_hDiagWnd, &client) || IsRectEmpty(&client))
        return false;
    const bool widthChanged = client.right != m_layout.m_nClientWidth;
    m_layout = PanelLayout(client.right, client.bottom);
    if (widthChanged || timeSuffix != m_strColumnsSuffix)
        MeasureColumns(timeSuffix);
    return true;
}

// The rows are set in the small font; measuring in the large one leaves a gap between the columns.
void CDiagDraw::MeasureColumns(const std::string& timeSuffix)
{
    Use(Font::Large);
    m_columns = PlaceErrorColumns(m_layout, m_layout.FontWidth(kTextFontWidth), timeSuffix, [this](const char* text) {
        return RENDER_GetCharactersOccupancy(m_hRender.get(), text).right;
    });
    m_strColumnsSuffix = timeSuffix;
}

FontInfo CDiagDraw::FontInfoOf(Font font) const
{
    const int32_t face = RENDER_GetRenderType(m_hRender.get()) == RENDER_TYPE_GDI ? kFixedFace : kProportionalFace;
    const int32_t textWidth = m_layout.FontWidth(kTextFontWidth);
    if (font == Font::Large)
        return {face, m_layout.m_nBigFontSize, kWhite, textWidth, m_layout.m_nBigLineHeight, kTextFontWeight};
    const RenderColor color = font == Font::NewestRow ? kCyan : kAmber;
    const bool label = font == Font::Label;
    return {face,
            m_layout.m_nSmallFontSize,
            color,
            label ? m_layout.FontWidth(kLabelFontWidth) : textWidth,
            m_layout.m_nSmallLineHeight,
            label ? kLabelFontWeight : kTextFontWeight};
}

// Once the window's destruction has begun, the frame under way ends at its next call: each call may wait behind other
// panels on the shared device, and the destruction waits for the frame.
bool CDiagDraw::Use(Font font)
{
    if (m_bWindowGone)
        return false;
    const FontInfo info = FontInfoOf(font);
    return RENDER_SetFontInfo(m_hRender.get(), &info) == RENDER_OK;
}

bool CDiagDraw::Use(Pen pen)
{
    if (m_bWindowGone)
        return false;
    ElementInfo info{m_layout.LineWidth(), pen == Pen::Curve ? kCyan : kAmber, LINE_TYPE_SOLID, nullptr, nullptr};
    if (pen == Pen::Background)
        info = {kBandOutline, kBand, LINE_TYPE_SOLID, nullptr, &kBand};
    else if (pen == Pen::Marker)
        info.pFillingColor = &kAmber;
    return RENDER_SetElementInfo(m_hRender.get(), &info) == RENDER_OK;
}

bool CDiagDraw::Print(const char* text, RenderPoint2D_ at)
{
    if (m_bWindowGone)
        return false;
    const RenderPoint2D_ inside = m_layout.KeepInside(at);
    return RENDER_DrawCharacters(m_hRender.get(), text, &inside, 0) == RENDER_OK;
}

} // namespace Korvel
