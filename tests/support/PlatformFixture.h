#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace pl {
class Scene;
}

// Sets the platform up the way the host does, minus the GL context: a frozen clock, a fresh
// temporary writable folder, captured log lines, the design resolution and a running scene.
// Each test starts from an empty director and store.
class PlatformFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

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
    std::string folder;
    pl::Scene* runningScene = nullptr;
};
