#include "tests/core/helpers/HVUtilsFixture.h"

#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "framework/utils/KXUtils.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/FileUtils.h"

#include <cmath>
#include <cstdlib>

void HVUtilsFixture::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    RenderFixture::SetUp();
    javaSide = std::make_unique<pl::InProcessJavaSide>();
    javaSide->install();
    KXUtils::resetServicesForTests();
    HVUtils::resetStateForTests();
}

void HVUtilsFixture::TearDown() {
    Common::sound.clearAllExcept(nullptr);
    auto& player = pl::AudioPlayer::getInstance();
    player.stopAllExcept(-1);
    player.uncacheAll();
    javaSide.reset();
    RenderFixture::TearDown();
}

void HVUtilsFixture::stepSeconds(float seconds) {
    step(int(std::ceil(seconds * 60)));
}

void HVUtilsFixture::useFixtureSounds() {
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/tables/", true);
}
