/*
 * Declares the OpenGL drawer, whose two public calls differ only in the arguments they hand to the
 * private Draw.
 */
#pragma once

#include "base/drawer/drawerinterface.h"

namespace render {

// Draw calls on OpenGL. It owns no OpenGL objects.
class COpenGLDrawer : public IRegularDrawer {
public:
    explicit COpenGLDrawer(const std::weak_ptr<IRenderBase>& pRenderBase);

    int DrawGeometry(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t width) override;
    int DrawImage(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType,
                  const std::shared_ptr<IGPURes>& pGPURes, VertexRange range) override;

private:
    // A line width of 0 keeps the current one; null textures mean plain geometry.
    int Draw(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t lineWidth, IGPURes* pTextures,
             VertexRange range);

    // Shared, so it stays valid even if the render base goes first.
    std::shared_ptr<CGLWinSys> m_pGLWinSys;
};

} // namespace render
