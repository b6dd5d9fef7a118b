#pragma once

#include <array>
#include <memory>
#include <platform/mutex.h>
#include "diag/qoeprocess.h"
#include "util/sentmessages.h"

namespace Korvel {

inline constexpr uint32_t kPortCount = KORVEL_MAX_PORT + 1;

// Guards the manager's tables, and is held only to read or change them, or to file a statistic. Nothing that may wait
// (a panel made or destroyed, a worker stopped, a file made or written) happens under it, so no port waits for
// another's. It comes after a port's operation lock and before the locks of a CQoeProcess.
extern platform::RecursiveMutex g_diagManagerMutex;

// Each port's window and, while the port is open, its diagnostics. Callers have checked that a port is in range.
//
// The operations on one port act one after another: each holds the port's operation lock, and its diagnostics are
// made and stopped under it. Statistics need only the manager's lock, and are taken while the port is open.
//
// A thread that waits for a port's lock, or for its diagnostics to be made or stopped, takes the messages sent to its
// windows meanwhile (see util/sentmessages.h). So a window procedure of that thread may call in while it waits, also
// on the same port: a close while the port is being opened further up the stack closes it once it is open, an open
// while it is being closed fails, and any other operation finds the port closed.
class DiagManager {
public:
    enum class Result : int32_t {
        Ok = 0,
        Failed = -1,
        NoProcess = 1, // the port is closed, or there was no memory to open it
        NoWindow = 2,
    };

    Result SetHwnd(uint32_t port, HWND window);
    HWND GetHwnd(uint32_t port) const;

    // Both succeed when there is nothing to do. The host's open of diagnostics that the watcher made makes them the
    // host's: the watcher's close passes them by.
    Result Open(uint32_t port);
    Result Close(uint32_t port);
    Result SetCurveType(uint32_t port, CurveType type);

    // Numbers each making of a port's diagnostics, so that whoever made them can later act on them alone, and not on
    // diagnostics that somebody else has opened since. 0 is no opening.
    using Opening = uint64_t;
    // As Open, and gives the number of the opening when this call made the port's diagnostics, else 0.
    Result Open(uint32_t port, Opening& made);
    // As Close and SetCurveType, while the port's diagnostics are still those of that opening; otherwise nothing.
    Result Close(uint32_t port, Opening opening);
    Result SetCurveType(uint32_t port, CurveType type, Opening opening);

    Result ExportReport(uint32_t port, const char* path);
    Result SetParam(uint32_t port, KorvelParam id, const char* text);
    Result SendStatistic(uint32_t port, StatisticType type, int64_t value, int32_t frameSeq, const SYSTEMTIME* time);

    // For unloading, when no other thread calls in any more. It takes no lock, since a terminated watcher may own
    // one. False when a worker had to be terminated.
    bool AbandonOpenPorts(uint32_t timeoutMs);

private:
    // Opening and closing leave the manager's lock while they make or stop the diagnostics, which stay in the table,
    // so that unloading can always find their worker.
    enum class Stage : uint8_t {
        Closed,
        Opening,
        Open,
        Closing
    };

    struct Port {
        SentMessageMutex lock; // held by every operation on the port but statistics
        HWND window = nullptr;
        Stage stage = Stage::Closed;
        std::unique_ptr<CQoeProcess> process; // from the start of opening to the end of closing
        Opening opening = 0;
        bool closeWhenOpen = false; // asked for by a window procedure of the thread that is opening the port
    };

    Result OpenPort(uint32_t port, Opening& made, bool byHost);
    void Stop(Port& entry, CQoeProcess& process);

    // The port's diagnostics while it is open (and, when given, of that opening), under the manager's lock.
    CQoeProcess* OpenProcess(const Port& entry, Opening opening = 0) const;
    // The same, taking the manager's lock for it, and moving the port on to the next stage when they are found.
    CQoeProcess* FindOpenProcess(Port& entry, Opening opening = 0, Stage next = Stage::Open);
    template <typename Operation>
    Result WithOpenProcess(uint32_t port, Opening opening, Operation operation);

    std::array<Port, kPortCount> ports;
    Opening lastOpening = 0;
};

// Makes the manager on first use. Null when there is no memory for it.
DiagManager* GetDiagManager();
// Null before the first use.
DiagManager* FindDiagManager();
// For unloading, after AbandonOpenPorts.
void DestroyDiagManager();

} // namespace Korvel
