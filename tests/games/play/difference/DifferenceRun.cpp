/*
 * Drives a real run of the game from outside: it starts a runner, changes scene through the
 * loading scene, taps nodes and waits for visible or audible signs of progress. A test calls
 * startScene or startGame first, since the other helpers work on the runner these create. Starting
 * again within one test replaces the runner after checking the old one's log. Waits report success
 * or failure to the caller, which has to check before using the scene.
 */
#include "tests/games/play/difference/DifferenceRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/widgets/KXButton.h"
#include "games/play/difference/P004.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "tests/support/NodeLookup.h"

#include <cstdlib>
#include <filesystem>

namespace {

pl::Vec2 middleInWorld(const pl::Rect& rect) {
    return pl::Vec2(rect.getMidX(), rect.getMidY());
}

} // namespace

// The log belongs to the runner, so it is checked before the runner goes. The scratch folder is
// removed last, once no game can be reading from it.
void DifferenceRun::TearDown() {
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
    if (!scratch.empty()) {
        std::filesystem::remove_all(scratch);
    }
}

const std::string& DifferenceRun::scratchFolder() {
    if (scratch.empty()) {
        // mkdtemp writes the chosen name into this array, so it cannot be a constant string. Later
        // calls return the same folder.
        char pattern[] = "/tmp/difference-test-XXXXXX";
        scratch = std::string(::mkdtemp(pattern)) + "/";
    }
    return scratch;
}

PBase* DifferenceRun::startScene(int number, int storedLevel, const std::string& overrides) {
    if (runner) {
        logExpectations.verify(runner->log());
    }
    RunnerOptions options;
    // A minute of play is many frames; screenshots still draw.
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (!runner->start()) {
        return nullptr;
    }
    // The folder must be in the search path before the scene change below, or the scene would load
    // the pack's own files.
    if (!overrides.empty()) {
        pl::FileUtils::getInstance().addSearchPath(overrides, true);
    }
    // The splash's first frame, then the change every scene change of the game is.
    runner->step();
    // Stored before the scene is entered, because the scene picks its level from this value.
    if (storedLevel != 0) {
        pl::UserDefault::getInstance().setIntegerForKey(P004::LEVEL_KEY, storedLevel);
        pl::UserDefault::getInstance().flush();
    }
    Loading::gotoScene(GameNumber(number), nullptr);
    if (!runner->waitForScene(number)) {
        return nullptr;
    }
    return dynamic_cast<PBase*>(node_lookup::runningContent());
}

P004* DifferenceRun::startGame(int storedLevel) {
    if (!startScene(4, storedLevel) || !scene()) {
        return nullptr;
    }
    // The lambda sets this pointer on each frame it looks, and it is used after the wait has
    // succeeded. The button must be both enabled and visible, or the tap would be lost.
    NpcTalking* dialogue = nullptr;
    if (!runner->waitUntil("the opening dialogue", [this, &dialogue] {
            dialogue = node_lookup::findFirstOf<NpcTalking>(scene());
            return dialogue && dialogue->skipButton && dialogue->skipButton->isEnabled() &&
                   dialogue->skipButton->isVisible();
        })) {
        return nullptr;
    }
    tapNode(dialogue->skipButton);
    if (!runner->waitUntil("the clock", [this] { return game().heardSound("Common:052"); })) {
        return nullptr;
    }
    runner->step();
    return scene();
}

P004* DifferenceRun::scene() const {
    return dynamic_cast<P004*>(node_lookup::runningContent());
}

void DifferenceRun::tapNode(pl::Node* node) {
    pl::Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates, so its middle goes through the parent to
    // reach the world. A node without a parent is taken as being in world coordinates already.
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    runner->tap(node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle);
}

pl::Vec2 DifferenceRun::areaCentre(int n) const {
    KXLayer* area = scene()->getSceneLayout()->getSubLayer(("touch" + std::to_string(n)).c_str());
    return middleInWorld(area->getContentRectInWorld());
}

std::vector<int> DifferenceRun::differences() const {
    std::vector<int> left;
    for (const auto& area : scene()->getDifferenceAreas()) {
        // The list holds both sides of each difference. With 8 pairs, tags 1 to 8 are on the left
        // and 9 to 16 on the right, so the tag tells the side.
        if (area->getTag() <= scene()->getPairCount()) {
            left.push_back(area->getTag());
        }
    }
    return left;
}

bool DifferenceRun::waitForLoadingTo(int number, double limit) {
    return runner->waitUntil(
        "the loading scene for " + std::to_string(number),
        [number] {
            auto* loading = dynamic_cast<Loading*>(node_lookup::runningContent());
            return loading && int(loading->getNextNumber()) == number;
        },
        limit);
}

bool DifferenceRun::waitForMainMap(double limit) {
    // The limit applies to each of the two waits, so the whole can take up to twice as long.
    return waitForLoadingTo(14, limit) && runner->waitForScene(14, limit);
}

void DifferenceRun::leaveForLevelMenu() {
    Loading::gotoScene(GameNumber(22), nullptr);
    runner->waitForScene(22);
}

int DifferenceRun::waitForStarDialog(double limit) {
    P004* game = scene();
    if (!game || !runner->waitUntil(
                     "the star dialog", [game] { return game->isStarDialogShown(); }, limit)) {
        return -1;
    }
    // Read as soon as the dialog shows, since the event's star count is cleared later on.
    return MainEvents::getStarEvent().stars;
}

int DifferenceRun::storedLevel() {
    return pl::UserDefault::getInstance().getIntegerForKey(P004::LEVEL_KEY, 0);
}

bool DifferenceRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/play_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
