/*
 * Prepares the ground for the KXUtils tests: platform first, then the fixture assets and an
 * installed Java side, and last a reset of the KXUtils services. Custom events that a test listens
 * to become text lines in a shared list.
 */
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Value.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"

#include <cstdlib>

namespace {

// The name alone decides how the untyped pointer is read, so another event that carries plain text
// must be named here too.
std::string describe(void* userData, const std::string& name) {
    if (!userData) {
        return "";
    }
    if (name == "ovMoreGameEvent") {
        return static_cast<const char*>(userData);
    }
    return static_cast<pl::Value*>(userData)->asString();
}

} // namespace

void KXUtilsFixture::SetUp() {
    PlatformFixture::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    pl::FileUtils::getInstance().setAssetRoot(GAME_FIXTURES_DIR);
    java = std::make_unique<pl::InProcessJavaSide>();
    java->install();
    KXUtils::resetServicesForTests();
}

void KXUtilsFixture::listenTo(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
            name, [this, name](pl::EventCustom* event) {
                heard.push_back(name + " " + describe(event->getUserData(), name));
            });
    }
}
