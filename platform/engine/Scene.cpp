/*
 * Sets up scenes sized to the window, and transition scenes that hold the outgoing and incoming
 * scenes by reference and keep the event dispatcher disabled between their onEnter and onExit.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"

namespace pl {

Scene* Scene::create() {
    return pl::create<Scene>();
}

bool Scene::init() {
    Node::init();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

bool TransitionScene::initWithDuration(float seconds, Scene* incoming) {
    if (!incoming || !Scene::init()) {
        return false;
    }
    duration = seconds;
    retainAssign(inScene, incoming);
    // The outgoing scene is whichever one is running at this call, so initialise the transition
    // before it becomes the running scene itself.
    retainAssign(outScene, Director::getInstance().getRunningScene());
    return true;
}

TransitionScene::~TransitionScene() {
    releaseAndClear(inScene);
    releaseAndClear(outScene);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance().getEventDispatcher()->setEnabled(false);
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance().getEventDispatcher()->setEnabled(true);
}

void TransitionScene::finish() {
    Director::getInstance().replaceScene(inScene);
}

} // namespace pl
