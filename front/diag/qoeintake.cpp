// The part of CQoeProcess that takes in what the host says.
#include "diag/qoeprocess.h"
#include "diag/statistics.h"
#include "panel/diagdraw.h"
#include "util/clock.h"

namespace Korvel {
namespace {

TimeStamp GivenTimeOrNow(const SYSTEMTIME* time)
{
    // A null time, or one whose year is 0, counts as not given, and the local clock is read
    // instead.
    return time && time->wYear != 0 ? std::bit_cast<TimeStamp>(*time) : LocalTimeInSeconds();
}

} // namespace

void CQoeProcess::OnStatisticMessage(StatisticType type, int64_t value, int32_t frameSeq, const SYSTEMTIME* time)
{
    if (m_bStop)
        return;
    // Keeps the low 32 bits alone: 4294967301 becomes 5.
    const auto valueLow = static_cast<int32_t>(value);
    const auto fileSample = [&](SampleList& list) {
        // The analysis tells new samples from old ones by this number, which each list counts for
        // itself. SendStatistic's lock keeps two calls from taking the same one.
        list.m_nLastIndex = WrappingNext(list.m_nLastIndex);
        list.Append({list.m_nLastIndex, ToMilliseconds(value), frameSeq, GivenTimeOrNow(time)});
    };
    const auto fileEvent = [&](History<StatEvent>& list, AnomalyCause cause) {
        list.Append({cause, frameSeq, GivenTimeOrNow(time)});
    };

    switch (type) {
    case StatisticType::RenderInterval:
        return fileSample(m_lstRenderInterval);
    case StatisticType::FlowSentInterval:
        return fileSample(m_lstFlowSent);
    case StatisticType::RenderTime:
        return fileSample(m_lstRenderTime);
    case StatisticType::AuxiliaryTime:
        return fileSample(m_lstSample1007);
    case StatisticType::DecodeError:
        return fileEvent(m_lstDecodeErrors, AnomalyCause::DecodeError);
    case StatisticType::StreamError:
        return fileEvent(m_lstStreamErrors, MapPlayerErrorCode(valueLow));
    case StatisticType::RenderError:
        return fileEvent(m_lstRenderErrors, AnomalyCause::RenderError);
    case StatisticType::PlayMode:
        m_nPlayMode = valueLow;
        return;
    case StatisticType::FrameDuration:
        // A duration that yields no timing leaves the earlier rate and interval in place. The
        // interval also paces the worker's drawing.
        if (const auto timing = TimingOfFrameDuration(value)) {
            m_nFrameRate = timing->frameRate;
            m_nFrameIntervalMs = timing->intervalMs;
        }
        return;
    case StatisticType::InputFrameRate:
        m_nValue1006 = valueLow;
        return;
    case StatisticType::DecodeCapability:
        m_nDecodeCapability = valueLow;
        m_bDecodeCapabilityKnown = true;
        return;
    }
}

void CQoeProcess::SetCurveType(CurveType type)
{
    const std::lock_guard lock(m_lockSettings);
    // Kept even without a panel: MakePanel hands it over under this same lock, and the worker
    // chooses the samples to analyse by it.
    m_eCurveType = type;
    if (m_pDiagDraw)
        m_pDiagDraw->SetCurveType(type);
}

bool CQoeProcess::SetParam(KorvelParam id, const char* text)
{
    const std::lock_guard lock(m_lockSettings);
    if (id == KORVEL_PARAM_ANOMALY_TIME_SUFFIX)
        m_strParam144 = text;
    else
        m_strParam145 = text;
    if (m_pDiagDraw)
        m_pDiagDraw->SetParam(id, text);
    // Without a panel the text still counts as taken until the worker has tried to make one, since
    // MakePanel passes it on. After that, no panel means failure.
    return m_pDiagDraw || !m_bPanelMade;
}

} // namespace Korvel
