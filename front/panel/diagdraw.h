#pragma once

#include <atomic>
#include <string>
#include <korvel.h>
#include <platform/handles.h>
#include <platform/mutex.h>
#include <render/renderengine.h>
#include "diag/records.h"
#include "panel/chartscale.h"
#include "panel/layout.h"
#include "panel/windowwatch.h"

namespace Korvel {

// One port's live panel: the chosen curve above, and a band with the overview and the newest anomalies below.
// The port's worker makes it, draws it and destroys it, so that its graphics objects are made, used and released on
// that thread alone; any thread may call the setters. The panel stops drawing for good, and releases its swap chain,
// when its window is destroyed.
//
// diagdraw.cpp has the frame and its styles, diagdrawchart.cpp the curve, diagdrawoverview.cpp the band's texts.
class CDiagDraw final : private WindowUser {
public:
    // Where the engine cannot draw into the window, or the process is short of address space, the panel shows
    // nothing. wakeWorker is set to have the worker draw its next frame at once: the window is going.
    CDiagDraw(HWND window, int32_t maxPoints, TimeStamp enterTime, HANDLE wakeWorker = nullptr);
    ~CDiagDraw();
    CDiagDraw(const CDiagDraw&) = delete;
    CDiagDraw& operator=(const CDiagDraw&) = delete;

    void SetCurveType(CurveType type);
    void SetParam(KorvelParam id, const char* text);

    // Shows one frame, or leaves the last one standing when there is no curve or it cannot be drawn. Once the window
    // is going, it releases the swap chain instead.
    void Draw(const QoeSnapshot& snapshot);

    // Before the panel is destroyed with its swap chain: lets a destruction of another window that waits for its panels
    // go first, for a while.
    void GiveWayToDestructions() const;

    // For a panel that is left to leak because its worker was killed, possibly inside a frame: the window's destruction
    // then waits for nothing.
    void Abandon() { m_bAbandoned = true; }

private:
    static constexpr int32_t m_nMaxErrorRows = 10;

    struct Captions {
        CurveType m_eCurveType = CurveType::AuxiliaryTime;
        std::string m_strParam144; // follows an anomaly's time
        std::string m_strParam145; // follows the start time
    };

    enum class Font {
        Label,
        Large,
        Small,
        NewestRow,
    };

    enum class Pen {
        Background,
        Axis,
        Marker,
        Curve,
    };

    // Each of these gives false when what it draws is incomplete.
    bool DrawFrame(const QoeSnapshot& snapshot, const Captions& captions);
    bool DrawChart(const QoeSnapshot& snapshot, CurveType title);
    bool DrawScaleLabels(const ChartScale& scale, int32_t average);
    bool DrawCurve(const QoeSnapshot& snapshot, const ChartScale& scale);
    bool DrawAnomalyMarker(RenderPoint2D_ point, int32_t value);
    bool DrawPeakMarker(RenderPoint2D_ point, int32_t value);
    bool DrawMarker(const RenderRect& circle, RenderPoint2D_ labelAt, int32_t value);
    bool DrawOverview(const QoeSnapshot& snapshot, const Captions& captions);
    bool DrawErrorDetails(const QoeSnapshot& snapshot, const std::string& timeSuffix);
    bool DrawErrorRow(const DiagAnomaly& anomaly, int32_t y, const std::string& timeSuffix);
    void DrawBand();

    std::shared_ptr<CNxEvent> LetGoOfWindow(bool madeOnly) override;
    void ReleaseRender();

    // False while the window has no area.
    bool UpdateLayout(const std::string& timeSuffix);
    void MeasureColumns(const std::string& timeSuffix);
    Captions CopyCaptions();

    FontInfo FontInfoOf(Font font) const;
    bool Use(Font font);
    bool Use(Pen pen);
    bool Print(const char* text, RenderPoint2D_ at);

    const HWND m_hDiagWnd;
    const int32_t m_nMaxPoints;
    const TimeStamp m_stEnterTime;

    // The worker's alone.
    platform::Unique<void*, &RENDER_Destroy> m_hRender;
    bool m_bSharesDevice = false; // with the other panels of the process

    // Between the window's destruction and the worker.
    const HANDLE m_hWakeWorker;
    std::atomic<bool> m_bWindowGone = false; // its destruction has begun
    std::atomic<bool> m_bAbandoned = false;
    std::atomic<bool> m_bMade = false;  // the swap chain has been made, or given up
    std::shared_ptr<CNxEvent> m_pLetGo; // set once the swap chain is released; null without memory or handles

    PanelLayout m_layout;
    ErrorColumns m_columns;
    std::string m_strColumnsSuffix; // the time suffix that the columns leave room for

    // A frame works on a copy, so that the host never waits for drawing.
    platform::RecursiveMutex m_lockPanel;
    Captions m_captions;
};

} // namespace Korvel
