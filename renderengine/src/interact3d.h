#pragma once

#include "base/drawer/matrix.h"
#include "base/renderbase/renderbaseinterface.h"

namespace render {

// An object that follows a C3DInteract.
class I3DUIActionInterface {
public:
    virtual void UpdateModelMatrix() = 0;
    virtual void OnWindowSizeChanged() {}

protected:
    ~I3DUIActionInterface() = default;

    friend class C3DInteract;
    const Mat4* m_pModelBlock = nullptr; // null until AddActionObj
};

// The camera and model matrix of one handle. It tells its objects when the window's size changes.
class C3DInteract {
public:
    explicit C3DInteract(const std::weak_ptr<IRenderBase>& pRenderBase);
    ~C3DInteract();
    C3DInteract(const C3DInteract&) = delete;
    C3DInteract& operator=(const C3DInteract&) = delete;

    int AddActionObj(const std::shared_ptr<I3DUIActionInterface>& pObject);
    void OnWindowSizeChanged(uint32_t width, uint32_t height);

private:
    struct Camera {
        Vec3 position{0, 0, 0};
        Vec3 front{0, 0, -1}, up{}, right{};
        Vec3 worldUp{0, 1, 0};
        float yaw = -90, pitch = 0; // degrees
    };

    void UpdateCameraVectors();

    std::vector<std::shared_ptr<I3DUIActionInterface>> m_vecActionObj;
    std::weak_ptr<IRenderBase> m_pRenderBase;
    Mat4 m_ModelMatrix = DiagonalMat4(1);
    Camera m_Camera;
};

} // namespace render
