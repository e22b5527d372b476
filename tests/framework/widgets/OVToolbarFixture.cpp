/*
 * Prepares each toolbar test and sends it input: SetUp finishes the base fixture first, then adds
 * the picture folder and installs the in-process Java side, whose recorded calls menuKeyCalls()
 * counts.
 */
#include "tests/framework/widgets/OVToolbarFixture.h"

#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVToolbar.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"

#include <algorithm>
#include <cstdlib>

void OVToolbarFixture::SetUp() {
    KXNodesFixture::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/toolbar");
    java = std::make_unique<pl::InProcessJavaSide>();
    java->install();
    KXUtils::resetServicesForTests();
}

void OVToolbarFixture::pressKey(int keyCode) {
    auto* keys = pl::Director::getInstance().getEventDispatcher();
    keys->dispatchKey(keyCode, true);
    keys->dispatchKey(keyCode, false);
}

void OVToolbarFixture::tap(const pl::Vec2& at) {
    touchDown(1, at);
    touchUp(1, at);
}

int OVToolbarFixture::menuKeyCalls() const {
    // The count runs from SetUp, so a test that checks a single press has to subtract the count
    // taken before it. Calls with the same code that carry text are left out.
    return int(
        std::count_if(java->calls().begin(), java->calls().end(), [](const pl::JavaCall& call) {
            return call.code == KXJavaAction::BACK_KEY && call.text.empty();
        }));
}
