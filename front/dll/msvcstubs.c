/* Stand-ins for the exports of Korvel.dll, of which MSVC's linker makes an import library:
 *
 *     cl /c /Zl /GS- /I DIR\include DIR\share\korvel\msvcstubs.c
 *     link /dll /noentry /nodefaultlib /def:DIR\lib\korvel.def msvcstubs.obj /out:Korvel.dll
 *
 * in a folder of its own, where DIR is the folder that Korvel was installed to. Of what that makes, keep Korvel.lib,
 * and throw the Korvel.dll of stand-ins away. A 32-bit
 * function's symbol carries the bytes of its arguments ("_KORVEL_OpenDiag@4"), which a def file alone does not tell
 * MSVC; the linker takes them from these definitions, and imports each by its plain name, as the DLL exports it.
 */
#include <korvel.h>

int32_t KORVEL_CALL KORVEL_SetPrintOptions(const char* module, const char* logPath, int32_t maxSizeKB)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SetPrintPort(const char* module, int32_t port)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SetLogLevel(const char* module, int32_t level)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogDebug(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogTrace(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogInfo(const char* module, const char* file, int32_t line, const char* format, va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogWarn(const char* module, const char* file, int32_t line, const char* format, va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogError(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_LogFatal(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SetDiagHwnd(uint32_t port, HWND window)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SendStatisticMessage(uint32_t port, int32_t type, int64_t value, int32_t frameSeq,
                                                int32_t reserved, const SYSTEMTIME* time)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_OpenDiag(uint32_t port)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_CloseDiag(uint32_t port)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_OverlayCurve(uint32_t port, uint32_t curveType)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_ExportReport(uint32_t port, const char* path)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SetParam(uint32_t port, int32_t id, const char* text, int32_t length)
{
    return 0;
}
int32_t KORVEL_CALL KORVEL_SetFileNameEncodeType(int32_t type)
{
    return 0;
}
