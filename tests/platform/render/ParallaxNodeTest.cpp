/*
 * Checks the positions a parallax node gives its children during visit(), worked out from its
 * absolute position, a ratio and an offset for the child, and a visit offset shared by the whole
 * class.
 */
#include "tests/support/PlatformFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/ParallaxNode.h"

using ParallaxNodeTest = PlatformFixture;

TEST_F(ParallaxNodeTest, ChildrenMoveAtTheirRatioOfTheAbsolutePositionPlusTheVisitOffset) {
    pl::Node* holder = pl::Node::create();
    holder->setPosition(10, 0);
    pl::ParallaxNode* parallax = pl::ParallaxNode::create();
    holder->addChild(parallax);
    pl::Node* still = pl::Node::create();
    pl::Node* half = pl::Node::create();
    pl::Node* plain = pl::Node::create();
    parallax->addChild(still, 0, pl::Vec2(1, 1), pl::Vec2(5, 5));
    parallax->addChild(half, 1, pl::Vec2(0.5f, 0), pl::Vec2::ZERO);
    parallax->addChild(plain);
    plain->setPosition(3, 3);
    parallax->setPosition(90, 40);
    // Positions are set by the visit, so it must come before the checks. For a child with a ratio
    // the result is offset + absolute * (ratio - 1): half gets 100 * -0.5 = -50 and 40 * -1 = -40.
    // A child added without a ratio keeps its own position.
    parallax->visit(nullptr, pl::Mat4::IDENTITY, 0);
    // Absolute position (100, 40).
    EXPECT_EQ(pl::Vec2(5, 5), still->getPosition());
    EXPECT_EQ(pl::Vec2(-50, -40), half->getPosition());
    EXPECT_EQ(pl::Vec2(3, 3), plain->getPosition());

    // The visit offset is added to the absolute position, here giving (0, 0), so the ratio has
    // nothing left to act on.
    pl::ParallaxNode::setVisitOffset(pl::Vec2(-100, -40));
    parallax->visit(nullptr, pl::Mat4::IDENTITY, 0);
    EXPECT_EQ(pl::Vec2(0, 0), half->getPosition());

    parallax->removeChild(half);
    // The offset is static and would carry over into other tests. Back at zero it would also put
    // half at (-50, -40) again, so its unchanged (0, 0) proves that removal dropped its ratio
    // entry.
    pl::ParallaxNode::setVisitOffset(pl::Vec2::ZERO);
    parallax->visit(nullptr, pl::Mat4::IDENTITY, 0);
    EXPECT_EQ(pl::Vec2(0, 0), half->getPosition());
    EXPECT_EQ(2u, parallax->getChildrenCount());
}
