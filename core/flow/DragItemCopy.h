#pragma once

#include "platform/base/Geometry.h"

#include <functional>

namespace pl {
class Node;
}
class KXBase;
class KXLayerJson;
struct KXTouchEvent;

// Dragging a copy of a layout node instead of the node itself: the copy goes to the scene
// under the finger, the node (and its shadow sprite "<name>_shadow" in the scene layout) hides
// until the copy has flown back home. The node holds its copy as its user object while it is
// out. Engine thread only.
class DragItemCopy {
public:
    // Local z of the copy in the scene.
    enum : int { COPY_Z = 10 };
    static constexpr float PICK_UP_SECONDS = 0.15f;
    static constexpr float RETURN_SECONDS = 0.5f;

    DragItemCopy() = delete;

    // The new copy of the touched node, flying to the touch point plus `offset` while it
    // scales to `scale`; null while the node's copy is still out or when it cannot be copied.
    static pl::Node* touchAble(pl::Node* scene, KXLayerJson* layout, KXBase* base,
                               KXTouchEvent* event, float scale, const pl::Vec2& offset);
    // Moves the copy with the finger; the copy, or null when there is none.
    static pl::Node* touchMove(KXBase* base, KXTouchEvent* event);
    // The copy flies home and goes; the node comes back at its own saved place and scale, then
    // `callback` runs. Nothing without a copy.
    static void touchEnded(KXLayerJson* layout, KXBase* base, std::function<void()> callback);
    // Shows or hides the node's shadow sprite in the layout, when the node has a name there.
    static void setShadowVisible(KXLayerJson* layout, pl::Node* node, bool visible);
};
