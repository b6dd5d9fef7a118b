/*
 * Carries a port's diagnostics from construction to destruction: Prepare makes the events, Start
 * runs the worker, and Stop or Abandon ends it. Prepare has to succeed before Start, which may
 * signal an event made there. PrepareReport opens the file that WriteReport later fills, both
 * under the report file's lock; with no file open, no report is written.
 */
#include "diag/qoeprocess.h"

#include <tuple>
#include "diag/report.h"
#include "panel/diagdraw.h"
#include "util/clock.h"
#include "util/guarded.h"
#include "util/path.h"
#include "util/sentmessages.h"

namespace Korvel {

CQoeProcess::CQoeProcess(HWND window) : m_hWindow(window), m_stEnterTime(LocalTimeInSeconds()) {}

namespace {

std::shared_ptr<CNxEvent> NewEvent()
{
    auto event = std::make_shared<CNxEvent>();
    return event->Create() ? event : nullptr;
}

} // namespace

bool CQoeProcess::Prepare()
{
    Guarded([this] {
        m_panelMade = NewEvent();
        m_ended = NewEvent();
    });
    return m_panelMade && m_ended && m_event.Create() && m_wakeUp.Create(true);
}

bool CQoeProcess::Start()
{
    if (Guarded(0, [this] { return m_thread.Start(QoeThreadProc, this) ? 1 : 0; }) != 0)
        return true;
    // Set before the signal, so that a call woken by it finds that no worker will come to make the
    // panel.
    m_bNoWorker = true;
    m_panelMade->Signal();
    return false;
}

CQoeProcess::~CQoeProcess()
{
    Stop();
}

void CQoeProcess::RequestStop()
{
    // The flag goes first: a worker woken before it was set could draw once more and wait again.
    m_bStop = true;
    m_event.Signal();
}

void CQoeProcess::Stop()
{
    RequestStop();
    const bool workerReturned = m_thread.Stop(INFINITE, true);
    m_event.Close();
    // A worker that returned has already written the report in ThreadLoop. One that did not may
    // have left a lock held, so this call takes only free ones.
    if (!workerReturned && !m_bAbandoned)
        Guarded([this] { WriteReport(true); });
    // A host DLL may close its ports while the process exits. The system has then killed the worker and the graphics
    // driver's threads, and destroying the panel would wait for them for ever.
    if (!workerReturned && m_pDiagDraw) {
        m_pDiagDraw->Abandon();
        std::ignore = m_pDiagDraw.release();
    }
    m_pDiagDraw.reset();
    ClearLists();
}

void CQoeProcess::RequestAbandon()
{
    // Set before the stop, because the worker reads it once, on leaving its loop, to decide
    // whether to release the panel and write the report.
    m_bAbandoned = true;
    RequestStop();
}

bool CQoeProcess::Abandon(uint32_t timeoutMs)
{
    RequestAbandon();
    return m_thread.Stop(timeoutMs);
}

void CQoeProcess::ClearLists()
{
    for (SampleList* samples : {&m_lstRenderInterval, &m_lstFlowSent, &m_lstRenderTime, &m_lstSample1007})
        samples->Clear();
    for (History<StatEvent>* events : {&m_lstDecodeErrors, &m_lstStreamErrors, &m_lstRenderErrors})
        events->Clear();
    m_anomalies.Clear();
}

bool CQoeProcess::PrepareReport(const char* path)
{
    if (!path)
        return false;
    const std::lock_guard lock(m_lockReportFile);
    if (!CreateDirectoriesForPath(path))
        return false;
    std::vector<std::string> fields = SplitByDelimiter(FileNameOf(path), '_');
    if (!m_reportFile.Open(path))
        return false;
    // For a file named a_b_c.txt the channel is a and the device b. Both change only once the file
    // is open.
    if (!fields.empty())
        m_strChannelId = std::move(fields[0]);
    if (fields.size() > 1)
        m_strDeviceId = std::move(fields[1]);
    return true;
}

void CQoeProcess::WriteReport(bool onlyIfFree)
{
    const auto take = [onlyIfFree](platform::Mutex& mutex) {
        std::unique_lock lock(mutex, std::defer_lock);
        if (!onlyIfFree)
            lock.lock();
        else
            std::ignore = lock.try_lock();
        return lock;
    };
    const std::unique_lock file = take(m_lockReportFile);
    if (!file || !m_reportFile.IsOpen())
        return;
    std::string timeSuffix;
    bool hadPanel = false;
    if (const std::unique_lock settings = take(m_lockSettings)) {
        timeSuffix = m_strParam144;
        hadPanel = m_bHadPanel;
    } else {
        // The settings lock is not free, so the report is given up rather than waited for.
        return;
    }
    m_reportFile.Write(FormatReport({
        .channelId = m_strChannelId,
        .deviceId = m_strDeviceId,
        .enterTime = m_stEnterTime,
        .playback = m_nPlayMode != 0,
        .skipCount = m_nSkipFrames,
        .unsmoothCount = m_nUnsmooth,
        .anomalies = m_anomalies.Copy(),
        .timeSuffix = timeSuffix,
        .withCauseTexts = hadPanel,
    }));
    // Closed, so that a later call finds no open file and writes nothing twice.
    m_reportFile.Close();
}

} // namespace Korvel
