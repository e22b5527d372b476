/*
 * Brings up rendering, then the in-process Java side, then fresh services, and turns seconds into
 * whole frames.
 */
#include "tests/core/helpers/HVUtilsFixture.h"

#include "framework/utils/KXUtils.h"
#include "platform/engine/FileUtils.h"

#include <cmath>
#include <cstdlib>

void HVUtilsFixture::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    RenderFixture::SetUp();
    javaSide = std::make_unique<pl::InProcessJavaSide>();
    javaSide->install();
    KXUtils::resetServicesForTests();
}

void HVUtilsFixture::stepSeconds(float seconds) {
    // Rounds up, so 0.25 s is 15 frames and 0.01 s is one.
    step(int(std::ceil(seconds * 60)));
}

void HVUtilsFixture::useFixtureSounds() {
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/tables/", true);
}
