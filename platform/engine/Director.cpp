/*
 * Drives the frames and the scene changes. A change requested while a scene runs is parked in
 * `nextScene`, and the next frame swaps it in before it updates the scheduler, draws and empties
 * the release pool. Actions tick inside the scheduler's update, where the constructor registers
 * them. `runningScene`, `nextScene` and each entry of `sceneStack` hold their own reference, so a
 * swap or pop hands references over rather than just copying pointers.
 */
#include "platform/engine/Director.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/base/Ref.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pl {

Director& Director::getInstance() {
    // Never destroyed: nodes released at process exit still reach it.
    static Director* instance = new Director();
    return *instance;
}

namespace {
const bool directorReset =
    ProcessReset::add(ProcessReset::SCENES, "director", [] { Director::getInstance().reset(); });

// glibc keeps the pages of freed blocks for later allocations, so what the busiest scene freed
// (its textures in the GL driver's memory, its nodes) would stay resident to the process's end.
void returnFreedHeapToSystem() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

Director::Director()
    : scheduler(std::make_unique<Scheduler>()), actionManager(std::make_unique<ActionManager>()),
      eventDispatcher(std::make_unique<EventDispatcher>()) {
    scheduler->scheduleSystemUpdate(actionManager.get(),
                                    [this](float dt) { actionManager->update(dt); });
}

Director::~Director() {
    reset();
}

void Director::runWithScene(Scene* scene) {
    // Only a first scene is entered at once. Null goes to `replaceScene` too, which rejects it
    // before it could call back here.
    if (!scene || runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!PL_CHECK(scene, ENGINE_LOG_TAG, "no scene")) {
        return;
    }
    if (!runningScene) {
        runWithScene(scene);
        return;
    }
    // A later request before the swap takes the place of this one.
    retainAssign(nextScene, scene);
}

void Director::replaceSceneWithFade(float seconds, Scene* scene) {
    // Without a positive time, a factory, a running scene or a transition from the factory, the
    // change happens without a fade.
    if (seconds > 0 && fadeFactory && runningScene) {
        if (Scene* transition = fadeFactory(seconds, scene)) {
            replaceScene(transition);
            return;
        }
    }
    replaceScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene || !runningScene) {
        runWithScene(scene);
        return;
    }
    // The stack needs a reference of its own, because the swap releases the one held by
    // `runningScene`.
    runningScene->retain();
    sceneStack.push_back(runningScene);
    retainAssign(nextScene, scene);
}

void Director::popScene() {
    if (!PL_CHECK(!sceneStack.empty(), ENGINE_LOG_TAG, "the scene stack is empty")) {
        return;
    }
    Scene* previous = sceneStack.back();
    sceneStack.pop_back();
    // `nextScene` takes its reference before the stack's is given up, so the scene cannot be
    // destroyed in between.
    retainAssign(nextScene, previous);
    previous->release();
}

void Director::applyPendingScene() {
    if (nextScene) {
        setNextScene();
    }
}

void Director::setNextScene() {
    Scene* incoming = nextScene;
    // Cleared before any scene callback, so a change requested from `onExit` or `onEnter` is kept
    // for the next swap. The reference passes to `runningScene` without another retain.
    nextScene = nullptr;
    Scene* outgoing = runningScene;
    bool toTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
    runningScene = incoming;
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        // A scene being faded out is cleaned up later, when its transition leaves, and a stacked
        // one must keep its actions and timers for its return.
        if (!toTransition && !isStacked(outgoing)) {
            outgoing->cleanup();
            cleanUpScenesLeftBy(outgoing, incoming);
        }
        outgoing->release();
    }
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

bool Director::isStacked(const Scene* scene) const {
    return std::find(sceneStack.begin(), sceneStack.end(), scene) != sceneStack.end();
}

// A scene a transition faded out of left the screen when the transition began, but its actions
// and timers stay with the engine, holding their nodes, until it is cleaned up: that is done when
// the transition hands over, as for a scene replaced directly.
void Director::cleanUpScenesLeftBy(Scene* outgoing, const Scene* incoming) {
    auto* transition = dynamic_cast<TransitionScene*>(outgoing);
    // Transitions can nest: if one fading out of A is itself faded out by another, the walk cleans
    // up the inner transition and then A. It ends at a scene that is coming in or still stacked.
    while (transition) {
        Scene* left = transition->getOutScene();
        if (!left || left == incoming || isStacked(left)) {
            return;
        }
        left->cleanup();
        transition = dynamic_cast<TransitionScene*>(left);
    }
}

void Director::runFrame(float dt) {
    if (animationStopped) {
        return;
    }
    if (Clock::isFixed()) {
        // A fixed clock moves only by the frame's own time, so 0.25 seconds advances it by 250000,
        // before the frame's updates run.
        Clock::advance(static_cast<std::int64_t>(double(dt) * 1e6));
    }
    applyPendingScene();
    scheduler->update(dt);
    if (drawScene && runningScene) {
        drawScene(runningScene);
    }
    // Emptied last, so objects left to the pool during the updates survive the drawing.
    AutoreleasePool::getInstance().clear();
    ++totalFrames;
}

void Director::reset() {
    releaseAndClear(nextScene);
    if (runningScene) {
        Scene* scene = runningScene;
        // Cleared first, so the scene's exit callbacks find no running scene.
        runningScene = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    // Stacked scenes get no `onExit` here, since they had it when they left the screen.
    for (Scene* scene : sceneStack) {
        scene->cleanup();
        scene->release();
    }
    sceneStack.clear();
    AutoreleasePool::getInstance().clear();
    scheduler->unscheduleAll();
    actionManager->removeAllActions();
    eventDispatcher->removeAllEventListeners();
    eventDispatcher->forgetTouches();
    eventDispatcher->setEnabled(true);
    // Removing the timers, actions and listeners may have put more objects in the pool.
    AutoreleasePool::getInstance().clear();
    animationStopped = false;
    endRequested = false;
    totalFrames = 0;
}

void Director::purgeCachedData() {
    if (cachePurger) {
        cachePurger();
    }
    returnFreedHeapToSystem();
}

bool Director::openView(const std::string& title) {
    if (viewOpen) {
        return true;
    }
    if (!viewOpener) {
        logPrint(LOG_ERROR, "pl.engine", "no view can be opened: the glue set no opener");
        return false;
    }
    if (!viewOpener(title)) {
        logPrint(LOG_ERROR, "pl.engine", "the view \"%s\" cannot be opened", title.c_str());
        return false;
    }
    viewOpen = true;
    viewTitle = title;
    return true;
}

void Director::closeView() {
    viewOpen = false;
    viewTitle.clear();
}

void Director::setFrameSize(const Size& pixels) {
    frameSize = pixels;
}

void Director::setDesignResolutionSize(const Size& design) {
    designSize = design;
}

float Director::getScaleY() const {
    return designSize.height > 0 ? frameSize.height / designSize.height : 1;
}

// Both axes share the height's scale, so shapes are not stretched.
float Director::getScaleX() const {
    return getScaleY();
}

// A 1920 by 1080 frame with a design height of 720 has scale 1.5 and gives 1280 by 720, whatever
// the design width.
Size Director::getWinSize() const {
    return {frameSize.width / getScaleX(), designSize.height};
}

Rect Director::getViewportRect() const {
    return {0, 0, frameSize.width, frameSize.height};
}

// Flips y: in that 1920 by 1080 frame, design point (100, 0) lands at pixel (150, 1080), the
// bottom edge.
Vec2 Director::convertDesignPointToFrame(const Vec2& design) const {
    return {design.x * getScaleX(), frameSize.height - design.y * getScaleY()};
}

Vec2 Director::convertFramePointToDesign(const Vec2& pixels) const {
    return {pixels.x / getScaleX(), (frameSize.height - pixels.y) / getScaleY()};
}

} // namespace pl
