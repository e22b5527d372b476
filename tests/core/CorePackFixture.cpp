/*
 * Prepares a headless screen over the generated pack and gives tests helpers to move time, save
 * pictures and read sound state. Frames and the clock are driven separately: run steps frames,
 * advanceClock only shifts the time.
 */
#include "tests/core/CorePackFixture.h"

#include "core/flow/Common.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"
#include "tables/ConfigLanguageSetting.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

void CorePackFixture::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    RenderFixture::SetUp();
    ASSERT_TRUE(pl::RenderSystem::initHeadless(SCREEN_WIDTH, SCREEN_HEIGHT));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(SCREEN_WIDTH), float(SCREEN_HEIGHT)});
    // Follows the design resolution call, so the scene takes the new window size.
    scene()->setContentSize(director.getWinSize());
    // Frames only step; a test draws when it looks at pixels.
    director.setDrawer(nullptr);
    pl::FileUtils::getInstance().addSearchPath(std::string(GAME_BINARY_DIR) + "/assets/");
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    KXUtils::resetServicesForTests();
}

void CorePackFixture::advanceClock(double milliseconds) {
    // Milliseconds become whole microseconds: 1.5 gives 1500.
    pl::Clock::advance(std::int64_t(milliseconds * 1000));
}

void CorePackFixture::run(float seconds) {
    // Part frames round up, so 0.51 s is 31 frames. The small subtraction stops float error just
    // above a whole number from adding one: 0.5 s stays at 30.
    step(int(std::ceil(seconds * 60 - 1e-3)));
}

void CorePackFixture::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    pl::RenderSystem::drawScene(pl::Director::getInstance().getRunningScene());
    EXPECT_TRUE(pl::RenderSystem::saveScreenshot(folder + "/" + name + ".png"));
}

int CorePackFixture::lastEffectOf(const std::string& key) {
    const ConParam* record = Common::sound.findConParam(key);
    return record ? record->effectId : -1;
}
