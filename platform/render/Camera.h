#pragma once

#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"

namespace pl {

// A projection and a view transform, as the 3D hit tests need them. The default camera is the
// one the screen is drawn with: an orthographic projection of the window in design units
// (depth -1024 to 1024) looking down -z from the origin, so a point's design position is its
// world position.
class Camera : public Ref {
public:
    static Camera* create(const Mat4& projection, const Mat4& view);
    // Shared; it follows the window size. Never null.
    static Camera* getDefaultCamera();

    Mat4 getProjectionMatrix() const;
    const Mat4& getViewMatrix() const { return view; }

    // A view point (design units from the top-left corner, y down, within `viewSize`, with
    // z 0 on the near plane and 1 on the far plane) back to world space.
    Vec3 unproject(const Size& viewSize, const Vec3& viewPoint) const;
    // A world point to the view (y down); z in [0, 1] between the planes.
    Vec3 project(const Size& viewSize, const Vec3& worldPoint) const;
    // The view point of a design point (y up), for touches: (x, window height - y).
    static Vec2 designToView(const Vec2& designPoint);

private:
    Camera() = default;

    bool followsWindow = false;
    Mat4 projection;
    Mat4 view;
};

} // namespace pl
