#include "core/app/Splash.h"

#include "core/flow/GameNumber.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

namespace {

const GameNumber WELCOME = GameNumber(13);
const GameNumber MAIN_MAP = GameNumber(14);
constexpr std::int64_t SHORTEST_SPLASH_MS = 3000;

// A new scene holding the registered scene of the number, built with no data; null (and a log
// line) when the number has no scene.
pl::Scene* buildRegisteredScene(GameNumber number) {
    PLoader* loader = PLoader::requireLoader(number, "onCreateNextScene");
    pl::Node* node = loader ? loader->getCreateSceneSelector()(nullptr) : nullptr;
    if (node == nullptr) {
        if (loader != nullptr) {
            pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "onCreateNextScene", "game %d built no scene",
                        int(number));
        }
        return nullptr;
    }
    pl::Scene* scene = pl::Scene::create();
    scene->addChild(node);
    return scene;
}

} // namespace

pl::Scene* Splash::createScene() {
    pl::Scene* scene = pl::Scene::create();
    if (Splash* splash = pl::create<Splash>()) {
        scene->addChild(splash);
    }
    return scene;
}

bool Splash::init() {
    if (!pl::Layer::init()) {
        return false;
    }
    startTime = KXUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    pl::Layer::onEnterTransitionDidFinish();
    scheduleOnce([this](float elapsed) { onCreateNextScene(elapsed); }, 0, "onCreateNextScene");
}

void Splash::onCreateNextScene(float) {
    // Built only to load what the map needs, so that later visits start faster; the release
    // pool frees it after this frame.
    buildRegisteredScene(MAIN_MAP);
    nextScene = buildRegisteredScene(WELCOME);
    if (!nextScene) {
        return;
    }
    std::int64_t remaining = startTime + SHORTEST_SPLASH_MS - KXUtils::millisecond();
    if (remaining >= 1) {
        scheduleOnce([this](float elapsed) { onGotoNextScene(elapsed); }, remaining / 1000.0f,
                     "onGotoNextScene");
    } else {
        onGotoNextScene(0);
    }
}

void Splash::onGotoNextScene(float) {
    pl::Director::getInstance().replaceScene(nextScene);
    // Once per process: the splash runs only at start-up.
    KXUtils::callaction_void(KXJavaAction::WELCOME_SHOWN, "");
    nextScene = nullptr;
}
