/*
 * Starts the game through a GameRunner and brings it to one of the two spa scenes for the tests
 * built on it. startAt has to come first, as it creates the runner that the other helpers use.
 * Scenes are recognised by number: 13 comes up after the start, 14 is the main map, 9 the bath and
 * 21 the drying step. The scene accessors look up the running scene on each call, so they follow a
 * scene change.
 */
#include "tests/games/play/spa/SpaRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/widgets/KXButton.h"
#include "games/play/spa/P009.h"
#include "games/play/spa/P009_002.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

PBase* runningScene() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    // The game's scene object is the first child of the engine's scene. No scene, an empty one or
    // a child of another type gives null.
    return scene && !scene->getChildren().empty()
               ? dynamic_cast<PBase*>(scene->getChildren().front())
               : nullptr;
}

NpcTalking* dialogueOf(pl::Node* scene) {
    for (pl::Node* child : scene->getChildren()) {
        if (auto* talking = dynamic_cast<NpcTalking*>(child)) {
            return talking;
        }
    }
    return nullptr;
}

pl::Vec2 worldCentre(pl::Node* node) {
    // The bounding box is in the parent's space, so the parent converts it. A node without a
    // parent is taken to be in world space already.
    pl::Rect box = node->getBoundingBox();
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

} // namespace

void SpaRun::TearDown() {
    // The log belongs to the runner, so it is checked before the runner goes. A test that never
    // started the game has none.
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

bool SpaRun::startAt(int number) {
    RunnerOptions options;
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    // Failures the runner reports become test failures without stopping the test, so callers still
    // have to look at the returned bool.
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (!runner->start() || !runner->waitForScene(13, 5)) {
        return false;
    }
    // Today's gift taken and every medal's prompt seen: the map offers nothing before the rooms.
    DataManager::setCurrentGiftDate();
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
    // Only the bath is entered by way of the map; another number goes straight through the loading
    // scene.
    if (number != 9) {
        Loading::gotoScene(GameNumber(number), nullptr);
        return runner->waitForScene(number);
    }
    Loading::gotoScene(GameNumber(14), nullptr);
    return enterFromMap();
}

bool SpaRun::enterFromMap() {
    if (!runner->waitForScene(14)) {
        return false;
    }
    // The map takes taps once its entry step has run.
    runner->wait(1.5);
    return runner->tap("p009") && runner->waitForScene(9);
}

bool SpaRun::reachPlates() {
    return startAt(9) && skipToPlates();
}

bool SpaRun::skipToPlates() {
    if (!runner->waitUntil("the opening dialogue",
                           [this] { return dialogueOf(bath()) != nullptr; })) {
        return false;
    }
    NpcTalking* talking = dialogueOf(bath());
    if (!runner->waitUntil("the skip button", [talking] {
            // The button fades in, so a tap waits until it is enabled and its opacity is above 200
            // of 255.
            return talking->skipButton->isEnabled() && talking->skipButton->getOpacity() > 200;
        })) {
        return false;
    }
    runner->tap(worldCentre(talking->skipButton));
    return runner->waitUntil("the plates", [this] { return bath()->arePlatesTouchable(); });
}

P009* SpaRun::bath() const {
    // Casting null gives null, so this also holds while no scene is running.
    return dynamic_cast<P009*>(runningScene());
}

P009_002* SpaRun::drying() const {
    return dynamic_cast<P009_002*>(runningScene());
}

KXLayerJson* SpaRun::layout() const {
    PBase* scene = runningScene();
    return scene ? scene->getSceneLayout() : nullptr;
}

pl::Vec2 SpaRun::centreOf(const std::string& node) const {
    pl::Node* found = layout()->getSubNode(node.c_str());
    // Only records the failure. The caller goes on with the point zero.
    EXPECT_NE(found, nullptr) << node;
    return found ? worldCentre(found) : pl::Vec2::ZERO;
}

void SpaRun::dragNodeTo(const std::string& from, const std::string& to, double seconds) {
    // Both points are worked out before the finger goes down, so a target that moves during the
    // drag is not followed.
    runner->drag(centreOf(from), centreOf(to), seconds);
}

bool SpaRun::waitForReturnToMap() {
    return runner->waitForScene(14, 15);
}

bool SpaRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/games_screens/spa";
    fs::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
