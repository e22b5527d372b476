#pragma once

#include "platform/base/RefPtr.h"
#include "platform/render/Layer.h"

#include <cstdint>

namespace pl {
class Scene;
}

// The first scene: draws nothing, pre-builds the main map and the welcome scene through the
// registry on its first frame, and shows the welcome scene no sooner than 3000 ms after it
// began. Without a welcome scene to show it logs and stays. Engine thread only.
class Splash : public pl::Layer {
public:
    static pl::Scene* createScene();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onCreateNextScene(float elapsed);
    void onGotoNextScene(float elapsed);

private:
    // Milliseconds of KXUtils::millisecond when init ran.
    std::int64_t startTime = 0;
    pl::RefPtr<pl::Scene> nextScene;
};
