#pragma once

#include "core/flow/GameNumber.h"
#include "core/flow/PBase.h"
#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class KXLayerJson;
class OVModalDialog;

// What the test scene is: the numbers it answers and the layout it shows. The test hands it over
// as the scene data, so the scene reads it in its init, as a scene reads its data.
struct TestSceneSetup {
    GameNumber number = GameNumber(5);
    // The number whose room receives the stars; 0 for the scene's own number.
    GameNumber starNumber = GameNumber(0);
    const char* layout = "game/json/p005_room.json";
};

// A scene on the scene base as every activity is one: a create-node function and a registry
// entry of its own (number REGISTERED_NUMBER, which no game scene uses), a layout, and hooks
// that count what reached them.
class BaseTestScene : public PBase {
public:
    static constexpr int REGISTERED_NUMBER = 110;

    static pl::Node* createSceneNode(void* data);
    bool init() override;
    GameNumber getGameNumber() const override;
    GameNumber getStarGameNumber() const override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void backButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    const TestSceneSetup& setup() const { return *static_cast<const TestSceneSetup*>(data); }

    int nextClicks = 0;
    int backClicks = 0;
    int snapshotsTaken = 0;
    int snapshotsClosed = 0;

protected:
    BaseTestScene() = default;
};

// Starts the game through the host's runner as the glue does, and goes from the splash to the
// test scene through the loading scene, as every scene change of the game goes. A warning or
// error line the test did not declare fails it. Screenshots go to <build>/core_screens/.
class BaseSceneRun : public testing::Test {
protected:
    void TearDown() override;

    // The game runs until the test scene shows; null (and a failure) when it does not. Set the
    // Java side's answers first (`nextRunJava()`), when the scene's init needs them. A second
    // start begins a new run, as a relaunch does.
    BaseTestScene* startScene(const TestSceneSetup& setup = {});
    GameRunner& game() { return *runner; }
    // The Java side of the run under way (or of the next one, before any start).
    pl::InProcessJavaSide& java();
    // The Java side of a new run: a run under way ends first.
    pl::InProcessJavaSide& nextRunJava();
    BaseTestScene* scene() const { return testScene; }

    // A finger on the middle of the node and off again.
    void tapNode(pl::Node* node);
    static pl::Vec2 centreOf(pl::Node* node);
    // The world position of the node's anchor.
    static pl::Vec2 worldPosition(pl::Node* node);
    // Frames until the loading scene has taken the game from the test scene to the scene of
    // that number.
    bool waitForLoadingTo(GameNumber number, double limit = 10);
    // The last modal dialog of the test scene, the shown ones only unless `hiddenToo`; null
    // when there is none. Its layout, when its content is one.
    OVModalDialog* sceneDialog(bool hiddenToo = false) const;
    static KXLayerJson* layoutOf(OVModalDialog* dialog);
    // Whether a file of the sound key started at or after `since` game seconds.
    bool heardSince(const std::string& soundKey, double since) const;
    // The Java calls with that action code, or whose text holds `part`, since the test scene
    // showed.
    std::vector<pl::JavaCall> callsWithCode(int code) const;
    std::vector<pl::JavaCall> callsContaining(const std::string& part) const;
    bool screenshot(const std::string& name);

    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    std::unique_ptr<GameRunner> runner;
    TestSceneSetup sceneSetup;
    BaseTestScene* testScene = nullptr;
    std::size_t firstSceneCall = 0;
    LogExpectations logExpectations;
};
