#pragma once

#include "platform/base/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Owns the frame loop and the engine's singletons: scheduler, action manager, event dispatcher.
// There is no loop of its own: the host (or a test) calls `runFrame(dt)` once per frame.
// Engine thread only.
class Director {
public:
    static Director& getInstance();
    ~Director();

    Scheduler* getScheduler() const { return scheduler.get(); }
    ActionManager* getActionManager() const { return actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher.get(); }

    // --- Scenes. Changes take effect at the start of the next frame, as they do on a device;
    // the first scene runs at once.
    Scene* getRunningScene() const { return runningScene; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Makes a pending scene change take effect now.
    void applyPendingScene();
    // Replaces the running scene with a fade through black of that many seconds.
    void replaceSceneWithFade(float seconds, Scene* scene);
    // Set by the render layer: makes the fade transition scene.
    using FadeFactory = std::function<Scene*(float seconds, Scene* scene)>;
    void setFadeFactory(FadeFactory factory) { fadeFactory = std::move(factory); }

    // --- Frames. One frame: the scheduler (updates, actions, timers), a pending scene change,
    // the drawing, then the release pool. While the loop is stopped nothing advances.
    void runFrame(float dt);
    void stopAnimation() { animationStopped = true; }
    void startAnimation() { animationStopped = false; }
    bool isAnimationStopped() const { return animationStopped; }
    void setAnimationInterval(float seconds) { animationInterval = seconds; }
    float getAnimationInterval() const { return animationInterval; }
    unsigned long long getTotalFrames() const { return totalFrames; }
    // Called once per frame to draw the running scene; set by the render layer.
    void setDrawer(std::function<void(Scene*)> drawer) { drawScene = std::move(drawer); }
    // Frees what the caches keep that nothing uses any more (textures, fonts, sprite sheets);
    // what is on show stays. The render layer sets what it does; without it there is nothing.
    void purgeCachedData();
    void setCachePurger(std::function<void()> purger) { cachePurger = std::move(purger); }
    // Recorded, not obeyed: the host decides when to quit.
    void end() { endRequested = true; }
    bool isEndRequested() const { return endRequested; }
    // Drops every scene and resets the frame state; for tests and the host's shutdown. The view
    // and the switches below stay.
    void reset();

    // --- Switches the game sets at launch. Every scene is drawn with a 2D projection and no
    // statistics are shown on this platform, so they are kept and reported only.
    enum class Projection { TwoD, ThreeD };
    void setProjection(Projection chosen) { projection = chosen; }
    Projection getProjection() const { return projection; }
    void setDisplayStats(bool on) { displayStats = on; }
    bool isDisplayStats() const { return displayStats; }

    // --- The view the frames are shown in (a window, or the headless frame). The glue opens it
    // before the launch step; a game that finds none opens one itself. Opening is the glue's
    // work: it sets the opener.
    using ViewOpener = std::function<bool(const std::string& title)>;
    void setViewOpener(ViewOpener opener) { viewOpener = std::move(opener); }
    // True when the view is open (at once when it is open already); false and a log line when
    // there is no opener or it fails.
    bool openView(const std::string& title);
    bool hasView() const { return viewOpen; }
    const std::string& getViewTitle() const { return viewTitle; }
    // Forgets the view; the glue calls it when it closes the view.
    void closeView();

    // --- The view. The design resolution keeps its height fixed; the width follows the frame's
    // aspect. Frame sizes are in pixels, everything else in design units.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize; }
    void setDesignResolutionSize(const Size& design);
    const Size& getDesignResolutionSize() const { return designSize; }
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Design units to frame-buffer pixels.
    float getScaleX() const;
    float getScaleY() const;
    // The viewport in frame-buffer pixels.
    Rect getViewportRect() const;
    // A point in frame pixels (y down, as windows report them) to design units (y up).
    Vec2 convertFramePointToDesign(const Vec2& pixels) const;
    // And back: design units to frame pixels with the origin top left.
    Vec2 convertDesignPointToFrame(const Vec2& design) const;

private:
    Director();
    void setNextScene();
    bool isStacked(const Scene* scene) const;
    void cleanUpScenesLeftBy(Scene* outgoing, const Scene* incoming);

    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<ActionManager> actionManager;
    std::unique_ptr<EventDispatcher> eventDispatcher;
    Scene* runningScene = nullptr;
    Scene* nextScene = nullptr;
    std::vector<Scene*> sceneStack;
    FadeFactory fadeFactory;
    std::function<void(Scene*)> drawScene;
    std::function<void()> cachePurger;
    bool animationStopped = false;
    bool endRequested = false;
    float animationInterval = 1.0f / 60;
    unsigned long long totalFrames = 0;
    Projection projection = Projection::ThreeD;
    bool displayStats = true;
    ViewOpener viewOpener;
    bool viewOpen = false;
    std::string viewTitle;
    // None until the glue sets the frame and the app its design size.
    Size frameSize;
    Size designSize;
};

} // namespace pl
