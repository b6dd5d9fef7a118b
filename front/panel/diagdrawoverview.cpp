// The texts in the band of CDiagDraw's frame: the overview on the right, the newest anomalies on the left.
#include "diag/anomalytext.h"
#include "panel/diagdraw.h"

namespace Korvel {
namespace {

// Any other type gets an empty label; the row's later texts keep their columns, whose places don't
// depend on it.
const char* LabelOf(AnomalyType type)
{
    switch (type) {
    case AnomalyType::Unsmooth:
        return "Unsmooth:";
    case AnomalyType::SkipFrames:
        return "Skip Frames:";
    default:
        return "";
    }
}

} // namespace

// The texts go down two columns that share their rows. At 1920 by 1080 the left one starts at x
// 1444 and the right one, for the unsmooth count, at 1544. The first text that fails ends the
// chain, and those after it are not tried.
bool CDiagDraw::DrawOverview(const QoeSnapshot& snapshot, const Captions& captions)
{
    const int32_t left = m_layout.m_nOverviewLeft, right = m_layout.m_nSecondCountLeft;
    const auto printCount = [this](int32_t count, int32_t x) {
        return Print(ShortText().Append("    %d", count).CStr(), {x, m_layout.m_nCountValueY});
    };

    if (!Use(Font::Large) || !Print("Overview", {left, m_layout.m_nHeadingY}))
        return false;
    Use(Font::Small);
    if (!Print("Start Time", {left, m_layout.m_nFirstRowY}) ||
        !Print(FormatPanelTime(m_stEnterTime, captions.m_strParam145).CStr(), {left, m_layout.m_nStartTimeY}) ||
        !Print("Skip Frames", {left, m_layout.m_nCountLabelY}) || !printCount(snapshot.skipCount, left) ||
        !Print("Unsmooth", {right, m_layout.m_nCountLabelY}))
        return false;
    printCount(snapshot.unsmoothCount, right);
    return true;
}

// Without anomalies the left side stays empty, heading included, and that counts as complete.
bool CDiagDraw::DrawErrorDetails(const QoeSnapshot& snapshot, const std::string& timeSuffix)
{
    if (snapshot.anomalies.empty())
        return true;
    if (!Use(Font::Large) || !Print("Error Details", {m_layout.m_nTextLeft, m_layout.m_nHeadingY}))
        return false;

    // The newest anomaly is last in the list, so walking it backwards puts that one on top. Of 14
    // anomalies, indexes 13 down to 4 are shown.
    auto anomaly = snapshot.anomalies.rbegin();
    for (int32_t row = 0; row < m_nMaxErrorRows && anomaly != snapshot.anomalies.rend(); ++row, ++anomaly) {
        // Only the top row stands out, however many anomalies are new.
        Use(row == 0 && snapshot.newAnomalies > 0 ? Font::NewestRow : Font::Small);
        if (!DrawErrorRow(*anomaly, m_layout.ErrorRowY(row), timeSuffix))
            return false;
    }
    return true;
}

// A year of 0 means that there is no time to print: its column stays blank and the row still
// counts as drawn.
bool CDiagDraw::DrawErrorRow(const DiagAnomaly& anomaly, int32_t y, const std::string& timeSuffix)
{
    return Print(LabelOf(anomaly.type), {m_layout.m_nTextLeft, y}) &&
           (anomaly.time.year == 0 ||
            Print(FormatPanelTime(anomaly.time, timeSuffix).CStr(), {m_columns.m_nColumn1, y})) &&
           Print(ShortText().Append("Seq %d,", anomaly.frameSeq).CStr(), {m_columns.m_nColumn2, y}) &&
           Print(FormatAnomalyText(anomaly).CStr(), {m_columns.m_nColumn3, y});
}

} // namespace Korvel
