/* The least a host does: a module that logs, and a port whose report is written at close. */
#include <korvel.h>
#include <stdio.h>

static void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KORVEL_LogInfo("HOST", __FILE__, __LINE__, format, args);
    va_end(args);
}

int main(void)
{
    HWND window = CreateWindowA("STATIC", "video", WS_POPUP | WS_VISIBLE, 0, 0, 640, 360, NULL, NULL, NULL, NULL);
    int frame;
    KORVEL_SetPrintOptions("HOST", "C:\\korvel-minimal\\host", 1024); /* C:\korvel-minimal\host.log */
    KORVEL_SetLogLevel("HOST", KORVEL_LEVEL_INFO);                    /* nothing is written before this */
    KORVEL_SetDiagHwnd(0, window);
    KORVEL_OpenDiag(0);
    KORVEL_OverlayCurve(0, KORVEL_CURVE_RENDER_INTERVAL);
    KORVEL_ExportReport(0, "C:\\korvel-minimal\\1_CAM_report.txt");
    for (frame = 1; frame <= 50; ++frame) {
        Sleep(40);
        KORVEL_SendStatisticMessage(0, KORVEL_STAT_RENDER_INTERVAL, frame == 25 ? 400000 : 40000, frame, 0, NULL);
    }
    Sleep(200);
    KORVEL_CloseDiag(0); /* writes the report */
    Log("port:0 closed\n");
    puts("C:\\korvel-minimal\\host.log and C:\\korvel-minimal\\1_CAM_report.txt");
    return 0;
}
