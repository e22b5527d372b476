#pragma once

#include "platform/java/InProcessJavaSide.h"
#include "tests/support/render/RenderFixture.h"

#include <memory>

// Headless GL on the asset pack, an in-process Java side, a quiet audio player, and the
// utilities' tables and the game's sound controller as in a fresh process.
class HVUtilsFixture : public RenderFixture {
protected:
    void SetUp() override;

    pl::InProcessJavaSide& java() { return *javaSide; }
    // Frames of 1/60 s covering `seconds`.
    void stepSeconds(float seconds);
    // Lets the sound table's keys find the fixture tones (one second each) first.
    static void useFixtureSounds();

private:
    std::unique_ptr<pl::InProcessJavaSide> javaSide;
};
