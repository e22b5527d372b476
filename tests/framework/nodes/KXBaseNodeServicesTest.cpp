/*
 * Checks the services KXBase adds to a node besides touch and timed actions: saving and restoring
 * properties, passing the enabled state down, cloning, following another node, converting between
 * coordinate spaces and finding the mixin behind a plain node. Most tests build a small tree below
 * the scene, call one service and compare values worked out by hand. Where nodes are scaled or
 * turned, the comparison is made in world space, because equal local values would not mean an
 * equal place on the screen.
 */
#include "framework/actions/KXActionSetEnabled.h"
#include "framework/nodes/KXBase.h"
#include "framework/utils/KXUtils.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Layer.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using pl::Vec2;

namespace {

class KXNodeServices : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        KXBase::globalMovingTouchId = -1;
    }

    // The parent in the scene keeps the node alive; the returned pointer is for reading and owns
    // nothing.
    KXTestNode* addNode(pl::Node* parent, const Vec2& at) {
        KXTestNode* node = KXTestNode::create(pl::Size(100, 50));
        node->setPosition(at);
        parent->addChild(node);
        return node;
    }

    // parent > child > grandchild, all framework nodes, the parent in the scene.
    struct Tree {
        KXTestNode* parent;
        KXTestNode* child;
        KXTestNode* grandchild;
    };
    Tree addTree() {
        Tree tree;
        tree.parent = addNode(scene(), Vec2(0, 0));
        tree.child = addNode(tree.parent, Vec2(0, 0));
        tree.grandchild = addNode(tree.child, Vec2(0, 0));
        return tree;
    }
};

void expectNear(const Vec2& actual, const Vec2& expected) {
    // Positions pass through several turns and scalings in float, so exact equality would fail on
    // rounding.
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

} // namespace

TEST_F(KXNodeServices, SavedPropertiesRestoreTheNode) {
    KXTestNode* node = addNode(scene(), Vec2(30, 40));
    node->setScale(2, 3);
    node->setRotation(25);
    node->setLocalZOrder(7);
    // The fraction is chosen on purpose: the saved order is a whole number, so 2.7 comes back as
    // 2.
    node->setGlobalZOrder(2.7f);
    node->setOpacity(128);
    node->setEnabled(false, false);
    node->saveCurrentProperties();
    // The node is moved away from its saved state, so the getters must answer from the saved copy
    // and each restore has something to change.
    node->setPosition(Vec2(0, 0));
    node->setLocalZOrder(1);
    node->setGlobalZOrder(9);
    node->setVisible(false);
    node->setEnabled(true, false);
    EXPECT_EQ(node->getSavedPosition(), Vec2(30, 40));
    EXPECT_EQ(node->getSavedScale(), 2);
    EXPECT_EQ(node->getSavedScaleY(), 3);
    EXPECT_EQ(node->getSavedRotation(), 25);
    EXPECT_EQ(node->getSavedOpacity(), 128);
    EXPECT_FALSE(node->getSavedEnabled());
    EXPECT_TRUE(node->getSavedVisible());
    node->restoreSavedZOrder();
    node->restoreSavedGlobalZOrder();
    node->restoreSavedVisible();
    // Without recursion, and the saved value is false, so this restore disables a node that was
    // enabled in the meantime.
    node->restoreSavedEnabled(false);
    EXPECT_EQ(node->getLocalZOrder(), 7);
    EXPECT_EQ(node->getGlobalZOrder(), 2) << "saved as a whole number";
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->isEnabled());
}

TEST_F(KXNodeServices, EnabledStateReachesFrameworkDescendants) {
    Tree tree = addTree();
    tree.parent->setEnabled(false, true);
    EXPECT_FALSE(tree.grandchild->isEnabled());
    // The parent is enabled alone, so the child stays disabled from the recursive call before.
    tree.parent->setEnabled(true, false);
    EXPECT_FALSE(tree.child->isEnabled()) << "not recursive: only the node";
    EXPECT_TRUE(tree.parent->isEnabled());

    tree.parent->setSavedEnabled(true, true);
    EXPECT_TRUE(tree.child->getSavedEnabled());
    EXPECT_TRUE(tree.grandchild->getSavedEnabled()) << "untouched default";
    // Child and grandchild both hold a saved true now. Passing false down from the parent changes
    // the child and stops there, unlike setEnabled, which reaches the whole subtree.
    tree.grandchild->setSavedEnabled(true, false);
    tree.parent->setSavedEnabled(false, true);
    EXPECT_FALSE(tree.child->getSavedEnabled());
    EXPECT_TRUE(tree.grandchild->getSavedEnabled()) << "one level only";

    // The three nodes are now enabled, disabled and enabled from the top down. A mixed state shows
    // whether saving takes each node's own value or copies the parent's.
    tree.grandchild->setEnabled(true, false);
    tree.parent->saveCurrentEnabled(true);
    EXPECT_TRUE(tree.grandchild->getSavedEnabled());
    EXPECT_FALSE(tree.child->getSavedEnabled());
    // Everything is disabled first, so whatever is enabled afterwards must come from the saved
    // values.
    tree.parent->setEnabled(false, true);
    tree.parent->restoreSavedEnabled(true);
    EXPECT_TRUE(tree.parent->isEnabled());
    EXPECT_FALSE(tree.child->isEnabled());
    EXPECT_TRUE(tree.grandchild->isEnabled()) << "each its own value";
}

TEST_F(KXNodeServices, SetEnabledActionDisablesTheSubtreeInOneStep) {
    Tree tree = addTree();
    // The action has no duration, so a single frame is enough for the whole subtree.
    tree.parent->runAction(KXActionSetEnabled::create(false, true));
    step();
    EXPECT_FALSE(tree.parent->isEnabled());
    EXPECT_FALSE(tree.grandchild->isEnabled());
    // The second flag is false here: the parent is enabled again and the child keeps the state
    // from the first action.
    tree.parent->runAction(KXActionSetEnabled::create(true, false));
    step();
    EXPECT_TRUE(tree.parent->isEnabled());
    EXPECT_FALSE(tree.child->isEnabled());
    pl::Node* plain = pl::Node::create();
    scene()->addChild(plain);
    // The action may be run on a node that is no KXBase. It then changes nothing, but it still
    // finishes and leaves the list of running actions.
    plain->runAction(KXActionSetEnabled::create(false, true));
    step();
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u) << "a node without the mixin is left alone";
}

TEST_F(KXNodeServices, CloneToNodeLooksTheSameOnScreen) {
    pl::Node* holder = pl::Node::create();
    holder->setPosition(Vec2(200, 100));
    holder->setScale(2);
    holder->setRotation(30);
    scene()->addChild(holder);
    KXTestNode* source = addNode(holder, Vec2(40, 20));
    source->setLocalZOrder(7);
    source->setAnchorPoint(Vec2(0.5f, 0.5f));
    source->setOnClick([](pl::Node*, KXTouchEvent*) {});
    source->setUserTag(3);
    pl::Node* target = pl::Node::create();
    // The target differs from the holder in place, scale and rotation, so copying the local values
    // would not do. To look the same, the copy needs scale 2 / 0.5 = 4 and rotation 30 - (-15) =
    // 45 inside the target.
    target->setPosition(Vec2(-50, 10));
    target->setScale(0.5f);
    target->setRotation(-15);
    scene()->addChild(target);

    // An order of -99999 means that the source's own z-order, 7, is kept; the call at the end
    // passes 3 and gets 3. The first flag asks for the touch behaviour too, so the copy is
    // clickable.
    KXBase* copy = source->cloneToNode(target, -99999, true, false);
    ASSERT_NE(copy, nullptr);
    // The cast relies on a KXTestNode being cloned as another KXTestNode.
    auto* copyNode = static_cast<KXTestNode*>(copy->nodeInstance());
    EXPECT_EQ(copyNode->getParent(), target);
    EXPECT_EQ(copyNode->getLocalZOrder(), 7);
    EXPECT_TRUE(copy->isClickAble());
    EXPECT_EQ(copy->getUserTag(), 3);
    pl::Rect expected = source->getContentRectInWorld();
    pl::Rect actual = copyNode->getContentRectInWorld();
    expectNear(actual.origin, expected.origin);
    expectNear(Vec2(actual.size.width, actual.size.height),
               Vec2(expected.size.width, expected.size.height));
    // In world terms the copy is turned by 45 - 15 = 30, like the source in its holder.
    EXPECT_NEAR(KXUtils::getNodeToWorldRotation(copyNode), 30, 1e-3);
    EXPECT_EQ(source->cloneToNode(target, 3, false, false)->nodeInstance()->getLocalZOrder(), 3);
}

TEST_F(KXNodeServices, CopyPropertiesWithAndWithoutTouch) {
    KXTestNode* source = addNode(scene(), Vec2(5, 6));
    source->setName("item");
    // Setting the handler is what makes the source movable; no separate setMoveAble call is
    // needed.
    source->setOnMoving([](pl::Node*, KXTouchEvent*) {});
    source->setZoomAble(true, false);
    source->setZoomMaxScale(3);
    source->setCustomizeTouchRect(pl::Rect(1, 2, 3, 4), true);
    source->setDoubleClickSpeed(400);
    source->setRelativeMove(false);
    source->setIsSelected(true);
    // A new target is used for each round, so its untouched defaults show what was left out.
    for (bool withTouch : {false, true}) {
        SCOPED_TRACE(withTouch);
        KXTestNode* target = KXTestNode::create();
        KXBase::copyProperties(source, target, withTouch);
        EXPECT_EQ(target->getPosition(), Vec2(5, 6));
        EXPECT_EQ(target->getName(), "item");
        // The touch rectangle, the selection and the relative-move flag go along even without
        // touch; the flag decides about the behaviours and their limits.
        EXPECT_EQ(target->getCustomizeTouchRect(), pl::Rect(1, 2, 3, 4));
        EXPECT_TRUE(target->isSelected());
        EXPECT_FALSE(target->isRelativeMove());
        EXPECT_EQ(target->isMoveAble(), withTouch);
        EXPECT_EQ(target->isZoomAble(), withTouch);
        // Without touch the target keeps its default limit of 2 in place of the source's 3.
        EXPECT_EQ(target->getZoomMaxScale(), withTouch ? 3 : 2);
        EXPECT_EQ(target->getDoubleClickSpeed(), 250) << "never copied";
    }
}

TEST_F(KXNodeServices, CloneSubNodesCopiesFrameworkChildrenAndOnRequestPlainOnes) {
    KXTestNode* source = addNode(scene(), Vec2(0, 0));
    KXTestNode* child = KXTestNode::create();
    child->setPosition(Vec2(9, 8));
    source->addChild(child, 4, 77);
    pl::Sprite* sprite = pl::Sprite::create();
    sprite->setBlendFunc(pl::BlendFunc::ADDITIVE);
    sprite->setRotationSkewY(12);
    sprite->setAnchorPoint(Vec2(0.25f, 1));
    // This grandchild is there to show that plain children are copied without what hangs below
    // them.
    sprite->addChild(pl::Sprite::create());
    source->addChild(sprite, 2, 5);
    source->addChild(pl::LayerColor::create(pl::Color4B(10, 20, 30, 40), 50, 60), 3);
    pl::LayerGradient* gradient =
        pl::LayerGradient::create(pl::Color4B(1, 2, 3, 4), pl::Color4B(5, 6, 7, 8), Vec2(1, 0));
    gradient->setContentSize(pl::Size(70, 80));
    // Hidden, so that the copy has to take over visibility as well as colours and size.
    gradient->setVisible(false);
    source->addChild(gradient, 5);
    // A bare node has no kind the cloning knows how to rebuild, so it is missing from both clones.
    source->addChild(pl::Node::create(), 1);

    // The second flag asks for plain children. Without it, one of the five children is copied, the
    // framework one.
    auto* frameworkOnly = static_cast<KXTestNode*>(source->clone(false, false));
    ASSERT_EQ(frameworkOnly->getChildrenCount(), 1u);
    pl::Node* copied = frameworkOnly->getChildren()[0];
    // It has to be a new node with the same tag, order and position, not the source's child moved
    // over.
    EXPECT_NE(copied, child);
    EXPECT_EQ(copied->getTag(), 77);
    EXPECT_EQ(copied->getLocalZOrder(), 4);
    EXPECT_EQ(copied->getPosition(), Vec2(9, 8));

    auto* all = static_cast<KXTestNode*>(source->clone(false, true));
    // Framework child, sprite, colour layer and gradient make four of the five children.
    ASSERT_EQ(all->getChildrenCount(), 4u) << "the plain node is not copied";
    auto* spriteCopy = dynamic_cast<pl::Sprite*>(all->getChildByTag(5));
    ASSERT_NE(spriteCopy, nullptr);
    EXPECT_EQ(spriteCopy->getLocalZOrder(), 2);
    EXPECT_EQ(spriteCopy->getBlendFunc(), pl::BlendFunc::ADDITIVE);
    EXPECT_EQ(spriteCopy->getRotationSkewY(), 12);
    EXPECT_EQ(spriteCopy->getAnchorPoint(), Vec2(0.25f, 1));
    EXPECT_EQ(spriteCopy->getChildrenCount(), 0u) << "children of plain children stay behind";
    pl::LayerColor* colourCopy = nullptr;
    pl::LayerGradient* gradientCopy = nullptr;
    for (pl::Node* node : all->getChildren()) {
        // The gradient is asked for first, because a gradient type that derives from the colour
        // layer would also pass the second cast.
        if (auto* g = dynamic_cast<pl::LayerGradient*>(node)) {
            gradientCopy = g;
        } else if (auto* c = dynamic_cast<pl::LayerColor*>(node)) {
            colourCopy = c;
        }
    }
    ASSERT_NE(colourCopy, nullptr);
    EXPECT_EQ(colourCopy->getContentSize(), pl::Size(50, 60));
    // The colour given to create is split: red, green and blue are read back as the colour, and
    // its alpha of 40 as the opacity.
    EXPECT_EQ(colourCopy->getColor(), pl::Color3B(10, 20, 30));
    EXPECT_EQ(colourCopy->getOpacity(), 40);
    ASSERT_NE(gradientCopy, nullptr);
    EXPECT_EQ(gradientCopy->getContentSize(), pl::Size(70, 80));
    EXPECT_EQ(gradientCopy->getStartColor(), pl::Color3B(1, 2, 3));
    EXPECT_EQ(gradientCopy->getEndOpacity(), 8);
    EXPECT_EQ(gradientCopy->getVector(), Vec2(1, 0));
    EXPECT_FALSE(gradientCopy->isVisible());
}

TEST_F(KXNodeServices, CloneSubNodesCopiesNineSliceSpritesWithTheirInsetsSizeAndSwitch) {
    KXTestNode* source = addNode(scene(), Vec2(0, 0));
    pl::Scale9Sprite* slices = pl::Scale9Sprite::create();
    slices->setCapInsets(pl::Rect(4, 5, 6, 7));
    // The switch is turned off so that the copy must take over the setting, and with it the size
    // of 90 by 30 must still arrive.
    slices->setScale9Enabled(false);
    slices->setContentSize(pl::Size(90, 30));
    slices->setPosition(Vec2(3, 4));
    source->addChild(slices, 6, 9);

    auto* all = static_cast<KXTestNode*>(source->clone(false, true));
    // The lookup goes by tag, so the tag has to be copied before anything else can be checked.
    auto* copy = dynamic_cast<pl::Scale9Sprite*>(all->getChildByTag(9));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, slices);
    EXPECT_EQ(copy->getCapInsets(), pl::Rect(4, 5, 6, 7));
    EXPECT_FALSE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getContentSize(), pl::Size(90, 30));
    EXPECT_EQ(copy->getPosition(), Vec2(3, 4));
    EXPECT_EQ(copy->getLocalZOrder(), 6);
    // Nine-slice sprites count as plain children: without the second flag they stay behind.
    auto* frameworkOnly = static_cast<KXTestNode*>(source->clone(false, false));
    EXPECT_EQ(frameworkOnly->getChildByTag(9), nullptr);
}

TEST_F(KXNodeServices, FollowingTracksOnlyWhileBothNodesRun) {
    pl::Node* left = pl::Node::create();
    left->setPosition(Vec2(100, 0));
    left->setScale(2);
    scene()->addChild(left);
    pl::Node* leader = pl::Node::create();
    leader->setPosition(Vec2(10, 20));
    leader->setRotation(15);
    left->addChild(leader);
    KXTestNode* follower = addNode(scene(), Vec2(0, 0));
    follower->followNode(leader, Vec2(5, 5), true, true);
    step();
    // The leader stands at (100, 0) + 2 * (10, 20) = (120, 40) in the world. The offset of (5, 5)
    // is added after that and is not scaled, which gives (125, 45).
    EXPECT_EQ(follower->getPosition(), Vec2(125, 45));
    // The leader's own scale is 1; the follower takes over the scale of 2 that it has in the world
    // through its parent.
    EXPECT_EQ(follower->getScaleX(), 2);
    EXPECT_EQ(follower->getRotation(), 15);

    // This reference keeps the leader alive while it is out of the scene, so that following pauses
    // instead of ending.
    leader->retain();
    leader->removeFromParent();
    // The leader is moved while away. The follower must ignore this until the leader runs again,
    // and then jumps to (100, 0) + (5, 5) = (105, 5).
    leader->setPosition(Vec2(0, 0));
    step();
    EXPECT_EQ(follower->getPosition(), Vec2(125, 45)) << "stays while the leader is away";
    left->addChild(leader);
    // The test gives its reference back, so the removal below takes away the last outside holder
    // of the leader.
    leader->release();
    step();
    EXPECT_EQ(follower->getPosition(), Vec2(105, 5));

    leader->removeFromParent();
    step();
    EXPECT_EQ(follower->getFollowingNode(), nullptr) << "a leader nothing else holds ends it";
}

TEST_F(KXNodeServices, SpacesConvertBetweenNodes) {
    pl::Node* a = pl::Node::create();
    a->setPosition(Vec2(100, 50));
    // Different factors for x and y show whether the two axes are kept apart in the conversions.
    a->setScale(2, 4);
    a->setRotation(10);
    scene()->addChild(a);
    KXTestNode* node = addNode(a, Vec2(10, 10));
    node->setRotation(20);
    pl::Node* b = pl::Node::create();
    b->setPosition(Vec2(-30, 0));
    b->setScale(0.5f);
    b->setRotation(-5);
    scene()->addChild(b);

    Vec2 world = a->convertToWorldSpace(Vec2(10, 10));
    expectNear(node->getPositionWorld(), world);
    expectNear(node->getPositionInNode(b), b->convertToNodeSpace(world));
    // The node's scale in the world divided by that of b: 2 / 0.5 = 4 and 4 / 0.5 = 8.
    expectNear(node->getScaleInNode(b), Vec2(4, 8));
    // In the world the node is turned by 10 + 20 = 30, and b by -5, which leaves 30 - (-5) = 35.
    EXPECT_FLOAT_EQ(node->getRotationInNode(b), 35);
    // The other direction expresses b in the space of the node's parent a: 0.5 / 2 = 0.25 and 0.5
    // / 4 = 0.125.
    expectNear(node->getScaleFromNode(b), Vec2(0.25f, 0.125f));
    // Again seen from a, so the node's own 20 degrees do not count: -5 - 10 = -15.
    EXPECT_FLOAT_EQ(node->getRotationFromNode(b), -15);
    expectNear(node->getRotationFromNodeXY(b), Vec2(-15, -15));
    node->setPositionWorld(Vec2(300, 300));
    // The world point is turned into a local position inside a, so it is converted back before
    // comparing.
    expectNear(a->convertToWorldSpace(node->getPosition()), Vec2(300, 300));
    KXTestNode* other = addNode(b, Vec2(4, 4));
    // The node takes the place of a node under another parent, although it stays a child of a
    // itself.
    node->setPositionFromNode(other);
    expectNear(node->getPositionWorld(), b->convertToWorldSpace(Vec2(4, 4)));
    // The node was just put there, so the other's position, seen from a, must equal the node's
    // own.
    expectNear(node->getPositionFromNode(other), node->getPosition());

    // Without a parent there is no space to convert from, so the local position is returned as the
    // world position and setting one is ignored.
    KXTestNode* orphan = KXTestNode::create();
    orphan->setPosition(Vec2(7, 7));
    EXPECT_EQ(orphan->getPositionWorld(), Vec2(7, 7));
    orphan->setPositionWorld(Vec2(1, 1));
    EXPECT_EQ(orphan->getPosition(), Vec2(7, 7)) << "without a parent nothing happens";
}

TEST_F(KXNodeServices, IdentityOfNodesWithAndWithoutTheMixin) {
    KXTestNode* node = addNode(scene(), Vec2(0, 0));
    pl::Node* plain = pl::Node::create();
    EXPECT_EQ(KXBase::convertToKXBase(node), static_cast<KXBase*>(node));
    // The lookup also serves as a test for the mixin: null means that the node has none, and a
    // null node may be passed in.
    EXPECT_EQ(KXBase::convertToKXBase(plain), nullptr);
    EXPECT_EQ(KXBase::convertToKXBase(nullptr), nullptr);
    EXPECT_EQ(node->nodeInstance(), node);
    // A plain node and null both answer with KXNone, so callers need not tell them apart.
    EXPECT_EQ(KXBase::nodeKXInstanceType(plain), KXBase::KXNone);
    EXPECT_EQ(KXBase::nodeKXInstanceType(nullptr), KXBase::KXNone);
    pl::Node* object = pl::Node::create();
    node->setUserRef(object);
    // One reference comes from create and one from the node, which holds its user object. Setting
    // null gives that second one back.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserRef(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
}
