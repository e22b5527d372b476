#include "tests/core/CoreFixture.h"

#include "core/flow/Common.h"
#include "core/progress/MainEvents.h"
#include "framework/utils/KXUtils.h"
#include "platform/audio/AudioPlayer.h"
#include "tables/ConfigLanguageSetting.h"

#include <cstdlib>

namespace {

void emptySoundController() {
    Common::sound.clearAllExcept(nullptr);
}

} // namespace

void CoreFixture::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    PlatformFixture::SetUp();
    auto& player = pl::AudioPlayer::getInstance();
    player.stopAllExcept(-1);
    player.uncacheAll();
    player.setAllVolumeValue(1);
    javaSide = std::make_unique<pl::InProcessJavaSide>();
    javaSide->install();
    KXUtils::resetServicesForTests();
    ConfigLanguageSetting::release();
    emptySoundController();
    MainEvents::setStarEvent({});
    pl::LogCapture::clear();
}

void CoreFixture::TearDown() {
    emptySoundController();
    ConfigLanguageSetting::release();
    javaSide.reset();
    PlatformFixture::TearDown();
}

std::vector<pl::JavaCall> CoreFixture::takeJavaCalls() {
    std::vector<pl::JavaCall> calls = javaSide->calls();
    javaSide->clearCalls();
    return calls;
}

pl::JavaCall voidCall(int code, const std::string& text) {
    return {"cpp_actionvoid", code, std::nullopt, text};
}
