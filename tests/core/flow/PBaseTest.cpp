/*
 * Starts a scene under a chosen game number and checks the behaviour it shares with other scenes:
 * common buttons, leaving by home or the back key, background music, locking, the popup menu,
 * voice prompts and the opening dialogue. A test starts the scene, acts on it by direct calls,
 * taps or the back key, then advances the stepped clock and reads the result from node state,
 * sounds played, log lines or calls to the Java side. Waits are chosen to fall on either side of a
 * moment when something should change, so the durations belong to the checks. Tests that loop over
 * scene numbers or channels start a new scene for each case.
 */
#include "core/flow/PBase.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Common.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVPopupMenu.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "platform/engine/Actions.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ModelConfig.h"
#include "tables/SoundTemplate.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Store-channel and more-games answers of the Java side.

// Places of the common buttons on the 1363 x 768 screen.
const pl::Vec2 LEFT_PLACE(60, 708);
// The outer place is 60 units from the right edge (1363 - 60 = 1303), as the left one is from the
// left edge; the inner place lies 120 units further in.
const pl::Vec2 RIGHT_OUTER_PLACE(1303, 708);
const pl::Vec2 RIGHT_INNER_PLACE(1183, 708);

// Gives the tests a scene by number; the other fields of the setup keep their defaults unless a
// test fills in a TestSceneSetup itself.
class PBaseScene : public BaseSceneRun {
protected:
    BaseTestScene* start(int number = 5) {
        TestSceneSetup setup;
        setup.number = GameNumber(number);
        return startScene(setup);
    }
    // y grows upwards and the screen is 768 high, so a larger y puts the button's position beyond
    // the top edge.
    static bool isOutAbove(pl::Node* button) { return worldPosition(button).y > 768; }
};

// Half a unit of slack per axis absorbs rounding in the moves. Both axes are checked without
// stopping, so a failure shows whether one or both are off.
void expectNear(const pl::Vec2& actual, const pl::Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
}

TEST_F(PBaseScene, CommonButtonsWaitAboveTheScreenAndFlyInToTheirPlaces) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    for (KXButton* button :
         {scene->homeButton, scene->backButton, scene->nextButton, scene->cameraButton}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getUserString(), PBase::BUTTON_HIDDEN);
        EXPECT_TRUE(isOutAbove(button));
    }
    // The next button is switched invisible as well as parked; hiding it later has to bring back
    // this same state.
    EXPECT_FALSE(scene->nextButton->isVisible());
    // The second argument counts places from the screen edge inwards, starting at 1.
    expectNear(scene->getButtonPosition(true, 1), LEFT_PLACE, "left");
    expectNear(scene->getButtonPosition(false, 1), RIGHT_OUTER_PLACE, "right, outermost");
    expectNear(scene->getButtonPosition(false, 2), RIGHT_INNER_PLACE, "right, second");

    scene->showCommonButton(scene->homeButton, 0, eButtonActionTypeFlyIn);
    scene->showCommonButton(scene->cameraButton, 0, eButtonActionTypeFlyIn);
    // The two waits look at the flight midway, at 0.25 s, and after its end, at 0.55 s. Taps must
    // stay off until the button has landed.
    game().wait(0.25);
    EXPECT_FALSE(scene->homeButton->isEnabled()) << "no taps on the way in";
    game().wait(0.3);
    expectNear(worldPosition(scene->homeButton), LEFT_PLACE, "home");
    expectNear(worldPosition(scene->cameraButton), RIGHT_OUTER_PLACE, "camera");
    for (KXButton* button : {scene->homeButton, scene->cameraButton}) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->getUserString(), PBase::BUTTON_SHOWN);
        // Rotation and opacity are checked too, because an entry that left either one changed
        // would still pass the position check.
        EXPECT_FLOAT_EQ(button->getRotation(), 0);
        EXPECT_EQ(button->getOpacity(), 255);
    }
    EXPECT_TRUE(isOutAbove(scene->backButton));
    EXPECT_TRUE(screenshot("base_common_buttons"));
}

TEST_F(PBaseScene, NextButtonPushesTheCameraInwardsAndHidingItBringsTheCameraBack) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    scene->showCommonButton(scene->cameraButton, 0, eButtonActionTypeJump);
    game().step(2);
    scene->showCommonButton(scene->nextButton, 0, eButtonActionTypeFlyIn);
    // At 0.15 s the camera must be between 1193 and 1303 - 10 = 1293, which shows that it slides
    // inwards and does not jump to the inner place.
    game().wait(0.15);
    float halfway = worldPosition(scene->cameraButton).x;
    EXPECT_LT(halfway, RIGHT_OUTER_PLACE.x - 10);
    EXPECT_GT(halfway, RIGHT_INNER_PLACE.x + 10);
    game().wait(0.2);
    expectNear(worldPosition(scene->cameraButton), RIGHT_INNER_PLACE, "camera beside next");
    // The camera has settled by 0.35 s and the next button by 0.55 s, both counted from the same
    // show call.
    game().wait(0.2);
    expectNear(worldPosition(scene->nextButton), RIGHT_OUTER_PLACE, "next");
    EXPECT_TRUE(scene->nextButton->isEnabled());
    EXPECT_TRUE(scene->cameraButton->isEnabled());
    EXPECT_TRUE(screenshot("base_next_and_camera"));

    scene->hideCommonButton(scene->nextButton, 0, true);
    // Looks inside the 0.2 s pause before the camera moves back. The next button already refuses
    // taps by then, although it may still be on its way out.
    game().wait(0.15);
    expectNear(worldPosition(scene->cameraButton), RIGHT_INNER_PLACE, "camera waits 0.2 s");
    EXPECT_FALSE(scene->nextButton->isEnabled());
    game().wait(0.4);
    expectNear(worldPosition(scene->cameraButton), RIGHT_OUTER_PLACE, "camera back outside");
    EXPECT_FALSE(scene->nextButton->isVisible());
}

TEST_F(PBaseScene, AShowDuringTheHideDelayKeepsTheButtonIn) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    KXButton* home = scene->homeButton;
    scene->showCommonButton(home, 0, eButtonActionTypeJump);
    game().step(2);
    scene->hideCommonButton(home, 1.0f, true);
    // The show comes 0.3 s into a hide delay of 1 s. The wait after it runs to 1.8 s, beyond the
    // moment the hide was due, so a hide that was still pending would take the button away and
    // fail the checks.
    game().wait(0.3);
    scene->showCommonButton(home, 0, eButtonActionTypeFadeIn);
    game().wait(1.5);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(home->isEnabled());
    EXPECT_EQ(home->getOpacity(), 255);
    EXPECT_EQ(home->getUserString(), PBase::BUTTON_SHOWN);
    expectNear(worldPosition(home), LEFT_PLACE, "home");
}

TEST_F(PBaseScene, ShowingAButtonThatIsInOnlyMakesItVisibleAndHidingOneThatIsOutDoesNothing) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    KXButton* home = scene->homeButton;
    scene->showCommonButton(home, 0, eButtonActionTypeFadeIn);
    game().wait(0.6);
    // Changes the visible flag directly, without hideCommonButton, so the button still counts as
    // shown. The next show call then has to restore the flag and leave the place alone.
    home->setVisible(false);
    scene->showCommonButton(home, 0, eButtonActionTypeFlyIn);
    EXPECT_TRUE(home->isVisible());
    // Read before the clock moves on: an entry started by the second show would still be found
    // here under its tag.
    EXPECT_EQ(home->getActionByTag(PBase::TAG_BUTTON_ACTION), nullptr) << "no second entry";
    expectNear(worldPosition(home), LEFT_PLACE, "home stays");

    KXButton* back = scene->backButton;
    pl::Vec2 parked = worldPosition(back);
    scene->hideCommonButton(back, 0, true);
    EXPECT_EQ(back->getActionByTag(PBase::TAG_BUTTON_ACTION), nullptr);
    game().wait(0.3);
    expectNear(worldPosition(back), parked, "back stays parked");
    // A button parked outside keeps its visible flag when it is hidden again; a hide that ran its
    // full course would be seen here or in the position.
    EXPECT_TRUE(back->isVisible());
}

TEST_F(PBaseScene, AJumpPlacesTheButtonAtOnceAtTheEndOfItsDelay) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    scene->showCommonButton(scene->homeButton, 0.5f, eButtonActionTypeJump);
    // With a delay of 0.5 s, the checks at 0.45 s and 0.55 s allow the jump a window of a tenth of
    // a second and no visible flight between.
    game().wait(0.45);
    EXPECT_TRUE(isOutAbove(scene->homeButton));
    game().wait(0.1);
    expectNear(worldPosition(scene->homeButton), LEFT_PLACE, "home");
    EXPECT_TRUE(scene->homeButton->isEnabled());
}

TEST_F(PBaseScene, TheNextButtonsClickReachesTheScene) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    scene->showCommonButton(scene->nextButton, 0, eButtonActionTypeJump);
    game().step(2);
    tapNode(scene->nextButton);
    EXPECT_EQ(scene->nextClicks, 1);
    scene->showCommonButton(scene->backButton, 0, eButtonActionTypeJump);
    // The second button gets its own frames after its jump, since a tap before it is in place
    // would miss it.
    game().step(2);
    tapNode(scene->backButton);
    EXPECT_EQ(scene->backClicks, 1);
}

TEST_F(PBaseScene, HomeTakesTheChildToTheMainMap) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    scene->showCommonButton(scene->homeButton, 0, eButtonActionTypeJump);
    game().step(2);
    // Taken before the tap, so that heardSince counts the click sound and leaves out earlier ones.
    double tapped = game().seconds();
    tapNode(scene->homeButton);
    game().wait(0.1);
    EXPECT_TRUE(heardSince("Common:button", tapped));
    EXPECT_FALSE(scene->isEnabled()) << "the scene takes no more taps";
    EXPECT_TRUE(waitForLoadingTo(GameNumber(14)));
}

struct BackKeyCase {
    int number;
    // The scene the back key leaves for; 0 when it stays.
    int leavesFor;
};

TEST_F(PBaseScene, TheBackKeyLeavesByTheScenesNumber) {
    // The cases follow the way out step by step: 17 leaves for 14, 14 leaves for 13, and 13 has
    // nowhere further to go and stays.
    for (BackKeyCase key : {BackKeyCase{17, 14}, BackKeyCase{14, 13}, BackKeyCase{13, 0}}) {
        SCOPED_TRACE("scene " + std::to_string(key.number));
        BaseTestScene* scene = start(key.number);
        ASSERT_NE(scene, nullptr);
        game().keyBack();
        if (key.leavesFor) {
            EXPECT_FALSE(scene->isEnabled());
            EXPECT_TRUE(waitForLoadingTo(GameNumber(key.leavesFor)));
            EXPECT_TRUE(callsWithCode(16).empty());
        } else {
            game().wait(1);
            EXPECT_EQ(game().sceneNumber(), 13);
            // Staying must send exactly one call with code 16 to the Java side, while the leaving
            // cases above must send none.
            EXPECT_EQ(callsWithCode(16).size(), 1u);
            EXPECT_EQ(callsWithCode(16).front().text, "");
            EXPECT_TRUE(game().waitForLog("clicked vm Back close dialog..."));
        }
    }
}

struct MusicCase {
    int number;
    const char* key;
};

TEST_F(PBaseScene, TheBackgroundMusicFollowsTheScenesNumber) {
    for (MusicCase music :
         {MusicCase{21, "BGM:001"}, MusicCase{5, "BGM:002"}, MusicCase{18, "BGM:004"},
          MusicCase{14, "BGM:005"}, MusicCase{22, "BGM:003"}}) {
        SCOPED_TRACE("scene " + std::to_string(music.number));
        ASSERT_NE(start(music.number), nullptr);
        // The sound table turns the key into a file path, so the expectation follows the table and
        // not a file name written here.
        std::string file = Common::sound.getSoundFilePath(music.key, nullptr);
        ASSERT_FALSE(file.empty());
        // The framework plays the music as a looped sound of its own.
        int tracks = 0;
        for (const SoundPlayed& sound : game().soundsPlayed()) {
            // rfind with position 0 can match at the start of the name alone, which makes this a
            // prefix test. Other sounds of the scene's start are passed over.
            if (sound.file.rfind("sound/BGM_", 0) == 0) {
                ++tracks;
                EXPECT_EQ(sound.file, file);
                EXPECT_TRUE(sound.loop);
            }
        }
        // One track exactly: zero would mean silence, and two would mean that the music was
        // started twice.
        EXPECT_EQ(tracks, 1);
    }
}

TEST_F(PBaseScene, LeavingRecordsTheRoomOfTheScenesStarsAsTheLastGame) {
    // The scene runs as 21 but its stars belong to 9. With two different numbers the test can tell
    // which one is recorded on leaving: 9 is expected.
    TestSceneSetup spaSecondStep;
    spaSecondStep.number = GameNumber(21);
    spaSecondStep.starNumber = GameNumber(9);
    BaseTestScene* scene = startScene(spaSecondStep);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(PBase::sGetLastGame(), GameNumber(13)) << "at start";
    game().keyBack();
    // The record is read after the loading has begun, and the ASSERT stops the test if the scene
    // never leaves.
    ASSERT_TRUE(waitForLoadingTo(GameNumber(14)));
    EXPECT_EQ(PBase::sGetLastGame(), GameNumber(9));
}

TEST_F(PBaseScene, UnlockingTheSceneLeavesAloneWhatWasOffOnPurpose) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    KXLayerJson* layout = scene->getSceneLayout();
    ASSERT_NE(layout, nullptr);
    int bedTaps = 0;
    int sofaTaps = 0;
    KXSprite* bed = layout->getSubSprite("bed");
    KXSprite* sofa = layout->getSubSprite("sofa");
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(sofa, nullptr);
    bed->setOnClick([&bedTaps](pl::Node*, KXTouchEvent*) { ++bedTaps; });
    sofa->setOnClick([&sofaTaps](pl::Node*, KXTouchEvent*) { ++sofaTaps; });
    // Switched off before the scene is locked. The lock and unlock below must bring back the sofa,
    // which was on, and leave the bed off.
    bed->setEnabled(false, true);

    scene->setEnabled(false, true);
    EXPECT_FALSE(sofa->isEnabled());
    // A dialog made during the lock keeps its content off until it is shown.
    KXLayerJson* tip = KXLayerJson::create("game/json/showtips.json");
    OVModalDialog* dialog = OVModalDialog::create(tip, false);
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog, 9010);
    scene->setEnabled(true, true);

    EXPECT_TRUE(scene->isEnabled());
    EXPECT_TRUE(sofa->isEnabled());
    EXPECT_FALSE(bed->isEnabled());
    EXPECT_FALSE(scene->snapshotLayer->isEnabled()) << "the snapshot layer is off until shown";
    EXPECT_FALSE(tip->isEnabled());
    // Real taps back up the flags: the sofa's handler has to run once and the bed's not at all.
    tapNode(sofa);
    tapNode(bed);
    EXPECT_EQ(sofaTaps, 1);
    EXPECT_EQ(bedTaps, 0);
}

// What a store channel should give: whether the menu offers the items with tag 111 (rateItem) and
// tag 125 (moreGames).
struct MenuCase {
    const char* channel;
    bool moreGames;
    bool rateItem;
};

TEST_F(PBaseScene, ThePopupMenuOfTheMainMapHasTheItemsOfTheStoreChannel) {
    for (MenuCase menu :
         {MenuCase{"GOOGLE_PLAY", true, true}, MenuCase{"Tessaro_InTouch", true, false},
          MenuCase{"AIYOUXI", false, false}, MenuCase{"Oppo", false, true}}) {
        SCOPED_TRACE(menu.channel);
        // Both answers are in place before the scene starts, because the menu is inspected
        // straight after start with no further frames.
        nextRunJava().setAnswer(KXJavaAction::STORE_NAME, menu.channel);
        java().setAnswer(KXJavaAction::MORE_GAME_ENABLED, menu.moreGames ? "" : "0");
        BaseTestScene* scene = start(14);
        ASSERT_NE(scene, nullptr);
        OVPopupMenu* popup = scene->popupMenu;
        ASSERT_NE(popup, nullptr);
        // These five buttons are expected under all four channels; the two checked below depend on
        // the case.
        for (int tag : {3101, 3105, 3102, 109, 114}) {
            EXPECT_NE(popup->getButtonByTag(tag), nullptr) << tag;
        }
        EXPECT_EQ(popup->getButtonByTag(111) != nullptr, menu.rateItem);
        EXPECT_EQ(popup->getButtonByTag(125) != nullptr, menu.moreGames);
        EXPECT_EQ(popup->getHorizontalButtonCount(), 2);
        // The bool adds 0 or 1 to the rows. GOOGLE_PLAY gives 3 + 1 = 4, Tessaro_InTouch 2 + 1 =
        // 3, AIYOUXI 2 + 0 = 2 and Oppo 3 + 0 = 3.
        EXPECT_EQ(popup->getVerticalButtonCount(), (menu.rateItem ? 3 : 2) + menu.moreGames);
        // 1303 + 250 = 1553, which is 190 units past the screen width of 1363.
        expectNear(worldPosition(popup->getButtonByTag(3101)), RIGHT_OUTER_PLACE + pl::Vec2(250, 0),
                   "parked beyond the right edge");
    }
}

TEST_F(PBaseScene, ThePopupMenusHomeItemGoesToTheWelcomeScene) {
    BaseTestScene* scene = start(14);
    ASSERT_NE(scene, nullptr);
    OVPopupMenu* popup = scene->popupMenu;
    ASSERT_NE(popup, nullptr);
    // The menu starts parked beyond the right edge, so the test slides it to its saved position
    // itself. The 0.3 s wait outlasts the 0.2 s move, and the button can then be tapped.
    popup->runAction(pl::MoveTo::create(0.2f, popup->getSavedPosition()));
    game().wait(0.3);
    double opened = game().seconds();
    // Two taps are needed: the first, on 3101, opens the menu, and the second, on 3105, leaves the
    // scene.
    tapNode(popup->getButtonByTag(3101));
    game().wait(0.5);
    EXPECT_TRUE(heardSince("Common:button", opened));
    EXPECT_TRUE(popup->isOpened());
    EXPECT_TRUE(screenshot("base_popup_menu"));
    tapNode(popup->getButtonByTag(3105));
    EXPECT_FALSE(scene->isEnabled());
    EXPECT_TRUE(waitForLoadingTo(GameNumber(13)));
}

TEST_F(PBaseScene, TheForParentsButtonComesInUnlessTheChannelHidesIt) {
    BaseTestScene* scene = start(13);
    ASSERT_NE(scene, nullptr);
    scene->showForParents();
    KXButton* parents = scene->forParentsButton;
    ASSERT_NE(parents, nullptr);
    EXPECT_TRUE(isOutAbove(parents));
    game().wait(1.05);
    // The expected x is half the button's own width plus 15, so it follows the picture: a width of
    // 100 would give 65.
    expectNear(worldPosition(parents), pl::Vec2(15 + parents->getContentSize().width / 2, 708),
               "for parents");
    tapNode(parents);
    EXPECT_EQ(callsContaining(Common::getAppSetting("FOR_PARENTS_URL")).size(), 1u);

    nextRunJava().setAnswer(KXJavaAction::STORE_NAME, "AIYOUXI");
    // A second start is needed for the channel's answer to count. The pointer is taken anew, as
    // the earlier scene belongs to the run before.
    scene = start(13);
    ASSERT_NE(scene, nullptr);
    scene->showForParents();
    game().wait(1.05);
    EXPECT_FALSE(scene->forParentsButton->isVisible());
    EXPECT_EQ(scene->forParentsButton->getOpacity(), 0);
}

TEST_F(PBaseScene, AButtonWhosePictureIsMissingIsNotMade) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    // The expected line is announced before the call that writes it.
    expectLog("no button picture button/missing.png");
    EXPECT_EQ(scene->createButton("button/missing.png", true, 2), nullptr);
    // createButton can return null, as just shown, so showing and hiding must accept a null button
    // without a crash.
    scene->showCommonButton(nullptr, 0, eButtonActionTypeFlyIn);
    scene->hideCommonButton(nullptr, 0, true);
    allowLog("button/missing.png");
}

TEST_F(PBaseScene, ARepeatingVoicePromptComesAfterItsDelayAndThenEveryIntervalUntilOff) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    std::string voice = Common::sound.getSoundFilePath("Common:047", nullptr);
    // Counts the plays of this voice since the run's sound list began. The checks below therefore
    // compare running totals, not plays per wait.
    auto heardTimes = [this, &voice] {
        int times = 0;
        for (const SoundPlayed& sound : game().soundsPlayed()) {
            times += sound.file == voice ? 1 : 0;
        }
        return times;
    };
    scene->setIsRepeatTipVoice("Common:047", true, 0.5f, 2);
    game().wait(0.4);
    EXPECT_EQ(heardTimes(), 0);
    game().wait(0.2);
    EXPECT_EQ(heardTimes(), 1);
    // Now 2.2 s after the call, and the second play is already due. The first came no earlier than
    // 0.4 s, so an interval of 2 s counted from it would end at 2.4 s or later; the times expected
    // here fit intervals counted from the call.
    game().wait(1.6);
    EXPECT_EQ(heardTimes(), 2);
    game().wait(2);
    EXPECT_EQ(heardTimes(), 3);
    scene->setIsRepeatTipVoice("Common:047", false, 0, 0);
    // Longer than two intervals of 2 s, so a repeat that survived the switch-off would raise the
    // total.
    game().wait(4.5);
    EXPECT_EQ(heardTimes(), 3);
}

TEST_F(PBaseScene, TheActivityStartsAtOnceWhenItsGameHasNoDialogue) {
    BaseTestScene* scene = start(1);
    ASSERT_NE(scene, nullptr);
    int started = 0;
    expectLog("no dialogue row");
    scene->showNpcTalking([&started] { ++started; });
    // Checked with no wait in between: without a dialogue the callback has to run inside
    // showNpcTalking itself.
    EXPECT_EQ(started, 1);
}

TEST_F(PBaseScene, TheOpeningDialogueEndsInTheActivityWithTheBanner) {
    // This table is reached through the class and not through a scene, so entries from earlier
    // runs could otherwise affect which dialogue comes.
    NpcTalking::talkIndexes.clear();
    BaseTestScene* scene = start(5);
    ASSERT_NE(scene, nullptr);
    int started = 0;
    scene->showNpcTalking([&started] { ++started; });
    game().wait(1.5);
    NpcTalking* talk = nullptr;
    // The scene offers the test no pointer to the dialogue, so it is searched for among the
    // children by type; the first match is kept.
    for (pl::Node* child : scene->getChildren()) {
        talk = talk ? talk : dynamic_cast<NpcTalking*>(child);
    }
    ASSERT_NE(talk, nullptr) << "the dialogue shows over the scene";
    EXPECT_EQ(started, 0);
    // Calls holding this id may have been made before, so the check compares with the number just
    // before the skip and expects one more.
    std::size_t bannersBefore = callsContaining(Common::getAppSetting("GOOGLE_ADS_ID")).size();
    tapNode(talk->skipButton);
    ASSERT_TRUE(game().waitUntil(
        "the dialogue's end", [&started] { return started == 1; }, 2));
    EXPECT_EQ(callsContaining(Common::getAppSetting("GOOGLE_ADS_ID")).size(), bannersBefore + 1)
        << "the banner comes with the activity";
}

TEST_F(PBaseScene, TheDialogueSkeletonsLoadInTheBackground) {
    ASSERT_NE(start(5), nullptr);
    PBase::preloadNPCTalkingSkeletonResource(GameNumber(5));
    const AnimeTemplate* talk =
        ConfigDataTemplate<AnimeTemplate>::Tem(NpcTalking::getConfigKey(GameNumber(5)));
    ASSERT_NE(talk, nullptr);
    // A dialogue needs two figures: the fixed model posy and the guest named in the game's own
    // table row.
    for (const std::string& key : {std::string("posy"), talk->guestModel}) {
        const ModelConfig* model = ConfigDataTemplate<ModelConfig>::Tem(key);
        ASSERT_NE(model, nullptr) << key;
        std::string json = model->skeletonFile + ".json";
        // The cache gives null until the background load is done, and the clock is stepped until
        // it gives data, for at most 3 s per skeleton. The .json name is the key the cache is
        // asked with.
        EXPECT_TRUE(game().waitUntil(
            json,
            [&json] { return KXSkeletonDataCache::getInstance()->getSkeletonData(json.c_str()); },
            3));
    }
}

} // namespace
