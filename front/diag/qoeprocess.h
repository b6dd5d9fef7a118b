#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <korvel.h>
#include <platform/mutex.h>
#include "diag/history.h"
#include "diag/records.h"
#include "util/nxevent.h"
#include "util/nxfile.h"
#include "util/nxthread.h"

namespace Korvel {

class CDiagDraw;

enum class StatisticType : int32_t {
    FlowSentInterval = KORVEL_STAT_FLOW_SENT_INTERVAL,
    RenderInterval = KORVEL_STAT_RENDER_INTERVAL,
    RenderTime = KORVEL_STAT_RENDER_TIME,
    DecodeCapability = KORVEL_STAT_DECODE_CAPABILITY,
    DecodeError = KORVEL_STAT_DECODE_ERROR,
    StreamError = KORVEL_STAT_STREAM_ERROR,
    RenderError = KORVEL_STAT_RENDER_ERROR,
    PlayMode = KORVEL_STAT_PLAY_MODE,
    FrameDuration = KORVEL_STAT_FRAME_DURATION,
    InputFrameRate = KORVEL_STAT_INPUT_FRAME_RATE,
    AuxiliaryTime = KORVEL_STAT_AUXILIARY_TIME,
};

// The diagnostics of one open port: it files the host's statistics, and its worker thread analyses them and draws the
// panel once every frame interval. The manager calls the public operations one after another, or, for statistics,
// beside the others; the worker takes none of the manager's locks.
//
// qoeprocess.cpp has its life cycle and report, qoeintake.cpp the filing, qoeanalysis.cpp the worker.
class CQoeProcess {
public:
    // The clock at this moment is the report's time of entering.
    explicit CQoeProcess(HWND window);
    ~CQoeProcess();

    // Makes what the worker and whoever waits for it need. False when that cannot be had: the object is then only to
    // be deleted.
    bool Prepare();
    // Starts the worker, which makes the panel, without waiting for it. Without a panel the port still analyses. False
    // when there can be no worker: then PanelMade is set all the same, and the object is only to be deleted.
    bool Start();
    // Before Start: the worker makes its panel only once this has ended, or it is asked to stop meanwhile. So a port
    // opened again while it is being closed gets its new panel after the old one has gone and the report is written.
    void Follow(const CQoeProcess& predecessor) { m_predecessorEnded = predecessor.Ended(); }
    // Set once the worker has made the panel, or given it up; and once it has ended, with the report written. Each may
    // be waited for after the object has gone.
    const std::shared_ptr<CNxEvent>& PanelMade() const { return m_panelMade; }
    const std::shared_ptr<CNxEvent>& Ended() const { return m_ended; }
    // A worker killed by the exit of the process sets neither: whoever waits for one waits for this too, and tells
    // of it when it is set. The tests below ask no system call, since the manager's lock is held for them.
    platform::UniqueHandle WorkerDeath() const { return m_thread.DeathHandle(); }
    void NoteWorkerDeath() { m_bDied = m_thread.HasDied(); }
    // The worker has made the panel, or given it up, and runs on.
    bool HasMadePanel() const { return m_bPanelMade && !HasLostWorker(); }
    bool HasEnded() const { return m_bEnded || m_bDied; }
    // It never started, or was killed.
    bool HasLostWorker() const { return m_bNoWorker || m_bDied; }

    void OnStatisticMessage(StatisticType type, int64_t value, int32_t frameSeq, const SYSTEMTIME* time);
    void SetCurveType(CurveType type);
    // False when the panel could not be made; the report gets the text all the same. While the panel is still being
    // made, the panel gets the text and the curve once it is.
    bool SetParam(KorvelParam id, const char* text);
    // Creates the file that Stop will fill. A failure changes nothing.
    bool PrepareReport(const char* path);

    // Asks the worker to end, destroy the panel and write the report, without waiting for it. AskToStop is seen at
    // the worker's next pass, and WakeToStop ends its sleep.
    void RequestStop();
    void AskToStop() { m_bStop = true; }
    void WakeToStop() { m_event.Signal(); }
    // For unloading: asks the worker to end and to give up the panel and the report, without waiting for it.
    void RequestAbandon();
    // Then ends it. False when the worker had to be terminated.
    bool Abandon(uint32_t timeoutMs);

private:
    static constexpr int32_t m_nMaxListSize = 200;
    static constexpr int32_t m_nMaxAnomalies = 100;

    // The samples of one kind, numbered as they come.
    struct SampleList : History<StatSample> {
        SampleList() : History(m_nMaxListSize) {}
        int32_t m_nLastIndex = -1;
    };

    static DWORD WINAPI QoeThreadProc(void* process);
    void ThreadLoop();
    void MakePanel();
    void AnalyseCurve(CurveType curveType, QoeSnapshot& snapshot);
    std::optional<DiagAnomaly> AnalyseNewSample(const StatSample& sample, int32_t& repeatCount);
    DiagAnomaly ClassifyUnsmooth(const StatSample& sample);
    DiagAnomaly ClassifySkipFrames(const StatSample& sample);
    std::vector<StatSample> CopyCurveSamples(CurveType curveType) const;

    // Waits for the worker to end, taking the messages sent to this thread's windows meanwhile; writes the report of a
    // worker that was killed.
    void Stop();
    // Waits for a report file that is being made; with onlyIfFree, a killed worker's report is given up instead, since
    // the thread that was making it may have been killed too.
    void WriteReport(bool onlyIfFree = false);
    void ClearLists();

    // Written by the host's threads and read by the worker.
    SampleList m_lstRenderInterval, m_lstFlowSent, m_lstRenderTime, m_lstSample1007;
    History<StatEvent> m_lstDecodeErrors{m_nMaxListSize};
    History<StatEvent> m_lstStreamErrors{m_nMaxListSize};
    History<StatEvent> m_lstRenderErrors{m_nMaxListSize};
    std::atomic<int32_t> m_nFrameRate = 25;
    std::atomic<int32_t> m_nFrameIntervalMs = 40;
    std::atomic<int32_t> m_nDecodeCapability = 0;
    std::atomic<bool> m_bDecodeCapabilityKnown = false;
    std::atomic<int32_t> m_nValue1006 = 0; // the input frame rate
    std::atomic<CurveType> m_eCurveType = CurveType::AuxiliaryTime;
    std::atomic<bool> m_bStop = false;
    std::atomic<bool> m_bAbandoned = false; // by unloading, which destroys the panel itself
    std::atomic<bool> m_bNoWorker = false;
    // As the two events, set just before them; the first under m_lockSettings, with the panel.
    std::atomic<bool> m_bPanelMade = false, m_bEnded = false, m_bDied = false;

    // The worker's own, until it has ended.
    std::optional<StatSample> m_lastAnalysed;
    History<DiagAnomaly> m_anomalies{m_nMaxAnomalies};
    int32_t m_nSkipFrames = 0;
    int32_t m_nUnsmooth = 0;

    const HWND m_hWindow;

    // Guards what the host's threads set beside the worker: the texts, the curve, and the panel's coming. Held for
    // one assignment or copy, and never while a file is made or written, since the manager's operations take it.
    platform::Mutex m_lockSettings;
    // Guards the report's file and ids, and comes before m_lockSettings. Held while the file is made or written,
    // which on a slow share may take seconds: so it is never taken under the manager's lock.
    platform::Mutex m_lockReportFile;

    // For the report.
    const TimeStamp m_stEnterTime;
    int32_t m_nPlayMode = 0;
    std::string m_strParam144;
    std::string m_strParam145;
    std::string m_strChannelId;
    std::string m_strDeviceId;
    CNxFile m_reportFile;

    // Made and destroyed by the worker. The host's threads use it between the two, while the port is open.
    std::unique_ptr<CDiagDraw> m_pDiagDraw;
    bool m_bHadPanel = false;
    CNxEvent m_event;  // ends the worker's sleep, for good
    CNxEvent m_wakeUp; // ends one sleep of the worker: its window is going
    std::shared_ptr<CNxEvent> m_panelMade, m_ended;
    std::shared_ptr<CNxEvent> m_predecessorEnded;
    CNxThread m_thread;
};

} // namespace Korvel
