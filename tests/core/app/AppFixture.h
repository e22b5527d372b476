#pragma once

#include "tests/core/CoreFixture.h"

#include <string>
#include <vector>

namespace pl {
class Application;
}

// The game started as the glue starts it: the app-init entry, then the launch step, with a
// view the glue opens on request and no scene running before. Frames are stepped by the test.
class AppFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The app-init entry and the launch step; the launch step's answer.
    bool startGame();
    pl::Application& app();
    // Steps frames of 1/60 s until `seconds` have passed.
    void runFor(float seconds);
    // The calls with one of these action codes, in order.
    std::vector<pl::JavaCall> takeJavaCallsWith(const std::vector<int>& codes);

    std::vector<std::string> viewsOpened;
};
