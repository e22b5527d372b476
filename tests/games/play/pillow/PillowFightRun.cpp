/*
 * Drives a whole game up to and through the pillow fight by taps, drags and waits, and gives the
 * tests steps that mostly report success as a bool. startFight builds the runner and reaches the
 * opening dialogue; it must come first, since the other steps use the runner and the fight it
 * stores. From there the usual path is skipDialogue, tapPillow, playTutorial and then throws. Many
 * waits poll the scene's own state instead of sleeping. TearDown checks the log, ends the run and
 * removes the copied pack.
 */
#include "tests/games/play/pillow/PillowFightRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "games/play/pillow/NPC.h"
#include "platform/engine/UserDefault.h"
#include "tests/support/NodeLookup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Null both before the dialogue is added and after it is gone, which lets startFight wait for its
// coming and skipDialogue for its going.
NpcTalking* dialogueOf(pl::Node* scene) {
    for (pl::Node* child : scene->getChildren()) {
        if (auto* talking = dynamic_cast<NpcTalking*>(child)) {
            return talking;
        }
    }
    return nullptr;
}

// The pack's tree under `to` as links to `from`, except the listed files (relative paths): the
// folders on their way are made afresh and everything else in them linked.
void mirrorWithout(const fs::path& from, const fs::path& to, const std::set<std::string>& missing,
                   const fs::path& relative) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        // With "fonts/a.ttf" missing, the entry "fonts" gives the prefix "fonts/" of that path and
        // is made as a real folder; inside it, "fonts/a.ttf" is skipped and "fonts/b.ttf" becomes
        // a link.
        fs::path inPack = relative / entry.path().filename();
        if (missing.count(inPack.generic_string())) {
            continue;
        }
        // The slash keeps a folder "font" from matching a file under "fonts/".
        std::string folder = inPack.generic_string() + "/";
        bool holdsMissing = std::any_of(missing.begin(), missing.end(), [&](const std::string& m) {
            return m.compare(0, folder.size(), folder) == 0;
        });
        if (holdsMissing && entry.is_directory()) {
            mirrorWithout(entry.path(), to / entry.path().filename(), missing, inPack);
        } else {
            // A folder that holds nothing missing is linked whole, without a walk through its
            // contents.
            fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
}

} // namespace

// The bounding box is read in the parent's space, hence the conversion through the parent. A node
// without a parent is taken to be in world space already.
pl::Vec2 worldCentreOf(pl::Node* node) {
    pl::Rect box = node->getBoundingBox();
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

std::string PillowFightRun::packWithout(const std::vector<std::string>& missingFiles) {
    // Process id and test name keep runs side by side from sharing a folder.
    reducedPack = (fs::temp_directory_path() /
                   ("pillow_pack_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .string();
    // Clears what an earlier run may have left, since create_symlink fails on a name that exists.
    // remove_all deletes links without following them, so the real pack stays whole.
    fs::remove_all(reducedPack);
    mirrorWithout(fs::path(GAME_BINARY_DIR) / "assets", reducedPack,
                  std::set<std::string>(missingFiles.begin(), missingFiles.end()), "");
    return reducedPack;
}

P010* PillowFightRun::startFight(const std::vector<std::string>& missingFiles) {
    RunnerOptions options;
    options.drawFrames = false;
    if (!missingFiles.empty()) {
        options.assetRoot = packWithout(missingFiles);
    }
    runner = std::make_unique<GameRunner>(options);
    // Failures inside the runner become test failures that do not stop the test, so the steps also
    // return a value for the caller to assert.
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (!runner->start() || !enterThroughRoom()) {
        return nullptr;
    }
    fight = dynamic_cast<P010*>(node_lookup::runningContent());
    if (fight && !runner->waitUntil("the opening dialogue",
                                    [this] { return dialogueOf(fight) != nullptr; })) {
        return nullptr;
    }
    return fight;
}

void PillowFightRun::TearDown() {
    if (runner) {
        // The log is the runner's, so it is verified before the reset. The reduced pack goes last,
        // when the game that used it has ended.
        logExpectations.verify(runner->log());
    }
    fight = nullptr;
    runner.reset();
    if (!reducedPack.empty()) {
        fs::remove_all(reducedPack);
    }
}

bool PillowFightRun::enterThroughRoom() {
    if (!runner->waitForScene(13, 5)) {
        return false;
    }
    // Today's gift taken and every medal's prompt seen: the map offers nothing before the rooms.
    DataManager::setCurrentGiftDate();
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
    Loading::gotoScene(GameNumber(14), nullptr);
    if (!runner->waitForScene(14)) {
        return false;
    }
    // The map takes taps once its entry step has run.
    runner->wait(1.5);
    return runner->tap("p010") && runner->waitForScene(10);
}

bool PillowFightRun::skipDialogue() {
    NpcTalking* talking = dialogueOf(fight);
    if (!talking || !talking->skipButton) {
        ADD_FAILURE() << "no dialogue to skip";
        return false;
    }
    // The skip button fades in before it takes touches.
    if (!runner->waitUntil("the skip button", [talking] {
            return talking->skipButton->isEnabled() && talking->skipButton->getOpacity() > 200;
        })) {
        return false;
    }
    runner->tap(worldCentreOf(talking->skipButton));
    KXScrollLayer* list = fight->getSceneLayout()->getSubScrollLayer("pillowScrollView");
    // The picker counts as usable when the list is visible and without a running action, the
    // layout takes touches again and the dialogue has left the scene.
    return runner->waitUntil("the list's hint", [this, list] {
        return list->isVisible() && list->getNumberOfRunningActions() == 0 &&
               fight->getSceneLayout()->isEnabled() && !dialogueOf(fight);
    });
}

bool PillowFightRun::tapPillow(int number) {
    KXScrollLayer* list = fight->getSceneLayout()->getSubScrollLayer("pillowScrollView");
    // Four pillows to a page: 4 gives 3 / 4 = 0 and 5 gives 4 / 4 = 1. One tap turns one page,
    // which is enough for pillows 1 to 8.
    int page = (number - 1) / 4;
    // Rounds to the nearest page; a page read as 0.98 would be cut to 0 without the 0.5.
    if (int(list->getCurrentPage() + 0.5f) != page) {
        if (!runner->tap(page > 0 ? "right" : "left")) {
            return false;
        }
        runner->wait(1);
    }
    char name[16];
    std::snprintf(name, sizeof(name), "%03d", number);
    return runner->tap(name);
}

bool PillowFightRun::reachTutorial(int pillow) {
    if (!skipDialogue() || !tapPillow(pillow)) {
        return false;
    }
    KXSprite* player = fight->getPlayerPillow();
    return runner->waitUntil("the pillow's fly-in", [player] {
        return player->isVisible() && player->isEnabled() &&
               player->getPosition() == player->getSavedPosition();
    });
}

bool PillowFightRun::playTutorial() {
    // The tutorial opponent stands at spot 3, and the swipe's effect is judged by the start of the
    // clock alone.
    swipeTowards(3);
    return runner->waitUntil("the clock's start", [this] { return fight->isGameRunning(); });
}

void PillowFightRun::swipeTowards(int spot) {
    char name[24];
    std::snprintf(name, sizeof(name), "npcPoint%02d", spot);
    pl::Node* point = fight->getSceneLayout()->getSubNode(name);
    pl::Vec2 target = point->getParent()->convertToWorldSpace(point->getPosition());
    runner->drag(worldCentreOf(fight->getPlayerPillow()), target, 0.3);
}

bool PillowFightRun::throwTowards(int spot) {
    if (!waitForPillowAtRest(10)) {
        return false;
    }
    swipeTowards(spot);
    KXSprite* player = fight->getPlayerPillow();
    // A flying pillow takes no touches and has child nodes; waitForArrival takes the loss of those
    // children as the end of the flight. The pillow need not be back at its place by then, which
    // is what waitForPillowAtRest covers.
    bool flying = !player->isEnabled() && !player->getChildren().empty();
    EXPECT_TRUE(flying) << "the pillow did not leave for spot " << spot;
    return flying;
}

bool PillowFightRun::waitForArrival() {
    KXSprite* player = fight->getPlayerPillow();
    return runner->waitUntil("the pillow's arrival",
                             [player] { return player->getChildren().empty(); });
}

void PillowFightRun::swipeBy(const pl::Vec2& offset) {
    pl::Vec2 from = worldCentreOf(fight->getPlayerPillow());
    runner->drag(from, from + offset, 0.3);
}

NPC* PillowFightRun::opponentAt(int spot) const {
    return fight->getOpponentAtSpot(spot);
}

bool PillowFightRun::waitForState(int spot, int state, double limit) {
    NPC* npc = opponentAt(spot);
    return runner->waitUntil(
        "spot " + std::to_string(spot) + " in state " + std::to_string(state),
        [npc, state] { return npc->getNpcState() == state; }, limit);
}

bool PillowFightRun::waitForPillowAtRest(double limit) {
    KXSprite* player = fight->getPlayerPillow();
    return runner->waitUntil(
        "the pillow at rest",
        [player] {
            return player->isEnabled() && player->getPosition() == player->getSavedPosition() &&
                   player->getOpacity() == 255;
        },
        limit);
}

bool PillowFightRun::waitForCycle() {
    // The time is compared with its value at the call, so a change just before the call does not
    // count.
    std::int64_t last = fight->getLastNpcUpdateTime();
    return runner->waitUntil("the next character",
                             [this, last] { return fight->getLastNpcUpdateTime() != last; });
}

bool PillowFightRun::takeSnapshot() {
    KXButton* camera = fight->cameraButton;
    if (!runner->waitUntil("the camera button", [camera] { return camera->isEnabled(); })) {
        return false;
    }
    runner->tap(worldCentreOf(camera));
    KXButton* close = fight->snapshotLayer->getCloseButton();
    return runner->waitUntil("the snapshot", [close] {
        return KXUtils::isVisibleInParent(close) && close->isEnabled();
    });
}

bool PillowFightRun::closeSnapshot() {
    runner->tap(worldCentreOf(fight->snapshotLayer->getCloseButton()));
    return runner->waitUntil("the snapshot's close",
                             [this] { return !fight->snapshotLayer->isVisible(); });
}

KXSprite* PillowFightRun::timeUpPicture() const {
    for (pl::Node* child : fight->getSceneLayout()->getChildren()) {
        auto* sprite = dynamic_cast<KXSprite*>(child);
        // Found by its file name among the layout's direct children; the picture lies in the p004
        // folder although the fight's own pictures are under p010.
        if (sprite && sprite->getSpriteFileName() == "game/03_minigame/p004/timeup.png") {
            return sprite;
        }
    }
    return nullptr;
}

bool PillowFightRun::waitForReturnToMap() {
    return runner->waitForScene(14, 15);
}

bool PillowFightRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/games_screens/pillow";
    fs::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
