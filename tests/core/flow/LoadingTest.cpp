/*
 * Tests the scene change in its three ways: through the loading scene, directly, and under a
 * sliding panel. A usual change fades for 800 ms, releases the old scene's caches about 100 ms
 * into the loading scene, starts the preloads, builds the next scene when they are done and shows
 * it no sooner than 500 ms after loading began. The tests start a change, step frames and compare
 * the recorded build, show and entry times with these limits. Loading::s_isLoading marks a change
 * under way and must clear, or later requests are refused. Further tests cover sound, caches and
 * interstitials around the change.
 */
#include "core/flow/Loading.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/PBase.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureCache.h"
#include "tests/core/flow/BaseSceneRun.h"
#include "tests/core/flow/LoadingFixture.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

const GameNumber WITH_RESOURCES = GameNumber(StandInScenes::WITH_RESOURCES);
const GameNumber WITHOUT_RESOURCES = GameNumber(StandInScenes::WITHOUT_RESOURCES);
// Slack for upper time limits, since a change can only happen on a frame. A fade of 800 ms with
// two frames of slack may take up to 834.
constexpr std::int64_t FRAME_MS = 17;

class LoadingTest : public LoadingFixture {
protected:
    // Frames until the scene change has reached the new scene's fade (s_isLoading cleared).
    std::int64_t runUntilShown(float seconds = 15) {
        std::int64_t end = now() + std::int64_t(seconds * 1000);
        while (Loading::s_isLoading && now() < end) {
            // File reading and decoding are finished before each frame, so the measured times
            // depend on frames and not on the speed of the machine.
            KXLayerJsonPreload::waitForWorkers();
            pl::TextureCache::getInstance().waitForAsyncDecodes();
            step();
        }
        return now();
    }
};

TEST_F(LoadingTest, ChangeFadesThroughTheWalkingPetIntoTheNextScene) {
    // Stays at -1 until the preload's callback runs, so the later check for at least 0 shows that
    // it did run.
    std::int64_t preloadDoneAt = -1;
    StandInScenes::preload = [&preloadDoneAt] {
        KXLayerJsonPreload::getInstance()->asyncPreload(
            "game/json/p003_face_paint.json", nullptr,
            [&preloadDoneAt](const std::string&, void*) { preloadDoneAt = now(); });
    };
    int sceneData = 7;
    std::int64_t requested = now();
    Loading::gotoScene(WITH_RESOURCES, &sceneData);
    // Both flags change inside the request itself, before any frame, which closes the gap in which
    // a second request or the back key could interfere.
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(OVToolbar::isBackKeyEnabled());

    ASSERT_TRUE(runUntilLoadingRuns());
    std::int64_t loadingAt = now();
    EXPECT_GE(loadingAt - requested, 800);
    EXPECT_LE(loadingAt - requested, 800 + 2 * FRAME_MS);

    Loading* loading = runningLoading();
    ASSERT_NE(loading->getLayout(), nullptr);
    Model* pet = nullptr;
    for (pl::Node* child : loading->getLayout()->getChildren()) {
        pet = pet ? pet : dynamic_cast<Model*>(child);
    }
    ASSERT_NE(pet, nullptr) << "a pet walks where the layout's \"animal\" is";
    // Which pet walks is not fixed, so the test accepts any one of these keys.
    const std::set<std::string> pets = {"cat", "chicken", "fox",       "penguin",  "pomeranian",
                                        "pug", "rabbit",  "spottydog", "squirrel", "sheep"};
    EXPECT_EQ(pets.count(pet->modelKey), 1u) << pet->modelKey;
    EXPECT_EQ(pet->skeleton->getPlayingAnimationName(0), "aniWalk");
    screenshotRunningScene("loading_scene");

    std::int64_t shownAt = runUntilShown();
    ASSERT_EQ(StandInScenes::buildTimes.size(), 1u);
    // The wait of 100 ms gives the release step its turn before the next scene takes up resources.
    EXPECT_GE(StandInScenes::buildTimes[0] - loadingAt, 100) << "built after the release step";
    EXPECT_GE(preloadDoneAt, 0);
    EXPECT_GE(StandInScenes::buildTimes[0], preloadDoneAt) << "built once its preload was done";
    EXPECT_GE(shownAt - loadingAt, 500);
    EXPECT_TRUE(OVToolbar::isBackKeyEnabled());

    ASSERT_TRUE(runUntilStandInEntered());
    // The flag clears when the fade into the new scene begins, and the entry is finished one fade
    // later.
    EXPECT_GE(StandInScenes::enteredAt - shownAt, 800);
    EXPECT_LE(StandInScenes::enteredAt - shownAt, 800 + 2 * FRAME_MS);
    EXPECT_EQ(StandInScenes::last->getParent(), pl::Director::getInstance().getRunningScene());
    // Compares addresses: the caller's pointer has to arrive unchanged.
    EXPECT_EQ(StandInScenes::dataBuilt, std::vector<void*>{&sceneData});
    // Twelve seconds are longer than the watchdog's ten ticks, so a watchdog left running would
    // show up as a second build.
    run(12);
    EXPECT_EQ(StandInScenes::buildTimes.size(), 1u) << "built once";
}

struct CompletionCase {
    // After the loading scene began.
    std::int64_t completedAfterMs;
    std::int64_t shownAfterMs;
};

// The scene is shown half a second after loading began at the earliest, or as soon as its last
// preload is done.
TEST_F(LoadingTest, SceneShowsOnceItsPreloadsAreDoneButNotBeforeHalfASecond) {
    // A preload done at 200 ms still waits for the 500 ms minimum; one done at 1500 ms is past it
    // and shows at once.
    for (CompletionCase c : {CompletionCase{200, 500}, CompletionCase{1500, 1500}}) {
        SCOPED_TRACE(c.completedAfterMs);
        // Needed in each round: an old entry time would make runUntilStandInEntered return at
        // once, and old build times would spoil the check for an empty list.
        StandInScenes::reset();
        StandInScenes::preload = [] { announcePreloadStart(); };
        Loading::gotoScene(WITH_RESOURCES, nullptr);
        ASSERT_TRUE(runUntilLoadingRuns());
        std::int64_t loadingAt = now();
        while (now() - loadingAt < c.completedAfterMs) {
            step();
        }
        EXPECT_TRUE(StandInScenes::buildTimes.empty()) << "waits for the preload";
        announcePreloadComplete();
        // No frame is stepped after the announcement, so the build has to happen inside the event
        // itself. Only the showing may wait.
        EXPECT_EQ(StandInScenes::buildTimes.size(), 1u) << "built on the completion";
        std::int64_t shownAt = runUntilShown();
        EXPECT_GE(shownAt - loadingAt, c.shownAfterMs);
        EXPECT_LE(shownAt - loadingAt, c.shownAfterMs + FRAME_MS);
        // Lets the fade finish before the next round asks for another change.
        ASSERT_TRUE(runUntilStandInEntered());
    }
}

TEST_F(LoadingTest, SceneWithoutResourceFunctionShowsAfterHalfASecond) {
    Loading::gotoScene(WITHOUT_RESOURCES, nullptr);
    ASSERT_TRUE(runUntilLoadingRuns());
    std::int64_t loadingAt = now();
    std::int64_t shownAt = runUntilShown();
    ASSERT_EQ(StandInScenes::buildTimes.size(), 1u);
    // With nothing to preload, the scene is built right at the release step, yet it still keeps to
    // the minimum showing time below.
    EXPECT_LE(StandInScenes::buildTimes[0] - loadingAt, 100 + FRAME_MS);
    EXPECT_GE(shownAt - loadingAt, 500);
    EXPECT_LE(shownAt - loadingAt, 500 + FRAME_MS);
}

// Three preloads announced, two completed: the watchdog's ticks keep their rhythm, so the scene
// is built on the tenth tick after the second completion, 9 to 10 s later.
TEST_F(LoadingTest, WatchdogBuildsTheSceneAfterTenTicksWithoutACompletion) {
    // One of the three preloads never completes during the wait, so only the watchdog can start
    // the scene.
    StandInScenes::preload = [] {
        for (int i = 0; i < 3; ++i) {
            announcePreloadStart();
        }
    };
    Loading::gotoScene(WITH_RESOURCES, nullptr);
    ASSERT_TRUE(runUntilLoadingRuns());
    // By now the release step is over and the watchdog action is running.
    run(0.5f);
    ASSERT_NE(runningLoading()->getActionByTag(Loading::WATCHDOG_TAG), nullptr);
    announcePreloadComplete();
    // Long enough for at least one tick, so the zero below shows that a completion resets the
    // count.
    run(1.2f);
    announcePreloadComplete();
    std::int64_t lastCompletion = now();
    EXPECT_EQ(runningLoading()->getIdleTicks(), 0);

    // The limit of 12 seconds ends the loop if the watchdog fails to act.
    while (StandInScenes::buildTimes.empty() && now() - lastCompletion < 12000) {
        step();
    }
    ASSERT_EQ(StandInScenes::buildTimes.size(), 1u);
    // The first tick after the completion comes within a second and nine more follow. If it comes
    // after 0.3 seconds, the build falls at about 9.3.
    EXPECT_GT(StandInScenes::buildTimes[0] - lastCompletion, 9000);
    EXPECT_LE(StandInScenes::buildTimes[0] - lastCompletion, 10000 + FRAME_MS);
    EXPECT_TRUE(logged("loadNextSceneResources: loading error, wait async callback timeout."));
    EXPECT_FALSE(Loading::s_isLoading) << "shown at once, long after half a second";

    // The third completion arrives after the watchdog has already built the scene, and must be
    // ignored.
    announcePreloadComplete();
    ASSERT_TRUE(runUntilStandInEntered());
    run(2);
    EXPECT_EQ(StandInScenes::buildTimes.size(), 1u) << "a late completion builds nothing";
}

// A preload the old scene left under way completes while the new scene's own still runs: the
// scene waits for its own.
TEST_F(LoadingTest, LeftoverCompletionDoesNotStartTheSceneEarly) {
    StandInScenes::preload = [] { announcePreloadStart(); };
    // Runs in the release step, just before the next scene's preloads start.
    pl::Director::getInstance().setCachePurger([] {
        KXLayerJsonPreload::getInstance()->asyncPreload("game/json/crowd.json", nullptr, nullptr);
        KXLayerJsonPreload::waitForWorkers();
    });
    Loading::gotoScene(WITH_RESOURCES, nullptr);
    ASSERT_TRUE(runUntilLoadingRuns());
    run(0.2f);
    // The leftover needs its workers, its texture decodes and then a frame to deliver the result,
    // so all three are repeated until none is unfinished.
    while (KXLayerJsonPreload::getInstance()->getUnfinishedPreloadCount() > 0) {
        KXLayerJsonPreload::waitForWorkers();
        pl::TextureCache::getInstance().waitForAsyncDecodes();
        step();
    }
    // Goes past the half-second minimum, so an empty list can only mean that the scene is waiting
    // for its own preload.
    run(1);
    EXPECT_TRUE(StandInScenes::buildTimes.empty()) << "the leftover completion started it";
    announcePreloadComplete();
    EXPECT_EQ(StandInScenes::buildTimes.size(), 1u);
}

TEST_F(LoadingTest, SecondRequestDuringAChangeIsRefused) {
    expectLog("gotoScene: a scene change is under way; game 102 refused");
    Loading::gotoScene(WITH_RESOURCES, nullptr);
    // Asked during the fade out and again below on the loading scene, so the refusal is tested in
    // both stages.
    Loading::gotoScene(WITHOUT_RESOURCES, nullptr);
    ASSERT_TRUE(runUntilLoadingRuns());
    Loading::gotoScene(WITHOUT_RESOURCES, nullptr);
    pl::Scene* loadingScene = pl::Director::getInstance().getRunningScene();
    step(2);
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), loadingScene);
    runUntilShown();
    ASSERT_TRUE(runUntilStandInEntered());
    run(2);
    // One build in all, even after two more seconds: a refused request is dropped, not kept for
    // later.
    EXPECT_EQ(StandInScenes::buildTimes.size(), 1u);
    EXPECT_EQ(StandInScenes::last->getParent(), pl::Director::getInstance().getRunningScene());
}

TEST_F(LoadingTest, UnregisteredNumberIsRefusedAndTheSceneGoesOn) {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    Loading::gotoScene(GameNumber(199), nullptr);
    EXPECT_TRUE(logged("gotoScene: no scene is registered for game 199 (P199)"));
    // A refusal has to leave the flag and the back key as they were; a flag left set would block
    // every later change.
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(OVToolbar::isBackKeyEnabled());
    run(1);
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), running);

    // Confirms this with a real change after the refused one.
    Loading::gotoScene(WITH_RESOURCES, nullptr);
    EXPECT_TRUE(runUntilLoadingRuns()) << "a later change goes ahead";
}

struct SoundCase {
    int game;
    bool stopsBeforeTheFade;
};

class LoadingSoundTest : public LoadingTest, public testing::WithParamInterface<SoundCase> {};

// Music, every effect and the plays still waiting stop at the request for the games 1 to 14; for
// the later steps they go on into the fade, and only the effects stop, when their sounds are
// unloaded.
TEST_P(LoadingSoundTest, GamesOneToFourteenStopTheSoundBeforeTheFade) {
    const SoundCase c = GetParam();
    StandInScenes::registerWhereMissing(GameNumber(c.game));
    pl::AudioPlayer& audio = pl::AudioPlayer::getInstance();
    int music = KXUtils::playBackgroundMusic("sound/BGM_002.mp3");
    int loop = Common::sound.play("Common:060");
    ASSERT_GT(music, 0);
    ASSERT_GT(loop, 0);
    // Due to start 0.3 seconds later, so it is still waiting when the change is requested.
    Common::sound.play("Common:014", 0, 0.3f, false, nullptr, 1);
    auto playing = [&audio](int id) { return audio.getState(id) == pl::AudioState::Playing; };

    Loading::gotoScene(GameNumber(c.game), nullptr);
    EXPECT_EQ(playing(music), !c.stopsBeforeTheFade);
    EXPECT_EQ(playing(loop), !c.stopsBeforeTheFade);
    run(0.5f);
    // Half a second on, the waiting play has either started or been cancelled together with the
    // rest.
    EXPECT_EQ(lastEffectOf("Common:014") > 0, !c.stopsBeforeTheFade)
        << "the waiting play starts only when nothing was stopped";

    ASSERT_TRUE(runUntilLoadingRuns());
    EXPECT_EQ(playing(loop), !c.stopsBeforeTheFade);
    // Goes past the release step 100 ms in, where the effects are unloaded. The music is not an
    // effect and may outlast it.
    run(0.15f);
    EXPECT_FALSE(playing(loop)) << "stopped when the sounds are unloaded";
    EXPECT_EQ(playing(music), !c.stopsBeforeTheFade) << "the music goes on for a later step";
}

// The pair 14 and 15 pins the border between stopping at once and playing on into the fade.
INSTANTIATE_TEST_SUITE_P(Games, LoadingSoundTest,
                         testing::Values(SoundCase{3, true}, SoundCase{14, true},
                                         SoundCase{15, false}, SoundCase{17, false}));

TEST_F(LoadingTest, ReleasesWhatTheOldSceneLeftInTheCaches) {
    // One entry is put into each of four stores before the change: skeleton data, textures, the
    // last screenshot and the sounds.
    const char* skeleton = "game/skeleton/p013/logo.json";
    ASSERT_NE(KXSkeletonDataCache::getInstance()->addSkeletonData(skeleton,
                                                                  "game/skeleton/p013/logo.atlas"),
              nullptr);
    ASSERT_NE(pl::TextureCache::getInstance().addImage("appIcon.png"), nullptr);
    ASSERT_NE(KXUtils::captureScreen(scene(), false), nullptr);
    Common::sound.preloadOne("P005:006");
    ASSERT_NE(Common::sound.findConParam("P005:006"), nullptr);

    Loading::gotoScene(WITHOUT_RESOURCES, nullptr);
    ASSERT_TRUE(runUntilLoadingRuns());
    // The first frame of the loading scene comes before the release step, so the data must still
    // be there.
    EXPECT_NE(KXSkeletonDataCache::getInstance()->getSkeletonData(skeleton), nullptr)
        << "kept until the release step";
    run(0.15f);
    EXPECT_EQ(KXSkeletonDataCache::getInstance()->getSkeletonData(skeleton), nullptr);
    EXPECT_EQ(pl::TextureCache::getInstance().getTextureForKey("appIcon.png"), nullptr);
    EXPECT_EQ(KXUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(Common::sound.findConParam("P005:006"), nullptr);
    // The release clears all sounds, the shared ones included, so the common group has to be
    // loaded again for the next scene.
    EXPECT_NE(Common::sound.findConParam("Common:button"), nullptr) << "the common group again";
    EXPECT_NE(pl::TextureCache::getInstance().getTextureForKey("game/01_common/loading/bg.png"),
              nullptr)
        << "what the loading scene shows stays";
}

TEST_F(LoadingTest, DirectWayFadesStraightIntoTheScene) {
    int sceneData = 3;
    Loading::s_loadingType = Loading::LOADING_DIRECT;
    Loading::gotoPhase(WITHOUT_RESOURCES, &sceneData, Loading::PHASE_LOAD);
    // Without a loading scene nothing is waited for: the build happens within the call, and the
    // flag and the back key are free again when it returns.
    EXPECT_EQ(StandInScenes::dataBuilt, std::vector<void*>{&sceneData}) << "built at once";
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(OVToolbar::isBackKeyEnabled());
    std::int64_t requested = now();
    ASSERT_TRUE(runUntilStandInEntered());
    EXPECT_GE(StandInScenes::enteredAt - requested, 800);
    EXPECT_LE(StandInScenes::enteredAt - requested, 800 + 2 * FRAME_MS);
}

// The panel comes down over the running scene, the old scene's nodes go, the next scene is put
// under the panel, and the panel goes up again and leaves.
TEST_F(LoadingTest, PanelSlidesDownOverTheRunningSceneAndUpOverTheNext) {
    int clicks = 0;
    // The references keep the sprite, and the panel further down, alive after they leave the
    // scene, so their state can still be read.
    pl::RefPtr<KXSprite> old = KXSprite::create("appIcon.png", true);
    old->setPosition(680, 384);
    old->setOnClick([&clicks](pl::Node*, KXTouchEvent*) { ++clicks; });
    scene()->addChild(old);
    Loading::s_loadingType = Loading::LOADING_PANEL;
    Loading::gotoPhase(WITHOUT_RESOURCES, nullptr, Loading::PHASE_SLIDE_IN);
    pl::RefPtr<Loading> panel = dynamic_cast<Loading*>(scene()->getChildByTag(Loading::PANEL_TAG));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), Loading::PANEL_Z);
    KXLayerJson* layout = panel->getLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->getPositionY(), 768) << "above the screen";
    EXPECT_EQ(old->getParent(), scene());

    // The panel is already there, so the scene keeps two children: the old sprite and one panel.
    Loading::gotoPhase(WITHOUT_RESOURCES, nullptr, Loading::PHASE_SLIDE_IN);
    EXPECT_EQ(scene()->getChildrenCount(), 2u) << "a second slide-in is ignored";
    // The touch lands exactly on the old sprite, which would count a click if the panel let it
    // through.
    touchDown(1, {680, 384});
    touchUp(1, {680, 384});
    EXPECT_EQ(clicks, 0) << "the panel takes every touch";
    // Half a second covers the slide from 768 down to 0. Only then, with the screen covered, are
    // the old nodes removed.
    run(0.5f);
    EXPECT_NEAR(layout->getPositionY(), 0, 0.5f);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(panel->getPhase(), Loading::PHASE_LOAD);

    // The next scene is in place under the panel and the panel is about to leave; the change
    // counts as under way until it has gone.
    run(0.55f);
    ASSERT_NE(StandInScenes::last, nullptr);
    EXPECT_EQ(StandInScenes::last->getParent(), scene());
    EXPECT_EQ(StandInScenes::last->getLocalZOrder(), 0);
    EXPECT_EQ(panel->getPhase(), Loading::PHASE_SLIDE_OUT);
    EXPECT_TRUE(Loading::s_isLoading);
    run(0.5f);
    EXPECT_EQ(scene()->getChildByTag(Loading::PANEL_TAG), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(OVToolbar::isBackKeyEnabled());
    // The panel way swaps the contents and keeps the scene object, unlike the fading ways.
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), scene());
}

TEST_F(LoadingTest, SpecialEditionShowsItsWordAtTheBottom) {
    g_isSpeAndorid = true;
    Loading* loading = Loading::create(WITHOUT_RESOURCES, nullptr, Loading::PHASE_LOAD);
    // Set back before the first assertion, so a failure here cannot leave the global on for other
    // tests.
    g_isSpeAndorid = false;
    ASSERT_NE(loading, nullptr);
    pl::Sprite* word = nullptr;
    for (pl::Node* child : loading->getChildren()) {
        word = word ? word : dynamic_cast<pl::Sprite*>(child);
    }
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->getLocalZOrder(), 999);
    // Centred across a width of 1363, with the lower edge 20 above the bottom: the position is the
    // middle, hence half the height is added.
    EXPECT_FLOAT_EQ(word->getPositionX(), 1363 / 2.0f);
    EXPECT_FLOAT_EQ(word->getPositionY(), 20 + word->getContentSize().height / 2);
}

// One entry decision: where the change goes, which game was left, the channel and the counter
// before, then the expected ad calls and the counter after.
struct InterstitialCase {
    int next;
    // The scene left last, as the scene base records it on its exit.
    int lastGame;
    const char* channel;
    int countBefore;
    // Ad calls when the loading scene has come in: the cross-promotion (135) or the ad
    // network's at the loading place (31 "3").
    std::vector<pl::JavaCall> expected;
    int countAfter;
};

class LoadingInterstitialTest : public LoadingTest,
                                public testing::WithParamInterface<InterstitialCase> {};

TEST_P(LoadingInterstitialTest, LoadingSceneDecidesTheInterstitial) {
    const InterstitialCase c = GetParam();
    StandInScenes::registerWhereMissing(GameNumber(c.next));
    java.setAnswer(78, c.channel);
    // A scene with the wanted number is put into the running one. When the change replaces that
    // scene, its exit records the number as the last game.
    TestSceneSetup left;
    left.number = GameNumber(c.lastGame);
    pl::Node* leaving = BaseTestScene::createSceneNode(&left);
    ASSERT_NE(leaving, nullptr);
    scene()->addChild(leaving);
    Loading::s_interstitialCount = c.countBefore;

    Loading::gotoScene(GameNumber(c.next), nullptr);
    // Still within the 800 ms fade, so clearing the calls here drops those made by the request and
    // keeps the ones made as the loading scene comes in.
    run(0.5f);
    java.clearCalls();
    ASSERT_TRUE(runUntilLoadingRuns());
    EXPECT_EQ(PBase::sGetLastGame(), GameNumber(c.lastGame));
    std::vector<pl::JavaCall> ads;
    for (const pl::JavaCall& call : java.calls()) {
        // Other Java calls may be mixed in, so only the two ad codes are compared.
        if (call.code == 135 || call.code == 31) {
            ads.push_back(call);
        }
    }
    EXPECT_EQ(ads, c.expected);
    EXPECT_EQ(Loading::s_interstitialCount, c.countAfter);
}

const pl::JavaCall CROSS_PROMOTION{"cpp_actionvoid", 135, std::nullopt, ""};
const pl::JavaCall NETWORK_AT_LOADING{"cpp_actionvoid", 31, std::nullopt, "3"};

// Going to 3 or 12 shows the cross-promotion and adds one to the counter. Going to 14 from 6 shows
// the network's ad on the first channel once the counter is 3, and sets it to 0; at 2, or on the
// other channel even at 5, the cross-promotion shows and the counter stays. Going to 14 from 13,
// or to 13 or 16 from 6, shows nothing and leaves the 3 alone.
INSTANTIATE_TEST_SUITE_P(
    Entries, LoadingInterstitialTest,
    testing::Values(InterstitialCase{3, 6, "GOOGLE_PLAY", 0, {CROSS_PROMOTION}, 1},
                    InterstitialCase{12, 14, "Oppo", 4, {CROSS_PROMOTION}, 5},
                    InterstitialCase{14, 13, "GOOGLE_PLAY", 3, {}, 3},
                    InterstitialCase{14, 6, "Oppo", 5, {CROSS_PROMOTION}, 5},
                    InterstitialCase{14, 6, "GOOGLE_PLAY", 3, {NETWORK_AT_LOADING}, 0},
                    InterstitialCase{14, 6, "GOOGLE_PLAY", 2, {CROSS_PROMOTION}, 2},
                    InterstitialCase{13, 6, "GOOGLE_PLAY", 3, {}, 3},
                    InterstitialCase{16, 6, "GOOGLE_PLAY", 3, {}, 3}));

} // namespace
