#pragma once

namespace Korvel {

// Frees what the C++ run-time keeps for each thread that has thrown an exception, and its thread-local slot. It has to
// be the last thing before the library is unmapped.
void FreeRuntimeThreadData();

} // namespace Korvel
