#pragma once

#include "tests/support/PlatformFixture.h"

#include <string>

class KXSprite3D;

// The platform fixture with headless GL and a 100 x 100 design resolution, first at one pixel
// per design unit. The toy model has a body box from (-1, -1, -1) to (1, 1, 1) and a flag box
// from (2, -0.5, -0.5) to (4, 0.5, 0.5); its animations "raise" (1 s, the flag 4 up) and "wave"
// (2 s, the flag 2 along x) are in a property list beside it.
class KXSprite3DFixture : public PlatformFixture {
protected:
    static constexpr int DESIGN = 100;

    void SetUp() override;

    // Frame pixels per design unit from now on.
    static void setViewScale(float scale);
    static std::string fixture(const std::string& name);
    static std::string toyModel() { return fixture("toy.obj"); }
    static std::string toyAnimations() { return fixture("toy_anim.plist"); }
    // A toy at `position`, scaled by `scale`, in the running scene.
    KXSprite3D* addToy(const pl::Vec2& position, float scale);
    // Whether a finger put down at that frame pixel (y down, as the window reports it) is
    // taken by `sprite`; the finger is lifted again.
    bool fingerTakes(KXSprite3D* sprite, const pl::Vec2& framePixel);
    // The frame pixel showing a design point (y up) at the current view scale.
    static pl::Vec2 framePixelOf(const pl::Vec2& designPoint);
};
