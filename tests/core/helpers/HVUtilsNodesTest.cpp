/*
 * Checks the node helpers of HVUtils on a live scene: changing parents, placing off screen,
 * limiting movement, changing anchors, snapping, and swapping shaders and pictures. Where a helper
 * must leave a node in place, the test records world positions first, calls the helper and
 * compares them afterwards, because the local position is expected to change. Helpers that animate
 * are followed by stepped frames, and pixel checks need a drawn frame first. Several tests end
 * with a null or unsuitable argument, which the helper has to tolerate.
 */
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Actions.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Layer.h"
#include "platform/render/TextureCache.h"
#include "tests/core/helpers/HVUtilsFixture.h"

namespace {

using Nodes = HVUtilsFixture;

pl::Node* nodeOfSize(float width, float height) {
    pl::Node* node = pl::Node::create();
    node->setContentSize({width, height});
    return node;
}

// The tolerance absorbs the float error that piles up when a point goes through several rotated
// and scaled transforms.
void expectNear(const pl::Vec2& actual, const pl::Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// --- Moving between parents

TEST_F(Nodes, ReorderKeepsTheNodeWhereItIsOnScreenAndItsActionsRunning) {
    // Both parents are moved, turned and scaled by different amounts, so a helper that carries
    // over just the position fails. The scales are uniform, which lets the node's new rotation and
    // scale reproduce the old picture exactly.
    pl::Node* from = nodeOfSize(50, 50);
    from->setPosition(30, 20);
    from->setScale(2);
    from->setRotation(30);
    pl::Node* to = nodeOfSize(50, 50);
    to->setPosition(-10, 5);
    to->setScale(0.5f);
    to->setRotation(-15);
    scene()->addChild(from);
    scene()->addChild(to);
    pl::Node* node = nodeOfSize(8, 4);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(6, 3);
    node->setRotation(10);
    node->setScale(0.75f);
    from->addChild(node, 7);
    node->runAction(pl::MoveBy::create(1, {10, 0}));
    // Two points are enough here: with uniform scales, the origin and the opposite corner together
    // fix position, rotation and scale.
    pl::Vec2 origin = node->convertToWorldSpace({0, 0});
    pl::Vec2 corner = node->convertToWorldSpace({8, 4});

    // Without a z argument the node keeps its local z order, 7.
    HVUtils::reorderNodeToOtherParent(node, to);

    ASSERT_EQ(node->getParent(), to);
    EXPECT_EQ(node->getLocalZOrder(), 7);
    expectNear(node->convertToWorldSpace({0, 0}), origin, "origin");
    expectNear(node->convertToWorldSpace({8, 4}), corner, "corner");
    pl::Vec2 before = node->getPosition();
    // Ten frames are well inside the one-second move. Had the change of parent cleaned up the
    // node's actions, the position would stay as it was.
    step(10);
    EXPECT_NE(node->getPosition(), before) << "the move goes on";
}

TEST_F(Nodes, ReorderTakesTheGivenZAndTreatsAParentlessNodeAsPlacedInTheWorld) {
    pl::Node* to = nodeOfSize(10, 10);
    to->setPosition(20, 10);
    scene()->addChild(to);
    pl::Node* node = nodeOfSize(4, 4);
    node->setPosition(25, 15);
    // Without a parent, the position (25,15) is read as a world position; less the new parent's
    // (20,10) it gives (5,5).
    HVUtils::reorderNodeToOtherParent(node, to, 3);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    expectNear(node->getPosition(), {5, 5}, "position");
    // A null node or null target changes nothing, so the node stays where the call before put it.
    HVUtils::reorderNodeToOtherParent(nullptr, to);
    HVUtils::reorderNodeToOtherParent(node, nullptr);
    EXPECT_EQ(node->getParent(), to);
}

// --- Off screen

struct OutCase {
    _eDirection side;
    float width;
    pl::Vec2 expected;
};

TEST_F(Nodes, OutScreenPlacesTheNodeJustBeyondThatSideInItsParentsSpace) {
    // The visible screen is 64 x 48; the parent sits at (10, 20); the node starts at (1, 2).
    const std::vector<OutCase> cases = {
        {eDirectionLeft, 20, {-30, 2}}, {eDirectionRight, 20, {74, 2}},
        {eDirectionTop, 20, {1, 38}},   {eDirectionBottom, 20, {1, -30}},
        {eDirectionLeft, 0, {-610, 2}}, {eDirectionTop, 4, {1, 628}}};
    pl::Node* parent = pl::Node::create();
    parent->setPosition(10, 20);
    scene()->addChild(parent);
    for (const OutCase& out : cases) {
        pl::Node* node = nodeOfSize(out.width, 10);
        node->setPosition(1, 2);
        // Starts hidden and fully transparent, because the helper must also make the node visible
        // and opaque again.
        node->setVisible(false);
        node->setOpacity(0);
        parent->addChild(node);
        HVUtils::setNodeOutScreen(node, out.side);
        expectNear(node->getPosition(), out.expected, "placed");
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getOpacity(), 255);
    }
}

TEST_F(Nodes, JustMoveAbleInScreenKeepsTheWholeContentOnScreen) {
    pl::Node* parent = pl::Node::create();
    parent->setPosition(10, 20);
    scene()->addChild(parent);
    KXSprite* sprite = KXSprite::createWithTexture(solidTexture(20, 10, {255, 0, 0, 255}), "red");
    parent->addChild(sprite);
    HVUtils::setNodeJustMoveAbleInScreen(sprite);
    const pl::Rect& limit = sprite->getMoveAbleRect();
    // The limit holds for the sprite's position, in the parent's space. The screen there is -10 to
    // 54 by -20 to 28; drawing it in by half the 20 x 10 picture leaves 0 to 44 and -15 to 23,
    // hence the size 44 x 38.
    EXPECT_EQ(limit, pl::Rect(0, -15, 44, 38));

    pl::Node* plain = nodeOfSize(5, 5);
    parent->addChild(plain);
    // A node that is no KXSprite has no such limit to set, and the call must simply return.
    HVUtils::setNodeJustMoveAbleInScreen(plain);
}

TEST_F(Nodes, NewAnchorPointLeavesTheNodeInPlace) {
    pl::Node* parent = pl::Node::create();
    parent->setPosition(7, 3);
    parent->setScale(1.5f);
    scene()->addChild(parent);
    pl::Node* node = nodeOfSize(20, 10);
    node->setPosition(4, 4);
    node->setRotation(40);
    // Unequal scales along with a rotation show whether the anchor's shift is turned and scaled
    // before it is added to the position.
    node->setScale(2, 0.5f);
    parent->addChild(node);
    pl::Vec2 corner = node->convertToWorldSpace({20, 10});
    HVUtils::setNodeNewAnchorPoint(node, {0.25f, 1});
    EXPECT_EQ(node->getAnchorPoint(), pl::Vec2(0.25f, 1));
    expectNear(node->convertToWorldSpace({20, 10}), corner, "corner");

    // Without a parent there is no compensation: the anchor changes and the position stays (4,4).
    pl::Node* loose = nodeOfSize(20, 10);
    loose->setPosition(4, 4);
    HVUtils::setNodeNewAnchorPoint(loose, {1, 1});
    EXPECT_EQ(loose->getPosition(), pl::Vec2(4, 4));
    EXPECT_EQ(loose->getAnchorPoint(), pl::Vec2(1, 1));
}

// --- Snapping to a neighbour

class Snap : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        other = nodeOfSize(40, 40);
        scene()->addChild(other);
        sprite = KXSprite::createWithTexture(solidTexture(10, 10, {0, 255, 0, 255}), "green");
        scene()->addChild(sprite);
    }
    pl::Node* other = nullptr;
    KXSprite* sprite = nullptr;
};

TEST_F(Snap, SlidesToTheNearestEdgeMiddleDisabledWhileItSlides) {
    // The other node covers 0 to 40 both ways. From (60,28) its right edge middle (40,20) is about
    // 21.5 away, nearer than the top middle (20,40) at about 41.8.
    sprite->setPosition(60, 28);
    HVUtils::adjustNodePostion(sprite, other);
    EXPECT_FALSE(sprite->isEnabled());
    // The slide must be over within these 15 frames, and the sprite takes touches again once it
    // is.
    stepSeconds(0.25f);
    expectNear(sprite->getPosition(), {40, 20}, "right edge middle");
    EXPECT_TRUE(sprite->isEnabled());
}

TEST_F(Snap, ANodeThatTouchesStaysAndOneFarAwaySlidesToItsOwnCentre) {
    // The 10 x 10 sprite centred at 43 reaches back to 38, past the edge at 40, so the nodes touch
    // and no action starts.
    sprite->setPosition(43, 20);
    HVUtils::adjustNodePostion(sprite, other);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isEnabled());

    // This far out no edge is chosen; the sprite ends where it began.
    sprite->setPosition(2000, 20);
    HVUtils::adjustNodePostion(sprite, other);
    stepSeconds(0.25f);
    expectNear(sprite->getPosition(), {2000, 20}, "own centre");
}

// --- Layout nodes, the grey program, pictures, children

TEST_F(Nodes, ShowLayerJsonNodesSetsTheNamedNodesThatExist) {
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/layout/");
    KXLayerJson* layout = KXLayerJson::create("n2.json");
    ASSERT_NE(layout, nullptr);
    // The 3 is the count of names to read from the variable arguments. "missing" uses up one of
    // them without effect, and "t" lies behind the count and is never reached.
    HVUtils::setIsShowLayerJsonNodes(layout, false, 3, "s", "missing", "plain", "t");
    EXPECT_FALSE(layout->getSubNode("s")->isVisible());
    EXPECT_FALSE(layout->getSubNode("plain")->isVisible());
    EXPECT_TRUE(layout->getSubNode("t")->isVisible()) << "beyond the count";
}

TEST_F(Nodes, GrayEffectDrawsTheSpriteGreyThroughOneSharedProgramAndBack) {
    KXSprite* sprite = KXSprite::createWithTexture(solidTexture(16, 16, {255, 0, 0, 255}), "red");
    sprite->setPosition(32, 24);
    scene()->addChild(sprite);
    KXSprite* second = KXSprite::createWithTexture(solidTexture(4, 4, {0, 0, 255, 255}), "blue");
    scene()->addChild(second);

    HVUtils::setNodeGrayEffect(sprite, true);
    HVUtils::setNodeGrayEffect(second, true);
    pl::GLProgram* gray = pl::GLProgramCache::getInstance().getGLProgram(HVUtils::GRAY_PROGRAM);
    ASSERT_NE(gray, nullptr);
    // Both sprites hold the same cached program, not one each.
    EXPECT_EQ(sprite->getGLProgram(), gray);
    EXPECT_EQ(second->getGLProgram(), gray);
    drawFrame();
    // Pure red turns into its luma, 0.299 * 255 = 76, in all three channels; the tolerance of 2
    // leaves room for rounding in the shader.
    EXPECT_TRUE(colorNear(screenPixel(32, 24), {76, 76, 76, 255}, 2)) << screenPixel(32, 24);

    HVUtils::setNodeGrayEffect(sprite, false);
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(32, 24), {255, 0, 0, 255})) << screenPixel(32, 24);
    // A node that is no sprite must pass through without harm.
    HVUtils::setNodeGrayEffect(pl::Node::create(), true);
}

TEST_F(Nodes, ReplaceSpritePicLoadsAtOnceAndDropsTheTextureNoLongerUsed) {
    KXSprite* sprite = KXSprite::create("quad_2x2.png", true);
    ASSERT_NE(sprite, nullptr);
    scene()->addChild(sprite);
    auto& cache = pl::TextureCache::getInstance();
    ASSERT_NE(cache.getTextureForKey("quad_2x2.png"), nullptr);
    HVUtils::replaceSpritePic(sprite, "sheet.png");
    EXPECT_EQ(sprite->getSpriteFileName(), "sheet.png");
    EXPECT_EQ(sprite->getContentSize(), pl::Size(4, 2));
    // No sprite uses the old texture any more, so it has to leave the cache, while the new one
    // stays there under its file name.
    EXPECT_EQ(cache.getTextureForKey("quad_2x2.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey("sheet.png"), nullptr);
    HVUtils::replaceSpritePic(nullptr, "sheet.png");
}

TEST_F(Nodes, TestLayerColourCoversTheNodeInTranslucentRed) {
    pl::Node* node = nodeOfSize(30, 12);
    HVUtils::addTestLayerColorToNode(node);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<pl::LayerColor*>(node->getChildren().front());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 100);
    EXPECT_EQ(layer->getContentSize(), pl::Size(30, 12));
    EXPECT_EQ(layer->getColor(), pl::Color3B(255, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 100);
}

TEST_F(Nodes, ChildrenCallbackReachesEveryChildEvenWhenOneRemovesAnother) {
    pl::Node* parent = pl::Node::create();
    scene()->addChild(parent);
    for (int i = 0; i < 3; ++i) {
        pl::Node* child = pl::Node::create();
        child->setTag(i);
        parent->addChild(child);
    }
    std::vector<int> called;
    // The first call empties the parent. Tags 1 and 2 are still reached only when the loop does
    // not walk the parent's live list of children.
    HVUtils::makeNodeChildrenPerformCallback(parent, [&](pl::Node* child) {
        called.push_back(child->getTag());
        parent->removeAllChildren();
    });
    EXPECT_EQ(called, (std::vector<int>{0, 1, 2}));
}

} // namespace
