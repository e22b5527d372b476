/*
 * Gives each platform test a fresh engine: reset state, a fixed clock, log capture, a temporary
 * folder and a running scene. Tests then advance frames and inject touches through the director,
 * and the teardown checks the log and removes the folder.
 */
#include "tests/support/PlatformFixture.h"

#include "platform/base/Clock.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"

#include <cstdlib>
#include <filesystem>

void PlatformFixture::SetUp() {
    // Clears what an earlier test in the same process left behind, before anything below is set
    // up.
    pl::ProcessReset::runAll();
    pl::Clock::setFixed(1'700'000'000'000'000LL);
    pl::LogCapture::start();
    // `mkdtemp` writes the chosen name over the X's, so this must be a modifiable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pl-test-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    auto& files = pl::FileUtils::getInstance();
    files.setWritablePath(folder + "writable");
    files.setTemporaryPath(folder + "temp");
    files.setAssetRoot(std::string(GAME_BINARY_DIR_FOR_SUPPORT) + "/assets");
    files.setSearchPaths({""});
    // Comes after the paths are set, so that stored values are not looked for in another test's
    // folder.
    pl::UserDefault::getInstance().reload();
    auto& director = pl::Director::getInstance();
    // Design and frame size are equal, so the two coordinate systems have the same scale.
    director.setDesignResolutionSize({1363, 768});
    director.setFrameSize({1363, 768});
    runningScene = pl::Scene::create();
    director.runWithScene(runningScene);
}

void PlatformFixture::TearDown() {
    // The reset runs while capture is still on, so warnings it causes are checked too. The history
    // must be verified before capture stops.
    pl::ProcessReset::runAll();
    logExpectations.verify(pl::LogCapture::history());
    pl::LogCapture::stop();
    pl::Clock::useSystemClock();
    std::filesystem::remove_all(folder);
}

// Each round is a whole director frame of `dt` seconds; a long `dt` makes one large tick, not
// several small ones.
void PlatformFixture::step(int count, float dt) {
    for (int i = 0; i < count; ++i) {
        pl::Director::getInstance().runFrame(dt);
    }
}

namespace {
// Sends a batch of one touch straight to the dispatcher. To follow one finger, a test uses the
// same id from down to up or cancel.
void inject(pl::EventTouch::Code code, int id, const pl::Vec2& at) {
    pl::Director::getInstance().getEventDispatcher()->dispatchTouches(code, {{id, at}});
}
} // namespace

void PlatformFixture::touchDown(int id, const pl::Vec2& at) {
    inject(pl::EventTouch::Code::BEGAN, id, at);
}
void PlatformFixture::touchMove(int id, const pl::Vec2& to) {
    inject(pl::EventTouch::Code::MOVED, id, to);
}
void PlatformFixture::touchUp(int id, const pl::Vec2& at) {
    inject(pl::EventTouch::Code::ENDED, id, at);
}
void PlatformFixture::touchCancel(int id, const pl::Vec2& at) {
    inject(pl::EventTouch::Code::CANCELLED, id, at);
}
