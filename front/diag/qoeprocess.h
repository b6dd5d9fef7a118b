#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <korvel.h>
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

    // Starts the worker and waits for it to make the panel, taking the messages sent to this thread's windows
    // meanwhile. Without a panel the port still analyses. False when there can be no worker: then the object is only
    // to be deleted.
    bool Start();

    void OnStatisticMessage(StatisticType type, int64_t value, int32_t frameSeq, const SYSTEMTIME* time);
    void SetCurveType(CurveType type);
    // False when there is no panel; the report gets the text all the same.
    bool SetParam(KorvelParam id, const char* text);
    // Creates the file that Stop will fill. A failure changes nothing.
    bool PrepareReport(const char* path);

    // Waits for the worker's current pass and for the worker to destroy the panel, taking the messages sent to this
    // thread's windows meanwhile, and writes the report.
    void Stop();

    // Asks the worker to end, without waiting for it.
    void RequestStop();
    // For unloading: ends the worker and gives up the report. False when the worker had to be terminated.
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

    void WriteReport();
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

    // The worker's own, until it has ended.
    std::optional<StatSample> m_lastAnalysed;
    History<DiagAnomaly> m_anomalies{m_nMaxAnomalies};
    int32_t m_nSkipFrames = 0;
    int32_t m_nUnsmooth = 0;

    const HWND m_hWindow;

    // For the report.
    const TimeStamp m_stEnterTime;
    int32_t m_nPlayMode = 0;
    std::string m_strParam144;
    std::string m_strChannelId;
    std::string m_strDeviceId;
    CNxFile m_reportFile;

    // Made and destroyed by the worker. The host's threads use it between the two, while the port is open.
    std::unique_ptr<CDiagDraw> m_pDiagDraw;
    bool m_bHadPanel = false;
    CNxEvent m_event;     // ends the worker's sleep, for good
    CNxEvent m_wakeUp;    // ends one sleep of the worker: its window is going
    CNxEvent m_panelMade; // by the worker, or given up
    CNxThread m_thread;
};

} // namespace Korvel
