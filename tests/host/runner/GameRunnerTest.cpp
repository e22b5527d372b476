/*
 * These tests drive a small test application through the runner: they start it, send touches and
 * keys, let frames pass on a stepped clock, and read back what happened. Results come from the
 * application's journal, the runner's record, the collected failures and the screenshots. The
 * journal and the director are shared by the whole process, so startRunner() clears the journal,
 * and a test that needs a second run ends the first before starting it.
 */
#include "host/runner/GameRunner.h"

#include "core/flow/PBase.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "tests/host/runner/RunnerTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Journal = std::vector<std::string>;

class GameRunnerTest : public testing::Test {
protected:
    // The failure handler writes into the failures member, which is destroyed before the runner
    // member because it is declared after it. Ending the runner here means the handler cannot be
    // called too late.
    void TearDown() override { runner.reset(); }

    static RunnerOptions testOptions() {
        RunnerOptions options;
        options.appInit = &RunnerTestApp::create;
        options.sceneNumber = &RunnerTestApp::sceneNumber;
        return options;
    }
    // Failures are collected instead of printed, so tests can read them.
    GameRunner& startRunner(RunnerOptions options = testOptions()) {
        // The new runner is built before the assignment destroys an old one. A test that starts
        // twice therefore resets the runner in between, so that two never exist together.
        runner = std::make_unique<GameRunner>(std::move(options));
        // Set before start(), so that a failing start is collected too.
        runner->setFailureHandler(
            [this](const std::string& message) { failures.push_back(message); });
        // Not an ASSERT, because those return without a value and this function has to return the
        // runner.
        EXPECT_TRUE(runner->start()) << runner->failure();
        // Drops whatever the start, or an earlier test in this process, has left there.
        RunnerTestApp::journal().clear();
        return *runner;
    }
    static Journal& journal() { return RunnerTestApp::journal(); }
    static std::string readFile(const fs::path& path) {
        // A file that cannot be opened reads as an empty string, so two missing files would
        // compare equal; the callers also check that a picture is really there.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Drags the red square to (700, 200), taps the blue one and takes "shot.png" in `folder`;
    // returns the record.
    std::string dragTapAndShoot(RunnerOptions options, const fs::path& folder) {
        fs::create_directories(folder);
        GameRunner& game = startRunner(std::move(options));
        EXPECT_TRUE(game.drag("red", pl::Vec2(700, 200), 0.3));
        EXPECT_TRUE(game.tap("blue"));
        game.wait(0.2);
        EXPECT_TRUE(game.screenshot((folder / "shot.png").string()));
        // Copied out while the runner still exists, since the record belongs to it.
        std::string record = game.record().text();
        // Ends the run, so the caller can start the next one straight away.
        runner.reset();
        return record;
    }
    static void expectSquaresMoved(const fs::path& shot) {
        auto* image = new pl::Image();
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(image->initWithImageFile(shot.string(), false));
        EXPECT_EQ(image->getWidth(), 1363);
        EXPECT_EQ(image->getHeight(), 768);
        // Rows count from the top: the blue square's centre (1000, 500) is row 268, and the
        // red square dragged to (700, 200) has its centre at row 568.
        auto rgb = [image](int x, int row) {
            // Pixels lie row after row, four bytes each. The blue centre at column 1000, row 268
            // starts at byte (268 * 1363 + 1000) * 4 = 1465136.
            const unsigned char* p = image->getData() + (std::size_t(row) * 1363 + x) * 4;
            return std::vector<int>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(rgb(1000, 268), (std::vector<int>{30, 60, 220}));
        EXPECT_EQ(rgb(700, 568), (std::vector<int>{220, 30, 30}));
        // The red square's centre before the drag: (400, 400) is row 768 - 400 = 368. Finding the
        // grey backdrop there shows that the square has left.
        EXPECT_EQ(rgb(400, 368), (std::vector<int>{90, 90, 90}));
        image->release();
    }

    std::unique_ptr<GameRunner> runner;
    std::vector<std::string> failures;
};

// A scene base answering the number it is given.
class NumberedScene : public PBase {
public:
    static NumberedScene* make(int number) {
        auto* scene = new NumberedScene();
        // The number is in place before the node is finished, so getGameNumber() already gives the
        // right answer by then.
        scene->number = GameNumber(number);
        return static_cast<NumberedScene*>(finishSceneNode(scene, nullptr));
    }
    GameNumber getGameNumber() const override { return number; }

private:
    NumberedScene() = default;
    GameNumber number = GameNumber(0);
};

// Shows scene 7 holding a hidden scene 14, as the welcome scene holds the main map.
class NestedScenesApp : public pl::Application {
public:
    static void create() { new NestedScenesApp(); }
    bool launch() override {
        auto& director = pl::Director::getInstance();
        director.setDesignResolutionSize(pl::Size(1363, 768));
        pl::Scene* scene = pl::Scene::create();
        NumberedScene* outer = NumberedScene::make(7);
        outer->setName("outer");
        NumberedScene* inner = NumberedScene::make(14);
        inner->setName("inner");
        // While it is hidden, the inner scene must not count for the scene number.
        inner->setVisible(false);
        outer->addChild(inner);
        scene->addChild(outer);
        director.runWithScene(scene);
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
};

// A new folder of this test's own: other builds on the machine run the same tests at once.
fs::path freshFolder() {
    char pattern[] = "/tmp/game-runner-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    // An empty path means that no folder could be made. Otherwise the caller owns the folder and
    // removes it at the end of the test.
    return made ? fs::path(made) : fs::path();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(GameRunnerTest, StartsTheApplicationAsTheGlueDoes) {
    GameRunner& game = startRunner();
    std::vector<std::string> steps;
    for (const RunEvent& event : game.record().events()) {
        // The record also holds events of other kinds, such as logs and sounds; the order of the
        // start is told by the steps alone.
        if (event.kind == RunEvent::Kind::Step) {
            steps.push_back(event.text);
        }
    }
    EXPECT_EQ(steps,
              (std::vector<std::string>{"app-init", "context attributes 8 8 8 8 24 8", "launch"}));
    auto& director = pl::Director::getInstance();
    EXPECT_TRUE(director.hasView());
    EXPECT_EQ(director.getViewTitle(), "Posy's Party Night");
    EXPECT_EQ(director.getProjection(), pl::Director::Projection::TwoD);
    EXPECT_EQ(game.sceneNumber(), 1);
    EXPECT_NE(game.application(), nullptr);
}

TEST_F(GameRunnerTest, FramesRunAtTheGamesIntervalOnTheSteppedClock) {
    GameRunner& game = startRunner();
    game.wait(1.5);
    // 1.5 s at 60 frames a second are 90 frames. The second wait adds 1 s at 30 frames a second,
    // which makes 120 in all, so a changed interval counts from the next wait on.
    EXPECT_EQ(game.frames(), 90);
    EXPECT_NEAR(game.seconds(), 1.5, 1e-3);
    pl::Director::getInstance().setAnimationInterval(1.0f / 30);
    game.wait(1.0);
    EXPECT_EQ(game.frames(), 120);
}

TEST_F(GameRunnerTest, TouchesReachTheDispatcherAsTheGlueSendsThem) {
    RunnerOptions options = testOptions();
    options.frameWidth = 682;
    options.frameHeight = 384;
    GameRunner& game = startRunner(options);
    // Half the design size: a window pixel is two design units, and y turns upwards.
    game.sendTouchesPixels(pl::EventTouch::Code::BEGAN, {{0, {100, 100}}});
    // The pixel (300, 50) becomes (600, (384 - 50) * 2) = (600, 668).
    game.sendTouchesPixels(pl::EventTouch::Code::BEGAN, {{1, {300, 50}}});
    // Both fingers move in one call; the journal has an entry for each, in the order given.
    game.sendTouchesPixels(pl::EventTouch::Code::MOVED, {{0, {110, 100}}, {1, {290, 60}}});
    game.sendTouchesPixels(pl::EventTouch::Code::ENDED, {{1, {290, 60}}});
    // Unlike the calls above, touchUp() takes design units, so this is the pixel (110, 100) where
    // finger 0 stopped.
    game.touchUp({220, 568}, 0);
    game.keyBack();
    game.keyMenu();
    EXPECT_EQ(journal(),
              (Journal{"began 0 (200.0, 568.0)", "began 1 (600.0, 668.0)", "moved 0 (220.0, 568.0)",
                       "moved 1 (580.0, 648.0)", "ended 1 (580.0, 648.0)", "ended 0 (220.0, 568.0)",
                       "key 6 down", "key 6 up", "key 18 down", "key 18 up"}));
}

TEST_F(GameRunnerTest, ANamedNodeIsTappedAtItsCentre) {
    GameRunner& game = startRunner();
    ASSERT_TRUE(game.tap("panel/blue"));
    // The panel sits at (800, 100) and the square at (100, 300) in it, 200 wide.
    EXPECT_EQ(journal(), (Journal{"began 0 (1000.0, 500.0)", "ended 0 (1000.0, 500.0)"}));
    // A bare name finds the node at any depth, while a path also demands the parent: there is a
    // blue square, but not under the red one.
    EXPECT_EQ(game.findNode("blue"), game.findNode("panel/blue"));
    EXPECT_EQ(game.findNode("red/blue"), nullptr);
}

TEST_F(GameRunnerTest, ADragMovesEveryFrameFromOneNodeToTheOther) {
    GameRunner& game = startRunner();
    ASSERT_TRUE(game.drag("red", "blue", 0.1));
    // 0.1 s are six frames, one move each, and with the press and the release that makes eight
    // entries.
    ASSERT_EQ(journal().size(), 8u);
    EXPECT_EQ(journal().front(), "began 0 (400.0, 400.0)");
    // The third of six moves is halfway: from (400, 400) towards (1000, 500) that is (700, 450).
    EXPECT_EQ(journal()[3], "moved 0 (700.0, 450.0)");
    EXPECT_EQ(journal().back(), "ended 0 (1000.0, 500.0)");
}

TEST_F(GameRunnerTest, APinchSpreadsAndTurnsTwoFingersAboutItsCentre) {
    GameRunner& game = startRunner();
    // The distance between the fingers grows from 100 to 300 over two frames. After the first it
    // is 200 and the turn 45 degrees, so each finger is 100 from the centre, or 70.7 along each
    // axis: 600 - 70.7 = 529.3 and 400 + 70.7 = 470.7.
    game.pinch(pl::Vec2(600, 400), 100, 300, 90, 2.0 / 60);
    // Finger 0 starts left of the centre; a quarter turn clockwise ends it above.
    EXPECT_EQ(journal(),
              (Journal{"began 0 (550.0, 400.0)", "began 1 (650.0, 400.0)", "moved 0 (529.3, 470.7)",
                       "moved 1 (670.7, 329.3)", "moved 0 (600.0, 550.0)", "moved 1 (600.0, 250.0)",
                       "ended 1 (600.0, 250.0)", "ended 0 (600.0, 550.0)"}));
}

TEST_F(GameRunnerTest, ATapRecordsTheSoundTheJavaCallAndTheNextScene) {
    GameRunner& game = startRunner();
    ASSERT_TRUE(game.tap("red"));
    EXPECT_TRUE(game.heard("Common_001.mp3"));
    EXPECT_TRUE(game.heard("sound/Common_001.mp3"));
    // A sound may be named by its file name or with its folder, but the end of a file name is not
    // enough.
    EXPECT_FALSE(game.heard("n_001.mp3"));
    // The sound table's row "Common:006" plays that file.
    EXPECT_TRUE(game.heardSound("Common:006"));
    EXPECT_FALSE(game.heardSound("Common:button"));
    // A row missing from the table counts as not heard; it is no failure, as the last line of the
    // test shows.
    EXPECT_FALSE(game.heardSound("Nothing:1"));
    double tapped = game.seconds();
    game.wait(0.1);
    // The second argument is the moment from which sounds count. Starting 0.1 s before the noted
    // time takes in the sound of the tap, while starting now leaves it out.
    EXPECT_TRUE(game.heardSound("Common:006", tapped - 0.1));
    EXPECT_FALSE(game.heardSound("Common:006", game.seconds())) << "nothing since";
    EXPECT_FALSE(game.heard("Common_001.mp3", game.seconds()));
    ASSERT_EQ(game.javaCalls().size(), 1u);
    EXPECT_EQ(game.javaCalls()[0].code, 5);
    EXPECT_EQ(game.javaCalls()[0].text, "red");
    ASSERT_TRUE(game.waitForScene(2, 1.0));
    EXPECT_TRUE(game.waitForNode("green"));
    // The waits end as soon as their condition holds: about 0.5 s have passed, well within the 1 s
    // allowed.
    EXPECT_NEAR(game.seconds(), 0.5, 0.05);
    EXPECT_TRUE(contains(game.record().text(), "sound sound/Common_001.mp3\n"));
    EXPECT_TRUE(contains(game.record().text(), "java cpp_actionvoid 5 \"red\"\n"));
    // Scenes are named as the game names them.
    EXPECT_TRUE(contains(game.record().text(), "scene 2 P002GuestDress\n"));
    EXPECT_TRUE(failures.empty());
}

TEST_F(GameRunnerTest, BackgroundAndForegroundStepsComeInOrderAndTheClockMovesOn) {
    GameRunner& game = startRunner();
    game.step(3);
    game.background(31);
    EXPECT_EQ(game.frames(), 3);
    // Three frames are 0.05 s, and the 31 s in the background are added to the clock without a
    // frame being run.
    EXPECT_NEAR(game.seconds(), 31.05, 1e-3);
    game.enterBackground();
    // Steps asked for while in the background run no frames, so the count is still 3 afterwards.
    game.step(60);
    game.enterForeground();
    EXPECT_EQ(journal(), (Journal{"background", "foreground", "background", "foreground"}));
    EXPECT_EQ(game.frames(), 3);
    game.step();
    EXPECT_EQ(game.frames(), 4);
    EXPECT_FALSE(game.isInBackground());
}

TEST_F(GameRunnerTest, FilesWrittenByTheGameAreRecorded) {
    GameRunner& game = startRunner();
    game.keyMenu();
    ASSERT_EQ(game.filesWritten().size(), 1u);
    // The record names the file relative to the run, with "writable/" standing for the folder that
    // writableFolder() gives.
    EXPECT_EQ(game.filesWritten()[0].path, "writable/menu.txt");
    EXPECT_TRUE(fs::exists(game.writableFolder() + "menu.txt"));
}

TEST_F(GameRunnerTest, TheJavaSideNamesTheRunsOwnTemporaryFolderUnlessTheTestAnswers) {
    GameRunner& game = startRunner();
    std::string temporary = KXUtils::getTemporaryFolderPath();
    EXPECT_EQ(temporary, game.temporaryFolder());
    EXPECT_TRUE(fs::is_directory(temporary));
    EXPECT_NE(temporary, game.writableFolder());

    // The answer is looked up by the number of the call, and one set by a test takes the place of
    // the runner's own.
    game.javaSide().setAnswer(40, "/elsewhere/");
    EXPECT_EQ(KXUtils::getTemporaryFolderPath(), "/elsewhere/");
}

TEST_F(GameRunnerTest, WaitsThatRunOutNameWhatTheyWaitedFor) {
    GameRunner& game = startRunner();
    EXPECT_FALSE(game.waitForScene(9, 0.5));
    EXPECT_NEAR(game.seconds(), 0.5, 0.02);
    // The node does exist, as the last check shows, but it is not visible, and waitForNode() wants
    // a node that is shown.
    EXPECT_FALSE(game.waitForNode("hidden", 0.1));
    EXPECT_FALSE(game.waitForLog("never logged", 0.1));
    EXPECT_FALSE(game.tap("nowhere"));
    // Each of the four calls reports once and in order, so the indices below match the calls. The
    // check is fatal because a shorter list would be read past its end.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_TRUE(contains(failures[0], "waited 0.5 s for scene 9 in vain")) << failures[0];
    EXPECT_TRUE(contains(failures[0], "the scene shown is 1")) << failures[0];
    EXPECT_TRUE(contains(failures[0], "red, panel, blue")) << failures[0];
    EXPECT_TRUE(contains(failures[1], "the node \"hidden\"")) << failures[1];
    EXPECT_TRUE(contains(failures[2], "the log line \"never logged\"")) << failures[2];
    EXPECT_TRUE(contains(failures[3], "no node \"nowhere\" is shown")) << failures[3];
    // failure() holds the latest message, not the first.
    EXPECT_EQ(game.failure(), failures[3]);
    EXPECT_NE(game.findAnyNode("hidden"), nullptr);
}

TEST_F(GameRunnerTest, ALogLineIsWaitedFor) {
    GameRunner& game = startRunner();
    game.findNode("red")->scheduleOnce(
        [](float) { pl::logPrint(pl::LOG_DEBUG, "test", "%s", "red is ready"); }, 0.25f, "say");
    // Part of the line is enough for the wait; the record keeps the whole line with its level and
    // tag.
    EXPECT_TRUE(game.waitForLog("is ready", 1.0));
    EXPECT_NEAR(game.seconds(), 0.25, 0.02);
    EXPECT_TRUE(contains(game.record().text(), "log D/test: red is ready\n"));
}

TEST_F(GameRunnerTest, TheSameStepsTwiceGiveIdenticalScreenshotsAndRecords) {
    fs::path folder = freshFolder();
    // The first start in a process opens the GL context and the audio device, and logs it.
    startRunner();
    runner.reset();
    std::vector<std::string> records;
    for (const char* run : {"first", "second"}) {
        records.push_back(dragTapAndShoot(testOptions(), folder / run));
    }
    std::string first = readFile(folder / "first" / "shot.png");
    // Two unreadable files would be equal as well, so one of them has to be shown to have content.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(folder / "second" / "shot.png"));
    EXPECT_EQ(records[0], records[1]);
    // The pictures are equal byte for byte, so looking at the colours in one of them covers both.
    expectSquaresMoved(folder / "first" / "shot.png");
    fs::remove_all(folder);
}

TEST_F(GameRunnerTest, FramesRunWithoutDrawingPlayTheSameAndScreenshotsStillDraw) {
    fs::path folder = freshFolder();
    // The first start in a process opens the GL context and the audio device, and logs it.
    startRunner();
    runner.reset();
    RunnerOptions undrawn = testOptions();
    // Without drawing, the game still has to play the same way, which is why the records are
    // compared before the pictures.
    undrawn.drawFrames = false;
    std::string drawnRecord = dragTapAndShoot(testOptions(), folder / "drawn");
    std::string undrawnRecord = dragTapAndShoot(undrawn, folder / "undrawn");
    EXPECT_EQ(drawnRecord, undrawnRecord);
    EXPECT_EQ(readFile(folder / "drawn" / "shot.png"), readFile(folder / "undrawn" / "shot.png"));
    // Equal pictures could both be blank; the colours show that a screenshot draws the scene even
    // when frames do not.
    expectSquaresMoved(folder / "undrawn" / "shot.png");

    GameRunner& game = startRunner(undrawn);
    // Clears what the start may have drawn, so the count covers the wait alone.
    pl::RenderSystem::getRenderer()->resetStatistics();
    game.wait(0.5);
    EXPECT_EQ(pl::RenderSystem::getRenderer()->getDrawnBatches(), 0u);
    runner.reset();
    // The next runner draws its frames again.
    GameRunner& drawing = startRunner();
    pl::RenderSystem::getRenderer()->resetStatistics();
    // One frame is enough to show that leaving out the drawing ended with the runner that asked
    // for it.
    drawing.step();
    EXPECT_GT(pl::RenderSystem::getRenderer()->getDrawnBatches(), 0u);
    fs::remove_all(folder);
}

// CTest runs this under Xvfb too (GameRunner.WindowUnderXvfb).
TEST_F(GameRunnerTest, AWindowShowsWhatTheHeadlessFrameShows) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display; CTest runs this test under Xvfb";
    }
    fs::path folder = freshFolder();
    RunnerOptions windowed = testOptions();
    windowed.window = true;
    dragTapAndShoot(windowed, folder / "window");
    dragTapAndShoot(testOptions(), folder / "headless");
    // Checking the colours first makes sure that the comparison below is between real pictures,
    // not two missing ones.
    expectSquaresMoved(folder / "window" / "shot.png");
    EXPECT_EQ(readFile(folder / "window" / "shot.png"), readFile(folder / "headless" / "shot.png"));
    fs::remove_all(folder);
}

TEST_F(GameRunnerTest, TheSceneNumberIsTheOutermostShownSceneBases) {
    // No sceneNumber function is given here, so the runner has to work the number out from the
    // scene nodes.
    RunnerOptions options;
    options.appInit = &NestedScenesApp::create;
    GameRunner& game = startRunner(options);
    EXPECT_EQ(game.sceneNumber(), 7);
    pl::Node* outer = game.findNode("outer");
    pl::Node* inner = game.findAnyNode("inner");
    ASSERT_TRUE(outer && inner);
    inner->setVisible(true);
    // Both scenes are visible now, and the outer one wins.
    EXPECT_EQ(game.sceneNumber(), 7);
    outer->setVisible(false);
    // The inner scene is still marked visible, but its parent is hidden, so neither is shown and
    // the number is 0.
    EXPECT_EQ(game.sceneNumber(), 0);
    // The hand-over in place: the inner scene stays, the outer goes.
    inner->retain();
    // The extra reference taken above keeps the inner scene alive while it has no parent; it is
    // given back once the new parent holds it.
    inner->removeFromParentAndCleanup(false);
    outer->getParent()->addChild(inner);
    inner->release();
    // The outer scene goes last, because its parent was needed to take in the inner one.
    outer->removeFromParent();
    EXPECT_EQ(game.sceneNumber(), 14);
    // The change of scene reaches the record when a frame runs, so one is needed before reading
    // it.
    game.step();
    EXPECT_TRUE(contains(game.record().text(), "scene 14 P014Main\n"));
}

TEST_F(GameRunnerTest, AMissingAssetPackSaysHowToBuildIt) {
    RunnerOptions options = testOptions();
    options.assetRoot = "/nonexistent/assets";
    // Built by hand, since startRunner() expects the start to succeed.
    GameRunner game(options);
    game.setFailureHandler([this](const std::string& message) { failures.push_back(message); });
    EXPECT_FALSE(game.start());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(contains(failures[0], "no asset pack in /nonexistent/assets")) << failures[0];
    EXPECT_TRUE(contains(failures[0], "--target asset_pack")) << failures[0];
}

TEST_F(GameRunnerTest, AnAppInitThatMakesNoApplicationFailsTheStart) {
    RunnerOptions options = testOptions();
    // An entry that runs without trouble but creates nothing: start() has to notice that and
    // report it once, instead of going on without an application.
    options.appInit = [] {};
    GameRunner game(options);
    game.setFailureHandler([this](const std::string& message) { failures.push_back(message); });
    EXPECT_FALSE(game.start());
    EXPECT_EQ(failures, std::vector<std::string>{"the app-init entry made no application"});
}
