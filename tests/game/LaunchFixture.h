#pragma once

#include "host/runner/GameRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// The game launched by the host's runner on a writable folder of the test's own, kept from one
// launch to the next so that a relaunch finds what the run before it saved. CTest runs the tests
// of a program side by side: the folder is named after the test and removed after it.
class LaunchFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A run on the kept folder, frames stepped but not drawn (screenshots still draw): the first
    // is a fresh install, the next a relaunch. A runner failure fails the test.
    GameRunner& launch();

    std::filesystem::path folder;
    std::unique_ptr<GameRunner> game;
};
