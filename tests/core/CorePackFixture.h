#pragma once

#include "tests/support/render/RenderFixture.h"

#include <string>

class KXSkeletonAnimation;

// Headless GL at the pack's design size (1363 x 768, one design unit per pixel), the generated
// asset pack as the asset root and Chinese as the game starts in. Frames step without drawing;
// `drawFrame` draws.
class CorePackFixture : public RenderFixture {
protected:
    static constexpr int SCREEN_WIDTH = 1363;
    static constexpr int SCREEN_HEIGHT = 768;

    void SetUp() override;

    // Milliseconds on the frozen clock, without running a frame.
    static void advanceClock(double milliseconds);
    // Frames of 1/60 s covering `seconds`.
    void run(float seconds);
    // Draws the director's running scene and saves it as <build>/core_screens/<name>.png.
    void screenshot(const std::string& name);
    // The effect id the sound controller last started for the key, -1 when none.
    static int lastEffectOf(const std::string& key);
};
