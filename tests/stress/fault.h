#pragma once

#include <functional>

namespace stress {

// Says on standard error what went wrong, and counts it: a stress host fails when anything did.
void Fault(const char* format, ...);

// 0 when there was no fault, for main to return.
int ExitCode();

// Runs a host's body and says on standard output how it ended, under the host's name: its result, or 1 when it threw.
//
// To show what becomes of a run that Wine's X error ends, KORVEL_STRESS_X_ERROR makes the host end after its body as
// Xlib does on such an error, before it says how it ended: "always", or the path of a file that the first run to find
// none makes, so that only that run ends so.
int RunAndReport(const char* name, const std::function<int()>& run);

} // namespace stress
