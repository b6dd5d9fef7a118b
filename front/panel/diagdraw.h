#pragma once

#include <korvel.h>
#include "diag/records.h"

namespace Korvel {

// What a port asks of its curve panel. None is made yet, for want of a render engine.
class CDiagDraw {
public:
    virtual ~CDiagDraw() = default;
    virtual void SetCurveType(CurveType type) = 0;
    virtual void SetParam(KorvelParam id, const char* text) = 0;
    virtual void Draw(const QoeSnapshot& snapshot) = 0;
};

} // namespace Korvel
