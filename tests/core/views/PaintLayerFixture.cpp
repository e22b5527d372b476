/*
 * Lets painting tests read back single pixels and forward hand-made touches. A pixel is read by
 * running the queued drawing first and then copying the texture into an image, which is released
 * again; a finger pairs a touch with the event that points at it.
 */
#include "tests/core/views/PaintLayerFixture.h"

#include "framework/nodes/KXTouchEvent.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Touch.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

#include <cmath>

void PaintLayerFixture::SetUp() {
    RenderFixture::SetUp();
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/views", true);
}

pl::Color4B PaintLayerFixture::pixelAt(pl::RenderTexture* render, const pl::Vec2& point) {
    pl::RenderSystem::getRenderer()->render();
    pl::Image* image = render->newImage(false);
    // The position is the texture's middle: for 20 x 20 at (100, 100) the corner is (90, 90), so
    // (95, 92) reads pixel (5, 2).
    const pl::Vec2 lowerLeft = render->getPosition() - pl::Vec2(float(render->getPixelsWide()) / 2,
                                                                float(render->getPixelsHigh()) / 2);
    const pl::Vec2 local = point - lowerLeft;
    const pl::Color4B pixel =
        image ? image->getPixel(int(std::floor(local.x)), int(std::floor(local.y))) : CLEAR;
    if (image) {
        image->release();
    }
    return pixel;
}

KXTouchEvent* PaintLayerFixture::Finger::moveTo(const pl::Vec2& world) {
    touch->moveTo(world);
    return event.get();
}

PaintLayerFixture::Finger PaintLayerFixture::fingerAt(const pl::Vec2& world) {
    Finger finger{std::make_unique<pl::Touch>(1, world), std::make_unique<KXTouchEvent>()};
    // This plain pointer stays valid when the Finger is moved, because the touch itself stays
    // where it is on the heap.
    finger.event->touch = finger.touch.get();
    finger.event->point = world;
    return finger;
}
