/*
 * Plays a room activity's opening dialogue in a running game and checks what is heard, shown and
 * called back. SetUp registers a function that fills the scene, starts the runner and waits for
 * scene 1, so the overlay exists before a test body runs. The tests then move time on with the
 * runner's waits, tap the overlay's buttons and read the end counter. The scene is filled by a
 * lambda without captures, which is why the overlay and the counter are static and are reset for
 * each test.
 */
#include "core/components/NpcTalking.h"

#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/widgets/KXButton.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tests/core/flow/LoadingFixture.h"
#include "tests/core/support/StageApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The room decoration's layout as an activity shows it, and its opening dialogue ("P005_2") over
// it, in a scene the game runner starts and steps as the glue does.
class NpcTalkingScene : public testing::Test {
protected:
    void SetUp() override {
        StandInScenes::reset();
        overlay = nullptr;
        ended = 0;
        StageApp::fill() = [](pl::Scene* scene) {
            // The index is set before show() reads it, so the dialogue is P005_2, the same row
            // that is looked up below.
            NpcTalking::talkIndexes["P005"] = 2;
            KXLayerJson* activity = KXLayerJson::create("game/json/p005_room.json");
            activity->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
            activity->setIgnoreAnchorPointForPosition(false);
            activity->setPosition(1363 / 2.0f, 768 / 2.0f);
            scene->addChild(activity);
            overlay = NpcTalking::show(activity, GameNumber(5), [] { ++ended; });
        };
        RunnerOptions options;
        options.appInit = &StageApp::create;
        options.sceneNumber = &StageApp::sceneNumber;
        runner = std::make_unique<GameRunner>(options);
        runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        // A fatal failure here keeps the test body from running, so the tests can use the overlay
        // and the row without checking them again.
        ASSERT_TRUE(runner->start());
        ASSERT_TRUE(runner->waitForScene(1));
        ASSERT_NE(overlay, nullptr);
        row = ConfigDataTemplate<AnimeTemplate>::Tem("P005_2");
        ASSERT_NE(row, nullptr);
    }
    void TearDown() override {
        // The runner goes first, so it is no longer stepping a scene when the fill function is
        // cleared.
        runner.reset();
        StageApp::fill() = nullptr;
        StandInScenes::reset();
    }

    static std::string screenPath(const std::string& name) {
        std::filesystem::create_directories(std::string(GAME_BINARY_DIR) + "/core_screens");
        return std::string(GAME_BINARY_DIR) + "/core_screens/" + name + ".png";
    }
    void tap(pl::Node* node) {
        // A node's position is given in its parent's space, so the parent does the conversion to
        // the world point.
        runner->tap(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    // Whether the sound file the key plays started (the row's voices have one file each).
    bool heardKey(const std::string& key) const {
        std::string file = Common::sound.getSoundFilePath(key, nullptr);
        // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole string is kept.
        // An empty name counts as not heard.
        std::string name = file.substr(file.find_last_of('/') + 1);
        return !name.empty() && runner->heard(name);
    }

    static NpcTalking* overlay;
    static int ended;
    std::unique_ptr<GameRunner> runner;
    const AnimeTemplate* row = nullptr;
};

NpcTalking* NpcTalkingScene::overlay = nullptr;
int NpcTalkingScene::ended = 0;

TEST_F(NpcTalkingScene, ChildHearsBothLinesAndThenPlays) {
    runner->wait(1.3);
    bool mascotFirst = row->mascotFirst;
    EXPECT_TRUE(heardKey(mascotFirst ? row->mascotVoice : row->guestVoice));
    EXPECT_FALSE(heardKey(mascotFirst ? row->guestVoice : row->mascotVoice));
    runner->screenshot(screenPath("scene_dialogue_first_line"));
    // The row decides who speaks first, so the wait is the length of whichever line came first,
    // plus a second for the change of speaker.
    runner->wait((mascotFirst ? row->mascotSeconds : row->guestSeconds) + 1);
    EXPECT_TRUE(heardKey(mascotFirst ? row->guestVoice : row->mascotVoice));
    runner->screenshot(screenPath("scene_dialogue_second_line"));
    EXPECT_EQ(ended, 0);
    // The callback comes only after the second line has run out and the overlay has faded, hence
    // the extra 0.7 s.
    runner->wait((mascotFirst ? row->guestSeconds : row->mascotSeconds) + 0.7);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(runner->findNode("nameorvane"), nullptr) << "the overlay is gone";
    runner->screenshot(screenPath("scene_dialogue_over"));
}

TEST_F(NpcTalkingScene, HomeGoesToTheMainMapWithoutStartingTheActivity) {
    StandInScenes::registerWhereMissing(GameNumber(14));
    runner->wait(1.5);
    tap(overlay->homeButton);
    EXPECT_TRUE(runner->heard("button.mp3"));
    // Whatever scene this program has under 14 stands for the main map.
    ASSERT_TRUE(runner->waitUntil("the main map shows", [this] {
        return !Loading::s_isLoading && StageApp::sceneNumber() != 1 &&
               runner->findNode("nameorvane") == nullptr;
    }));
    EXPECT_EQ(ended, 0) << "the activity does not start";
    runner->screenshot(screenPath("scene_dialogue_home"));
}

TEST_F(NpcTalkingScene, SkipEndsTheDialogueAndTheActivityStarts) {
    runner->wait(1.5);
    tap(overlay->skipButton);
    EXPECT_TRUE(runner->heard("button.mp3"));
    runner->wait(0.7);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(runner->findNode("nameguest"), nullptr);
    // Waits for as long as the first line would have lasted, since skipping must also cancel what
    // was due after it.
    runner->wait(row->mascotFirst ? row->mascotSeconds : row->guestSeconds);
    EXPECT_FALSE(heardKey(row->mascotFirst ? row->guestVoice : row->mascotVoice))
        << "the second line never comes";
}

} // namespace
