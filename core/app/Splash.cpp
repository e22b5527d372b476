#include "core/app/Splash.h"

#include "core/flow/GameNumber.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "core/hubs/P013.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

namespace {

const GameNumber WELCOME = GameNumber(13);
const GameNumber MAIN_MAP = GameNumber(14);
constexpr std::int64_t SHORTEST_SPLASH_MS = 3000;
const char* const PRELOAD_WAIT = "waitForPreloads";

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
    preloadWelcomeThen([this] { onCreateNextScene(0); });
}

void Splash::preloadWelcomeThen(const std::function<void()>& next) {
    // The welcome scene's preloads cover its embedded map and the mascot too.
    PLoader* loader = PLoader::getLoader(WELCOME);
    if (loader && loader->getAsyncLoadSceneSelector()) {
        loader->getAsyncLoadSceneSelector()();
    }
    schedule(
        [this, next](float) {
            // A preload that never ends holds the build back no longer than the splash lasts.
            bool splashOver = KXUtils::millisecond() >= startTime + SHORTEST_SPLASH_MS;
            if (KXLayerJsonPreload::getInstance()->getUnfinishedPreloadCount() > 0 && !splashOver) {
                return;
            }
            unschedule(PRELOAD_WAIT);
            // The frame that took the last preload may have uploaded its pictures.
            scheduleOnce([next](float) { next(); }, 0, "buildNext");
        },
        0, PRELOAD_WAIT);
}

void Splash::onCreateNextScene(float) {
    // Built only to load what the map needs, so that later visits start faster; the release
    // pool frees it after this frame.
    buildRegisteredScene(MAIN_MAP);
    // Again, with the intro's pictures: the map's mascot, dressed, dropped every texture no node
    // used yet, the welcome scene's among them.
    KXLayerJsonPreload::getInstance()->asyncPreload(P013::INTRO_FILE, nullptr, nullptr);
    preloadWelcomeThen([this] { createWelcomeScene(); });
}

void Splash::createWelcomeScene() {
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
