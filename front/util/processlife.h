// What a load of the library learns of the process beyond its own lifetime.
#pragma once

namespace Korvel {

// True once the process has begun to exit: the system has then killed every other thread, whatever it was doing, and
// a wait for one of them would never end. Also in a host DLL's detach that comes before this library's.
bool ProcessIsExiting();

// A worker that had to be terminated may have died inside the graphics runtime, owning the runtime's own locks, which
// stay owned for as long as the process lives: every later panel, of this load or of a later one, would wait for them
// for ever. Once this has been noted, ports work on without a panel, in every later load too.
void NoteWorkerTerminated();
bool WasWorkerTerminated();

} // namespace Korvel
