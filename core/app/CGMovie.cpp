/*
 * Plays the intro movie over a black layer and then moves on to the next scene. Playback starts
 * once the scene's entry transition has finished, and the player's callback leads to the scene
 * change. When the movie file is not found, the same scene change happens at once, so the flow
 * does not stop here.
 */
#include "core/app/CGMovie.h"

#include "core/flow/Loading.h"
#include "core/helpers/CoreLog.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"

#include <string>

namespace {

const GameNumber MASCOT_DRESS_UP = GameNumber(1);
// From the visible right edge and from the top.
constexpr float SKIP_MARGIN = 20;

} // namespace

pl::Scene* CGMovie::createScene() {
    pl::Scene* scene = pl::Scene::create();
    if (CGMovie* movie = pl::create<CGMovie>()) {
        scene->addChild(movie);
    }
    return scene;
}

bool CGMovie::init() {
    if (!pl::Layer::init()) {
        return false;
    }
    pl::LayerColor* black = pl::LayerColor::create(pl::Color4B(0, 0, 0, 255));
    if (!black) {
        return false;
    }
    addChild(black);
    return true;
}

void CGMovie::onEnterTransitionDidFinish() {
    pl::Layer::onEnterTransitionDidFinish();
    playCGMovie();
}

void CGMovie::playCGMovie() {
    pl::FileUtils& files = pl::FileUtils::getInstance();
    std::string skipImage;
    pl::Rect skipRect;
    // On the first run the skip path and rectangle stay empty, and playVideo receives them that
    // way.
    if (!KXUtils::isFirstRunAfterInstall()) {
        skipImage = files.fullPathForFilename(SKIP_IMAGE);
        // Decoded just for its size, which the button's rectangle needs.
        pl::Image image;
        if (!skipImage.empty() && image.initWithImageFile(skipImage)) {
            float width = float(image.getWidth());
            float height = float(image.getHeight());
            float visibleWidth = pl::Director::getInstance().getVisibleSize().width;
            // With a visible width of 1363 and a picture 80 wide, the left edge is 1363 - 80 - 20
            // = 1263.
            skipRect = pl::Rect(visibleWidth - width - SKIP_MARGIN, SKIP_MARGIN, width, height);
        }
    }
    std::string movie = files.fullPathForFilename(MOVIE_FILE);
    if (movie.empty()) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "playCGMovie", "no movie %s; going on without it",
                    MOVIE_FILE);
        gotoNextScene();
        return;
    }
    // Held until the Java side answers, which may come after this scene has gone.
    pl::RefPtr<CGMovie> self = this;
    KXUtils::playVideo(
        movie.c_str(), [self](int, const char*) { self->gotoNextScene(); }, skipImage.c_str(),
        skipRect, pl::Rect());
}

void CGMovie::gotoNextScene() {
    Loading::gotoScene(MASCOT_DRESS_UP, nullptr);
}
