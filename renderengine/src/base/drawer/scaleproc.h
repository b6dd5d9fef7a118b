// The engine's only road into image conversion.
#pragma once

#include <imageconvert/scale.h>
#include <platform/handles.h>
#include "base/drawer/packers.h"
#include "singleton.h"

namespace render {

inline constexpr int32_t kNoScaleFormat = -1;

// The entry points of the scale handle.
class CScaleSymbol : public Singleton<CScaleSymbol> {
public:
    decltype(&SCALE_Create) m_pfnCreate = SCALE_Create;
    decltype(&SCALE_Process) m_pfnProcess = SCALE_Process;
    decltype(&SCALE_Destroy) m_pfnDestroy = SCALE_Destroy;

private:
    friend Singleton;
    CScaleSymbol();
};

void ScaleDestroy(SCALE_HANDLE* handle);
using ScaleHandle = platform::Unique<SCALE_HANDLE*, &ScaleDestroy>;

// Replaces *pHandle; it is empty when the sizes or formats are refused.
void ScaleInit(int32_t srcWidth, int32_t srcHeight, int32_t srcStride, int32_t dstWidth, int32_t dstHeight,
               int32_t dstStride, int32_t srcFormat, int32_t dstFormat, ScaleHandle* pHandle, bool bBilinear);

// Gives a SCALE_RESULT. The pictures must have the handle's sizes.
[[nodiscard]] int32_t ScaleProcess(SCALE_HANDLE* handle, const SCALE_PICTURE& destination, const RenderImage& source);

// Scales an 8-bit I420 picture into a YV12 (SCALE_PIXFMT_YUV420P) or YUY2 surface. An empty handle is made first; the
// caller empties it whenever the picture's size or the surface changes.
[[nodiscard]] bool ScaleToSurface(ScaleHandle& handle, int32_t nScaleFormat, const LockedSurface& surface,
                                  const RenderImage& picture);

} // namespace render
