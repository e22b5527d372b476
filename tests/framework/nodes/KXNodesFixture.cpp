#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/TextureCache.h"

// The render tests' screen reader, built into this program too (their fixture comes in through
// paint/RenderFixtureBuild.cpp).

void KXNodesFixture::SetUp() {
    RenderFixture::SetUp();
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/kxnodes");
}

void KXNodesFixture::finishAsyncLoads() {
    pl::TextureCache::getInstance().waitForAsyncDecodes();
    step(2);
}

ScreenInk KXNodesFixture::drawAndCapture() {
    drawFrame();
    return ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
}

void KXNodesFixture::place(pl::Node* node, const pl::Vec2& position) {
    node->setAnchorPoint(pl::Vec2::ZERO);
    node->setPosition(position);
    scene()->addChild(node);
}
