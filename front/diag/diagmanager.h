#pragma once

#include <array>
#include <memory>
#include <platform/mutex.h>
#include <vector>
#include "diag/qoeprocess.h"

namespace Korvel {

inline constexpr uint32_t kPortCount = KORVEL_MAX_PORT + 1;

// Guards the manager's tables, and is held only to read or change them, or to file a statistic or a setting. Nothing
// that may wait (a panel made or destroyed, a worker stopped, a file made or written) happens under it, so no port
// waits for another's. It comes before the locks of a CQoeProcess.
extern platform::RecursiveMutex g_diagManagerMutex;

// Each port's window and, while the port is open, its diagnostics. Callers have checked that a port is in range.
//
// A port's diagnostics are made and ended by its own worker; a call never waits for another thread of the host. A call
// that finds its port being opened or closed waits for the worker to be done, holding no lock and taking the messages
// sent to its thread's windows meanwhile (see util/sentmessages.h), and then acts.
//
// But a call made while its thread answers a message of another thread waits for no worker at all: the sender, or
// that of a message further up the thread's stack, may be the graphics runtime, working for a worker with its own lock
// held (see util/sentmessages.h). Such a call records what it asks and returns at once. An open starts the worker and
// gives 0: the port takes statistics once the panel is made. A close asks the worker to end and write the report, and
// gives 0. While the port is being opened, a close is carried out once it is open, an open after such a close cancels
// it, and a curve, a text or a report file is taken at once. While it is being closed, an open gives 0 and is carried
// out once the close is done, by a worker that starts at once and makes its panel when the one before has ended; until
// then the port counts as being opened, but that the calls above wait for the close too. Otherwise every call finds a
// port that is being closed closed. A call of this thread that waits further up its stack for the same port's open or
// close is then passed by, when the one inside was an open or a close: the later call decides.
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

    // For unloading, when no other thread calls in any more. It takes no lock, since a terminated watcher may own one.
    // False when a worker had to be terminated.
    bool AbandonOpenPorts(uint32_t timeoutMs);

private:
    // The diagnostics stay in the table from the start of opening to the end of closing, so that unloading can always
    // find their worker.
    enum class Stage : uint8_t {
        Closed,
        Opening, // until the worker has made the panel
        Open,
        Closing // until the worker has ended
    };

    // A call that waits for its port's open or close to end, on the stack of its thread.
    enum class Kind : uint8_t {
        Open,
        Close,
        Setting
    };
    struct Waiter {
        DWORD thread;
        Kind kind;
        bool passedBy = false; // by a later open or close of the same thread, from inside the wait
    };

    struct Port {
        HWND window = nullptr;
        Stage stage = Stage::Closed;
        std::shared_ptr<CQoeProcess> process; // also held by a report file's making
        std::shared_ptr<CQoeProcess> next;    // opened while closing; its worker waits for the end of `process`
        Opening opening = 0;
        Opening watchersOpening = 0; // the opening that the watcher made and nobody has claimed since
        bool openedByHost = false;   // while opening, and of `next`
        bool closeWhenOpen = false;  // asked for while opening, or of `next`
        std::vector<Waiter*> waiters;
    };

    using Lock = std::unique_lock<platform::RecursiveMutex>;
    // What is done once the manager's lock is released, since it asks system calls: workers woken to stop, and
    // diagnostics let go of.
    class Leftovers {
    public:
        Leftovers() = default;
        Leftovers(const Leftovers&) = delete;
        Leftovers& operator=(const Leftovers&) = delete;
        ~Leftovers() { Clear(); }
        void Release(std::shared_ptr<CQoeProcess> process) { m_released.push_back(std::move(process)); }
        void Wake(std::shared_ptr<CQoeProcess> process) { m_woken.push_back(std::move(process)); }
        void Clear();

    private:
        std::vector<std::shared_ptr<CQoeProcess>> m_released, m_woken;
    };

    Result OpenPort(uint32_t port, Opening& made, bool byHost);
    Result ClosePort(uint32_t port, Opening opening);
    template <typename Operation>
    Result WithProcess(uint32_t port, Opening opening, bool underLock, Operation operation);
    // Under the manager's lock: waits, with the lock released, until the port is neither being opened nor closed,
    // unless the call may not wait. False when a later open or close of this thread, from inside the wait, passed the
    // call by: it is then done. Diagnostics that closing has left go into `left`.
    bool AwaitSettled(Lock& lock, Port& entry, Kind kind, Leftovers& left);

    // Under the manager's lock: moves the port on once its worker has done what the stage waits for.
    void Settle(Port& entry, Leftovers& left);
    void SettleOpening(Port& entry, Leftovers& left);
    void StartClosing(Port& entry, Leftovers& left);
    // Under the manager's lock: lets the calls of this thread that wait further up its stack pass.
    void PassWaitersBy(Port& entry);

    // The port's diagnostics while it is open (and, when given, of that opening), under the manager's lock.
    CQoeProcess* OpenProcess(const Port& entry, Opening opening = 0) const;
    // Those that are being opened, once the port's close is done when it is being closed first; else null.
    static const std::shared_ptr<CQoeProcess>& OpeningProcess(const Port& entry);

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
