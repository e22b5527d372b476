/*
 * Maps points between world space and a y-down view. project and unproject run the same steps in
 * opposite directions through the combined projection and view matrix. The default camera computes
 * its projection from the current window size at each call, so nothing needs updating after a
 * resize.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Director.h"

namespace pl {

Camera* Camera::create(const Mat4& projection, const Mat4& view) {
    auto* camera = new Camera();
    camera->projection = projection;
    camera->view = view;
    camera->autorelease();
    return camera;
}

// Not autoreleased: the reference from `new` keeps it alive.
Camera* Camera::getDefaultCamera() {
    static Camera* shared = [] {
        auto* camera = new Camera();
        camera->followsWindow = true;
        return camera;
    }();
    return shared;
}

Mat4 Camera::getProjectionMatrix() const {
    if (!followsWindow) {
        return projection;
    }
    Size window = Director::getInstance().getWinSize();
    return Mat4::orthographic(0, window.width, 0, window.height, -1024, 1024);
}

Vec3 Camera::unproject(const Size& viewSize, const Vec3& viewPoint) const {
    if (viewSize.width <= 0 || viewSize.height <= 0) {
        return Vec3();
    }
    // In a view 960 wide, x 480 becomes 0; y 0, the top edge, becomes 1.
    Vec3 ndc(2 * viewPoint.x / viewSize.width - 1, 1 - 2 * viewPoint.y / viewSize.height,
             2 * viewPoint.z - 1);
    return (getProjectionMatrix() * view).inverse().transformProjected(ndc);
}

Vec3 Camera::project(const Size& viewSize, const Vec3& worldPoint) const {
    Vec3 ndc = (getProjectionMatrix() * view).transformProjected(worldPoint);
    return Vec3((ndc.x + 1) / 2 * viewSize.width, (1 - ndc.y) / 2 * viewSize.height,
                (ndc.z + 1) / 2);
}

Vec2 Camera::designToView(const Vec2& designPoint) {
    return Vec2(designPoint.x, Director::getInstance().getWinSize().height - designPoint.y);
}

} // namespace pl
