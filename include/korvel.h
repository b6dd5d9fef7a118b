/* Korvel: logs and live playback diagnostics for a video player.
 *
 * Plain C, for MSVC and MinGW. Link the import library, or find the functions with GetProcAddress by these names or
 * by the ordinals given below. Any thread may call any function at any time between loading and unloading; every call
 * must have returned before FreeLibrary, since a call still running when the library goes ends the process.
 */
#ifndef KORVEL_H
#define KORVEL_H

#include <stdarg.h>
#include <stdint.h>
#include <windows.h>

#define KORVEL_CALL __stdcall

#ifdef __cplusplus
extern "C" {
#endif

enum KorvelResult {
    KORVEL_OK = 0,
    KORVEL_ERR_NULL = 1,      /* logging: the module or the format is null */
    KORVEL_ERR_NOT_OPEN = 1,  /* statistics: the port has no open diagnostics */
    KORVEL_ERR_ARGUMENT = 2,  /* diagnostics: the port or another argument is out of range */
    KORVEL_ERR_NO_MEMORY = 4, /* logging: the module, or KORVEL_SetPrintOptions's copies, cannot be made */
    KORVEL_ERR_FAILED = -2    /* diagnostics: see each function */
};

/* ---- Logging ----
 *
 * A module is created by the first call that names it; names are case-sensitive. Each of these functions gives
 * KORVEL_OK, or KORVEL_ERR_NO_MEMORY when that creation fails, or when KORVEL_SetPrintOptions has no memory for its
 * copies of the name and the path, and so changes nothing.
 *
 * An OstrelConfig.ini beside the DLL sets the level and the port filter of every module that exists when it is read:
 * first just after the library has loaded and then every five seconds, so a module gets them within five seconds of
 * being named, and the file overrides these calls.
 */

/* A line passes when its level is at most its module's. A new module starts at KORVEL_LEVEL_OFF. */
enum KorvelLevel {
    KORVEL_LEVEL_OFF = 0,
    KORVEL_LEVEL_FATAL = 1,
    KORVEL_LEVEL_ERROR = 2,
    KORVEL_LEVEL_WARN = 3,
    KORVEL_LEVEL_INFO = 4,
    KORVEL_LEVEL_TRACE = 5,
    KORVEL_LEVEL_DEBUG = 6
};

/* @1. Sends the module's lines to the file "<logPath>.log" as well as to the debugger output, and creates the
 * directories of logPath (ANSI text, cut at 999 bytes; below the share of a "\\server\share\" path, and after the
 * prefix of a "\\?\" one). A path that cannot be used is not reported: its lines go to the debugger output alone.
 * That includes a path whose files' names would not fit within the system's limit on a path: 259 characters of the
 * full path, where long paths are not enabled, also after the prefix "\\?\". The rolled names are the longest, 17
 * characters longer than logPath. A null logPath changes
 * neither the file nor the limit.
 *
 * maxSizeKB is the size in units of 1024 bytes past which the file is rolled over. 0 keeps the limit, which is 20 at
 * first; a negative size as good as removes it (the limit becomes 4 GiB less that many bytes); 4194304 rolls by date
 * instead of by size, and a larger size is the largest limit, as -1 gives. A rolled file is named
 * "<logPath>.log_<date>_<n>", with the date of the roll-over and a number 0 to 4. Five are kept, and the oldest makes
 * way for the next, which takes its number: so the number does not tell a file's age, its time of writing does.
 *
 * When "<logPath>.log" cannot be opened, say because another player is writing it, the lines go to "<logPath>0.log",
 * those of a third player to "<logPath>1.log", of a fourth to "<logPath>2.log", and so on: a line tries the next
 * number while the name it tried is held by another writer, up to eight numbers, and one number on any other failure.
 *
 * The file that an earlier run left is rolled over at the first line. A relative logPath is taken from the current
 * directory each time the file is opened: at the first line and after each roll-over. While the module has the file
 * open, others may read it, but not write, move or delete it.
 *
 * KORVEL_ERR_NULL for a null module. */
int32_t KORVEL_CALL KORVEL_SetPrintOptions(const char* module, const char* logPath, int32_t maxSizeKB);

/* @2. Keeps only the lines whose last "port:N" or "Port:N" names this port, and so drops every line that names no
 * port; a negative port keeps all again. The words are literal: "port:" counts inside a word too, so "report:3" names
 * port 3; "port: 3" names no port; and N is compared as written: "port:012" does not name port 12. It acts on the
 * module "OSTREL" alone, and only once KORVEL_SetPrintOptions has been called for that module, before or after this
 * call. A null module stands for every module that exists now. */
int32_t KORVEL_CALL KORVEL_SetPrintPort(const char* module, int32_t port);

/* @3. Sets a KorvelLevel. Any number is taken: one above 6 lets every line through, and one below 1 none. A null module
 * stands for every module that exists now. */
int32_t KORVEL_CALL KORVEL_SetLogLevel(const char* module, int32_t level);

/* @4 to @9. Write one line, which is in the file when the call returns. No line feed is added, and the line with its
 * header is cut at 4093 bytes; a cut line whose text ended in a line feed still ends in one. file may be null.
 *
 * The format is printf's, as C99 and MSVC have it. Understood are:
 * - %d %i %u %o %x %X, with the sizes hh h l ll j z t and MSVC's I (the size of a pointer: 32 bits in the 32-bit DLL),
 *   I32 and I64;
 * - %f %F %e %E %g %G %a %A of a double, and with L of MinGW's 80-bit long double (MSVC's long double is a double:
 *   give it without L);
 * - %c %s of narrow text, and %hc %hs %hC %hS; %lc %ls %lC %lS %C %S and MSVC's %wc %ws %wC %wS of wide text
 *   (wchar_t), which is written in the system's ANSI code page, with "?" for a character that it lacks. A null text
 *   prints "(null)". A precision counts the bytes written and bounds how much of a text, narrow or wide, is read: the
 *   text need not end within it;
 * - %p in hex, with all of its digits (8 in the 32-bit DLL) unless a flag, a width written in the format or a
 *   precision is given: a width from * keeps them, unless it is negative, which is the flag -; %%;
 * - the flags - + # 0, the blank and ' (which changes nothing), a width and a precision, each also as * from the
 *   arguments.
 * %n writes nothing; its argument is skipped. From a conversion that is not understood, such as %k, %1$d or %qd, the
 * rest of the format is written as it stands and no further argument is read. No width or precision costs more than
 * the line: %3000000d fills the rest of it with blanks.
 *
 * KORVEL_OK also for a line that was filtered out; KORVEL_ERR_NULL for a null module or format. */
int32_t KORVEL_CALL KORVEL_LogDebug(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args);
int32_t KORVEL_CALL KORVEL_LogTrace(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args);
int32_t KORVEL_CALL KORVEL_LogInfo(const char* module, const char* file, int32_t line, const char* format,
                                   va_list args);
int32_t KORVEL_CALL KORVEL_LogWarn(const char* module, const char* file, int32_t line, const char* format,
                                   va_list args);
int32_t KORVEL_CALL KORVEL_LogError(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args);
int32_t KORVEL_CALL KORVEL_LogFatal(const char* module, const char* file, int32_t line, const char* format,
                                    va_list args);

/* ---- Playback diagnostics ----
 *
 * A port is one playback channel. Each function that takes one gives KORVEL_OK on success, and KORVEL_ERR_ARGUMENT
 * for a port above KORVEL_MAX_PORT. Arguments are judged before the port's state: a call with an argument out of range
 * gives KORVEL_ERR_ARGUMENT also on a port that is not open.
 */

#define KORVEL_MAX_PORT 1023

/* What the value of KORVEL_SendStatisticMessage means. */
enum KorvelStatistic {
    /* Samples, in microseconds, kept as whole milliseconds (2^31 ms and more as 2147483647). The newest 200 of each
     * kind are kept, and the analysis, once per frame interval, sees no others. */
    KORVEL_STAT_RENDER_INTERVAL = 5,    /* since the previous frame was shown; anomalies are found in these */
    KORVEL_STAT_FLOW_SENT_INTERVAL = 2, /* since stream data was last handed to the player */
    KORVEL_STAT_RENDER_TIME = 6,        /* spent on rendering; send one for each rendering interval */
    KORVEL_STAT_AUXILIARY_TIME = 1007,  /* a further duration that can hold up the frame frameSeq */

    /* Errors at the frame frameSeq. They explain skipped frames, so send them before the next rendering interval. */
    KORVEL_STAT_DECODE_ERROR = 1000, /* the value is not used */
    KORVEL_STAT_STREAM_ERROR = 1001, /* the player's stream error code, 1 to 14, in the value's low 32 bits */
    KORVEL_STAT_RENDER_ERROR = 1002, /* the value is not used */

    /* Settings; frameSeq and time are not used. Of the value only the low 32 bits count, but for the frame duration. */
    KORVEL_STAT_DECODE_CAPABILITY = 7,  /* frames a second that the decoder manages */
    KORVEL_STAT_PLAY_MODE = 1004,       /* 0 real time, anything else playback */
    KORVEL_STAT_FRAME_DURATION = 1005,  /* nominal, in microseconds: 1000 to 1000000, and 40000 at first; taken as
                                           a whole frame rate, so 41667 gives 23 frames a second and 43 ms */
    KORVEL_STAT_INPUT_FRAME_RATE = 1006 /* frames a second that reach the decoder */
};

/* The samples that the panel shows. Nothing is drawn or analysed while the chosen curve has fewer than two, from the
 * open on and after each change of curve: on curve 2 or 3 without samples of that kind no anomaly is ever found. Once
 * it has two, the rendering intervals that came meanwhile are analysed, but only the newest 200 of them. */
enum KorvelCurve {
    KORVEL_CURVE_AUXILIARY_TIME = 0, /* the curve of a newly opened port; it has no title */
    KORVEL_CURVE_RENDER_INTERVAL = 1,
    KORVEL_CURVE_FLOW_SENT_INTERVAL = 2,
    KORVEL_CURVE_RENDER_TIME = 3
};

/* Short texts, such as a time zone, that are printed after a time. */
enum KorvelParam {
    KORVEL_PARAM_ANOMALY_TIME_SUFFIX = 144, /* after each anomaly's time, in the panel and in the report */
    KORVEL_PARAM_START_TIME_SUFFIX = 145    /* after the panel's start time */
};

enum KorvelEncoding {
    KORVEL_ENCODING_ANSI = 0, /* and every other value but 1 */
    KORVEL_ENCODING_UTF8 = 1  /* the initial setting */
};

/* @10. Registers the window for the port's panel. An open port keeps its old window until it is opened anew. While a
 * port names a window of this process, its thread has a WH_CBT hook of Korvel's, which sees the window's destruction
 * begin. Two ports may name one window: both panels then draw over all of it, and each frame on the screen is one of
 * them, now this port's and now the other's. KORVEL_ERR_FAILED for what is not a window. */
int32_t KORVEL_CALL KORVEL_SetDiagHwnd(uint32_t port, HWND window);

/* @11. Files one KorvelStatistic; an unknown type is ignored. A null time, or one of year 0, stands for the local time
 * now. reserved is not read. KORVEL_ERR_NOT_OPEN when the port is not open. */
int32_t KORVEL_CALL KORVEL_SendStatisticMessage(uint32_t port, int32_t type, int64_t value, int32_t frameSeq,
                                                int32_t reserved, const SYSTEMTIME* time);

/* @12. Starts the port's analysis and panel; an open port stays as it is. The port's own thread makes the panel, and
 * the call waits for it, taking the messages that other threads send to this thread's windows meanwhile: so it may be
 * called from a window procedure, but not from a DllMain, where it would wait for ever. Made while this thread answers
 * a message that another thread sent (see InSendMessageEx), also a notify or callback message or one already
 * answered with ReplyMessage, it waits for nothing: it starts the
 * port's thread and gives KORVEL_OK, and statistics are taken from the moment the panel is made; while the port is
 * being closed it gives KORVEL_OK too, and the port is opened again once the close is done and its report written. A
 * KORVEL_CloseDiag of the port while it is being opened closes it as soon as it is open. Calls on other ports do not
 * wait for it. KORVEL_ERR_FAILED, and the port stays closed, when the port has no window
 * registered, or when the process is short of memory or address space or cannot have the port's thread. A port runs
 * without its panel, analysing and reporting but showing nothing, when it was opened while address space was short,
 * when its registered window had been destroyed by then or was being destroyed, and once its window is destroyed.
 *
 * A port that was closed opens afresh: with the first values of the settings, the curve and the texts, and without
 * samples, counts or anomalies. Statistics for it are refused until its panel has been made, which the call waits for;
 * from then on they are taken, also from other threads while this one is still inside the call. */
int32_t KORVEL_CALL KORVEL_OpenDiag(uint32_t port);

/* @13. Ends the analysis and writes the report, if one was named. Closing a closed port succeeds. It waits for the
 * port's thread to destroy the panel and write the report, taking sent messages as KORVEL_OpenDiag does. Made while
 * this thread answers a message that another thread sent, it waits for nothing: the port's thread does both a
 * moment later. Close each port that you opened before unloading the library, the last time outside a sent message, which
 * waits for a close still under way: one left open gets no report. KORVEL_OK also when the report could not be
 * written. */
int32_t KORVEL_CALL KORVEL_CloseDiag(uint32_t port);

/* @14. Chooses a KorvelCurve: one whose samples the host sends, since the analysis waits for two of them. On a port
 * that the ini file's watcher opened and the host has not opened since, a graphicscurvetype in the file replaces this
 * choice at each reading. KORVEL_ERR_ARGUMENT for any other value; KORVEL_ERR_FAILED when the port is not open. */
int32_t KORVEL_CALL KORVEL_OverlayCurve(uint32_t port, uint32_t curveType);

/* @15. Creates the report file and its directories; KORVEL_CloseDiag fills it. Making it holds up no other port:
 * only another KORVEL_ExportReport of this port, and its close, wait for the file. The path starts with a drive letter or
 * with two backslashes (then no directory is made). A file name "<channel>_<device>_..." supplies the report's two
 * ids. The report's Enter Time is the local time when the port was opened, and its PlayMode "PlayBack" for any play
 * mode but 0. Give each port a file of its own: two ports that name one file write over each other's report.
 * KORVEL_ERR_FAILED when the port is not open or the file cannot be created, which may leave the directories that were
 * made; a file named earlier then stays in use. A path with a drive letter and more than 1023 bytes, or one that
 * neither starts with two backslashes nor names a drive that exists, is refused before anything is made; one that
 * starts with "\\?\" counts as a network path. A file that a later call replaces stays behind, empty.
 *
 * The file is made at once, emptying one that is there, and is held open until KORVEL_CloseDiag: others may read and
 * write it meanwhile, but not delete or rename it. A null path gives KORVEL_ERR_FAILED. */
int32_t KORVEL_CALL KORVEL_ExportReport(uint32_t port, const char* path);

/* @16. Sets a KorvelParam to a zero-terminated UTF-8 text; length only has to be other than 0. KORVEL_ERR_ARGUMENT for
 * another id, a null text or length 0; KORVEL_ERR_FAILED when the port is not open, or when there was no memory for
 * its panel when it opened (the report still gets the suffix). A port that shows no panel for want of address space or
 * of its window takes the text and gives KORVEL_OK. */
int32_t KORVEL_CALL KORVEL_SetParam(uint32_t port, int32_t id, const char* text, int32_t length);

/* @17. Sets the KorvelEncoding of the paths given to KORVEL_ExportReport from now on. Always KORVEL_OK. */
int32_t KORVEL_CALL KORVEL_SetFileNameEncodeType(int32_t type);

#ifdef __cplusplus
}
#endif

#endif
