/*
 * Carries a scene change from request to new scene. gotoScene checks the request and gotoPhase
 * raises s_isLoading, then s_loadingType picks the way. A loading layer starts its work in
 * onEnterTransitionDidFinish: doLoading frees caches, waits for preloads, and
 * createAndShowNextScene builds the node that showNextScene puts on screen. The panel way passes
 * through gotoPhase once per phase, with the same panel object throughout. Whichever way is taken,
 * endLoading has to run at its end, since a flag left set makes gotoScene refuse further requests.
 */
#include "core/flow/Loading.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/PBase.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXLog.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"

#include <vector>

bool Loading::s_isLoading = false;
Loading::LoadingType Loading::s_loadingType = Loading::LOADING_SCENE;
int Loading::s_interstitialCount = 0;

namespace {

// A reset in the middle of a change would otherwise leave s_isLoading true with no layer left to
// clear it.
const bool sceneChangeReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "scene change", [] {
    Loading::s_isLoading = false;
    Loading::s_loadingType = Loading::LOADING_SCENE;
    Loading::s_interstitialCount = 0;
});

const GameNumber WELCOME = GameNumber(13);
const GameNumber MAIN_MAP = GameNumber(14);
// The loading interstitial's place among the interstitial locations.
constexpr KXChartboostLocation LOADING_LOCATION = 3;
// Game entries after which a return to the main map shows an interstitial of the ad network.
constexpr int ENTRIES_BEFORE_NETWORK_INTERSTITIAL = 2;
const char* const WALKING_PETS[] = {"cat", "chicken", "fox",       "penguin",  "pomeranian",
                                    "pug", "rabbit",  "spottydog", "squirrel", "sheep"};
constexpr float RELEASE_DELAY = 0.1f;
constexpr float PANEL_SLIDE_SECONDS = 0.5f;

// For 15 and up gotoScene leaves the music alone, and effects play on until releaseResources.
bool stopsSoundBeforeTheFade(GameNumber n) {
    return n >= 1 && n <= 14;
}

pl::Director& director() {
    return pl::Director::getInstance();
}

pl::Size windowSize() {
    return director().getWinSize();
}

void replaceSceneWithFade(pl::Scene* scene) {
    director().replaceSceneWithFade(Loading::FADE_SECONDS, scene);
}

pl::Scene* sceneHolding(pl::Node* node) {
    pl::Scene* scene = pl::Scene::create();
    scene->addChild(node);
    return scene;
}

// A one-shot wait on the node's action manager, so it ends with the node.
void after(pl::Node* node, float seconds, std::function<void()> step) {
    node->runAction(pl::Sequence::create(pl::DelayTime::create(seconds),
                                         pl::CallFunc::create(std::move(step))));
}

// The running scene's panel, or null.
Loading* runningPanel() {
    // The cast turns a node of another type that carries the same tag into null.
    pl::Scene* running = director().getRunningScene();
    return running ? dynamic_cast<Loading*>(running->getChildByTag(Loading::PANEL_TAG)) : nullptr;
}

} // namespace

// --- Requests

void Loading::gotoScene(GameNumber n, void* data) {
    if (s_isLoading) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "gotoScene",
                    "a scene change is under way; game %d refused", int(n));
        return;
    }
    // Checked before any sound stops, so a refused number leaves the current scene as it was.
    if (!PLoader::requireLoader(n, "gotoScene")) {
        return;
    }
    if (stopsSoundBeforeTheFade(n)) {
        KXUtils::stopBackgroundMusic();
        Common::sound.cancelAll();
        KXUtils::stopAllEffect();
    }
    // Set on each request, so a type left by an earlier change cannot route this one.
    s_loadingType = LOADING_SCENE;
    gotoPhase(n, data, PHASE_LOAD);
}

void Loading::gotoPhase(GameNumber n, void* data, Phase phase) {
    // Only the slide-in can open a change here; the later phases arrive with the flag already
    // raised by their own change and must pass.
    if (s_isLoading && phase == PHASE_SLIDE_IN) {
        return;
    }
    s_isLoading = true;
    OVToolbar::setBackKeyEnabled(false);
    switch (s_loadingType) {
    case LOADING_DIRECT:
        if (pl::Scene* next = createNextScene(n, data)) {
            replaceSceneWithFade(next);
        }
        // Ends the change whether or not a scene was built; without one the running scene simply
        // goes on.
        endLoading();
        break;
    case LOADING_SCENE:
        if (Loading* loading = create(n, data, phase)) {
            // The flag stays up on this path: the loading layer lowers it when it shows the next
            // scene or fails to build it.
            replaceSceneWithFade(sceneHolding(loading));
        } else {
            endLoading();
        }
        break;
    case LOADING_PANEL:
        gotoPanelPhase(n, data, phase);
        break;
    }
}

// Phase 0 creates the panel and the later phases find it again by its tag. Each way out without a
// panel ends the change, because no later phase would come to do it.
void Loading::gotoPanelPhase(GameNumber n, void* data, Phase phase) {
    pl::Scene* running = director().getRunningScene();
    if (!running) {
        endLoading();
        return;
    }
    if (phase == PHASE_SLIDE_IN) {
        if (Loading* panel = create(n, data, phase)) {
            running->addChild(panel, PANEL_Z, PANEL_TAG);
        } else {
            endLoading();
        }
        return;
    }
    Loading* panel = runningPanel();
    if (!panel) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "gotoPhase", "no loading panel for phase %d",
                    int(phase));
        endLoading();
        return;
    }
    if (phase == PHASE_LOAD) {
        // A copy: the old scene's nodes leave the scene one by one, each alive until it is out.
        std::vector<pl::RefPtr<pl::Node>> oldNodes(running->getChildren().begin(),
                                                   running->getChildren().end());
        for (pl::Node* node : oldNodes) {
            if (node != panel) {
                node->removeFromParent();
            }
        }
    }
    // The panel goes on with the number and data it was created with; the arguments of this call
    // matter only for a slide-in.
    panel->setPhase(phase);
    panel->doLoading();
}

void Loading::endLoading() {
    s_isLoading = false;
    OVToolbar::setBackKeyEnabled(true);
}

// --- The registry's scene

pl::Node* Loading::createNextSceneNode(GameNumber n, void* data) {
    PLoader* loader = PLoader::requireLoader(n, "createNextSceneNode");
    pl::Node* node = loader ? loader->getCreateSceneSelector()(data) : nullptr;
    // A missing loader is left to requireLoader to report; this line tells apart a loader that
    // exists but returned no node.
    if (loader && !node) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "createNextSceneNode", "game %d built no scene",
                    int(n));
    }
    return node;
}

pl::Scene* Loading::createNextScene(GameNumber n, void* data) {
    pl::Node* node = createNextSceneNode(n, data);
    return node ? sceneHolding(node) : nullptr;
}

// --- The loading layer

Loading* Loading::create(GameNumber n, void* data, Phase phase) {
    return pl::create<Loading>(n, data, phase);
}

Loading::~Loading() {
    removePreloadListeners();
}

bool Loading::init(GameNumber n, void* data, Phase startPhase) {
    if (!KXLayer::init()) {
        return false;
    }
    nextNumber = n;
    nextData = data;
    phase = startPhase;
    loadStart = 0;

    pl::Size window = windowSize();
    // The layer covers the whole window and swallows touches, so what lies under a loading panel
    // does not react to them.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(pl::Rect(0, 0, window.width, window.height), false);

    layout = KXLayerJson::create(LAYOUT_FILE);
    if (!layout) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "init", "no layout %s; loading without it",
                    LAYOUT_FILE);
    } else {
        layout->setIgnoreAnchorPointForPosition(false);
        // The anchor is the bottom centre. In a window 1024 by 768 a slide-in starts at (512,
        // 768), just above the top edge, and the other phases start at (512, 0), filling in from
        // the bottom.
        layout->setAnchorPoint(pl::Vec2(0.5f, 0));
        layout->setPosition(window.width * 0.5f, phase == PHASE_SLIDE_IN ? window.height : 0);
        addWalkingPet();
        layout->playAllAnimation(false, true, nullptr, nullptr);
        addChild(layout);
    }
    if (g_isSpeAndorid) {
        addSpecialEditionWord();
    }
    return true;
}

void Loading::addWalkingPet() {
    pl::Node* placeholder = layout->getSubNode("animal");
    if (!placeholder) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "init", "%s has no node \"animal\"", LAYOUT_FILE);
        return;
    }
    // The 10 is the length of WALKING_PETS and has to change with it.
    const char* pet = WALKING_PETS[KXUtils::randomInt(10)];
    if (Model* model = Model::create(placeholder, pet, false)) {
        model->playAnimation("aniWalk", true, 0);
    }
}

void Loading::addSpecialEditionWord() {
    pl::Sprite* word = pl::Sprite::create("game/01_common/word.png");
    if (!word) {
        return;
    }
    pl::Vec2 origin = director().getVisibleOrigin();
    pl::Size visible = director().getVisibleSize();
    // The sprite is placed by its centre, so its lower edge sits 20 above the visible bottom: a
    // word 60 high gets its centre at 50.
    word->setPosition(origin.x + visible.width * 0.5f,
                      origin.y + 20 + word->getContentSize().height * 0.5f);
    addChild(word, 999);
}

// With a loading scene this comes after the fade, so caches are freed once the old scene is off
// the screen.
void Loading::onEnterTransitionDidFinish() {
    KXLayer::onEnterTransitionDidFinish();
    showInterstitial();
    doLoading();
}

void Loading::showInterstitial() {
    if (nextNumber >= 1 && nextNumber <= 12) {
        ++s_interstitialCount;
        KXUtils::showOrvaneCrossInterstitial();
        return;
    }
    // Numbers 13 and 15 to 22 show nothing, nor does the main map when the welcome scene came
    // before it.
    if (nextNumber != MAIN_MAP || PBase::sGetLastGame() == WELCOME) {
        return;
    }
    if (KXUtils::getPlatformStoreName() == "Oppo") {
        // This branch leaves the entry count as it is.
        KXUtils::showOrvaneCrossInterstitial();
    } else if (s_interstitialCount > ENTRIES_BEFORE_NETWORK_INTERSTITIAL) {
        s_interstitialCount = 0;
        Common::showChartBoost(LOADING_LOCATION, false, false);
    } else {
        KXUtils::showOrvaneCrossInterstitial();
    }
}

void Loading::onExit() {
    // The listeners capture this layer, so they must not outlive its time in the scene. The
    // destructor's second call finds them null and does nothing.
    removePreloadListeners();
    KXLayer::onExit();
}

// --- Phases

void Loading::doLoading() {
    switch (phase) {
    case PHASE_SLIDE_IN:
        if (layout) {
            // The slide ends in gotoPhase rather than in doLoading, because gotoPhase first takes
            // the old scene's nodes out from under the panel.
            layout->runAction(pl::Sequence::create(
                pl::EaseBackOut::create(
                    pl::MoveTo::create(PANEL_SLIDE_SECONDS, pl::Vec2(layout->getPositionX(), 0))),
                pl::CallFunc::create(
                    [n = nextNumber, data = nextData] { gotoPhase(n, data, PHASE_LOAD); })));
        } else {
            gotoPhase(nextNumber, nextData, PHASE_LOAD);
        }
        break;
    case PHASE_LOAD:
        // Taken before the release delay, so that 0.1 s counts towards the shortest loading time.
        loadStart = KXUtils::millisecond();
        after(this, RELEASE_DELAY, [this] {
            // Releasing comes first: run after the loads, it would drop the common effects that
            // loadNextSceneSound has just loaded.
            releaseResources();
            loadNextSceneResources();
            loadNextSceneSound();
        });
        break;
    case PHASE_SLIDE_OUT:
        if (layout) {
            layout->runAction(pl::Sequence::create(
                pl::EaseSineOut::create(pl::MoveTo::create(
                    PANEL_SLIDE_SECONDS, pl::Vec2(layout->getPositionX(), windowSize().height))),
                pl::CallFunc::create([this] { onLoadScene3StepCompleted(); })));
        } else {
            onLoadScene3StepCompleted();
        }
        break;
    }
}

void Loading::releaseResources() {
    KXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    KXUtils::releaseLastScreenShot();
    director().purgeCachedData();
    // Unloading a sound that still plays is unsafe on a device.
    KXUtils::stopAllEffect();
    Common::sound.clearAllExcept({});
}

void Loading::loadNextSceneSound() {
    Common::loadCommonEffect();
}

void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(nextNumber);
    // A scene without a preload step has nothing to wait for and is built at once.
    if (!loader || !loader->getAsyncLoadSceneSelector()) {
        createAndShowNextScene();
        return;
    }
    KXLayerJsonPreload* preloader = KXLayerJsonPreload::getInstance();
    // A completion cannot tell whose preload it ends, so the old scene's preloads still under
    // way are waited for too: none of theirs can build the scene before its own are done.
    pendingPreloads = preloader->getUnfinishedPreloadCount();
    pl::EventDispatcher* dispatcher = director().getEventDispatcher();
    startListener = dispatcher->addCustomEventListener(
        KXLayerJsonPreload::START_EVENT, [this](pl::EventCustom*) { ++pendingPreloads; });
    completeListener = dispatcher->addCustomEventListener(
        KXLayerJsonPreload::COMPLETE_EVENT, [this](pl::EventCustom*) { onPreloadCompleted(); });
    // Both listeners must be in place by now, as the preloads started here are counted through
    // their events. With one old preload unfinished and three new ones announced, the fourth
    // completion builds the scene.
    loader->getAsyncLoadSceneSelector()();
    // Zero means that nothing was announced or that everything finished inside the call. In the
    // second case the scene is already built, and nextSceneBuilt turns the call below into a
    // no-op.
    if (pendingPreloads > 0) {
        startWatchdog();
    } else {
        createAndShowNextScene();
    }
}

void Loading::onPreloadCompleted() {
    // Any completion restarts the count, so the watchdog measures silence and not the total
    // loading time.
    idleTicks = 0;
    if (--pendingPreloads <= 0) {
        createAndShowNextScene();
    }
}

void Loading::startWatchdog() {
    idleTicks = 0;
    pl::Action* watchdog = runActionRepeatForever(1.0f, [this] {
        // One tick a second: the tenth in a row without a completion, after about ten seconds,
        // stops the waiting.
        if (++idleTicks < IDLE_TICKS_GIVEN_UP) {
            return;
        }
        pl::logFrom(pl::LOG_DEBUG, KX_LOG_TAG, "loadNextSceneResources",
                    "loading error, wait async callback timeout.");
        createAndShowNextScene();
    });
    if (watchdog) {
        watchdog->setTag(WATCHDOG_TAG);
    }
}

void Loading::removePreloadListeners() {
    pl::EventDispatcher* dispatcher = director().getEventDispatcher();
    // Goes through pointers to the members so that each is nulled once removed, which makes
    // repeated calls harmless.
    for (pl::EventListenerCustom** listener : {&startListener, &completeListener}) {
        if (*listener) {
            dispatcher->removeEventListener(*listener);
            *listener = nullptr;
        }
    }
}

void Loading::createAndShowNextScene() {
    if (nextSceneBuilt) {
        return;
    }
    // Set before the build, so a late completion or tick cannot build a second scene.
    nextSceneBuilt = true;
    stopActionByTag(WATCHDOG_TAG);
    removePreloadListeners();
    nextNode = createNextSceneNode(nextNumber, nextData);
    if (!nextNode) {
        // Without a node the change is over, and gotoScene accepts requests again.
        endLoading();
        return;
    }
    // Loading that took 180 ms waits another 0.32 s; loading that took 500 ms or more shows the
    // scene at once.
    std::int64_t elapsed = KXUtils::millisecond() - loadStart;
    if (elapsed >= SHORTEST_LOADING_MS) {
        showNextScene(nextNode);
        return;
    }
    after(this, float(SHORTEST_LOADING_MS - elapsed) / 1000.0f,
          [this] { showNextScene(nextNode); });
}

void Loading::showNextScene(pl::Node* node) {
    // Keeps the node alive for the whole call, independent of nextNode.
    pl::RefPtr<pl::Node> shown = node;
    if (s_loadingType == LOADING_PANEL) {
        if (pl::Scene* running = director().getRunningScene()) {
            // Placed at 0, far below PANEL_Z, so the new scene is revealed as the panel slides
            // out.
            running->addChild(node, 0);
        }
        gotoPhase(nextNumber, nextData, PHASE_SLIDE_OUT);
    } else {
        // The flag falls before the fade starts, so the new scene can ask for a change of its own.
        endLoading();
        replaceSceneWithFade(sceneHolding(node));
    }
    nextNode = nullptr;
}

void Loading::onLoadScene3StepCompleted() {
    // Removal comes last because it may destroy this layer.
    endLoading();
    removeFromParent();
}
