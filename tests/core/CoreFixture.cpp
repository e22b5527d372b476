/*
 * Starts each test with a fresh recording Java side, reset services and an empty log.
 */
#include "tests/core/CoreFixture.h"

#include "framework/utils/KXUtils.h"

#include <cstdlib>

void CoreFixture::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    PlatformFixture::SetUp();
    javaSide = std::make_unique<pl::InProcessJavaSide>();
    javaSide->install();
    KXUtils::resetServicesForTests();
    // Cleared last, so lines logged during set-up do not reach a test's log checks.
    pl::LogCapture::clear();
}

std::vector<pl::JavaCall> CoreFixture::takeJavaCalls() {
    std::vector<pl::JavaCall> calls = javaSide->calls();
    javaSide->clearCalls();
    return calls;
}

pl::JavaCall voidCall(int code, const std::string& text) {
    return {"cpp_actionvoid", code, std::nullopt, text};
}
