/*
 * Carries the tests that need a whole game run: it starts the runner, changes to a test scene
 * through the loading scene, and offers ways to tap nodes and look up dialogs, sounds and Java
 * calls. The order is to set the Java answers, then start the scene, then act on it, since the
 * helpers rely on the runner and the scene that startScene() leaves behind. Ending a run checks
 * its log before the runner is destroyed.
 */
#include "tests/core/flow/BaseSceneRun.h"

#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"

#include <filesystem>

namespace {

// Built before main() runs, so the entry is in place when startScene() asks for this number.
PLoader testSceneEntry(GameNumber(BaseTestScene::REGISTERED_NUMBER),
                       &BaseTestScene::createSceneNode, nullptr);

// The content is the first child of the running scene; null covers both no scene and an empty one.
pl::Node* runningContent() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

// The number of the scene base being shown, 0 while none is.
int shownNumber() {
    // This is the number the scene answers, not the one it is registered under: a test scene with
    // the default setup gives 5, not 110.
    auto* scene = dynamic_cast<PBase*>(runningContent());
    return scene ? int(scene->getGameNumber()) : 0;
}

} // namespace

// --- The test scene

pl::Node* BaseTestScene::createSceneNode(void* data) {
    // The data must reach the scene before its init, which already reads the layout from it.
    return finishSceneNode(new BaseTestScene(), data);
}

bool BaseTestScene::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(setup().layout);
    return true;
}

GameNumber BaseTestScene::getGameNumber() const {
    return setup().number;
}

// With number 5, a star number of 0 gives 5, while a star number of 7 gives 7.
GameNumber BaseTestScene::getStarGameNumber() const {
    return int(setup().starNumber) ? setup().starNumber : getGameNumber();
}

// The base handler is not called, so a press is only counted and the scene stays; the back button
// below works the same way.
void BaseTestScene::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    ++nextClicks;
}

void BaseTestScene::backButtonClicked(pl::Node*, KXTouchEvent*) {
    ++backClicks;
}

// The base does its own work first, so the snapshot hooks behave as in any other scene and are
// counted on top.
void BaseTestScene::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    ++snapshotsTaken;
}

void BaseTestScene::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    ++snapshotsClosed;
}

// --- The run

pl::InProcessJavaSide& BaseSceneRun::nextRunJava() {
    // Only a started run is ended. A runner that has been made but not started is kept, so answers
    // set before startScene() survive the second call made there.
    if (runner && runner->isStarted()) {
        logExpectations.verify(runner->log());
        testScene = nullptr;
        runner.reset();
    }
    return java();
}

pl::InProcessJavaSide& BaseSceneRun::java() {
    // The runner is made on first use, which lets a test set answers before anything has started.
    if (!runner) {
        RunnerOptions options;
        options.sceneNumber = &shownNumber;
        options.drawFrames = false;
        runner = std::make_unique<GameRunner>(options);
        // Turns a failure reported by the runner into a test failure; it does not stop the test by
        // itself.
        runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    }
    return runner->javaSide();
}

BaseTestScene* BaseSceneRun::startScene(const TestSceneSetup& setup) {
    nextRunJava();
    // The scene is given a pointer and reads it later, so the setup is copied into the fixture:
    // the caller's object, often a temporary, may be gone by then.
    sceneSetup = setup;
    if (!runner->start()) {
        return nullptr;
    }
    // The splash's first frame, then the change every scene change of the game is.
    runner->step();
    Loading::gotoScene(GameNumber(BaseTestScene::REGISTERED_NUMBER), &sceneSetup);
    // The change passes through the loading scene, so the test scene is not there right after the
    // request; a timeout gives null.
    if (!runner->waitUntil("the test scene", [] {
            return dynamic_cast<BaseTestScene*>(runningContent()) != nullptr;
        })) {
        return nullptr;
    }
    testScene = dynamic_cast<BaseTestScene*>(runningContent());
    // Its entry transition is over; the music starts, the clean-up after the entry runs.
    runner->wait(0.2);
    // Calls made up to here belong to the start; the two call searches below begin at this index
    // and so skip them.
    firstSceneCall = runner->javaCalls().size();
    return testScene;
}

void BaseSceneRun::TearDown() {
    // A test that made no runner has no log to check.
    if (runner) {
        logExpectations.verify(runner->log());
    }
    testScene = nullptr;
    runner.reset();
}

// The box is in the parent's coordinates, so the parent converts its middle, whatever the node's
// anchor. A box from x 10 with width 120 has its middle at 70.
pl::Vec2 BaseSceneRun::centreOf(pl::Node* node) {
    pl::Rect box = node->getBoundingBox();
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

pl::Vec2 BaseSceneRun::worldPosition(pl::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

void BaseSceneRun::tapNode(pl::Node* node) {
    runner->tap(centreOf(node));
}

OVModalDialog* BaseSceneRun::sceneDialog(bool hiddenToo) const {
    OVModalDialog* found = nullptr;
    for (pl::Node* child : testScene->getChildren()) {
        auto* dialog = dynamic_cast<OVModalDialog*>(child);
        if (dialog && (hiddenToo || dialog->isVisible())) {
            // The search goes on after a match, so the last fitting child wins.
            found = dialog;
        }
    }
    return found;
}

KXLayerJson* BaseSceneRun::layoutOf(OVModalDialog* dialog) {
    // Null is passed through, so the result of sceneDialog() can be given straight in when no
    // dialog is open.
    return dialog ? dynamic_cast<KXLayerJson*>(dialog->getContentNode()) : nullptr;
}

bool BaseSceneRun::heardSince(const std::string& soundKey, double since) const {
    // The key is checked before the table is read, and an unknown key simply counts as not heard.
    const SoundTemplate* row =
        hasSoundKey(soundKey) ? ConfigDataTemplate<SoundTemplate>::Tem(soundKey) : nullptr;
    if (!row) {
        return false;
    }
    std::vector<std::string> files;
    KXUtils::split(row->files, ":", files);
    for (const SoundPlayed& sound : runner->soundsPlayed()) {
        for (const std::string& file : files) {
            // The row may hold a shorter path than the one played, so only the end is compared:
            // "a/b.ogg" matches "b.ogg". The size check keeps the subtraction from wrapping below
            // zero.
            bool same = sound.file.size() >= file.size() &&
                        sound.file.compare(sound.file.size() - file.size(), file.size(), file) == 0;
            // The small allowance accepts a sound started at the very moment `since` was taken,
            // despite rounding.
            if (same && sound.seconds >= since - 1e-6) {
                return true;
            }
        }
    }
    return false;
}

bool BaseSceneRun::waitForLoadingTo(GameNumber number, double limit) {
    bool loadingIt = false;
    return runner->waitUntil(
        "scene " + std::to_string(int(number)) + " after the loading scene",
        [&loadingIt, number] {
            pl::Node* content = runningContent();
            if (auto* loading = dynamic_cast<Loading*>(content)) {
                // Remembers whether the loading scene last seen was heading for the wanted number.
                // Once other content follows that is not the test scene, this decides the result,
                // so a change that skips the loading scene does not count.
                loadingIt = loading->getNextNumber() == number;
                return false;
            }
            return loadingIt && content && !dynamic_cast<BaseTestScene*>(content);
        },
        limit);
}

std::vector<pl::JavaCall> BaseSceneRun::callsWithCode(int code) const {
    std::vector<pl::JavaCall> found;
    const std::vector<pl::JavaCall>& calls = runner->javaCalls();
    for (std::size_t i = firstSceneCall; i < calls.size(); ++i) {
        if (calls[i].code == code) {
            found.push_back(calls[i]);
        }
    }
    return found;
}

std::vector<pl::JavaCall> BaseSceneRun::callsContaining(const std::string& part) const {
    std::vector<pl::JavaCall> found;
    const std::vector<pl::JavaCall>& calls = runner->javaCalls();
    for (std::size_t i = firstSceneCall; i < calls.size(); ++i) {
        if (calls[i].text.find(part) != std::string::npos) {
            found.push_back(calls[i]);
        }
    }
    return found;
}

bool BaseSceneRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    // An existing folder is no error here, so every screenshot can make this call.
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
