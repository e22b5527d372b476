#include "tests/core/flow/LoadingFixture.h"

#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"

#include <filesystem>

std::function<void()> StandInScenes::preload;
std::vector<void*> StandInScenes::dataBuilt;
std::vector<std::int64_t> StandInScenes::buildTimes;
std::int64_t StandInScenes::enteredAt = -1;
pl::Node* StandInScenes::last = nullptr;

// The fields are static and outlive a test. A preload function may hold references to a test's
// local variables, so it has to be dropped before another test can run it. The last node is only
// forgotten here, not released.
void StandInScenes::reset() {
    preload = nullptr;
    dataBuilt.clear();
    buildTimes.clear();
    enteredAt = -1;
    last = nullptr;
}

namespace {

class StandInScene : public pl::Node {
public:
    void onEnterTransitionDidFinish() override {
        pl::Node::onEnterTransitionDidFinish();
        // Overwritten at each entry, so it holds the time of the latest one.
        StandInScenes::enteredAt = pl::Clock::milliseconds();
    }
};

pl::Node* buildStandIn(void* data) {
    StandInScenes::dataBuilt.push_back(data);
    StandInScenes::buildTimes.push_back(pl::Clock::milliseconds());
    StandInScenes::last = pl::create<StandInScene>();
    StandInScenes::last->setName("stand_in");
    if (pl::Sprite* picture = pl::Sprite::create("snapshotBg.png")) {
        picture->setName("stand_in_picture");
        picture->setPosition(pl::Director::getInstance().getWinSize().width / 2,
                             pl::Director::getInstance().getWinSize().height / 2);
        StandInScenes::last->addChild(picture);
    }
    return StandInScenes::last;
}

// Looks at the preload function when called, so the entry registered below can run whatever a test
// sets later. With none set it does nothing.
void runPreload() {
    if (StandInScenes::preload) {
        StandInScenes::preload();
    }
}

PLoader withResourcesEntry(GameNumber(StandInScenes::WITH_RESOURCES), buildStandIn, runPreload);
PLoader withoutResourcesEntry(GameNumber(StandInScenes::WITHOUT_RESOURCES), buildStandIn, nullptr);

void dispatch(const char* event) {
    pl::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(event, nullptr);
}

} // namespace

// A second call for the same number finds the entry added by the first and adds nothing, so tests
// may repeat it freely.
void StandInScenes::registerWhereMissing(GameNumber n) {
    // Entries live for the process, as the registry only points at them.
    static std::vector<std::unique_ptr<PLoader>> entries;
    if (!PLoader::getLoader(n)) {
        entries.push_back(std::make_unique<PLoader>(n, buildStandIn, nullptr));
    }
}

void LoadingFixture::SetUp() {
    CorePackFixture::SetUp();
    java.install();
    StandInScenes::reset();
}

void LoadingFixture::TearDown() {
    StandInScenes::reset();
    CorePackFixture::TearDown();
}

std::int64_t LoadingFixture::now() {
    return pl::Clock::milliseconds();
}

Loading* LoadingFixture::runningLoading() {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    if (!running) {
        return nullptr;
    }
    // Searches direct children only and returns the first match.
    for (pl::Node* child : running->getChildren()) {
        if (auto* loading = dynamic_cast<Loading*>(child)) {
            return loading;
        }
    }
    return nullptr;
}

bool LoadingFixture::runUntilLoadingRuns(float seconds) {
    // The limit is in clock milliseconds: 2 seconds become 2000.
    std::int64_t end = now() + std::int64_t(seconds * 1000);
    while (!(runningLoading() && runningLoading()->isRunning()) && now() < end) {
        step();
    }
    return runningLoading() != nullptr;
}

bool LoadingFixture::runUntilStandInEntered(float seconds) {
    std::int64_t end = now() + std::int64_t(seconds * 1000);
    while (StandInScenes::enteredAt < 0 && now() < end) {
        // Background workers run at the machine's own pace. Waiting for them before each frame
        // keeps a slow machine from using up the time limit.
        KXLayerJsonPreload::waitForWorkers();
        step();
    }
    return StandInScenes::enteredAt >= 0;
}

void LoadingFixture::announcePreloadStart() {
    // Sent without data and without any file being loaded, which lets a test choose the exact
    // moment a preload starts or ends.
    dispatch(KXLayerJsonPreload::START_EVENT);
}

void LoadingFixture::announcePreloadComplete() {
    dispatch(KXLayerJsonPreload::COMPLETE_EVENT);
}

void LoadingFixture::screenshotRunningScene(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    // Draws explicitly first, so the saved picture shows the scene as it is now.
    pl::RenderSystem::drawScene(pl::Director::getInstance().getRunningScene());
    EXPECT_TRUE(pl::RenderSystem::saveScreenshot(folder + "/" + name + ".png"));
}
