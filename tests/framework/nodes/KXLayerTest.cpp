/*
 * Checks how a layer derives its content box, clips its drawing, handles its protected node, and
 * loads, unloads and clones its children. The box tests compare rectangles in world and node
 * space. The drawing tests render a frame, capture it and compare the box of drawn pixels with the
 * expected clip. The capture test changes static flags in KXUtils, which have to be put back
 * before it ends.
 */
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "tests/framework/nodes/KXNodesFixture.h"
#include "tests/framework/nodes/KXTestNode.h"

#include "platform/engine/Scene.h"
#include "platform/render/Layer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace {

class KXLayerTest : public KXNodesFixture {
protected:
    // A framework child whose world box is `box` (the layer at the origin).
    KXTestNode* frameworkChild(KXLayer* layer, const pl::Rect& box) {
        KXTestNode* node = KXTestNode::create(box.size);
        node->setPosition(box.origin);
        layer->addChild(node);
        return node;
    }
    static pl::LayerColor* filled(const pl::Color4B& color, float w, float h) {
        return pl::LayerColor::create(color, w, h);
    }
};

// Compares field by field with a small floating-point tolerance, so a failure names the coordinate
// that is off.
void expectRect(const pl::Rect& actual, const pl::Rect& expected) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

TEST_F(KXLayerTest, ContentRectIsTheBoxOfItsFrameworkChildren) {
    KXLayer* layer = KXLayer::create();
    scene()->addChild(layer);
    frameworkChild(layer, pl::Rect(0, 0, 10, 10));
    // The children cover 0 to 10 on both axes and 100 to 120 by 50 to 70, so their union is 120
    // wide and 70 high.
    frameworkChild(layer, pl::Rect(100, 50, 20, 20));
    pl::Sprite* plain = pl::Sprite::create("a.png");
    // The plain sprite is far to the lower left on purpose: if it counted, the box would start at
    // a negative origin.
    plain->setPosition(-300, -300);
    layer->addChild(plain);

    expectRect(layer->getContentRectInWorld(), pl::Rect(0, 0, 120, 70));
    EXPECT_EQ(layer->getContentScaleSize(), pl::Size(120, 70));
}

TEST_F(KXLayerTest, NestedFrameworkLayerCountsWithItsChildrenAndTheHitFollows) {
    KXLayer* outer = KXLayer::create();
    outer->setPosition(5, 5);
    scene()->addChild(outer);
    KXLayer* inner = KXLayer::create();
    inner->setPosition(10, 0);
    outer->addChild(inner);
    frameworkChild(inner, pl::Rect(0, 0, 30, 20));

    // The offsets add up: 5 from the outer layer and 10 from the inner give x = 15, and 5 + 0
    // gives y = 5. In the outer layer's own space its (5, 5) drops out again, leaving (10, 0).
    expectRect(outer->getContentRectInWorld(), pl::Rect(15, 5, 30, 20));
    // The mixin's hit test uses this rectangle in the layer's own space.
    expectRect(outer->getContentRectInNode(), pl::Rect(10, 0, 30, 20));
}

TEST_F(KXLayerTest, LayerWithoutFrameworkChildrenIsHitOnItsOwnSize) {
    KXLayer* layer = KXLayer::create();
    layer->setContentSize(pl::Size(40, 30));
    layer->setPosition(7, 3);
    scene()->addChild(layer);
    // A plain sprite is no framework child, so the layer falls back on its content size instead of
    // an empty box.
    layer->addChild(pl::Sprite::create("a.png"));

    expectRect(layer->getContentRectInWorld(), pl::Rect(7, 3, 40, 30));
    expectRect(layer->getContentRectInNode(), pl::Rect(0, 0, 40, 30));

    int clicks = 0;
    layer->setOnClick([&](pl::Node*, KXTouchEvent*) { ++clicks; });
    // In the world the layer spans 7 to 47 by 3 to 33. The tap at x = 45 is inside and the one at
    // x = 50 is outside, hence a single click.
    touchDown(1, pl::Vec2(45, 30));
    touchUp(1, pl::Vec2(45, 30));
    touchDown(2, pl::Vec2(50, 30));
    touchUp(2, pl::Vec2(50, 30));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KXLayerTest, NestedClipsDrawOnlyInTheIntersection) {
    // The outer clip covers 10 to 40 by 10 to 30. The first inner clip, 20 to 50 by 5 to 25,
    // overlaps it in 20 to 40 by 10 to 25. The second starts at x = 50, beyond the outer edge, so
    // nothing is drawn and the box is all zeros.
    struct Case {
        pl::Rect inner;
        ScreenInk::Box expected;
    };
    const Case cases[] = {
        {pl::Rect(20, 5, 30, 20), {20, 10, 40, 25}},
        {pl::Rect(50, 35, 5, 5), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        KXLayer* outer = KXLayer::create();
        outer->setClipArea(pl::Rect(10, 10, 30, 20), false);
        scene()->addChild(outer);
        KXLayer* inner = KXLayer::create();
        inner->setClipArea(c.inner, true);
        outer->addChild(inner);
        // The fill is larger than either clip, so the edges of the ink are the edges of the clip.
        inner->addChild(filled(pl::Color4B(255, 255, 255, 255), 64, 48));
        // Drawn after the clipped layers: the scissor test is off again.
        pl::LayerColor* after = filled(pl::Color4B(0, 0, 255, 255), 2, 2);
        // It covers 60 to 62 by 44 to 46, outside both clips, and would be missing if the scissor
        // test stayed on after the layers.
        after->setPosition(60, 44);
        scene()->addChild(after);

        ScreenInk ink = drawAndCapture();
        EXPECT_TRUE(colorNear(ink.at(61, 45), pl::Color4B(0, 0, 255, 255)));
        // Its pixels would stretch the ink box to (62, 46), so it has to go before the clip is
        // measured.
        after->removeFromParent();
        ink = drawAndCapture();
        ScreenInk::Box box = ink.inkBox();
        EXPECT_EQ(box.x0, c.expected.x0);
        EXPECT_EQ(box.y0, c.expected.y0);
        EXPECT_EQ(box.x1, c.expected.x1);
        EXPECT_EQ(box.y1, c.expected.y1);
        EXPECT_FALSE(renderer()->isScissorEnabled());
    }
}

TEST_F(KXLayerTest, ClipFollowsTheLayersTransform) {
    KXLayer* layer = KXLayer::create();
    // The clip is given from (0, 0), so ink starting at (8, 4) shows that it moved with the layer.
    layer->setPosition(8, 4);
    layer->setClipArea(pl::Rect(0, 0, 10, 6), false);
    layer->addChild(filled(pl::Color4B(255, 0, 0, 255), 64, 48));
    scene()->addChild(layer);

    ScreenInk::Box box = drawAndCapture().inkBox();
    EXPECT_EQ(box.x0, 8);
    EXPECT_EQ(box.y0, 4);
    EXPECT_EQ(box.width(), 10);
    EXPECT_EQ(box.height(), 6);
    expectRect(layer->getScissorRect(), pl::Rect(8, 4, 10, 6));
}

TEST_F(KXLayerTest, CaptureClipsWithTheLastFramesBoxMovedByTheCaptureOffset) {
    KXLayer* layer = KXLayer::create();
    layer->setClipArea(pl::Rect(4, 4, 10, 6), false);
    layer->addChild(filled(pl::Color4B(255, 0, 0, 255), 64, 48));
    scene()->addChild(layer);
    // This ordinary frame makes the layer store the scissor box (4, 4, 10, 6), which the capture
    // below relies on.
    drawFrame();

    KXUtils::s_isCaptureScreen = true;
    KXUtils::s_isCaptureScreenFrameSize = true;
    KXUtils::s_isCaptureScreenOffset = pl::Vec2(20, 10);
    // A different clip is set so the two sources can be told apart: a box worked out anew would be
    // 2 by 2, not the stored 10 by 6.
    layer->setClipArea(pl::Rect(0, 0, 2, 2), false);
    ScreenInk::Box box = drawAndCapture().inkBox();
    // The flags are static and would affect every later drawing test, so they are cleared before
    // the checks.
    KXUtils::s_isCaptureScreen = false;
    KXUtils::s_isCaptureScreenFrameSize = false;
    KXUtils::s_isCaptureScreenOffset = pl::Vec2::ZERO;
    // The stored origin moves by the capture offset: 4 + 20 = 24 and 4 + 10 = 14. The stored
    // rectangle itself must stay at (4, 4).
    EXPECT_EQ(box.x0, 24);
    EXPECT_EQ(box.y0, 14);
    EXPECT_EQ(box.width(), 10);
    EXPECT_EQ(box.height(), 6);
    expectRect(layer->getScissorRect(), pl::Rect(4, 4, 10, 6));
}

TEST_F(KXLayerTest, ProtectedNodeDrawsAboveNegativeChildrenAndBelowTheOthers) {
    KXLayer* layer = KXLayer::create();
    scene()->addChild(layer);
    pl::LayerColor* below = filled(pl::Color4B(255, 0, 0, 255), 20, 10);
    layer->addChild(below, -1);
    // The green strip spans x from 0 to 40, over the red one at 0 to 20 and under the blue one at
    // 20 to 40. Sampling at x = 5 and x = 25 therefore tests each neighbour in the drawing order.
    pl::LayerColor* guarded = filled(pl::Color4B(0, 255, 0, 255), 40, 10);
    layer->getProtectedNode()->addChild(guarded);
    pl::LayerColor* above = filled(pl::Color4B(0, 0, 255, 255), 20, 10);
    above->setPosition(20, 0);
    layer->addChild(above, 0);

    ScreenInk ink = drawAndCapture();
    EXPECT_TRUE(colorNear(ink.at(5, 5), pl::Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(colorNear(ink.at(25, 5), pl::Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(layer->hasProtectedNode());
    // The protected node is not counted among the children, so code that walks them will not meet
    // it.
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    EXPECT_EQ(guarded->getParent(), layer->getProtectedNode());
    EXPECT_TRUE(guarded->isRunning());
}

TEST_F(KXLayerTest, ProtectedNodeTakesTheLayersOpacity) {
    KXLayer* layer = KXLayer::create();
    scene()->addChild(layer);
    pl::LayerColor* guarded = filled(pl::Color4B(255, 255, 255, 255), 10, 10);
    layer->getProtectedNode()->addChild(guarded);
    layer->setOpacity(128);
    EXPECT_EQ(guarded->getDisplayedOpacity(), 128);
    // With cascading off, the guarded node must return to its own 255 rather than keep the 128 it
    // was given before.
    layer->setCascadeOpacityEnabled(false);
    EXPECT_EQ(guarded->getDisplayedOpacity(), 255);
}

TEST_F(KXLayerTest, UnloadHidesAndLoadShowsPassingToFrameworkChildren) {
    KXLayer* layer = KXLayer::create();
    scene()->addChild(layer);
    KXTestNode* child = frameworkChild(layer, pl::Rect(0, 0, 10, 10));

    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    layer->loadSpriteTextureAddSuffix("_", "s", false);
    layer->loadSpriteTextureRemoveSuffix("_", false);
    // The child's list shows that each of the four calls was passed on once and in order, with the
    // separator and suffix unchanged.
    EXPECT_EQ(child->hooks,
              (std::vector<std::string>{"unload", "load", "addSuffix _s", "removeSuffix _"}));
}

TEST_F(KXLayerTest, CloneCopiesSizeChildrenAndProtectedChildren) {
    KXLayer* layer = KXLayer::create();
    layer->setContentSize(pl::Size(50, 40));
    layer->setPosition(3, 4);
    frameworkChild(layer, pl::Rect(1, 2, 10, 10));
    layer->addChild(pl::Sprite::create("a.png"));
    KXSprite* guarded = KXSprite::create("a.png", true);
    layer->getProtectedNode()->addChild(guarded);

    auto* copy = dynamic_cast<KXLayer*>(layer->clone(true, false));
    // The cast gives nullptr if the clone is of another type, and the assertion stops the test
    // before the pointer is used.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), pl::Size(50, 40));
    EXPECT_EQ(copy->getPosition(), pl::Vec2(3, 4));
    // Two children were added to the original, but only one is expected in the copy.
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    ASSERT_TRUE(copy->hasProtectedNode());
    // The count is asserted first because the next line reads element 0. The copy must then hold a
    // node of its own, not the original's pointer.
    ASSERT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
    EXPECT_NE(copy->getProtectedNode()->getChildren()[0], guarded);
}

} // namespace
