#include "renderlog.h"

namespace render {

RenderLogTable& GetRenderLogTable()
{
    static RenderLogTable table{};
    return table;
}

int LogFailedCall(int result, const char* call, SourceLine where)
{
    const RenderLogTable& table = GetRenderLogTable();
    if (result == RENDER_ERR_UNSUPPORTED)
        RenderLogError(table, kLogModule, where.file, where.line, "fun:%s is unsupport!\n", call);
    else if (result != RENDER_OK)
        RenderLogError(table, kLogModule, where.file, where.line, "fun:%s failed, Errcode:%d\n", call, result);
    return result;
}

bool LogFailedHresult(long result, const char* call, SourceLine where)
{
    if (result < 0)
        RenderLogError(GetRenderLogTable(), kLogModule, where.file, where.line, "%s error,err code:%lx\n", call,
                       result);
    return result < 0;
}

void LogCaughtException(const char* textFormat, const char* otherMessage, SourceLine where)
{
    try {
        throw;
    } catch (const char* text) {
        RenderLogError(GetRenderLogTable(), kLogModule, where.file, where.line, textFormat, text);
    } catch (...) {
        RenderLogError(GetRenderLogTable(), kLogModule, where.file, where.line, "%s", otherMessage);
    }
}

} // namespace render
