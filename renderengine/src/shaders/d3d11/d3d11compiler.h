#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace render {

// The bytecode of one stage of an HLSL text, from the system's shader compiler, which is loaded on first need. Each
// text, entry point and profile is compiled once for the process, and its bytecode kept until unload: every panel's
// shaders are made from the same copy. Wine's compiler keeps some kilobytes of its own for each compilation, so
// compiling for each panel would grow a player's memory with every panel that it opens.
//
// RENDER_ERR_NO_COMPILER while the compiler cannot be had, and RENDER_ERR_SHADER, logged with the compiler's message,
// for a text that does not compile. Failures are not kept: the next call tries again.
int CompileStage(std::string_view text, const char* entry, const char* profile, std::span<const uint8_t>& code);

} // namespace render
