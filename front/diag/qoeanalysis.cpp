// The part of CQoeProcess that runs on its worker thread.
#include "diag/classification.h"
#include "diag/qoeprocess.h"
#include "panel/diagdraw.h"
#include "util/guarded.h"
#include "util/sentmessages.h"

namespace Korvel {
namespace {

std::optional<DiagAnomaly> FindAnomalyOf(const StatSample& sample, const std::vector<DiagAnomaly>& anomalies)
{
    const auto found = std::ranges::find(anomalies, sample.index, &DiagAnomaly::index);
    return found != anomalies.end() ? std::optional(*found) : std::nullopt;
}

} // namespace

DWORD WINAPI CQoeProcess::QoeThreadProc(void* process)
{
    static_cast<CQoeProcess*>(process)->ThreadLoop();
    return 0;
}

// The panel is made without the lock, which the host's threads take under the manager's; it gets what they set while
// it was being made.
void CQoeProcess::MakePanel()
{
    if (m_predecessorEnded) {
        const HANDLE ends[] = {m_predecessorEnded->Handle(), m_event.Handle()};
        WaitTakingSentMessages(ends, INFINITE);
    }
    std::unique_ptr<CDiagDraw> panel;
    Guarded([&] {
        if (!m_bStop)
            panel.reset(new (std::nothrow) CDiagDraw(m_hWindow, m_nMaxListSize, m_stEnterTime, m_wakeUp.Handle()));
    });
    {
        const std::lock_guard lock(m_lockSettings);
        if (panel) {
            panel->SetCurveType(m_eCurveType);
            if (!m_strParam144.empty())
                panel->SetParam(KORVEL_PARAM_ANOMALY_TIME_SUFFIX, m_strParam144.c_str());
            if (!m_strParam145.empty())
                panel->SetParam(KORVEL_PARAM_START_TIME_SUFFIX, m_strParam145.c_str());
        }
        m_pDiagDraw = std::move(panel);
        m_bHadPanel = m_pDiagDraw != nullptr;
        m_bPanelMade = true;
    }
    m_panelMade->Signal();
}

// The panel's graphics objects are made, used and released here alone, so that no thread of the host enters the
// graphics runtime for them, with or without a lock of Korvel's: a thread that owns windows only waits for this one,
// taking the messages that the runtime may send it meanwhile. The report is written here too, so that a close need
// not wait for it.
void CQoeProcess::ThreadLoop()
{
    MakePanel();
    const HANDLE wakeUps[] = {m_event.Handle(), m_wakeUp.Handle()};
    while (!m_bStop) {
        Guarded([this] {
            QoeSnapshot snapshot;
            AnalyseCurve(m_eCurveType, snapshot);
            if (m_pDiagDraw)
                m_pDiagDraw->Draw(snapshot);
        });
        WaitTakingSentMessages(wakeUps, m_nFrameIntervalMs);
    }
    // Unloading holds the loader lock, which releasing the panel may need here; it destroys the panel itself.
    if (!m_bAbandoned) {
        std::unique_ptr<CDiagDraw> panel;
        {
            const std::lock_guard lock(m_lockSettings);
            panel = std::move(m_pDiagDraw);
        }
        panel.reset();
        Guarded([this] { WriteReport(); });
    }
    m_bEnded = true;
    m_ended->Signal();
}

std::vector<StatSample> CQoeProcess::CopyCurveSamples(CurveType curveType) const
{
    switch (curveType) {
    case CurveType::RenderInterval:
        return m_lstRenderInterval.Copy();
    case CurveType::FlowSentInterval:
        return m_lstFlowSent.Copy();
    case CurveType::RenderTime:
        return m_lstRenderTime.Copy();
    default:
        return m_lstSample1007.Copy();
    }
}

void CQoeProcess::AnalyseCurve(CurveType curveType, QoeSnapshot& snapshot)
{
    std::vector<StatSample> samples = CopyCurveSamples(curveType);
    if (samples.size() < kMinCurveSamples)
        return;
    // The points have to match the samples that set the scale, so the same list is not copied twice.
    const std::vector<StatSample> intervals =
        curveType == CurveType::RenderInterval ? samples : m_lstRenderInterval.Copy();
    const std::vector<DiagAnomaly> earlierAnomalies = m_anomalies.Copy();

    int32_t repeatCount = 0;
    snapshot.points.reserve(intervals.size());
    for (const StatSample& sample : intervals) {
        if (!m_lastAnalysed)
            m_lastAnalysed = sample;
        const bool isNew = WrappingDifference(sample.index, m_lastAnalysed->index) > 0;
        const auto found = isNew ? AnalyseNewSample(sample, repeatCount) : FindAnomalyOf(sample, earlierAnomalies);
        if (isNew && found)
            ++snapshot.newAnomalies;
        const DiagAnomaly mark = found.value_or(DiagAnomaly{});
        snapshot.points.push_back({mark.cause, mark.type, mark.value, sample});
    }

    const CurveSummary summary = Summarise(samples);
    snapshot.max = summary.max;
    snapshot.min = summary.min;
    snapshot.average = summary.average;
    snapshot.skipCount = m_nSkipFrames;
    snapshot.unsmoothCount = m_nUnsmooth;
    snapshot.curveType = curveType;
    snapshot.anomalies = m_anomalies.Copy();
    snapshot.samples = std::move(samples);
}

std::optional<DiagAnomaly> CQoeProcess::AnalyseNewSample(const StatSample& sample, int32_t& repeatCount)
{
    if (sample.frameSeq == m_lastAnalysed->frameSeq)
        ++repeatCount;

    std::optional<DiagAnomaly> anomaly;
    const AnomalyType type = DetectAnomaly(*m_lastAnalysed, sample, repeatCount, {m_nFrameRate, m_nFrameIntervalMs});
    if (type == AnomalyType::SkipFrames) {
        anomaly = ClassifySkipFrames(sample);
        m_nSkipFrames = WrappingNext(m_nSkipFrames);
    } else if (type == AnomalyType::Unsmooth) {
        anomaly = ClassifyUnsmooth(sample);
        m_nUnsmooth = WrappingNext(m_nUnsmooth);
    }
    m_lastAnalysed = sample;
    return anomaly;
}

DiagAnomaly CQoeProcess::ClassifyUnsmooth(const StatSample& sample)
{
    UnsmoothEvidence evidence{m_lstRenderTime.Copy(), m_lstSample1007.Copy(), m_nFrameIntervalMs, m_nValue1006, {}};
    if (m_bDecodeCapabilityKnown)
        evidence.decodeCapability = m_nDecodeCapability;
    const DiagAnomaly anomaly = ExplainUnsmooth(sample, evidence);
    m_anomalies.Append(anomaly);
    return anomaly;
}

DiagAnomaly CQoeProcess::ClassifySkipFrames(const StatSample& sample)
{
    const SkipEvidence evidence{m_lstRenderErrors.Copy(), m_lstDecodeErrors.Copy(), m_lstStreamErrors.Copy()};
    const DiagAnomaly anomaly = ExplainSkip(*m_lastAnalysed, sample, evidence);
    // A skip that no error explains is counted but not listed.
    if (anomaly.cause != AnomalyCause::None)
        m_anomalies.Append(anomaly);
    return anomaly;
}

} // namespace Korvel
