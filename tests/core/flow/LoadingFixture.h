#pragma once

#include "core/flow/GameNumber.h"
#include "platform/java/InProcessJavaSide.h"
#include "tests/core/CorePackFixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {
class Node;
}
class Loading;

// Scenes that stand in for the game's in this program, under numbers beyond the game's so that
// no real scene takes their place: one with a resource function that runs `preload`, one
// without. Each build records its data and time; each shows the picture "stand_in_picture".
struct StandInScenes {
    static constexpr int WITH_RESOURCES = 101;
    static constexpr int WITHOUT_RESOURCES = 102;

    static std::function<void()> preload;
    // One entry per build.
    static std::vector<void*> dataBuilt;
    static std::vector<std::int64_t> buildTimes;
    // Milliseconds when the last stand-in's entry transition finished; -1 before.
    static std::int64_t enteredAt;
    static pl::Node* last;

    static void reset();
    // A scene without resources for a game number that has none in this program, so that a
    // change to it goes ahead; the real scene where there is one.
    static void registerWhereMissing(GameNumber n);
};

// The platform over the pack as the game runs on it, with the Java side recording, a scene
// change state of a fresh process, and the stand-in scenes reset.
class LoadingFixture : public CorePackFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::int64_t now();
    // The loading layer of the running scene, or null.
    static Loading* runningLoading();
    // Frames until the loading scene runs; false after `seconds`.
    bool runUntilLoadingRuns(float seconds = 2);
    // Frames until the last stand-in scene has entered; false after `seconds`.
    bool runUntilStandInEntered(float seconds = 15);
    // Draws the running scene and saves it as <build>/core_screens/<name>.png.
    void screenshotRunningScene(const std::string& name);
    // The preloader's start and complete events, as a preload sends them.
    static void announcePreloadStart();
    static void announcePreloadComplete();

    pl::InProcessJavaSide java;
};
