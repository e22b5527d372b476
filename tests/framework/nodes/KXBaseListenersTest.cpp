/*
 * Checks when a KXBase node registers and drops its event listeners, and how code can finish a
 * touch before its finger lifts. The tests send touches through the dispatcher and compare the
 * hooks a KXTestNode records. KXBase::globalMovingTouchId is shared between nodes, so where two
 * nodes are touched at once the limit to one node is switched off. An end asked for by code is
 * carried out in a later frame, which is why those tests step before they read the hooks.
 */
#include "framework/nodes/KXBase.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Touch.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using pl::Vec2;

namespace {

pl::EventDispatcher& dispatcher() {
    return *pl::Director::getInstance().getEventDispatcher();
}

// The number n of the "EndTouchId<n>" callback scheduled for `base`, or 0.
int endTouchKeyNumber(KXBase* base) {
    // The next number is not known to the tests, so names are probed upwards. Starting at 1 leaves
    // 0 free to mean that nothing is scheduled.
    for (int n = 1; n < 100000; ++n) {
        if (pl::Director::getInstance().getScheduler()->isScheduled(
                "EndTouchId" + std::to_string(n), base)) {
            return n;
        }
    }
    return 0;
}

class KXListeners : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        KXBase::globalMovingTouchId = -1;
    }

    // Adding the node is left to the caller, because priority and parent may have to be set before
    // entry registers the listeners.
    KXTestNode* clickableNode(const Vec2& at) {
        KXTestNode* node = KXTestNode::create();
        node->setPosition(at);
        node->setClickAble(true);
        return node;
    }
};

} // namespace

TEST_F(KXListeners, EntryRegistersWhatTheBehavioursNeedAndExitRemovesIt) {
    KXTestNode* node = KXTestNode::create();
    scene()->addChild(node);
    EXPECT_EQ(node->getOneByOneListener(), nullptr)
        << "a node without behaviours listens to nothing";
    // The node is already in the scene, so switching a behaviour on has to register at once and
    // not wait for the next entry.
    node->setZoomAble(true, false);
    ASSERT_NE(node->getOneByOneListener(), nullptr);
    ASSERT_NE(node->getAllAtOnceListener(), nullptr);
    ASSERT_NE(node->getEndTouchListener(), nullptr);
    EXPECT_EQ(node->getOneByOneListener()->getSceneGraphNode(), node);
    EXPECT_TRUE(node->getOneByOneListener()->isSwallowTouches());
    EXPECT_EQ(node->getEndTouchListener()->getEventName(), "_ovGetFreeStartedKXBase");
    pl::EventListener* first = node->getOneByOneListener();
    node->addTouchEventListener(true, true);
    EXPECT_EQ(node->getOneByOneListener(), first) << "registering twice adds nothing";
    // Of the three listeners, two are reported for the node, and the second registration must not
    // raise that number.
    EXPECT_EQ(dispatcher().getListenersForTarget(node).size(), 2u);
    // Without this reference the removal could destroy the node, which is still read and added
    // again below.
    node->retain();
    node->removeFromParent();
    EXPECT_EQ(node->getOneByOneListener(), nullptr);
    EXPECT_TRUE(dispatcher().getListenersForTarget(node).empty());
    scene()->addChild(node);
    EXPECT_NE(node->getOneByOneListener(), nullptr) << "entering again registers again";
    node->release();
}

TEST_F(KXListeners, TouchPriorityBeforeEntryIsFixedAfterEntryWithZeroIgnored) {
    KXTestNode* fixed = clickableNode(Vec2(0, 0));
    // A priority other than 0 set before entry gives a listener of fixed priority that belongs to
    // no scene graph node. Its priority can then still be changed.
    fixed->setTouchPriority(5);
    scene()->addChild(fixed);
    ASSERT_NE(fixed->getOneByOneListener(), nullptr);
    EXPECT_EQ(fixed->getOneByOneListener()->getSceneGraphNode(), nullptr);
    EXPECT_EQ(fixed->getOneByOneListener()->getFixedPriority(), 5);
    fixed->setTouchPriority(-3);
    EXPECT_EQ(fixed->getOneByOneListener()->getFixedPriority(), -3);

    KXTestNode* graph = clickableNode(Vec2(0, 0));
    scene()->addChild(graph);
    // This node entered with priority 0 and follows the scene graph. A later 5 is ignored and not
    // even stored.
    graph->setTouchPriority(5);
    EXPECT_EQ(graph->getTouchPriority(), 0);
    EXPECT_EQ(graph->getOneByOneListener()->getSceneGraphNode(), graph);
}

TEST_F(KXListeners, FrontNodeSwallowsUnlessToldNotTo) {
    for (bool swallows : {true, false}) {
        SCOPED_TRACE(swallows);
        KXTestNode* back = clickableNode(Vec2(100, 100));
        KXTestNode* front = clickableNode(Vec2(150, 150));
        scene()->addChild(back, 1);
        scene()->addChild(front, 2);
        front->setTouchSwallowsTouches(swallows);
        EXPECT_EQ(front->getOneByOneListener()->isSwallowTouches(), swallows);
        // Both nodes give up the limit to one node, so the swallow flag alone decides whether the
        // back node hears of the finger.
        front->setTouchOneNodeOnce(false);
        back->setTouchOneNodeOnce(false);
        // The point lies on both nodes, and the higher z-order lets the front one have the touch
        // first.
        touchDown(1, Vec2(200, 200));
        touchUp(1, Vec2(200, 200));
        EXPECT_EQ(front->hooks, std::vector<std::string>({"touchAble", "click", "touchEnded"}));
        EXPECT_EQ(back->hooks.empty(), swallows);
        back->removeFromParent();
        front->removeFromParent();
    }
}

TEST_F(KXListeners, WithoutAutomaticRegistrationExitKeepsListenersAndDestructionDropsThem) {
    KXTestNode* parent = clickableNode(Vec2(0, 0));
    KXTestNode* child = clickableNode(Vec2(10, 10));
    parent->addChild(child);
    scene()->addChild(parent);
    // A frame lets go of the reference left from create, so that the last release below really
    // destroys parent and child.
    step();
    parent->setAutoRegisterTouchEventListener(false, true);
    EXPECT_FALSE(child->isAutoRegisterTouchEventListener());
    pl::EventListener* parentListener = parent->getOneByOneListener();
    pl::EventListener* childListener = child->getOneByOneListener();
    pl::EventListener* custom = child->getEndTouchListener();
    // These references keep the listeners readable after the nodes and the dispatcher have dropped
    // them.
    for (pl::EventListener* listener : {parentListener, childListener, custom}) {
        listener->retain();
    }
    parent->retain();
    parent->removeFromParent();
    // With automatic registration off, leaving the scene no longer removes the listeners; they
    // stay until the destructors run.
    EXPECT_TRUE(parentListener->isRegistered());
    EXPECT_TRUE(childListener->isRegistered());
    EXPECT_TRUE(custom->isRegistered());
    parent->release();
    EXPECT_FALSE(parentListener->isRegistered()) << "destroyed with the node";
    EXPECT_FALSE(childListener->isRegistered());
    EXPECT_FALSE(custom->isRegistered());
    for (pl::EventListener* listener : {parentListener, childListener, custom}) {
        listener->release();
    }
}

TEST_F(KXListeners, EndThisTouchUsesNumberedKeysAndDiesWithTheNode) {
    KXTestNode* first = clickableNode(Vec2(100, 100));
    KXTestNode* second = clickableNode(Vec2(500, 100));
    // Finger 1 is already held by the first node, so the second takes finger 2 only without the
    // limit.
    second->setTouchOneNodeOnce(false);
    scene()->addChild(first);
    scene()->addChild(second);
    step();
    touchDown(1, Vec2(150, 150));
    touchDown(2, Vec2(550, 150));
    // This schedules the end for the next frame under a key with its own number, so two ends
    // waiting at once do not replace each other.
    first->endThisTouch(dispatcher().getTouchesDown()[0]);
    second->endThisTouch(dispatcher().getTouchesDown()[1]);
    int firstKey = endTouchKeyNumber(first);
    ASSERT_GT(firstKey, 0);
    EXPECT_EQ(endTouchKeyNumber(second), firstKey + 1);
    // The pointer is converted while the node still lives. After the removal it serves only as a
    // key for the scheduler lookup.
    KXBase* secondBase = second;
    second->removeFromParent();
    EXPECT_EQ(endTouchKeyNumber(secondBase), 0) << "the scheduled end went with the node";
    step();
    // The end made by code reports a click like a lifted finger would, and the real lifting below
    // finds nothing left to end.
    EXPECT_EQ(first->hooks, std::vector<std::string>({"touchAble", "click", "touchEnded"}));
    EXPECT_EQ(endTouchKeyNumber(first), 0) << "the end runs once";
    touchUp(1, Vec2(150, 150));
    touchUp(2, Vec2(550, 150));
}

TEST_F(KXListeners, AdvertisementStartEndsEachNodesOwnTouch) {
    KXTestNode* first = clickableNode(Vec2(100, 100));
    KXTestNode* second = clickableNode(Vec2(500, 100));
    second->setTouchOneNodeOnce(false);
    scene()->addChild(first);
    scene()->addChild(second);
    touchDown(1, Vec2(150, 150));
    touchDown(2, Vec2(550, 160));
    // One event reaches both nodes. Each looks up its own finger, so the recorded points differ:
    // (150, 150) and (550, 160).
    dispatcher().dispatchCustomEvent("_ovGetFreeStartedKXBase");
    EXPECT_TRUE(first->isTouchEndedByCode());
    step();
    EXPECT_EQ(first->lastRecordPoint, Vec2(150, 150));
    EXPECT_EQ(second->lastRecordPoint, Vec2(550, 160));
    EXPECT_EQ(second->hooks, std::vector<std::string>({"touchAble", "click", "touchEnded"}));
    touchUp(1, Vec2(150, 150));
    touchUp(2, Vec2(550, 160));
    EXPECT_EQ(second->hooks.size(), 3u) << "the lifted fingers report nothing more";
}

TEST_F(KXListeners, AdvertisementStartDropsATouchWhoseFingerIsGone) {
    KXTestNode* node = clickableNode(Vec2(100, 100));
    scene()->addChild(node);
    // This touch goes straight to touchBegan, so the dispatcher knows of no finger 7 that is down
    // and the node has no touch to end properly.
    pl::Touch lost(7, Vec2(150, 150));
    ASSERT_TRUE(node->touchBegan(&lost, nullptr));
    EXPECT_EQ(node->getOpacity(), 200);
    dispatcher().dispatchCustomEvent("_ovGetFreeStartedKXBase");
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(KXBase::globalMovingTouchId, -1);
    EXPECT_EQ(node->getOpacity(), 255) << "the pressed look is dropped";
    step();
    touchDown(1, Vec2(150, 150));
    touchUp(1, Vec2(150, 150));
    // The first touchAble comes from the lost touch, which left neither a click nor an end; the
    // other three belong to the new touch.
    EXPECT_EQ(node->hooks,
              std::vector<std::string>({"touchAble", "touchAble", "click", "touchEnded"}));
}

TEST_F(KXListeners, DestroyedNodeGivesUpItsFinger) {
    KXTestNode* node = clickableNode(Vec2(100, 100));
    scene()->addChild(node);
    step();
    touchDown(1, Vec2(150, 150));
    EXPECT_EQ(KXBase::globalMovingTouchId, 1);
    // Leaving the scene now keeps the listeners, so it is the node's destruction that has to give
    // finger 1 back.
    node->setAutoRegisterTouchEventListener(false, false);
    node->removeFromParent();
    EXPECT_EQ(KXBase::globalMovingTouchId, -1);
    touchUp(1, Vec2(150, 150));
}

TEST_F(KXListeners, CancelThisTouchDropsTheTouchWithoutEvents) {
    KXTestNode* node = clickableNode(Vec2(100, 100));
    scene()->addChild(node);
    touchDown(1, Vec2(150, 150));
    node->cancelThisTouch(dispatcher().getTouchesDown()[0]);
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(node->getOpacity(), 255);
    touchUp(1, Vec2(150, 150));
    step();
    // Unlike endThisTouch, cancelling reports neither click nor end, even after the finger lifts
    // and a frame passes.
    EXPECT_EQ(node->hooks, std::vector<std::string>({"touchAble"}));
}
