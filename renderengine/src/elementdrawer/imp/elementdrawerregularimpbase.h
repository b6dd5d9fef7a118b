// What the four triangle drawers have in common, and what the two of them that batch have besides.
#pragma once

#include "base/drawer/renderpipelinedrawer.h"
#include "elementdrawer/presentnotify.h"
#include "elementdrawer/shapes.h"

namespace render {

class IElementDrawerRegularImpBase {
public:
    virtual ~IElementDrawerRegularImpBase() = default;

protected:
    IElementDrawerRegularImpBase(RenderType eRenderType, const std::weak_ptr<IRenderBase>& pRenderBase);

    int SetPipeline(SHADER_NAME eShaderName, DrawerGeometryType eGeometryType);
    DeviceMapping WindowMapping() const { return {m_pRenderBase->GetWindowWidth(), m_pRenderBase->GetWindowHeight()}; }

    std::shared_ptr<IRenderBase> m_pRenderBase; // first, so that it outlives the drawer
    std::shared_ptr<CRenderPipelineDrawer> m_pDrawer;
    RenderPipelineAttris m_stRenderPipelineAttris;
    RenderType m_eRenderType;
};

// Collects coloured triangles and draws them with one upload and one call when the frame is presented.
class CBatchDrawerRegularImp : public IElementDrawerRegularImpBase, public IPresentNotifyInterfae {
public:
    // After a failure the batch stays for the next try.
    int Notify() override;
    void Discard() override;

protected:
    // Throws failureText when the pipeline cannot be set.
    CBatchDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType,
                           const char* failureText);

    static int CheckPoints(const RenderPoint2D_* pPoints, uint32_t uPointNums);
    // How many more vertices the batch takes. The limit keeps any coordinates, and a caller that never presents, from
    // exhausting the host's memory.
    size_t Room() const;
    // Appends one shape's vertices with `tessellate`, which gives the shape's result, and colours them. When memory
    // runs out partway, the batch is left as it was before the shape and the exception goes on.
    template <typename Tessellate>
    int AddShape(const RenderColor& color, uint32_t uiSize, Tessellate&& tessellate)
    {
        const size_t before = m_vertices.size();
        try {
            const int result = tessellate();
            m_verticesColor.resize(m_vertices.size(), color);
            m_uiSize = uiSize;
            return result;
        } catch (...) {
            m_vertices.resize(before);
            throw;
        }
    }

    std::vector<Vec3> m_vertices; // device coordinates, three to a triangle

private:
    std::vector<RenderColor> m_verticesColor;
    uint32_t m_uiSize = 0; // of the last shape
};

} // namespace render
