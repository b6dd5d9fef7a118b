#include "log/modulename.h"

namespace Korvel {

bool SameLongModuleName(const char* a, const char* b, size_t length)
{
    using namespace ModuleName;
    for (size_t index = 0; index < WordCount(length); ++index)
        if (WordAt(a, length, index) != WordAt(b, length, index))
            return false;
    return true;
}

} // namespace Korvel
