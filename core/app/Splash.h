#pragma once

#include "platform/base/RefPtr.h"
#include "platform/render/Layer.h"

#include <cstdint>
#include <functional>

namespace pl {
class Scene;
}

// The first scene: draws nothing, pre-builds the main map and the welcome scene through the
// registry, and shows the welcome scene no sooner than 3000 ms after it began. Without a welcome
// scene to show it logs and stays. Engine thread only.
//
// So that no frame of the wait is long, each build takes a frame of its own after the scene's
// preloads have decoded its pictures on the workers.
class Splash : public pl::Layer {
public:
    static pl::Scene* createScene();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onCreateNextScene(float elapsed);
    void onGotoNextScene(float elapsed);

private:
    // Starts the welcome scene's registered preloads; the frame after every preload has ended
    // (or the splash's time is up), runs next.
    void preloadWelcomeThen(const std::function<void()>& next);
    void createWelcomeScene();

    // Milliseconds of KXUtils::millisecond when init ran.
    std::int64_t startTime = 0;
    pl::RefPtr<pl::Scene> nextScene;
};
