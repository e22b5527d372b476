#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Log.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <string>

namespace pl {
class Scene;
}

// Sets the platform up the way the host does, minus the GL context: a frozen clock, a fresh
// temporary writable folder, captured log lines, the design resolution and a running scene.
// Every process-wide object is reset before and after each test (pl::ProcessReset: director,
// caches, preloader, framework and table state, audio, Java bridge, store, and whatever the game
// registers), so fixtures add only what their tests need. A warning or error line the test did
// not declare fails it.
class PlatformFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A line containing `part` must be logged during the test; when it is a warning or an error
    // it is then no failure.
    void expectLog(const std::string& part) { logExpectations.expect(part); }
    // A warning or error line containing `part` may be logged during the test.
    void allowLog(const std::string& part) { logExpectations.allow(part); }
    // Whether a line containing `part` was logged since the last `LogCapture::clear`; the lines
    // found count as expected.
    static bool logged(const std::string& part) { return pl::LogCapture::containsPart(part); }

    // Runs `count` frames of `dt` seconds each.
    void step(int count = 1, float dt = 1.0f / 60);
    pl::Scene* scene() const { return runningScene; }
    const std::string& writableFolder() const { return folder; }

    // Touch injection in design units.
    void touchDown(int id, const pl::Vec2& at);
    void touchMove(int id, const pl::Vec2& to);
    void touchUp(int id, const pl::Vec2& at);
    void touchCancel(int id, const pl::Vec2& at);

private:
    LogExpectations logExpectations;
    std::string folder;
    pl::Scene* runningScene = nullptr;
};
