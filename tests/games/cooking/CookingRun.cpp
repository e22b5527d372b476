/*
 * Carries out the fixture's shared steps: starting the game, changing scenes, skipping the
 * dialogue, making gestures and looking up sounds. Everything works on the runner that startGame()
 * creates, so that call has to come first. Waits are counted in the runner's game seconds, the
 * same clock that stamps the sounds, which lets heardAt() and waitForEntry() compare the two.
 * TearDown checks the log before it lets the runner go.
 */
#include "tests/games/cooking/CookingRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "framework/widgets/KXButton.h"
#include "platform/engine/Node.h"
#include "platform/engine/Touch.h"

#include <filesystem>

void CookingRun::TearDown() {
    // A test that never got as far as startGame() has no runner and so no log to check.
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

bool CookingRun::startGame() {
    RunnerOptions options;
    // Screenshots still draw the screen as it stands.
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (!runner->start()) {
        return false;
    }
    runner->step();
    return true;
}

namespace {

// Searches depth first, the node itself before its children, and returns the first dialogue found;
// the node must not be null.
NpcTalking* dialogueUnder(pl::Node* node) {
    if (auto* talk = dynamic_cast<NpcTalking*>(node)) {
        return talk;
    }
    for (pl::Node* child : node->getChildren()) {
        if (NpcTalking* talk = dialogueUnder(child)) {
            return talk;
        }
    }
    return nullptr;
}

} // namespace

bool CookingRun::skipDialogue() {
    runner->wait(1.5);
    NpcTalking* talk = dialogueUnder(pl::Director::getInstance().getRunningScene());
    if (!talk || !talk->skipButton) {
        ADD_FAILURE() << "no opening dialogue";
        return false;
    }
    runner->tap(world(talk->skipButton));
    runner->wait(0.7);
    return true;
}

bool CookingRun::goTo(int number) {
    Loading::gotoScene(GameNumber(number), nullptr);
    return runner->waitForScene(number, 15);
}

bool CookingRun::waitForEntry(const std::string& music) {
    // Noted before waiting, so music that started earlier under the same key does not count as
    // this scene's entry.
    double since = runner->seconds();
    return runner->waitUntil("the scene's entry",
                             [&] { return (entered = heardAt(music, since)) >= 0; });
}

// A node's position is in its parent's space, so the parent converts it; a node without a parent
// already has it in world terms. This is the node's position, which need not be its middle.
pl::Vec2 CookingRun::world(pl::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Half the content size in the node's own space: a 100 by 60 node gives (50, 30) before
// conversion.
pl::Vec2 CookingRun::centre(pl::Node* node) {
    pl::Size size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

void CookingRun::dragOutOfMenu(const pl::Vec2& from, const pl::Vec2& to) {
    runner->touchDown(from);
    for (int i = 1; i <= 6; ++i) {
        runner->step();
        runner->touchMove(from - pl::Vec2(8.0f * float(i), 0));
    }
    // Where the six steps of 8 to the left ended. From (1200, 400) that is (1152, 400), and on to
    // (600, 200) each of the 20 moves adds (-27.6, -10).
    pl::Vec2 out = from - pl::Vec2(48, 0);
    const int moves = 20;
    for (int i = 1; i <= moves; ++i) {
        runner->step();
        runner->touchMove(out + (to - out) * (float(i) / float(moves)));
    }
    runner->step();
    runner->touchUp(to);
    runner->step();
}

double CookingRun::heardAt(const std::string& soundKey, double since) const {
    std::string file = Common::sound.getSoundFilePath(soundKey, nullptr);
    for (const SoundPlayed& sound : runner->soundsPlayed()) {
        // The small tolerance keeps a sound that starts in the very frame `since` was read from
        // being lost to rounding.
        if (sound.file == file && sound.seconds >= since - 1e-6) {
            return sound.seconds;
        }
    }
    return -1;
}

void CookingRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/games_screens";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(runner->screenshot(folder + "/" + name + ".png"));
}
