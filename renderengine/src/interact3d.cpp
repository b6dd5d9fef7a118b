/*
 * Keeps one camera and one model matrix and passes window size changes on to registered objects.
 * The constructor hooks a callback that holds a bare this pointer into the render base, so the
 * destructor has to unhook it while the render base still lives.
 */
#include "interact3d.h"

#include <cmath>

namespace render {

C3DInteract::C3DInteract(const std::weak_ptr<IRenderBase>& pRenderBase) : m_pRenderBase(pRenderBase)
{
    UpdateCameraVectors();
    const std::shared_ptr<IRenderBase> pLocked = pRenderBase.lock();
    if (!pLocked)
        throw "the pRenderBase invalid";
    pLocked->SetWindowSizeChangedCallback(
        [this](uint32_t width, uint32_t height) { OnWindowSizeChanged(width, height); });
}

C3DInteract::~C3DInteract()
{
    if (const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock())
        pRenderBase->SetWindowSizeChangedCallback(nullptr);
    // The objects are shared and may outlive this one, whose matrix they point into.
    for (const auto& pObject : m_vecActionObj)
        pObject->m_pModelBlock = nullptr;
}

void C3DInteract::UpdateCameraVectors()
{
    constexpr double kRadiansPerDegree = 0.017453292;
    const double yaw = m_Camera.yaw * kRadiansPerDegree, pitch = m_Camera.pitch * kRadiansPerDegree;
    m_Camera.front =
        Normalize({static_cast<float>(std::cos(yaw) * std::cos(pitch)), static_cast<float>(std::sin(pitch)),
                   static_cast<float>(std::sin(yaw) * std::cos(pitch))});
    // Needs a front that is not parallel to worldUp, or the cross product is zero. Yaw -90 and
    // pitch 0 give front (0, 0, -1), right (1, 0, 0) and up (0, 1, 0).
    m_Camera.right = Normalize(Cross(m_Camera.front, m_Camera.worldUp));
    m_Camera.up = Normalize(Cross(m_Camera.right, m_Camera.front));
}

int C3DInteract::AddActionObj(const std::shared_ptr<I3DUIActionInterface>& pObject)
{
    m_vecActionObj.push_back(pObject);
    pObject->m_pModelBlock = &m_ModelMatrix;
    return RENDER_OK;
}

void C3DInteract::OnWindowSizeChanged(uint32_t /*width*/, uint32_t /*height*/)
{
    for (const auto& pObject : m_vecActionObj)
        pObject->OnWindowSizeChanged();
}

} // namespace render
