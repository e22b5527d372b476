#pragma once

#include "platform/render/Layer.h"

namespace pl {
class Scene;
}

// The intro movie full screen over black, played by the Java side, then the mascot's dress-up.
// After the first run of the app the player shows a skip button. No scene of the game opens it.
// Engine thread only.
class CGMovie : public pl::Layer {
public:
    static constexpr const char* MOVIE_FILE = "movie/cg.mp4";
    static constexpr const char* SKIP_IMAGE = "button/next.png";

    // A new scene holding a new movie layer; the scene stays empty when the layer cannot be made.
    static pl::Scene* createScene();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void playCGMovie();
    void gotoNextScene();

protected:
    friend class pl::Creation;
    CGMovie() = default;
};
