// The thread that applies OstrelConfig.ini, from the library's own directory, every five seconds.
#pragma once

#include <cstdint>

namespace Korvel {

// When the thread cannot be started, the library runs without it.
void StartConfigWatcher();

// False when the thread outlasted the time and had to be terminated.
bool StopConfigWatcher(uint32_t timeoutMs);

} // namespace Korvel
