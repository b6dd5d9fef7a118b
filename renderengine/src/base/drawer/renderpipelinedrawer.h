#pragma once

#include <platform/mutex.h>
#include "base/drawer/drawerinterface.h"

namespace render {

struct RenderPipelineAttris {
    int32_t layerindex = 0;
    bool bCreateInput = true;
    SampleMode eSampleMode = SAMPLE_MODE_PLAIN;
    SHADER_NAME eShaderName = SHADER_NAME::None;
    DrawerGeometryType eGeometryType = GEOMETRY_TRIANGLE_STRIP;

    bool operator==(const RenderPipelineAttris&) const = default;
};

struct PipelineLayerImage {
    std::shared_ptr<IGPURes> In;
    std::shared_ptr<IGPURes> Out; // empty: the window
};

// Empty textures of Direct3D 11 or OpenGL; null for any other type. Throws when the back end is gone.
std::shared_ptr<IGPURes> MakeGPURes(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

// Everything that Direct3D 11 and OpenGL draw goes through one of these: a drawer, a shader manager and a short
// pipeline of layers. Call SetPipeline once, then SetVerAndTexCoords and one of the draws as often as needed.
//
// There is one layer, which draws into the window. While the back end's anti-aliasing is on it draws into the
// multisampled target instead, and a picture on the GPU first goes through a mip-mapped intermediate.
class CRenderPipelineDrawer : public IDrawer {
public:
    CRenderPipelineDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    // The 10-bit video shaders need both descriptions. Nothing is compiled until the first upload.
    int SetPipeline(const RenderPipelineAttris& attris, const ColorFormat* pColorInfo = nullptr,
                    const HDRExtraInfo* pHDRExtraInfo = nullptr);
    int SetVerAndTexCoords(SHADER_NAME eShaderName, const VerAndTexCoords& coords) override;
    int SetConstData(SHADER_NAME eShaderName, const ShaderConstDataSet& constants) override;

    int DrawGeometry(uint32_t width = 0);
    int DrawImage(const RenderImage& stImage) override;
    // Draws a resource that the caller has filled, with some or all of the vertices of the last upload.
    int DrawImage(const std::shared_ptr<IGPURes>& pGPURes, VertexRange range = {});

private:
    int ResetDrawerObjets();
    int ResetShaderObjects(SHADER_NAME eShaderName, const ColorFormat* pColorInfo, const HDRExtraInfo* pHDRExtraInfo);
    std::shared_ptr<IGPURes> CreateGPURes();
    template <typename Use>
    int WithShader(SHADER_NAME eShaderName, const char* unknownShaderFormat, Use use);
    int CheckReady() const;
    int DrawLayers();
    void UpdateAntiAliasLayer(const RenderImage* pImage);
    void EnterAntiAliasLayer(const RenderImage* pImage);
    void SetFirstSampleMode(SampleMode eSampleMode);

    std::shared_ptr<IRegularDrawer> m_pDrawer;
    std::shared_ptr<IShader> m_pShader;
    // Entry i of one belongs to entry i of the other, from the first SetPipeline on.
    std::vector<PipelineLayerImage> m_PipelineLayerImage;
    std::vector<RenderPipelineAttris> m_RenderPipelineAttris{1};
    RenderType m_eRenderType;
    bool m_bAntiAliasLayer = false;
    platform::Mutex m_DrawMutex; // taken before the back end's lock
};

} // namespace render
