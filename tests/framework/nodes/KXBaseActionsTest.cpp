/*
 * Checks the timed actions a KXBase node can run on itself: fades, moves, delays, repeats,
 * restores of saved values and a switch of the enabled state. A test puts nodes into the scene,
 * starts an action, steps whole frames to a moment before or after its end and compares the node's
 * state. The chosen moments lie a few frames away from the ends, so rounding in the summed frame
 * times does not decide a result.
 */
#include "framework/actions/KXActionSetEnabled.h"
#include "framework/nodes/KXBase.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Scene.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

using pl::Vec2;

namespace {

class KXActions : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The id is static and outlives a test. -1 stands for no finger, so a touch left over from
        // an earlier test cannot influence this one.
        KXBase::globalMovingTouchId = -1;
    }

    KXTestNode* addNode(pl::Node* parent, int kind = KXBase::KXNone) {
        KXTestNode* node = KXTestNode::create();
        // Set before addChild, so the kind is already in place when the node enters the scene.
        node->kind = kind;
        parent->addChild(node);
        return node;
    }

    pl::Node* addPlain(pl::Node* parent) {
        pl::Node* node = pl::Node::create();
        parent->addChild(node);
        return node;
    }

    // Runs frames of 1/60 s until `seconds` have passed.
    void runFor(float seconds) { step(int(seconds * 60 + 0.5f)); }
};

} // namespace

TEST_F(KXActions, FadeInFromTransparentToTheSavedOrCurrentOpacity) {
    KXTestNode* saved = addNode(scene());
    saved->setSavedOpacity(128);
    // The goal of 128 is the saved value, not the present opacity, which the call sets to 0 at
    // once.
    saved->runActionFadeInSavedOpacity(0.3f, 0, false, 0, true);
    KXTestNode* current = addNode(scene());
    current->setOpacity(200);
    current->runActionFadeInCurrentOpacity(0.3f, 0, false, 0, true);
    EXPECT_EQ(saved->getOpacity(), 0);
    EXPECT_EQ(current->getOpacity(), 0);
    // Nine of the 18 frames have run, so the value must lie strictly between both ends.
    runFor(0.15f);
    EXPECT_GT(saved->getOpacity(), 0);
    EXPECT_LT(saved->getOpacity(), 128);
    runFor(0.2f);
    EXPECT_EQ(saved->getOpacity(), 128);
    EXPECT_EQ(current->getOpacity(), 200);
}

TEST_F(KXActions, FadeInShowsAHiddenNodeAfterTheDelay) {
    KXTestNode* node = addNode(scene());
    node->setVisible(false);
    node->runActionFadeIn(0.2f, 0.1f, true, 0, false);
    EXPECT_EQ(node->getOpacity(), 0);
    // Three frames fall inside the delay of six, during which the node must stay hidden.
    runFor(0.05f);
    EXPECT_FALSE(node->isVisible());
    runFor(0.3f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(KXActions, LayerWithoutCascadeFadesItsChildrenInstead) {
    KXTestNode* layer = addNode(scene(), KXBase::KXLayerType);
    pl::Node* plain = addPlain(layer);
    KXTestNode* innerLayer = addNode(layer, KXBase::KXLayerType);
    pl::Node* innerPlain = addPlain(innerLayer);
    layer->runActionFadeTo(0.3f, 100, 0, false, 0, true);
    runFor(0.4f);
    // Without cascading, the layer's own opacity would not show on its children, so it keeps 255
    // and hands the fade down.
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(plain->getOpacity(), 100);
    EXPECT_EQ(innerLayer->getOpacity(), 255);
    EXPECT_EQ(innerPlain->getOpacity(), 100) << "the inner layer passes the fade on";

    // With cascading on, the layer's opacity takes effect on its children by itself, so plain
    // keeps its own 100 and is not faded twice.
    layer->setCascadeOpacityEnabled(true);
    layer->runActionFadeTo(0.3f, 50, 0, false, 0, true);
    runFor(0.4f);
    EXPECT_EQ(layer->getOpacity(), 50) << "a cascading layer fades itself";
    EXPECT_EQ(plain->getOpacity(), 100);
}

TEST_F(KXActions, FadeOutOfALayerHidesItAndItsPlainChildrenOnly) {
    KXTestNode* layer = addNode(scene(), KXBase::KXLayerType);
    pl::Node* plain = addPlain(layer);
    pl::Node* hiddenPlain = addPlain(layer);
    hiddenPlain->setVisible(false);
    KXTestNode* framework = addNode(layer);
    layer->runActionFadeOut(0.3f, 0.2f, true, 0, false);
    // Delay and fade take 0.2 + 0.3 = 0.5 s. At 0.45 s nothing may be hidden yet; at 0.55 s the
    // hiding is done.
    runFor(0.45f);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(plain->isVisible());
    runFor(0.1f);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 255) << "the layer itself does not fade";
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->getOpacity(), 0);
    EXPECT_EQ(hiddenPlain->getOpacity(), 255) << "invisible plain children are left alone";
    EXPECT_EQ(framework->getOpacity(), 0);
    EXPECT_TRUE(framework->isVisible()) << "depth 0: framework children are not hidden";
}

TEST_F(KXActions, MovesInAndOut) {
    KXTestNode* node = addNode(scene());
    node->setPosition(Vec2(100, 100));
    node->runActionMoveOut(0.5f, Vec2(300, 0), 0);
    runFor(0.25f);
    EXPECT_GT(node->getPositionX(), 100);
    EXPECT_TRUE(node->isVisible());
    runFor(0.3f);
    EXPECT_FALSE(node->isVisible());
    // Once out of sight the node is put back where it started, so the move in below has that place
    // as its goal.
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    node->runActionMoveIn(0.5f, Vec2(0, -200), 0.1f);
    EXPECT_FALSE(node->isVisible());
    // The start is the goal plus the offset, (100, 100) + (0, -200), taken at once while the node
    // is still hidden and waiting out its delay.
    EXPECT_EQ(node->getPosition(), Vec2(100, -100));
    runFor(0.7f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    node->runActionMoveTo(0.2f, Vec2(0, 0), 0.2f);
    runFor(0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100)) << "waits for the delay";
    runFor(0.4f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(KXActions, DelaysRepeatsAndRemoval) {
    KXTestNode* node = addNode(scene());
    int delayed = 0, repeated = 0, forever = 0;
    node->runActionDelay(0.2f, [&delayed] { ++delayed; });
    node->runActionRepeat(0.1f, 3, [&repeated] { ++repeated; });
    pl::Action* endless = node->runActionRepeatForever(0.1f, [&forever] { ++forever; });
    ASSERT_NE(endless, nullptr);
    // The tag is the handle by which the endless action is stopped further down.
    endless->setTag(5);
    // A null callback is accepted; the delay simply passes.
    node->runActionDelay(0.1f, nullptr);
    runFor(0.15f);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(repeated, 1);
    runFor(0.4f);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(repeated, 3);
    // 33 frames have run. Rounds of six frames end at 6, 12, 18, 24 and 30, which makes five,
    // while the limited repeat stopped after three.
    EXPECT_EQ(forever, 5);
    node->stopActionByTag(5);
    runFor(0.2f);
    EXPECT_EQ(forever, 5);

    node->runActionDelayRemoveSelf(0.1f);
    EXPECT_EQ(node->getParent(), scene());
    runFor(0.15f);
    // The scene is asked and not the node, which may have been destroyed when its parent let go of
    // it.
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(KXActions, AnimatedRestoresReachTheSavedValues) {
    KXTestNode* node = addNode(scene());
    node->setPosition(Vec2(10, 20));
    node->setScale(2, 3);
    node->setRotation(40);
    node->setOpacity(90);
    node->saveCurrentProperties();
    node->setPosition(Vec2(0, 0));
    node->setScale(1);
    node->setRotation(0);
    node->setOpacity(255);
    // The four restores can run side by side because each drives a different property; 0.3 s
    // covers their common 0.2 s.
    node->restoreSavedPosition(0.2f);
    node->restoreSavedScale(0.2f);
    node->restoreSavedRotation(0.2f);
    node->restoreSavedOpacity(0.2f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "returns at once";
    runFor(0.3f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(node->getScaleX(), 2);
    EXPECT_EQ(node->getScaleY(), 3);
    EXPECT_EQ(node->getRotation(), 40);
    EXPECT_EQ(node->getOpacity(), 90);
    node->setScale(1);
    node->restoreSavedScale(0);
    EXPECT_EQ(node->getScaleY(), 3) << "no duration: at once";
}

TEST_F(KXActions, RestorePositionSequenceDisablesWhileItSendsTheNodeHome) {
    KXTestNode* node = addNode(scene());
    KXTestNode* child = addNode(node);
    node->saveCurrentPosition();
    node->setPosition(Vec2(300, 0));
    int done = 0;
    // The two times add up to 0.3 + 0.1 = 0.4 s. The first frame already disables node and child,
    // 13 frames find the node on its way, and after 31 frames (about 0.52 s) both are enabled
    // again and the callback has run once.
    node->restoreSavedPosition(0.3f, false, true, true, 0.1f, [&done] { ++done; });
    step();
    EXPECT_FALSE(node->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    runFor(0.2f);
    EXPECT_EQ(node->getPosition().y, 0);
    EXPECT_LT(node->getPositionX(), 300);
    EXPECT_FALSE(node->isEnabled());
    runFor(0.3f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(node->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_EQ(done, 1);
}

TEST_F(KXActions, SetEnabledActionInASequenceActsAtItsPlace) {
    KXTestNode* node = addNode(scene());
    // The check looks at a grandchild, so the recursive flag has to reach further than one level.
    KXTestNode* grandchild = addNode(addNode(node));
    node->runAction(
        pl::Sequence::create(pl::DelayTime::create(0.1f), KXActionSetEnabled::create(false, true)));
    runFor(0.05f);
    EXPECT_TRUE(grandchild->isEnabled());
    runFor(0.1f);
    EXPECT_FALSE(node->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
}
