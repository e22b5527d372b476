#pragma once

#include <functional>

class KXLayer;

namespace pl {
class Node;
}

// A scene's idle callback: it runs every period while the child does nothing, a touch on
// something that reacts pauses it until the finger lifts and then starts a new full period, and
// touches on empty screen leave it running. Two full-size layers of the scene tell the cases
// apart: the front one sees every touch first and lets it through; the back one, served last,
// sees only the touches no node took. They are made on first use and stay for the scene's life.
//
// Owned by its scene, whose scheduler runs the callbacks. Engine thread only.
class NoOperationWatch {
public:
    enum : int { BACK_LAYER_PRIORITY = 9000, FRONT_LAYER_PRIORITY = -9000 };
    enum : int { BACK_LAYER_Z = -1, FRONT_LAYER_Z = 11000 };
    // How long after a touch began the watch decides that a node took it.
    static constexpr float TOUCH_CHECK_SECONDS = 0.1f;

    explicit NoOperationWatch(pl::Node* scene) : scene(scene) {}
    NoOperationWatch(const NoOperationWatch&) = delete;
    NoOperationWatch& operator=(const NoOperationWatch&) = delete;

    // Replaces the period and the callback and starts a full period; an empty callback stops it.
    void setNoOperationCallback(float seconds, std::function<void()> callback);
    void dealNoOperationCallback(float elapsed);
    // The touch that began a moment ago reached no node that reacts only when the back layer
    // saw it; otherwise the callback pauses.
    void checkIsValidTouch(float elapsed);

private:
    void createTouchLayers();
    void restartPeriod();

    pl::Node* scene;
    float period = 0;
    std::function<void()> callback;
    // Children of the scene.
    KXLayer* backTouchLayer = nullptr;
    KXLayer* frontTouchLayer = nullptr;
    // Set while the touch in progress may have been taken by a node.
    bool touchTaken = false;
};
