#pragma once

#include "core/flow/GameNumber.h"
#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <cstdint>

class KXLayerJson;
namespace pl {
class EventListenerCustom;
class Scene;
} // namespace pl

// The change from one scene to the next, and the loading scene it passes through: the old
// scene is silenced and fades through black into a walking pet, what it cached is freed, the
// new scene's background preloads run (with a give-up rule), and the new scene, built through
// the registry, fades in no sooner than half a second after loading began.
//
// One change at a time: while one is under way (`s_isLoading`) a new request is refused. The
// scene data is handed to the new scene unchanged and never looked at. Engine thread only.
class Loading : public KXLayer {
public:
    // 0 slides the loading panel in, 1 loads, 2 slides the panel out.
    enum Phase : std::int32_t { PHASE_SLIDE_IN = 0, PHASE_LOAD = 1, PHASE_SLIDE_OUT = 2 };
    // How `gotoPhase` changes scene: straight to the next scene with a fade, through a loading
    // scene (the way `gotoScene` always takes), or under a loading panel over the running scene.
    enum LoadingType : int { LOADING_DIRECT = 1, LOADING_SCENE = 2, LOADING_PANEL = 3 };
    enum : int { PANEL_TAG = 36214, PANEL_Z = 99999, WATCHDOG_TAG = 1287 };
    static constexpr float FADE_SECONDS = 0.8f;
    static constexpr std::int64_t SHORTEST_LOADING_MS = 500;
    // Watchdog ticks in a row without a completed preload after which the scene is built anyway.
    static constexpr int IDLE_TICKS_GIVEN_UP = 10;
    static constexpr const char* LAYOUT_FILE = "game/json/loading.json";

    // From the request until the fade into the next scene starts (back keys are off as long).
    static bool s_isLoading;
    static LoadingType s_loadingType;
    // Game entries since the last interstitial of the ad network on a return to the main map.
    static int s_interstitialCount;

    // The one way to change scene after start-up. Refused with a log line while a change is
    // under way or when the number has no scene; the current scene then goes on. For 1 to 14
    // the music, the pending plays and every effect stop first.
    static void gotoScene(GameNumber n, void* data);
    // Takes the way of `s_loadingType`; a slide-in request is ignored while a change is under way.
    static void gotoPhase(GameNumber n, void* data, Phase phase);

    // The registry's node for the number with the data, or null with a log line.
    static pl::Node* createNextSceneNode(GameNumber n, void* data);
    // A new scene holding that node, or null.
    static pl::Scene* createNextScene(GameNumber n, void* data);

    static Loading* create(GameNumber n, void* data, Phase phase);
    bool init(GameNumber n, void* data, Phase phase);

    // The work of the current phase (see Phase).
    void doLoading();
    // Frees what the old scene left cached: unused skeleton data, the last screenshot, the
    // director's caches, and every sound of the sound controller, effects stopped first.
    void releaseResources();
    // Starts the next scene's preloads and waits for every announced one, the old scene's
    // included, before the scene is built.
    void loadNextSceneResources();
    void loadNextSceneSound();
    // Builds the next scene once, whatever asks first (the last completion or the watchdog), and
    // shows it once the shortest loading time has passed.
    void createAndShowNextScene();
    void showNextScene(pl::Node* node);
    void onLoadScene3StepCompleted();

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    GameNumber getNextNumber() const { return nextNumber; }
    Phase getPhase() const { return phase; }
    void setPhase(Phase next) { phase = next; }
    int getIdleTicks() const { return idleTicks; }
    KXLayerJson* getLayout() const { return layout; }

protected:
    friend class pl::Creation;
    Loading() = default;
    ~Loading() override;

private:
    static void endLoading();
    static void gotoPanelPhase(GameNumber n, void* data, Phase phase);
    void addWalkingPet();
    void addSpecialEditionWord();
    // Between scenes: the maker's cross-promotion on every game entry, and on a return to the
    // main map from a game either that or, after more than two entries, the ad network's.
    void showInterstitial();
    void startWatchdog();
    void onPreloadCompleted();
    void removePreloadListeners();

    GameNumber nextNumber = GameNumber(0);
    void* nextData = nullptr;
    Phase phase = PHASE_LOAD;
    // Milliseconds of KXUtils::millisecond when phase 1 began.
    std::int64_t loadStart = 0;
    int pendingPreloads = 0;
    int idleTicks = 0;
    bool nextSceneBuilt = false;
    pl::EventListenerCustom* startListener = nullptr;
    pl::EventListenerCustom* completeListener = nullptr;
    KXLayerJson* layout = nullptr;
    // Held from its build until it is shown.
    pl::RefPtr<pl::Node> nextNode;
};
