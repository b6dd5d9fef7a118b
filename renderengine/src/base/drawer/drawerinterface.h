// The interfaces of the drawers and of the GPU resources that they draw from and into.
#pragma once

#include <platform/mutex.h>
#include <algorithm>
#include <utility>
#include "base/renderbase/renderbaseinterface.h"
#include "shaders/shaderinterface.h"

namespace render {

enum DrawerGeometryType : int32_t {
    GEOMETRY_LINE_LIST = 1,
    GEOMETRY_LINE_STRIP = 2, // a loop on OpenGL
    GEOMETRY_TRIANGLE_STRIP = 3,
    GEOMETRY_TRIANGLE_LIST = 4,
    GEOMETRY_POINTS = 5, // OpenGL only
};

enum SampleMode : int32_t {
    SAMPLE_MODE_PLAIN = 0,
    SAMPLE_MODE_MULTISAMPLE = 1, // of a pipeline layer: its output is an intermediate of the input's size
    SAMPLE_MODE_MIPMAP = 2,
};

// A set of textures, or an off-screen target.
class IGPURes {
public:
    // OpenGL's texture units and names; null on Direct3D 11.
    virtual const uint32_t* GetResourceUnit() { return nullptr; }
    virtual const uint32_t* GetResourceID() { return nullptr; }
    virtual uint32_t GetResourceNum() = 0;

    // Builds the resource for a description; cheap when it is already built for it. A failed build is tried again.
    virtual int ResetRes(const ImageCommonInfo& info) = 0;
    // ResetRes for the picture, then takes its pixels. The picture is not referred to afterwards, but for the
    // textures of one that is already on the GPU.
    virtual int UpdateGPURes(const RenderImage& stImage) = 0;

    virtual ~IGPURes() = default;

    const ImageCommonInfo& GetImageCommonInfo() const { return m_stImageCommonInfo; }
    // Takes effect at the next ResetRes.
    void SetSampleMode(SampleMode eSampleMode) { m_eSampleMode = eSampleMode; }

protected:
    ImageCommonInfo m_stImageCommonInfo{};
    SampleMode m_eSampleMode = SAMPLE_MODE_PLAIN;
};

// Draws video pictures on one back end. What a back end cannot do gives RENDER_ERR_UNSUPPORTED.
class IDrawer {
public:
    virtual int SetVerticalSync(bool) { return RENDER_ERR_UNSUPPORTED; }
    // Null means the whole picture, or the whole window.
    virtual int SetDrawRects(const RenderRect* /*pSrc*/, const RenderRect* /*pDst*/) { return RENDER_ERR_UNSUPPORTED; }
    virtual int SetVerAndTexCoords(SHADER_NAME, const VerAndTexCoords&) { return RENDER_ERR_UNSUPPORTED; }
    virtual int SetConstData(SHADER_NAME, const ShaderConstDataSet&) { return RENDER_ERR_UNSUPPORTED; }
    // The picture is shown by the back end's next Present, or at once on GDI and DirectDraw.
    virtual int DrawImage(const RenderImage& stImage) = 0;

    virtual ~IDrawer() = default;

    // Runs after each picture on GDI, DirectDraw and Direct3D 9. Setting it waits for a callback that is running, so
    // the callback itself must not.
    void SetDrawCallback(DrawCallback pCallback, void* pUserData1, void* pUserData2);

protected:
    explicit IDrawer(std::weak_ptr<IRenderBase> pRenderBase) : m_pRenderBase(std::move(pRenderBase)) {}

    bool HasDrawCallback();
    // Does nothing without one.
    void RunDrawCallback(HWND window, HDC dc);

    std::weak_ptr<IRenderBase> m_pRenderBase;

private:
    platform::Mutex m_CallbackMutex;
    DrawCallback m_pDrawCallback = nullptr;
    void* m_pUserData1 = nullptr;
    void* m_pUserData2 = nullptr;
};

// Some of the vertices of the last upload, counted from its first; all of them by default. What lies beyond the upload
// is left out.
struct VertexRange {
    uint32_t first = 0;
    uint32_t count = UINT32_MAX;

    // The part of an upload of this many vertices: {first, count}.
    std::pair<uint32_t, uint32_t> Within(uint32_t uploaded) const
    {
        const uint32_t start = std::min(first, uploaded);
        return {start, std::min(count, uploaded - start)};
    }
};

// Issues the draw calls of Direct3D 11 or OpenGL, with the vertices of the shader that was bound to it last. Each
// call takes the back end's lock. An empty target means the window.
class IRegularDrawer {
public:
    // The width is that of OpenGL's line primitives; 0 leaves it.
    virtual int DrawGeometry(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType, uint32_t width) = 0;
    // The range lets one upload hold the quads of many textures, such as the glyphs of a line. An indexed draw on
    // OpenGL takes all of its indices.
    virtual int DrawImage(const std::shared_ptr<IGPURes>& pTarget, DrawerGeometryType eType,
                          const std::shared_ptr<IGPURes>& pGPURes, VertexRange range) = 0;
    virtual ~IRegularDrawer() = default;

    // For IShader::Bind.
    void SetShader(std::shared_ptr<IShader> pShader) { m_pShader = std::move(pShader); }

protected:
    explicit IRegularDrawer(std::weak_ptr<IRenderBase> pRenderBase) : m_pRenderBase(std::move(pRenderBase)) {}

    std::weak_ptr<IRenderBase> m_pRenderBase;
    std::shared_ptr<IShader> m_pShader;
};

// For the GDI and DirectDraw drawers. The first throws when the back end is gone; the second refuses a kind of picture
// that they cannot read.
HWND RequireWindow(const std::weak_ptr<IRenderBase>& pRenderBase);
int CheckEightBitYuv(const RenderImage& stImage);

// How many mip levels, 1 to 5, a picture gets when it is drawn smaller than its size with anti-aliasing on.
uint32_t GetTextureLevel(const std::shared_ptr<IRenderBase>& pRenderBase, bool bAntiAlias, ImageBitDepth BitDepth,
                         uint32_t width, uint32_t height);

// Uploads a glyph or a mask into a resource that may be empty.
int UploadCoverageImage(const RenderImage& stImage, const std::shared_ptr<IGPURes>& pGPURes);

} // namespace render
