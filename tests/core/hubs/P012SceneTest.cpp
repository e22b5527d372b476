/*
 * Plays the achievements room in a running game and checks how finished medals are handed out,
 * what a tap on a medal shows and how a contest photo earns one. `openRoom` starts the game,
 * writes the progress, goes through the loading scene and notes when the room's entry ended. The
 * tests then wait for moments counted from that time or from the first hand-out. Their order
 * matters: progress has to be stored before the room opens, as the room decides from it which
 * medals are due.
 */
#include "core/hubs/P012.h"

#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/flow/Loading.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Label.h"
#include "tests/core/hubs/HubRun.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

pl::UserDefault& store() {
    return pl::UserDefault::getInstance();
}

void storeBool(const char* key) {
    // Written out at once, so the flag is in the store before the room is opened.
    store().setBoolForKey(key, true);
    store().flush();
}

// The dress medals count as finished on any store (the free items alone finish them); these
// have been received.
void dressMedalsReceived() {
    // With all three received, no dress medal is due and the room opens without a hand-out.
    storeBool("achievement_hair_receive");
    storeBool("achievement_crown_receive");
    storeBool("achievement_dress_receive");
}

pl::Vec2 centreOf(pl::Node* node) {
    // A bounding box is given in the parent's coordinates, so it is the parent that converts the
    // middle to the world point a tap needs. The node must therefore have a parent.
    pl::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(pl::Vec2(box.getMidX(), box.getMidY()));
}

// The game started as the glue starts it, with the saved progress a test gives it, and the room
// opened from the splash through the loading scene as room 12 of the main map opens it. What a
// child sees is read from the scene; a warning the test did not declare fails it.
class AchievementsRoom : public testing::Test {
protected:
    void TearDown() override {
        // The log lives in the runner, so it is checked before the runner goes. A test that failed
        // before creating one has nothing to check.
        if (runner) {
            logExpectations.verify(runner->log());
        }
        // The room belongs to the scene of the game being ended; the plain pointer would be left
        // dangling.
        room = nullptr;
        runner.reset();
    }

    bool openRoom(const std::function<void()>& progress) {
        RunnerOptions options;
        options.drawFrames = false;
        runner = std::make_unique<GameRunner>(options);
        // Turns problems the runner reports while playing into failures of the running test.
        runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        if (!runner->start()) {
            return false;
        }
        runner->step();
        // Runs after the start, when the store of this game is there, and before the room is
        // loaded, which reads it.
        progress();
        Loading::gotoScene(GameNumber(12), nullptr);
        if (!runner->waitForScene(12, 10)) {
            return false;
        }
        for (pl::Node* child : pl::Director::getInstance().getRunningScene()->getChildren()) {
            // Keeps the first child that is a `P012`; the cast gives null for the others.
            room = room ? room : dynamic_cast<P012*>(child);
        }
        // The room's music starts when its entry has ended.
        return room && runner->waitUntil("the room's entry", [this] {
            // Assigns and tests in one go: `entered` is -1 until the music is heard and then holds
            // the time it started.
            return (entered = heardAt(*runner, "BGM:003", 0)) >= 0;
        });
    }

    KXSprite* sprite(const char* name) const { return room->getSceneLayout()->getSubSprite(name); }
    bool isGrey(pl::Node* node) const {
        auto* sprite = dynamic_cast<KXSprite*>(node);
        // Grey is told by the shader program in use, not by colour. A node that is no sprite
        // counts as not grey.
        return sprite && sprite->getGLProgram() ==
                             pl::GLProgramCache::getInstance().getGLProgram(HVUtils::GRAY_PROGRAM);
    }
    // Runs until `seconds` after the room's entry ended.
    void waitUntilEntryPlus(double seconds) { runner->wait(entered + seconds - runner->seconds()); }
    void tap(pl::Node* node) { runner->tap(centreOf(node)); }
    bool heardSince(const std::string& key, double since) const {
        return heardAt(*runner, key, since) >= 0;
    }

    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
    P012* room = nullptr;
    // Game seconds at the end of the entry, the zero point for the waits that follow.
    double entered = 0;
};

// Two medals are due, hair and star. The hair medal begins 1.5 s after the entry and has 7 s
// reserved, the star medal follows with 4 s, so the room is free again 11 s after the first began.
TEST_F(AchievementsRoom, DueMedalsAreHandedOutInOrderInTheirReservedTimes) {
    ASSERT_TRUE(openRoom([] {
        // The star medal asks for 40, so 45 makes it due. The hair medal is due because its
        // received flag is left unset.
        store().setIntegerForKey("total_stars", 45);
        storeBool("achievement_crown_receive");
        storeBool("achievement_dress_receive");
    }));
    // A medal that is due starts grey and disabled, just like it was before being earned, and gets
    // its colour during the hand-out.
    EXPECT_TRUE(isGrey(sprite("hair_big")));
    EXPECT_FALSE(sprite("hair_big")->isEnabled());
    EXPECT_TRUE(isGrey(sprite("star_big")));
    EXPECT_FALSE(sprite("star_big")->isEnabled());
    EXPECT_TRUE(isGrey(sprite("photo_big"))) << "not finished";
    EXPECT_FALSE(isGrey(sprite("crown_big"))) << "received before";
    // Grey alone does not tell a due medal from an unfinished one; the frame and the icon mark
    // those about to be handed out.
    EXPECT_TRUE(sprite("frame_hair")->isVisible());
    EXPECT_TRUE(sprite("star_icon")->isVisible());
    EXPECT_FALSE(sprite("frame_crown")->isVisible());
    EXPECT_FALSE(sprite("photo_icon")->isVisible()) << "not finished";
    EXPECT_FALSE(room->getMascot()->isVisible());

    waitUntilEntryPlus(1.6);
    // The start of the first hand-out, from which the later moments are counted.
    double hair = heardAt(*runner, "Common:056", entered);
    EXPECT_NEAR(hair - entered, 1.5, 0.05) << "the mascot comes for the hair medal";
    ASSERT_NE(room->getOverlay(), nullptr);
    EXPECT_TRUE(room->getOverlay()->isEnabled());

    // Nothing else takes a finger while the medals are handed out.
    tap(room->homeButton);
    // These taps fall under the enabled overlay. The checks after the wait show that none of them
    // pressed a button or opened the medal dialog.
    tap(sprite("photo_big"));
    tap(room->starBar);
    runner->wait(0.4);
    EXPECT_FALSE(heardSince("Common:button", hair));
    EXPECT_FALSE(room->getMedalDialog()->isShowing());

    // Waits up to a moment counted from `hair`, not for a further span, so time spent in earlier
    // steps does not add up.
    runner->wait(hair + 2.1 - runner->seconds());
    EXPECT_EQ(room->getMascot()->getCategorySelectedIndex("posy_hair"), 12);
    // The medal is stored as received by 2.1 s, well before its picture is checked for colour at
    // 5.8 s. Leaving midway would not hand it out twice.
    EXPECT_TRUE(store().getBoolForKey("achievement_hair_receive", false));
    EXPECT_TRUE(heardSince("P012:001", hair));
    ASSERT_TRUE(runner->screenshot(std::string(GAME_BINARY_DIR) +
                                   "/core_screens/achievements_hair_handout.png"));

    runner->wait(hair + 5.8 - runner->seconds());
    EXPECT_FALSE(isGrey(sprite("hair_big")));
    EXPECT_TRUE(sprite("hair_big")->isEnabled());
    EXPECT_FALSE(sprite("frame_hair")->isVisible());
    EXPECT_FALSE(sprite("hair_icon")->isVisible());
    EXPECT_TRUE(heardSince("Common:012", hair));

    runner->wait(hair + 8.0 - runner->seconds());
    EXPECT_EQ(room->getOverlay()->getOpacity(), 255) << "the room darkened behind the star";
    ASSERT_TRUE(runner->screenshot(std::string(GAME_BINARY_DIR) +
                                   "/core_screens/achievements_star_handout.png"));
    runner->wait(hair + 9.0 - runner->seconds());
    EXPECT_NEAR(heardAt(*runner, "Common:004", hair) - hair, 7 + 1.6, 0.05)
        << "the star medal's slot starts 7 s after the hair medal's";
    // The medal brings 15 stars: 45 + 15 = 60. The total and the label have to agree by now.
    EXPECT_EQ(DataManager::getTotalStars(), 60);
    EXPECT_EQ(room->starBar->getCountLabel()->getString(), "60");
    EXPECT_TRUE(store().getBoolForKey("achievement_star_receive", false));

    // 10.9 s and 11.1 s enclose the end at 7 + 4 = 11 s, so a hand-out that is too short fails as
    // well as one that is too long.
    runner->wait(hair + 10.9 - runner->seconds());
    EXPECT_TRUE(room->isHandingOut());
    runner->wait(0.2);
    EXPECT_FALSE(room->isHandingOut());
    EXPECT_FALSE(room->getOverlay()->isEnabled()) << "11 s after the first hand-out began";
    EXPECT_EQ(room->getOverlay()->getOpacity(), 0);
    EXPECT_FALSE(isGrey(sprite("star_big")));
    // The mascot puts the new hair on without saving it: no dress file may appear in the writable
    // folder.
    EXPECT_FALSE(std::filesystem::exists(pl::FileUtils::getInstance().getWritablePath() +
                                         "dress_posy.plist"))
        << "the reward is worn for show";

    // The photo medal is still unfinished, yet it answers a tap now that the overlay is off.
    tap(sprite("photo_big"));
    runner->wait(0.6);
    EXPECT_TRUE(room->getMedalDialog()->isShowing()) << "the medals take taps again";
}

TEST_F(AchievementsRoom, WithNothingDueTheMedalsShowWhatTheyTake) {
    ASSERT_TRUE(openRoom(dressMedalsReceived));
    waitUntilEntryPlus(1.6);
    ASSERT_NE(room->getOverlay(), nullptr);
    EXPECT_FALSE(room->getOverlay()->isEnabled());
    EXPECT_FALSE(room->isHandingOut());

    // What the dialog shows for a medal: the tip with its button and frame, the star count, and
    // the tip's picture, which is null where no tip is expected.
    struct Case {
        const char* medal;
        bool tip;
        bool progress;
        const char* tipPicture;
    };
    // The star medal is unfinished and counts progress, the photo medal is unfinished without a
    // count, and the hair medal is received, so it shows without a tip.
    const Case cases[] = {
        {"star_big", true, true, "star_tips.png"},
        {"photo_big", true, false, "photo_tips.png"},
        {"hair_big", false, false, nullptr},
    };
    KXLayerJson* layout = room->getSceneLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medal);
        // Taken before the tap so that the dialog's sound from an earlier pass is not counted.
        double tapped = runner->seconds();
        tap(sprite(c.medal));
        runner->wait(0.6);
        ASSERT_TRUE(room->getMedalDialog()->isShown());
        EXPECT_TRUE(heardSince("P012:002", tapped));
        EXPECT_EQ(sprite("get_tip")->isVisible(), c.tip);
        EXPECT_EQ(sprite("cancel")->isVisible(), c.tip);
        EXPECT_EQ(sprite("bgframe")->isVisible(), c.tip);
        EXPECT_EQ(layout->getSubLabel("star_number")->isVisible(), c.progress);
        if (c.tipPicture) {
            // The sprite may name its file with a folder in front, so the ending is compared.
            EXPECT_TRUE(
                KXUtils::endWith(sprite("get_tip")->getSpriteFileName().c_str(), c.tipPicture));
        }
        if (c.progress) {
            // Nothing was added to the star total in this run, hence 0 of the 40 needed.
            EXPECT_EQ(layout->getSubLabel("star_number")->getString(), "(0 / 40)");
            ASSERT_TRUE(runner->screenshot(std::string(GAME_BINARY_DIR) +
                                           "/core_screens/achievements_star_medal.png"));
        }
        // A tap on the dialog's frame or medal leaves it open, one beside it closes it.
        tap(sprite("medal"));
        runner->wait(0.2);
        EXPECT_TRUE(room->getMedalDialog()->isShown());
        // A point near the lower left corner, outside the dialog. The dialog has to be gone before
        // the next pass, or it would lie over the next medal.
        runner->tap(pl::Vec2(60, 60));
        runner->wait(0.8);
        EXPECT_FALSE(room->getMedalDialog()->isShowing());
    }
}

TEST_F(AchievementsRoom, PhotoMedalOfAContestEntryIsHandedOutWhenTheSnapshotCloses) {
    ASSERT_TRUE(openRoom(dressMedalsReceived));
    waitUntilEntryPlus(1.6);
    // Goes the way a child does: camera, contest button, "go". The last tap finishes the photo
    // medal.
    tap(room->cameraButton);
    runner->wait(1);
    EXPECT_FALSE(room->starBar->isVisible()) << "not in the picture";
    // The snapshot's buttons are found by tag, and the ASSERT keeps a missing one from being
    // tapped.
    pl::Node* contest = KXUtils::findChildByTag(room->snapshotLayer, 115);
    ASSERT_NE(contest, nullptr);
    tap(contest);
    runner->wait(0.8);
    ASSERT_TRUE(runner->tap("go"));
    runner->wait(0.8);
    // Finished and received are separate flags. The first is set while the snapshot is open, the
    // second with the hand-out after it closes.
    EXPECT_TRUE(store().getBoolForKey("achievement_photo_finish", false));
    EXPECT_EQ(DataManager::getTotalStars(), 0) << "nothing while the snapshot shows";

    pl::Node* close = KXUtils::findChildByTag(room->snapshotLayer, 3104);
    ASSERT_NE(close, nullptr);
    double closed = runner->seconds();
    tap(close);
    // One frame is enough: closing the snapshot brings the star bar back and starts the hand-out
    // at once.
    runner->step();
    EXPECT_TRUE(room->starBar->isVisible());
    EXPECT_TRUE(room->isHandingOut());
    runner->wait(2.0);
    // The photo medal brings 10 stars, starting from 0.
    EXPECT_EQ(DataManager::getTotalStars(), 10);
    EXPECT_TRUE(store().getBoolForKey("achievement_photo_receive", false));
    EXPECT_TRUE(heardSince("Common:popup", closed));
    // A little over 4 s after the closing the hand-out is over, as there is no second medal in
    // line.
    runner->wait(2.1);
    EXPECT_FALSE(room->isHandingOut());
    EXPECT_FALSE(isGrey(sprite("photo_big")));
}

} // namespace
