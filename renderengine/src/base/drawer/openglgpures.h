#pragma once

#include "base/drawer/drawerinterface.h"
#include "base/renderbase/openglobject.h"

namespace render {

// The textures of one picture on OpenGL. From memory: I420 of 8 or 10 bits, NV12, 32-bit pixels and one channel; the
// last two are as wide as their rows, padding included. From the GPU: one texture of this context, which is only lent.
class COpenGLGPURes : public IGPURes {
public:
    explicit COpenGLGPURes(const std::weak_ptr<IRenderBase>& pRenderBase);
    ~COpenGLGPURes() override { ReleaseTextures(); }

    const uint32_t* GetResourceUnit() override { return m_uTexturesUnit.data(); }
    const uint32_t* GetResourceID() override { return m_uTextures.data(); }
    uint32_t GetResourceNum() override { return m_uTextureNum; }
    int ResetRes(const ImageCommonInfo& info) override;
    int UpdateGPURes(const RenderImage& stImage) override;

private:
    static constexpr size_t kMaxPlanes = 3;

    // What a texture's storage was made for.
    struct PlaneShape {
        GLenum format = 0;
        uint32_t width = 0, height = 0;

        bool operator==(const PlaneShape&) const = default;
    };

    int Build(const ImageCommonInfo& info, uint32_t n);
    int CreateTextures(uint32_t n);
    int TakeTextureUnits(uint32_t n);
    void ReleaseTextures();

    int UpdateTexturesByGPUDatas(const RenderImage& stImage);
    int UpdateTexturesByCPUDatas(const RenderImage& stImage);
    int UpdateTexturesI420CPUData(const RenderImage& stImage);
    int UpdateTexturesNV12CPUData(const RenderImage& stImage);
    int UpdateTexturesRGBACPUData(const RenderImage& stImage);
    // The width and the row length count texels.
    int UploadPlane(const RenderImage& stImage, size_t plane, GLenum format, uint32_t width, uint32_t rowLength);

    std::array<GLTexture, kMaxPlanes> m_OwnTextures;
    std::array<uint32_t, kMaxPlanes> m_uTextures{}; // the names of our own, or the picture's
    std::array<uint32_t, kMaxPlanes> m_uTexturesUnit{};
    std::array<PlaneShape, kMaxPlanes> m_PlaneShapes{}; // of our own textures; empty before their first upload
    uint32_t m_uTextureNum = 0;
    uint32_t m_uUnitsTaken = 0; // how many of the units came from the back end and go back to it
    std::weak_ptr<IRenderBase> m_pRenderBase;
    std::shared_ptr<CGLWinSys> m_pGLWinSys;
};

} // namespace render
