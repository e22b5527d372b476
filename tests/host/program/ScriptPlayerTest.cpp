/*
 * These tests play short walk texts against a running game and check both the player's verdict and
 * the traces the walk leaves. The fixture starts one runner per test and play() parses and plays a
 * text on it, so a second walk in the same test continues with the clock and scene the first one
 * left. What happened is then read from the failure text, the run's record, the output folder or
 * the runner's clock.
 */
#include "host/program/ScriptPlayer.h"

#include "framework/utils/KXUtils.h"
#include "host/runner/GameRunner.h"
#include "platform/base/Random.h"
#include "tests/host/runner/RunnerTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ScriptPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // A new folder of this test's own: other builds on the machine run the same tests at once.
        char pattern[] = "/tmp/script-player-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        out = made;
        RunnerOptions options;
        options.appInit = &RunnerTestApp::create;
        options.sceneNumber = &RunnerTestApp::sceneNumber;
        runner = std::make_unique<GameRunner>(options);
        // Several walks here fail on purpose; the empty handler keeps their messages out of the
        // test output.
        runner->setFailureHandler([](const std::string&) {});
        ASSERT_TRUE(runner->start());
    }
    void TearDown() override {
        // The runner goes first, so that no run is still going when its folder is deleted.
        runner.reset();
        fs::remove_all(out);
    }

    // Plays the text as the script "p.walk"; the player's failure, "" when it passed.
    std::string play(const std::string& text) {
        Script script;
        EXPECT_TRUE(script.parse(text, "p.walk")) << script.error();
        ScriptPlayer player(*runner, out.string());
        bool passed = player.play(script);
        EXPECT_EQ(passed, player.failure().empty());
        return player.failure();
    }
    bool recorded(const std::string& text) const {
        return runner->record().text().find(text) != std::string::npos;
    }

    fs::path out;
    std::unique_ptr<GameRunner> runner;
};

// The next draws of the engine's generator and of the framework's, in turn.
std::vector<long long> nextDraws() {
    // Eight values, alternating between the two generators. Each call moves both on, so a second
    // call gives the draws that follow and not the same ones.
    std::vector<long long> draws;
    for (int i = 0; i < 4; ++i) {
        draws.push_back(pl::Random::next());
        draws.push_back(KXUtils::randomInt(1000000));
    }
    return draws;
}

bool startsWith(const std::string& text, const std::string& start) {
    // With 0 as the last position rfind tries the very beginning and nowhere else.
    return text.rfind(start, 0) == 0;
}

} // namespace

TEST_F(ScriptPlayerTest, AWalkThatHoldsPassesAndLeavesItsScreenshots) {
    // The second tap aims at the point the red square was dragged to, so scene 2 comes up only if
    // the drag really moved it.
    EXPECT_EQ(play("drag red to 700 200 over 0.2\n"
                   "key menu\n"
                   "tap 700 200\n"
                   "expect scene 2 within 1\n"
                   "expect node green\n"
                   "background 2\n"
                   "screenshot green\n"),
              "");
    EXPECT_TRUE(fs::exists(out / "green.png"));
    EXPECT_TRUE(recorded("scene 2 P002GuestDress\n"));
    EXPECT_TRUE(recorded("file writable/menu.txt\n"));
    EXPECT_TRUE(recorded("step background\n"));
}

TEST_F(ScriptPlayerTest, AFailedExpectationNamesItsLineAndStopsTheWalk) {
    std::string failure = play("wait 0.1\n"
                               "expect node purple within 0.5\n"
                               "screenshot after\n");
    EXPECT_TRUE(startsWith(failure, "p.walk:2: expect node purple within 0.5: waited 0.5 s for "
                                    "the node \"purple\" in vain; the scene shown is 1"))
        << failure;
    // The screenshot is the step after the failed one; its absence shows that the walk stopped
    // there.
    EXPECT_FALSE(fs::exists(out / "after.png"));
}

TEST_F(ScriptPlayerTest, AnUnknownNodeNamesItsLine) {
    std::string failure = play("tap nowhere\n");
    EXPECT_TRUE(startsWith(failure, "p.walk:1: tap nowhere: no node \"nowhere\" is shown"))
        << failure;
    failure = play("wait 0.1\ndrag red to nowhere\n");
    EXPECT_TRUE(startsWith(failure, "p.walk:2: drag red to nowhere: no node \"nowhere\""))
        << failure;
}

TEST_F(ScriptPlayerTest, AWaitForASceneThatNeverComesEndsAtItsLimit) {
    std::string failure = play("expect scene 7 within 2\n");
    EXPECT_TRUE(startsWith(failure, "p.walk:1: expect scene 7 within 2: waited 2 s for scene 7"))
        << failure;
    // The tolerance is a little over one frame of 1/60 s.
    EXPECT_NEAR(runner->seconds(), 2, 0.02);
}

TEST_F(ScriptPlayerTest, ASeedStartsTheGamesRandomDrawsAgain) {
    ASSERT_EQ(play("wait 0.2\nseed 7\n"), "");
    // The seed is the walk's last step, so these are the first draws after it.
    std::vector<long long> seeded = nextDraws();
    EXPECT_NE(nextDraws(), seeded);
    ASSERT_EQ(play("seed 7\n"), "");
    EXPECT_EQ(nextDraws(), seeded) << "the same seed, the same draws";
    ASSERT_EQ(play("seed 8\n"), "");
    EXPECT_NE(nextDraws(), seeded);
}
