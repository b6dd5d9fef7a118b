/*
 * Draws a filled ellipse during the call, from an indexed fan of triangles. Draw first asks
 * whether the last upload still fits; if not, Upload rebuilds the vertices and colours and records
 * the rectangle and window size they were made for. The index table is fixed at compile time and
 * serves every ellipse, as only the vertices differ.
 */
#include "elementdrawer/imp/ellipsefilleddrawerregularimp.h"

#include "renderlog.h"

namespace render {
namespace {

// Vertex 0 is the centre; the last triangle closes the fan with vertex 1.
constexpr auto kFanIndices = [] {
    std::array<uint32_t, 3 * kEllipseRimPoints> indices{};
    for (uint32_t k = 0; k < kEllipseRimPoints; ++k) {
        // Index 3 * k keeps the 0 of the initialisation, which is the centre. Triangle 0 is 0, 1,
        // 2 and triangle 359 is 0, 360, 1.
        indices[3 * k + 1] = k + 1;
        indices[3 * k + 2] = (k + 1) % kEllipseRimPoints + 1;
    }
    return indices;
}();

} // namespace

CEllipseFilledDrawerRegularImp::CEllipseFilledDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase,
                                                               RenderType eRenderType)
    : IElementDrawerRegularImpBase(eRenderType, pRenderBase)
{
    if (SetPipeline(SHADER_NAME::Geometry, GEOMETRY_TRIANGLE_LIST) != RENDER_OK)
        throw "CEllipseFilledDrawerRegularImp Create Failed! shader bind failed!";
}

int CEllipseFilledDrawerRegularImp::Draw(const ElementInfo& stElementInfo, const RenderRect& stCircumRect)
{
    if (!CanReuseUpload(*stElementInfo.pFillingColor, stCircumRect))
        RENDER_RETURN_IF_FAILED(Upload(*stElementInfo.pFillingColor, stCircumRect));
    return RENDER_LOG_IF_FAILED(m_pDrawer->DrawGeometry());
}

// An ellipse inside the window is uploaded every time.
bool CEllipseFilledDrawerRegularImp::CanReuseUpload(const RenderColor& fill, const RenderRect& stCircumRect) const
{
    // The flag is tested first because the colour array may be empty until an upload has
    // succeeded. All vertices have one colour, so comparing the first is enough. The window size
    // counts because the device coordinates are derived from it.
    return m_bVerticesUploaded && stCircumRect == m_CircumRect && WindowMapping().Size() == m_WindowSize &&
           !OptionalRecordsDiffer(&fill, m_verticesColor.data()) &&
           !IsRectInWindow(stCircumRect, m_pRenderBase->GetWindowWidth(), m_pRenderBase->GetWindowHeight());
}

bool CEllipseFilledDrawerRegularImp::CreateEllipseVertices(const RenderRect& stCircumRect)
{
    if (!WindowMapping().IsValid())
        return RENDER_FAIL(false, "uWidth:%d or uHeight:%d invalid!\n", m_pRenderBase->GetWindowWidth(),
                           m_pRenderBase->GetWindowHeight());
    MakeEllipseFan(stCircumRect, WindowMapping(), m_vertices);
    return true;
}

int CEllipseFilledDrawerRegularImp::Upload(const RenderColor& fill, const RenderRect& stCircumRect)
{
    // Cleared before anything changes and set again only at the end, so a failure on the way makes
    // the next Draw upload afresh.
    m_bVerticesUploaded = false;
    if (!CreateEllipseVertices(stCircumRect))
        return RENDER_ERR_ELLIPSE;
    m_verticesColor.assign(m_vertices.size(), fill);

    // The 1080 indices refer to 361 vertices, the centre and one for each degree.
    const VerAndTexCoords stVerAndTexCoords{.uVerNum = static_cast<uint32_t>(m_vertices.size()),
                                            .pVertices = m_vertices.data(),
                                            .pVerticesColor = m_verticesColor.data(),
                                            .uIndexNum = kFanIndices.size(),
                                            .pIndex = kFanIndices.data()};
    RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(SHADER_NAME::Geometry, stVerAndTexCoords));
    m_CircumRect = stCircumRect;
    m_WindowSize = WindowMapping().Size();
    m_bVerticesUploaded = true;
    return RENDER_OK;
}

} // namespace render
