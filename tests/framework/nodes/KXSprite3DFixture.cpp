/*
 * Prepares a square headless frame for the 3D sprite tests, puts clickable toys into the running
 * scene and turns design points into frame pixels and back, so a test can press what it sees at a
 * chosen view scale.
 */
#include "tests/framework/nodes/KXSprite3DFixture.h"

#include "framework/nodes/KXSprite3D.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"

void KXSprite3DFixture::SetUp() {
    PlatformFixture::SetUp();
    setViewScale(1);
}

void KXSprite3DFixture::setViewScale(float scale) {
    int pixels = int(DESIGN * scale);
    ASSERT_TRUE(pl::RenderSystem::initHeadless(pixels, pixels));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(DESIGN), float(DESIGN)});
    // A scene that is already running was sized earlier, so it is given the new window size here.
    if (director.getRunningScene()) {
        director.getRunningScene()->setContentSize(director.getWinSize());
    }
}

std::string KXSprite3DFixture::fixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/sprite3d/" + name;
}

KXSprite3D* KXSprite3DFixture::addToy(const pl::Vec2& position, float scale) {
    KXSprite3D* toy = KXSprite3D::create(toyModel(), nullptr);
    if (!toy) {
        ADD_FAILURE() << "the toy model did not load";
        return nullptr;
    }
    toy->setPosition(position);
    toy->setScale(scale);
    toy->setClickAble(true);
    scene()->addChild(toy);
    return toy;
}

bool KXSprite3DFixture::fingerTakes(KXSprite3D* sprite, const pl::Vec2& framePixel) {
    pl::Vec2 design = pl::Director::getInstance().convertFramePointToDesign(framePixel);
    touchDown(1, design);
    // The state is read between down and up, because lifting the finger ends the touch.
    bool taken = sprite->isTouching();
    touchUp(1, design);
    return taken;
}

pl::Vec2 KXSprite3DFixture::framePixelOf(const pl::Vec2& designPoint) {
    auto& director = pl::Director::getInstance();
    float scale = director.getScaleY();
    // Frame y runs down, so it is counted from the frame's height: at scale 2 the design point
    // (50, 60) becomes (100, 200 - 120), that is (100, 80).
    return {designPoint.x * scale, director.getFrameSize().height - designPoint.y * scale};
}
