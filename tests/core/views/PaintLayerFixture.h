#pragma once

#include "framework/nodes/KXTouchEvent.h"
#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/engine/Touch.h"
#include "tests/support/render/RenderFixture.h"

#include <memory>

namespace pl {
class RenderTexture;
}

// The render fixture (64 x 48, one unit per pixel) with the colouring fixtures in front of the
// asset pack: a 4 x 4 white brush "pen/solid_brush.png", the grey 20 x 20 "region.png", the
// blue 64 x 48 "pattern.png", the green 20 x 20 "pattern_green.png" and "bordered_cover.png",
// 40 x 40 with a 10-pixel transparent border round an opaque red middle.
class PaintLayerFixture : public RenderFixture {
protected:
    void SetUp() override;

    // The pixel of the render at a point of its parent's space (bottom row first), as it is
    // after the queued drawing has run.
    static pl::Color4B pixelAt(pl::RenderTexture* render, const pl::Vec2& point);

    // A finger for the owner to forward: put down, moved, and the event record of it.
    struct Finger {
        std::unique_ptr<pl::Touch> touch;
        std::unique_ptr<KXTouchEvent> event;
        KXTouchEvent* moveTo(const pl::Vec2& world);
    };
    static Finger fingerAt(const pl::Vec2& world);
};

const pl::Color4B CLEAR(0, 0, 0, 0);
const pl::Color4B WHITE(255, 255, 255, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);
