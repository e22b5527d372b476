#include "core/hubs/P013.h"

#include "core/flow/Common.h"
#include "core/hubs/DailyBonus.h"
#include "core/hubs/P014.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/TextureCache.h"
#include "tests/core/hubs/StartUpRun.h"
#include "tests/core/support/StageApp.h"
#include "tests/core/support/StageTest.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int WELCOME_SHOWN = 14;
constexpr int BACK_KEY_CODE = 16;
constexpr int MORE_GAMES_SHOWN = 19;
constexpr int MORE_GAMES_HIDDEN = 20;
constexpr int INTERSTITIAL = 31;
constexpr int ANALYTICS = 43;
constexpr int STORE_NAME = 78;
constexpr int SIGN_IN_SHOWN = 115;
constexpr int SIGN_IN_HIDDEN = 116;

// The pack's "suo.plist" lasts 0.9 s: the cover starts 0.3 s before it ends.
constexpr double COVERED = 0.9;
// From the play tap to the start of the first intro frame.
constexpr double FIRST_FRAME = COVERED + 0.3;
// From the first frame's start to the end of the uninterrupted intro: 6 + 3 + 6.5 + 7.5 s of
// frames and three 0.6 s fades.
constexpr double INTRO_LENGTH = 24.8;
// From the first frame's start to the last frame's.
constexpr double LAST_FRAME = 17.3;

int storedInteger(const char* key) {
    return pl::UserDefault::getInstance().getIntegerForKey(key, 0);
}

// The game's welcome scene: the title, the intro and the hand-over to its own map.
class WelcomeScene : public StartUpRun {
protected:
    // How many times the welcome's map ran its entry step, and with how many gift wheels.
    int entrySteps(double since) const { return int(soundStarts("Common:060", since).size()); }
    int giftWheels() const {
        int wheels = 0;
        for (pl::Node* child : map()->getChildren()) {
            wheels += dynamic_cast<DailyBonus*>(child) ? 1 : 0;
        }
        return wheels;
    }
    bool voiceSounds(const char* key) {
        const ConParam* record = Common::sound.findConParam(key);
        return record && record->effectId > 0 &&
               pl::AudioPlayer::getInstance().getState(record->effectId) == pl::AudioState::Playing;
    }
    // The number of the intro frame on screen, 0 for none.
    int shownIntroFrame() const {
        KXLayerJson* intro = welcome() ? welcome()->getIntroLayout() : nullptr;
        if (!intro || !intro->isVisible()) {
            return 0;
        }
        for (const char* name : {"001", "002", "003", "004"}) {
            if (intro->getSubNode(name)->isVisible()) {
                return std::stoi(name);
            }
        }
        return 0;
    }
};

TEST_F(WelcomeScene, ColdStartShowsTheTitleWithItsButtonsAfterTheSplash) {
    ASSERT_TRUE(startToWelcome());
    std::vector<JavaEvent> shown = javaCalls(WELCOME_SHOWN);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].seconds, 3.0, FRAMES_2);
    double entered = game().seconds();
    P013* scene = welcome();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->getMainScene()->isVisible()) << "the map waits hidden";
    EXPECT_TRUE(game().heard("sound/BGM_006.mp3"));
    std::vector<JavaEvent> moreGames = javaCalls(MORE_GAMES_SHOWN);
    ASSERT_EQ(moreGames.size(), 1u);
    EXPECT_EQ(moreGames[0].text.substr(0, 12), "-1,-1,74,74,");
    EXPECT_EQ(javaCalls(SIGN_IN_SHOWN).size(), 1u);

    pl::Vec2 toolbarHome = scene->getToolbar()->getSavedPosition();
    EXPECT_FLOAT_EQ(scene->getToolbar()->getPositionY(), toolbarHome.y - 80);
    game().wait(0.9);
    EXPECT_TRUE(scene->getPlayButton() == nullptr) << "the title opens 1 s after the entry";
    game().wait(0.2);
    EXPECT_NEAR(firstSoundStart("Common:Homepage"), entered + 1, FRAMES_2);
    EXPECT_FLOAT_EQ(scene->getToolbar()->getPositionY(), toolbarHome.y);
    KXSkeletonAnimation* play = scene->getPlayButton();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getAnimationName(0), "aniOpen");
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(scene->getSceneLayout()->getSubSkeleton("logo")->getAnimationName(0), "aniOpen");
    game().wait(0.5);
    EXPECT_TRUE(play->isEnabled());
    KXButton* info = scene->getToolbar()->getButtonByTag(P013::TAG_INFO);
    ASSERT_NE(info, nullptr);
    pl::Vec2 corner = info->convertToWorldSpace(pl::Vec2::ZERO);
    EXPECT_NEAR(corner.x, 20, 0.01);
    EXPECT_NEAR(corner.y, 20, 0.01);
    EXPECT_TRUE(screenshot("welcome_title"));
    EXPECT_EQ(javaCalls(WELCOME_SHOWN).size(), 1u) << "code 14 is sent once per process";
}

// The uninterrupted intro, frame by frame, and the one hand-over at its end.
TEST_F(WelcomeScene, FullIntroShowsFourFramesWithTheirVoicesThenHandsOverOnce) {
    // On this channel an intro that ran to its end is followed by the play-button interstitial.
    java().setAnswer(STORE_NAME, "Oppo");
    ASSERT_TRUE(startToWelcome());
    // Today's gift was had: the map is the child's from the hand-over on. A play came before,
    // so the interstitial may show.
    DataManager::setCurrentGiftDate();
    pl::UserDefault::getInstance().setBoolForKey("isFirstPlay", false);
    double played = tapPlay();
    ASSERT_GE(played, 0);
    EXPECT_EQ(storedInteger("start_animation_times"), 1);
    EXPECT_EQ(javaCalls(SIGN_IN_HIDDEN, played).size(), 1u);
    EXPECT_GE(firstSoundStart("Common:button1", played), 0);

    // When each frame first showed, and when the layer of frame 3 showed and went.
    std::map<int, double> frameShown;
    double layerShown = -1;
    double layerHidden = -1;
    while (!welcome()->isHandedOver() && game().seconds() < played + 30) {
        game().step();
        int frame = shownIntroFrame();
        if (frame > 0 && !frameShown.count(frame)) {
            frameShown[frame] = game().seconds();
        }
        KXLayerJson* intro = welcome()->getIntroLayout();
        bool layer =
            intro && intro->isVisible() && intro->getSubNode("003cengcengceng")->isVisible();
        if (layer && layerShown < 0) {
            layerShown = game().seconds();
        }
        if (!layer && layerShown >= 0 && layerHidden < 0) {
            layerHidden = game().seconds();
        }
        if (frame == 1 && frameShown.size() == 1 && game().seconds() < played + 1.5) {
            EXPECT_EQ(javaCalls(MORE_GAMES_HIDDEN, played).size(), 1u);
        }
    }
    ASSERT_TRUE(welcome()->isHandedOver());
    double first = played + FIRST_FRAME;
    EXPECT_NEAR(frameShown[1], played + COVERED, FRAMES_2) << "under the black cover";
    EXPECT_NEAR(frameShown[2], first + 6.3, FRAMES_2);
    EXPECT_NEAR(frameShown[3], first + 9.9, FRAMES_2);
    EXPECT_NEAR(frameShown[4], first + 17.0, FRAMES_2);
    EXPECT_NEAR(layerShown, frameShown[3], FRAMES_2);
    EXPECT_NEAR(layerHidden, frameShown[4], FRAMES_2);

    std::vector<double> voice1 = soundStarts("Title:Voice_001", played);
    std::vector<double> voice2 = soundStarts("Title:Voice_002", played);
    std::vector<double> voice3 = soundStarts("Title:Voice_003", played);
    ASSERT_EQ(voice1.size(), 1u);
    ASSERT_EQ(voice2.size(), 1u) << "frame 2 has no voice, frame 3 has the second";
    ASSERT_EQ(voice3.size(), 1u);
    EXPECT_NEAR(voice1[0], first + 0.5, 0.1 + FRAMES_2) << "the sound tick is 0.1 s";
    EXPECT_NEAR(voice2[0], first + 10.7, 0.1 + FRAMES_2);
    EXPECT_NEAR(voice3[0], first + 17.8, 0.1 + FRAMES_2);

    double ended = first + INTRO_LENGTH;
    std::vector<JavaEvent> analytics = javaCalls(ANALYTICS, played);
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].text, "animation,0/1");
    EXPECT_NEAR(analytics[0].seconds, ended, FRAMES_2);
    EXPECT_NEAR(firstSoundStart("Common:057", played), ended, 0.1 + FRAMES_2);
    EXPECT_NEAR(firstSoundStart("Common:060", played), ended + 1.8, FRAMES_2) << "the hand-over";

    P014* handedTo = welcome()->getMainScene();
    EXPECT_TRUE(handedTo->isVisible());
    EXPECT_TRUE(handedTo->isEnabled());
    EXPECT_EQ(game().findAnyNode("play"), nullptr) << "the title is gone";
    EXPECT_EQ(welcome()->getIntroLayout(), nullptr);
    EXPECT_EQ(javaCalls(INTERSTITIAL, played).size(), 1u);
    game().wait(10);
    EXPECT_EQ(entrySteps(played), 1);
    EXPECT_EQ(game().sceneNumber(), 13) << "the welcome scene is still the running scene";
    EXPECT_TRUE(screenshot("welcome_handed_over"));
}

// A skip at any moment of the intro hands over once: the intro's own end, queued for later or
// on its way, never comes as well.
TEST_F(WelcomeScene, SkipAtAnyMomentHandsOverOnceAndCountsTheSkip) {
    struct Moment {
        const char* when;
        // After the first frame's start.
        double at;
    };
    const Moment moments[] = {
        {"second frame", 6.8},
        {"fade into the third frame", 9.75},
        {"third frame, its voice sounding", 10.8},
        {"last frame, just before the intro's end", INTRO_LENGTH - 0.1},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.when);
        ASSERT_TRUE(startToWelcome());
        double played = tapPlay();
        ASSERT_GE(played, 0);
        double first = played + FIRST_FRAME;
        game().wait(first + moment.at - game().seconds());
        bool voice2Sounding = voiceSounds("Title:Voice_002");
        ASSERT_TRUE(game().tap("skip"));
        double skipped = game().seconds();
        EXPECT_TRUE(welcome()->isIntroEnded());
        EXPECT_EQ(welcome()->getIntroFrame(), P013::INTRO_OVER);
        EXPECT_FALSE(voiceSounds("Title:Voice_001"));
        if (voice2Sounding) {
            EXPECT_FALSE(voiceSounds("Title:Voice_002")) << "the sounding voice is stopped";
        }
        EXPECT_EQ(storedInteger("skip_times"), 1);
        std::vector<JavaEvent> analytics = javaCalls(ANALYTICS, played);
        ASSERT_EQ(analytics.size(), 1u);
        EXPECT_EQ(analytics[0].text, "animation,1/1");
        EXPECT_FALSE(welcome()->getSkipSprite()->isEnabled());
        game().wait(0.1);
        ASSERT_TRUE(game().tap("skip"));
        EXPECT_EQ(storedInteger("skip_times"), 1) << "a second tap does nothing";
        EXPECT_EQ(javaCalls(ANALYTICS, played).size(), 1u);

        EXPECT_TRUE(
            game().waitUntil("the map", [this] { return welcome()->getMainScene()->isVisible(); }));
        EXPECT_NEAR(game().seconds(), skipped + 0.3, FRAMES_2);
        EXPECT_FALSE(welcome()->getMainScene()->isEnabled()) << "locked until the hand-over";
        ASSERT_TRUE(waitForHandOver());
        EXPECT_NEAR(game().seconds(), skipped + 2.9, FRAMES_2);
        EXPECT_NEAR(firstSoundStart("Common:057", played), skipped + 0.9, 0.1 + FRAMES_2);
        // The intro's own end was queued in the last frame: it must not come after all.
        double intoTheEnd = first + INTRO_LENGTH + 1 - game().seconds();
        game().wait(std::max(3.0, moment.at > LAST_FRAME ? intoTheEnd : 0.0));
        EXPECT_EQ(entrySteps(played), 1);
        EXPECT_EQ(giftWheels(), 1);
        EXPECT_EQ(soundStarts("Common:057", played).size(), 1u);
        endRun();
    }
}

TEST_F(WelcomeScene, SkipTakesTapsFrom2Point8SecondsAfterPlay) {
    ASSERT_TRUE(startToWelcome());
    double played = tapPlay();
    ASSERT_GE(played, 0);
    game().wait(2.7);
    ASSERT_NE(game().findNode("skip"), nullptr);
    EXPECT_FALSE(welcome()->getSkipSprite()->isEnabled());
    EXPECT_TRUE(game().tap("skip"));
    EXPECT_FALSE(welcome()->isIntroEnded()) << "too early: the tap does nothing";
    double enabled = tapSkip();
    EXPECT_NEAR(enabled, played + 2.8, FRAMES_2);
    EXPECT_TRUE(welcome()->isIntroEnded());
}

// Before the hand-over the welcome scene's back key asks the Java side to leave the app; after
// it the map's back key alone answers, as on a map entered through the loading scene.
TEST_F(WelcomeScene, BackKeyLeavesTheAppOnTheTitleAndGoesBackToTheTitleFromTheMap) {
    ASSERT_TRUE(startToWelcome());
    // Today's gift was had: the map takes the key as soon as it is handed over.
    DataManager::setCurrentGiftDate();
    game().wait(1);
    game().keyBack();
    EXPECT_EQ(javaCalls(BACK_KEY_CODE).size(), 1u);
    EXPECT_EQ(game().sceneNumber(), 13);

    ASSERT_GE(tapPlay(), 0);
    ASSERT_GE(tapSkip(), 0);
    ASSERT_TRUE(waitForHandOver());
    double handedOver = game().seconds();
    game().wait(0.9);
    game().keyBack();
    EXPECT_TRUE(javaCalls(BACK_KEY_CODE, handedOver).empty());
    ASSERT_TRUE(waitForLoadingTo(13));
    EXPECT_FALSE(welcome()->isHandedOver()) << "a new welcome scene";
}

// The play-button interstitial after a skipped intro, by store channel; the full intro's test
// has one that ran to its end. The first play ever never shows one, so the store says a play
// came before.
TEST_F(WelcomeScene, SkippedIntroIsFollowedByTheInterstitialExceptOnTwoChannels) {
    struct Case {
        const char* channel;
        bool interstitial;
    };
    for (const Case& c : {Case{"GOOGLE_PLAY", false}, Case{"Oppo", false}, Case{"YunOS", true}}) {
        SCOPED_TRACE(c.channel);
        java().setAnswer(STORE_NAME, c.channel);
        ASSERT_TRUE(startToWelcome());
        pl::UserDefault::getInstance().setBoolForKey("isFirstPlay", false);
        double played = tapPlay();
        ASSERT_GE(played, 0);
        ASSERT_GE(tapSkip(), 0);
        ASSERT_TRUE(waitForHandOver());
        EXPECT_EQ(javaCalls(INTERSTITIAL, played).size(), c.interstitial ? 1u : 0u);
        endRun();
    }
}

// The scene is built in one frame with its whole map, so going to it through the loading scene
// loads the map's layout and the mascot first.
class WelcomeResources : public StageTest {};

TEST_F(WelcomeResources, LoadingTheWelcomeSceneLoadsWhatItsMapBuilds) {
    ASSERT_TRUE(startStage([](pl::Scene*) {}, &StageApp::sceneNumber));
    int started = 0;
    pl::EventDispatcher* events = pl::Director::getInstance().getEventDispatcher();
    pl::EventListenerCustom* counter = events->addCustomEventListener(
        KXLayerJsonPreload::START_EVENT, [&started](pl::EventCustom*) { ++started; });
    P013::asyncLoadSceneResource();
    events->removeEventListener(counter);
    EXPECT_EQ(started, 3);
    ASSERT_TRUE(runner->waitUntil("the preloads", [] {
        return KXLayerJsonPreload::getInstance()->getUnfinishedPreloadCount() == 0;
    }));
    pl::TextureCache& textures = pl::TextureCache::getInstance();
    EXPECT_NE(textures.getTextureForKey("game/01_common/welcome/bg_gray.png"), nullptr);
    EXPECT_NE(textures.getTextureForKey("game/02_main/bg.png"), nullptr);
    EXPECT_NE(KXSkeletonDataCache::getInstance()->getSkeletonData("game/skeleton/p001/posy.json"),
              nullptr);
}

} // namespace
