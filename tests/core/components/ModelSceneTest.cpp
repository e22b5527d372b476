/*
 * Plays characters inside a whole game run by GameRunner, with taps, sounds, written files and
 * screenshots taken from the runner. SetUp installs the function that fills the stage, and launch
 * starts the game; calling launch again restarts it in the same folder, which is how saved outfits
 * are tested. The character helper looks models up by name in the current game, so they have to be
 * fetched anew after each launch. Clothes are judged by screenshot pixels, animations by the name
 * playing once some game time has passed.
 */
#include "core/components/Model.h"

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "tests/core/support/StageApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The mascot, a guest and a pet standing in a scene the game runner starts and steps as the
// glue does; screenshots go to <build>/core_screens/.
class ModelScene : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be an array that can be
        // changed and not a pointer to a literal.
        char pattern[] = "/tmp/core-scene-XXXXXX";
        folder = mkdtemp(pattern);
        // Set before launch, since it fills the scene the game starts with. It loads saved
        // outfits, so a second launch shows what the first one wrote.
        StageApp::fill() = [](pl::Scene* scene) {
            const std::pair<const char*, float> cast[] = {
                {"posy", 300}, {"fguest_c", 700}, {"cat", 1100}};
            for (const auto& [key, x] : cast) {
                Model* model = Model::create(nullptr, key, true);
                model->setName(key);
                model->setPosition(x, 20);
                scene->addChild(model);
            }
        };
    }
    void TearDown() override {
        // The game goes first, so it is no longer running when its stage function and its folder
        // are taken away.
        runner.reset();
        StageApp::fill() = nullptr;
        fs::remove_all(folder);
    }

    // Starts the game again in the same folder, as a relaunch on the device does.
    GameRunner& launch() {
        // Without this, make_unique would build the second game while the first is still alive,
        // because the assignment destroys the old one only afterwards.
        runner.reset();
        RunnerOptions options;
        options.appInit = &StageApp::create;
        options.sceneNumber = &StageApp::sceneNumber;
        options.folder = folder;
        runner = std::make_unique<GameRunner>(options);
        runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        EXPECT_TRUE(runner->start());
        EXPECT_TRUE(runner->waitForScene(1));
        // The first frame, drawn as the device draws it before the child sees anything.
        runner->step();
        return *runner;
    }
    // Null when no node has that name or when the node is not a Model.
    Model* character(const char* key) { return dynamic_cast<Model*>(runner->findNode(key)); }
    static std::string screenPath(const std::string& name) {
        fs::create_directories(std::string(GAME_BINARY_DIR) + "/core_screens");
        return std::string(GAME_BINARY_DIR) + "/core_screens/" + name + ".png";
    }
    // A screenshot's pixel at a point in design units (one unit per pixel, y up).
    static pl::Color4B shotPixel(const std::string& path, const pl::Vec2& at) {
        auto* image = new pl::Image();
        EXPECT_TRUE(image->initWithImageFile(path, false)) << path;
        // Image rows count from the top and design units from the bottom: in a picture 768 high, y
        // 688 is row 768 - 1 - 688 = 79.
        pl::Color4B colour = image->getPixel(int(at.x), image->getHeight() - 1 - int(at.y));
        image->release();
        return colour;
    }

    std::string folder;
    std::unique_ptr<GameRunner> runner;
};

// Each of red, green and blue may differ by up to 2, so 100 matches 102 but not 103. Alpha is left
// out.
bool sameColour(const pl::Color4B& a, const pl::Color4B& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(ModelScene, DressedCharactersWearTheirOutfitsAfterARelaunch) {
    GameRunner& first = launch();
    Model* posy = character("posy");
    Model* guest = character("fguest_c");
    ASSERT_TRUE(posy && guest);
    // Inside the crown, below its label, where the idle sway keeps it.
    pl::Vec2 crown = posy->skeleton->convertToWorldSpace({0, 688});
    first.screenshot(screenPath("scene_posy_before_dressing"));
    posy->changeDressUp("common_crown", 5, true);
    posy->changeDressUp("common_wings", 2, true);
    guest->changeDressUp("guest_dress", 3, true);
    // One frame has to pass so that the new clothes are drawn before the screenshot.
    first.step();
    bool written = false;
    for (const FileWritten& file : first.filesWritten()) {
        written = written || file.path.find("dress_posy.plist") != std::string::npos;
    }
    EXPECT_TRUE(written) << "the outfit file is written";
    std::string dressed = screenPath("scene_posy_dressed");
    first.screenshot(dressed);
    EXPECT_FALSE(sameColour(shotPixel(screenPath("scene_posy_before_dressing"), crown),
                            shotPixel(dressed, crown)))
        << "the crown shows";

    // This destroys the first game, so first, posy and guest all dangle from here on; the code
    // below goes through runner and fetches the models again.
    launch();
    posy = character("posy");
    guest = character("fguest_c");
    ASSERT_TRUE(posy && guest);
    EXPECT_EQ(posy->getCategorySelectedIndex("common_crown"), 5);
    EXPECT_EQ(posy->getCategorySelectedIndex("common_wings"), 2);
    EXPECT_EQ(guest->getCategorySelectedIndex("guest_dress"), 3);
    std::string relaunched = screenPath("scene_posy_after_relaunch");
    runner->screenshot(relaunched);
    EXPECT_TRUE(sameColour(shotPixel(dressed, crown), shotPixel(relaunched, crown)))
        << "she looks as the child dressed her";
}

TEST_F(ModelScene, TappedCharactersReactWithAnimationAndVoice) {
    GameRunner& game = launch();
    Model* posy = character("posy");
    Model* cat = character("cat");
    for (Model* model : {posy, cat}) {
        model->setClickAnimationFromConfig();
        model->setClickAnimationEnable(true, 0.5f);
    }
    posy->clickVoiceKey = "Common:047";
    // Outlasts the 0.5 s delay given above; a tap before that would find the reactions still
    // switched off.
    game.wait(0.6);
    ASSERT_TRUE(game.tap("posy"));
    EXPECT_NE(posy->skeleton->getPlayingAnimationName(0), "aniIdle");
    EXPECT_TRUE(game.heard("POsy_049.mp3")) << "her tap voice";
    ASSERT_TRUE(game.tap("cat"));
    EXPECT_EQ(cat->skeleton->getPlayingAnimationName(0), "aniHappy") << "the second of the list";
    game.screenshot(screenPath("scene_characters_tapped"));
    game.wait(1.5);
    EXPECT_EQ(cat->skeleton->getPlayingAnimationName(0), "aniIdle");
}

TEST_F(ModelScene, IdleCharactersPlayIdleTimeAnimations) {
    GameRunner& game = launch();
    Model* guest = character("fguest_c");
    guest->setAutoAnimationFromConfig();
    guest->setAutoAnimationEnable(true, 0, 13);
    // The time adds up to 1.7 s with the idle-time animation playing, 2.9 s with the guest back at
    // idle and 10.9 s with no second one, since 13 s have not yet gone by.
    game.wait(1.7);
    EXPECT_NE(guest->skeleton->getPlayingAnimationName(0), "aniIdle");
    game.wait(1.2);
    EXPECT_EQ(guest->skeleton->getPlayingAnimationName(0), "aniIdle");
    game.wait(8);
    EXPECT_EQ(guest->skeleton->getPlayingAnimationName(0), "aniIdle")
        << "the next one waits 13 s after the last";
}

} // namespace
