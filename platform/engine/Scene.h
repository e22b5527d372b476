#pragma once

#include "platform/engine/Node.h"

namespace pl {

// The root of a running node tree; its content size is the window size in design units.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A scene that shows the change from the running scene to the next one and then hands over to
// it. Subclasses draw the change; `finish` runs the next scene in place of this one.
class TransitionScene : public Scene {
public:
    bool initWithDuration(float seconds, Scene* incoming);
    ~TransitionScene() override;

    Scene* getInScene() const { return inScene; }
    Scene* getOutScene() const { return outScene; }
    float getDuration() const { return duration; }
    void onEnter() override;
    void onExit() override;

protected:
    void finish();

    float duration = 0;
    Scene* inScene = nullptr;
    Scene* outScene = nullptr;
};

} // namespace pl
