// The one road by which engine code reports. The library leaves the table empty, so the messages are dropped; fill a
// word of it from a debugger or a test to see them.
#pragma once

#include <cstdarg>
#include <type_traits>
#include <render/types.h>

namespace render {

using RenderLogCallback = void(RENDER_CALL*)(const char* module, const char* file, int32_t line, const char* format,
                                             va_list args);

struct RenderLogTable {
    void* reservedBefore[4];
    RenderLogCallback debug, trace, info, warn, error;
    void* reservedAfter[2];
};

RenderLogTable& GetRenderLogTable();

inline constexpr char kLogModule[] = "RENDERENGINE";

template <RenderLogCallback RenderLogTable::*Level>
struct RenderLogFunction {
    [[gnu::format(printf, 6, 7)]] void operator()(const RenderLogTable& table, const char* module, const char* file,
                                                  int32_t line, const char* format, ...) const
    {
        if (!(table.*Level))
            return;
        va_list args;
        va_start(args, format);
        (table.*Level)(module, file, line, format, args);
        va_end(args);
    }
};

inline constexpr RenderLogFunction<&RenderLogTable::debug> RenderLogDebug;
inline constexpr RenderLogFunction<&RenderLogTable::trace> RenderLogTrace;
inline constexpr RenderLogFunction<&RenderLogTable::info> RenderLogInfo;
inline constexpr RenderLogFunction<&RenderLogTable::warn> RenderLogWarn;
inline constexpr RenderLogFunction<&RenderLogTable::error> RenderLogError;

// As a default argument, the place of the call.
struct SourceLine {
    SourceLine(const char* pFile = __builtin_FILE(), int32_t nLine = __builtin_LINE()) : file(pFile), line(nLine) {}
    const char* file;
    int32_t line;
};

// Logs a result other than RENDER_OK with the text of its call, and hands it back.
int LogFailedCall(int result, const char* call, SourceLine where = {});

// The same for an HRESULT; true when it is a failure.
bool LogFailedHresult(long result, const char* call, SourceLine where = {});

// Logs the exception being handled: a text by textFormat, whose one %s takes it, anything else as otherMessage.
void LogCaughtException(const char* textFormat, const char* otherMessage, SourceLine where);

// Constructors throw their message text when they cannot get what they need. This runs one and turns a throw into
// RENDER_ERR_CREATE. `create` returns a result of its own, or nothing for RENDER_OK.
template <typename Create>
int TryCreate(const char* textFormat, const char* otherMessage, Create&& create, SourceLine where = {})
{
    try {
        if constexpr (std::is_void_v<decltype(create())>) {
            create();
            return RENDER_OK;
        } else {
            return create();
        }
    } catch (...) {
        LogCaughtException(textFormat, otherMessage, where);
        return RENDER_ERR_CREATE;
    }
}

} // namespace render

#define RENDER_LOG(function, ...)                                                                                      \
    ::render::function(::render::GetRenderLogTable(), ::render::kLogModule, __FILE__, __LINE__, __VA_ARGS__)
#define RENDER_LOG_DEBUG(...) RENDER_LOG(RenderLogDebug, __VA_ARGS__)
#define RENDER_LOG_TRACE(...) RENDER_LOG(RenderLogTrace, __VA_ARGS__)
#define RENDER_LOG_INFO(...) RENDER_LOG(RenderLogInfo, __VA_ARGS__)
#define RENDER_LOG_WARN(...) RENDER_LOG(RenderLogWarn, __VA_ARGS__)
#define RENDER_LOG_ERROR(...) RENDER_LOG(RenderLogError, __VA_ARGS__)

// Logs an error and yields the result: return RENDER_FAIL(RENDER_ERR_NULL, "pDrawer is null!");
#define RENDER_FAIL(result, ...) (RENDER_LOG_ERROR(__VA_ARGS__), (result))

#define RENDER_LOG_IF_FAILED(call) ::render::LogFailedCall((call), #call)
#define RENDER_HRESULT_FAILED(call) ::render::LogFailedHresult((call), #call)

#define RENDER_RETURN_IF_FAILED(call)                                                                                  \
    do {                                                                                                               \
        if (const int failure_ = ::render::LogFailedCall((call), #call))                                               \
            return failure_;                                                                                           \
    } while (false)
