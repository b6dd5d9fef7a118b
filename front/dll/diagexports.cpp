/*
 * Exposes the diagnostics manager as plain functions. Calls that concern a port go through
 * CallManager, which checks the port, fetches the manager and turns its result into a KORVEL code.
 * Arguments with rules of their own are checked before that. Only the file name encoding bypasses
 * the manager and sets a global.
 */
#include <korvel.h>
#include "diag/diagmanager.h"
#include "util/guarded.h"

using namespace Korvel;

namespace {

// Checks the port, runs one operation of the manager on it, and gives `failure` for whatever goes wrong in it.
template <typename Operation>
int32_t CallManager(KorvelResult failure, uint32_t port, Operation operation)
{
    if (port >= kPortCount)
        return KORVEL_ERR_ARGUMENT;
    return Guarded(failure, [&] {
        DiagManager* manager = GetDiagManager();
        // A missing manager and a result other than Ok look the same to the host: both become
        // `failure`.
        return manager && operation(*manager) == DiagManager::Result::Ok ? KORVEL_OK : failure;
    });
}

} // namespace

int32_t KORVEL_CALL KORVEL_SetDiagHwnd(uint32_t port, HWND window)
{
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) { return manager.SetHwnd(port, window); });
}

int32_t KORVEL_CALL KORVEL_SendStatisticMessage(uint32_t port, int32_t type, int64_t value, int32_t frameSeq,
                                                int32_t /*reserved*/, const SYSTEMTIME* time)
{
    return CallManager(KORVEL_ERR_NOT_OPEN, port, [&](DiagManager& manager) {
        // A type outside the enumeration keeps its number and is passed on, since nothing here
        // refuses it.
        return manager.SendStatistic(port, StatisticType{type}, value, frameSeq, time);
    });
}

int32_t KORVEL_CALL KORVEL_OpenDiag(uint32_t port)
{
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) { return manager.Open(port); });
}

int32_t KORVEL_CALL KORVEL_CloseDiag(uint32_t port)
{
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) { return manager.Close(port); });
}

int32_t KORVEL_CALL KORVEL_OverlayCurve(uint32_t port, uint32_t curveType)
{
    // The parameter is unsigned, so this one test also refuses a negative number from the host.
    if (curveType > KORVEL_CURVE_RENDER_TIME)
        return KORVEL_ERR_ARGUMENT;
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) {
        return manager.SetCurveType(port, static_cast<CurveType>(curveType));
    });
}

int32_t KORVEL_CALL KORVEL_ExportReport(uint32_t port, const char* path)
{
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) { return manager.ExportReport(port, path); });
}

int32_t KORVEL_CALL KORVEL_SetParam(uint32_t port, int32_t id, const char* text, int32_t length)
{
    // The length is only compared with 0 and goes no further, so the text must end with a null
    // character.
    if ((id != KORVEL_PARAM_ANOMALY_TIME_SUFFIX && id != KORVEL_PARAM_START_TIME_SUFFIX) || !text || length == 0)
        return KORVEL_ERR_ARGUMENT;
    return CallManager(KORVEL_ERR_FAILED, port, [&](DiagManager& manager) {
        return manager.SetParam(port, static_cast<KorvelParam>(id), text);
    });
}

int32_t KORVEL_CALL KORVEL_SetFileNameEncodeType(int32_t type)
{
    g_fileNameEncodeType = type;
    return KORVEL_OK;
}
