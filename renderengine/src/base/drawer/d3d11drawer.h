#pragma once

#include "base/drawer/drawerinterface.h"
#include "base/renderbase/d3d11device.h"

namespace render {

// Draw calls on Direct3D 11. It has no line widths and no points.
class CD3D11Drawer : public IRegularDrawer {
public:
    explicit CD3D11Drawer(const std::weak_ptr<IRenderBase>& pRenderBase);

    int DrawGeometry(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t width) override;
    int DrawImage(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType,
                  const std::shared_ptr<IGPURes>& pGPURes, VertexRange range) override;

private:
    int PrepareDraw(IRenderBase& renderBase, const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType);

    const D3D11RenderEnv* m_pD3D11RenderEnv;
};

} // namespace render
