#pragma once

#include <optional>
#include "base/drawer/drawerinterface.h"
#include "colortransform.h"
#include "interact3d.h"

namespace render {

// Sets up a back end's video drawer for one kind of picture. Making one proves that the back end works, which is how
// the factory settles a handle's render type.
class CBasicImageDrawer final : public I3DUIActionInterface {
public:
    CBasicImageDrawer(const RenderImage& picture, std::weak_ptr<IRenderBase> pRenderBase, const InitConfig& config);

    // Makes a new drawer for pictures of this device type, bit depth and colour description. A 10-bit picture needs
    // its HDR information. The pixels are not looked at.
    int ResetByImage(const RenderImage& picture);
    // Draws such pictures over the whole window.
    const std::shared_ptr<IDrawer>& GetDrawer() const { return m_pDrawer; }

    void UpdateModelMatrix() override;

private:
    int ResetDrawerObj(const ColorFormat& colorInfo, int bits);
    int ResetShaderObj(const RenderImage& picture);
    void SendModelMatrix();

    std::shared_ptr<IDrawer> m_pDrawer;
    SHADER_NAME m_eShaderName = SHADER_NAME::None;
    Mat4 m_stModelConstData = DiagonalMat4(1);
    std::optional<ColorTransformConstData> m_stColorConstData; // Direct3D 11 only
    std::weak_ptr<IRenderBase> m_pRenderBase;
    InitConfig m_Configuration;
};

} // namespace render
