/*
 * Checks who hears a touch, key or custom event, and in which order. The touch tests mostly
 * register listeners that write their name and the call into one shared list, send touches through
 * the fixture and compare the list. Claiming and swallowing are separate: a claimer gets the later
 * moves and the end of its touch, while a swallowing claimer also keeps listeners further back
 * from being offered it. The order comes from fixed priorities and from the nodes' drawing order.
 */
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using namespace pl;

namespace {

EventDispatcher& dispatcher() {
    return *Director::getInstance().getEventDispatcher();
}

class TouchDispatch : public PlatformFixture {
protected:
    // A one-by-one listener that records its name on every call and claims when asked.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claims, bool swallows) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // Name and answer are captured by value, since the listener outlives this call. The return
        // value decides whether the listener claims the touch.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            calls.push_back(name + ".began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ".ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            calls.push_back(name + ".cancelled");
        };
        return listener;
    }

    Node* nodeInScene(int z) {
        Node* node = Node::create();
        scene()->addChild(node, z);
        return node;
    }

    // The record shared by the listeners of one test; tests with several phases clear it in
    // between.
    std::vector<std::string> calls;
};

struct Registration {
    std::string name;
    int fixedPriority; // 0: scene graph, on a node of local z `nodeZ`
    int nodeZ;
    bool swallows;
};

struct OrderCase {
    std::string title;
    std::vector<Registration> registrations;
    std::vector<std::string> expectedBegan;
};

} // namespace

TEST_F(TouchDispatch, ServesListenersInPriorityAndDrawingOrder) {
    // In the third case "c" has priority 0 and sits on a node, so it comes after "b" at -1, which
    // swallows the touch before "c" or "d" is asked.
    const std::vector<OrderCase> cases = {
        {"fixed negatives lowest first, then the scene graph front to back, then positives",
         {{"pos10", 10, 0, false},
          {"back", 0, 1, false},
          {"neg1", -1, 0, false},
          {"front", 0, 5, false},
          {"neg9999", -9999, 0, false},
          {"pos1", 1, 0, false}},
         {"neg9999", "neg1", "front", "back", "pos1", "pos10"}},
        {"ties in order of registration",
         {{"first", 5, 0, false}, {"second", 5, 0, false}, {"third", 5, 0, false}},
         {"first", "second", "third"}},
        {"a swallowing claimer stops the walk",
         {{"a", -2, 0, false}, {"b", -1, 0, true}, {"c", 0, 0, false}, {"d", 3, 0, false}},
         {"a", "b"}},
        {"a claimer that does not swallow lets later listeners try",
         {{"a", -2, 0, false}, {"b", -1, 0, false}, {"c", 3, 0, false}},
         {"a", "b", "c"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The cases share one dispatcher, so listeners of the previous case would otherwise answer
        // as well.
        dispatcher().removeAllEventListeners();
        calls.clear();
        for (const Registration& r : c.registrations) {
            // Each listener claims, so only the swallow flag decides whether later ones are asked.
            auto* listener = oneByOne(r.name, true, r.swallows);
            if (r.fixedPriority == 0) {
                dispatcher().addEventListenerWithSceneGraphPriority(listener, nodeInScene(r.nodeZ));
            } else {
                dispatcher().addEventListenerWithFixedPriority(listener, r.fixedPriority);
            }
        }
        touchDown(0, {10, 10});
        std::vector<std::string> began;
        for (const std::string& call : calls) {
            // Cuts "front.began" down to "front". Only the touch down has happened so far, so the
            // list holds nothing but began calls.
            began.push_back(call.substr(0, call.find('.')));
        }
        EXPECT_EQ(began, c.expectedBegan);
        // Ends the touch so that the next case can start it again under the same id. The ended
        // calls this records are cleared there.
        touchUp(0, {10, 10});
    }
}

// Global order beats local order: the raised node at global 1 and local 0 is asked before the one
// at local 10. Neither listener swallows, so both appear.
TEST_F(TouchDispatch, GlobalZOrderPutsANodeInFront) {
    Node* drawnLastByLocalZ = nodeInScene(10);
    Node* raised = nodeInScene(0);
    raised->setGlobalZOrder(1);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("local", true, false),
                                                        drawnLastByLocalZ);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("global", true, false), raised);
    touchDown(0, {0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"global.began", "local.began"}));
}

// The refusing listener is asked first, at -1, and then hears nothing more of this touch, though
// it would still be first in order.
TEST_F(TouchDispatch, OnlyTheClaimerGetsMovesAndTheEnd) {
    dispatcher().addEventListenerWithFixedPriority(oneByOne("refuses", false, false), -1);
    dispatcher().addEventListenerWithFixedPriority(oneByOne("claims", true, false), 1);
    touchDown(3, {1, 1});
    touchMove(3, {2, 2});
    touchUp(3, {2, 2});
    EXPECT_EQ(calls, (std::vector<std::string>{"refuses.began", "claims.began", "claims.moved",
                                               "claims.ended"}));
}

// Swallowing matters only when a touch begins. Both listeners claimed it then, so both get the
// move and the end, even though the swallowing one now comes first.
TEST_F(TouchDispatch, EveryClaimerFollowsItsTouchToTheEndWhenAnotherMovesInFront) {
    Node* front = nodeInScene(5);
    Node* back = nodeInScene(1);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("front", true, false), front);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("back", true, true), back);
    touchDown(0, {1, 1});
    // Hidden during the touch, the front claimer now ranks behind the swallowing one.
    front->setVisible(false);
    touchMove(0, {2, 2});
    touchUp(0, {2, 2});
    EXPECT_EQ(calls, (std::vector<std::string>{"front.began", "back.began", "back.moved",
                                               "front.moved", "back.ended", "front.ended"}));
    calls.clear();
    // A new touch uses the new order: the back listener is asked first and swallows it, so the
    // hidden front one is not reached.
    touchDown(1, {1, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"back.began"})) << "swallowed at the start";
}

TEST_F(TouchDispatch, NodesThatAreNotRunningGetNothing) {
    Node* detached = Node::create();
    // The node has no parent to hold it yet, so the test keeps it alive itself until the release
    // at the end.
    detached->retain();
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("detached", true, false),
                                                        detached);
    touchDown(0, {0, 0});
    EXPECT_TRUE(calls.empty());
    // Lets the same id go down again once the node is in the scene.
    touchUp(0, {0, 0});
    scene()->addChild(detached);
    touchDown(0, {0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"detached.began"}));
    detached->release();
}

TEST_F(TouchDispatch, SwallowedTouchesDoNotReachAllAtOnceListeners) {
    std::vector<std::size_t> batchSizes;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        batchSizes.push_back(touches.size());
    };
    dispatcher().addEventListenerWithFixedPriority(all, 5);
    auto* swallower = oneByOne("swallower", true, true);
    // Replaces the recording callback of the helper with one that claims only the touch with id 1.
    swallower->onTouchBegan = [](Touch* touch, Event*) { return touch->getID() == 1; };
    dispatcher().addEventListenerWithFixedPriority(swallower, -5);
    // Both touches arrive in one batch. Id 1 is swallowed at priority -5, so the later listener
    // gets a batch with only id 2 in it, of size 1.
    dispatcher().dispatchTouches(EventTouch::Code::BEGAN, {{1, {0, 0}}, {2, {5, 5}}});
    EXPECT_EQ(batchSizes, (std::vector<std::size_t>{1}));
}

TEST_F(TouchDispatch, ListenersChangedDuringADispatchTakeEffectAsDocumented) {
    // The changer runs again for the second touch and registers the same listener a second time,
    // which logs this message.
    expectLog("addEventListenerWithFixedPriority: the listener is registered already");
    auto* late = oneByOne("late", true, false);
    auto* doomed = oneByOne("doomed", true, false);
    auto* changer = oneByOne("changer", true, false);
    changer->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("changer.began");
        dispatcher().addEventListenerWithFixedPriority(late, 2);
        dispatcher().removeEventListener(doomed);
        return true;
    };
    dispatcher().addEventListenerWithFixedPriority(changer, 1);
    dispatcher().addEventListenerWithFixedPriority(doomed, 3);
    touchDown(0, {0, 0});
    // A listener removed during a dispatch is no longer called in it, while one added has to wait
    // for the next, though its priority 2 comes after the changer's 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer.began"}));
    calls.clear();
    touchUp(0, {0, 0});
    touchDown(1, {0, 0});
    // The late listener was not offered the first touch and so gets no end for it; only the second
    // touch reaches it.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer.ended", "changer.began", "late.began"}));
}

// After the removal neither the move nor the end arrives, and no cancelled call takes their place.
TEST_F(TouchDispatch, AListenerRemovedWhileHoldingATouchHearsNoMore) {
    auto* holder = oneByOne("holder", true, false);
    dispatcher().addEventListenerWithFixedPriority(holder, 1);
    touchDown(0, {0, 0});
    dispatcher().removeEventListener(holder);
    touchMove(0, {1, 1});
    touchUp(0, {1, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"holder.began"}));
}

TEST_F(TouchDispatch, TracksTheTouchesCurrentlyDown) {
    touchDown(4, {1, 2});
    touchDown(7, {3, 4});
    touchMove(4, {5, 6});
    ASSERT_EQ(dispatcher().getTouchesDown().size(), 2u);
    // Touches are listed in the order they went down, so id 4 comes first. Its move shifted the
    // old position (1, 2) into the previous location.
    EXPECT_EQ(dispatcher().getTouchesDown()[0]->getLocation(), Vec2(5, 6));
    EXPECT_EQ(dispatcher().getTouchesDown()[0]->getPreviousLocation(), Vec2(1, 2));
    touchUp(4, {5, 6});
    ASSERT_EQ(dispatcher().getTouchesDown().size(), 1u);
    EXPECT_EQ(dispatcher().getTouchesDown()[0]->getID(), 7);
}

TEST_F(TouchDispatch, ADestroyedNodeTakesItsListenersAlong) {
    Node* node = nodeInScene(0);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("gone", true, false), node);
    node->removeFromParent();
    step();
    touchDown(0, {0, 0});
    EXPECT_TRUE(calls.empty());
}

TEST_F(TouchDispatch, CustomEventsCarryTheirUserData) {
    std::vector<int> seen;
    dispatcher().addCustomEventListener("star_change_notify", [&](EventCustom* event) {
        // The dispatcher passes an untyped pointer, so sender and listener must agree on the type
        // behind it, here int. It points at the sender's local variable.
        seen.push_back(*static_cast<int*>(event->getUserData()));
    });
    // Would add -1 if listeners were not told apart by event name.
    dispatcher().addCustomEventListener("other", [&](EventCustom*) { seen.push_back(-1); });
    int value = 42;
    dispatcher().dispatchCustomEvent("star_change_notify", &value);
    EXPECT_EQ(seen, (std::vector<int>{42}));
    dispatcher().removeCustomEventListeners("star_change_notify");
    // Sending an event that nobody listens to any more is allowed and changes nothing.
    dispatcher().dispatchCustomEvent("star_change_notify", &value);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TouchDispatch, KeysReachKeyboardListeners) {
    std::vector<int> released;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](int code, Event*) { released.push_back(code); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, nodeInScene(0));
    dispatcher().dispatchKey(int(KeyCode::BACK), true);
    dispatcher().dispatchKey(int(KeyCode::BACK), false);
    dispatcher().dispatchKey(int(KeyCode::MENU), false);
    // The press of the back key leaves no entry, as only the release callback is set. The literal
    // numbers pin the codes of the two keys.
    EXPECT_EQ(released, (std::vector<int>{6, 18}));
}

TEST_F(TouchDispatch, TouchesAlsoTellWhereTheyAreInViewPixelsFromTheTopLeft) {
    // Twice the design height: two frame pixels to a design unit.
    Director::getInstance().setFrameSize({2726, 1536});
    std::vector<Vec2> inView;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&inView](Touch* touch, Event*) {
        inView.push_back(touch->getLocationInView());
        return true;
    };
    listener->onTouchMoved = [&inView](Touch* touch, Event*) {
        inView.push_back(touch->getPreviousLocationInView());
        inView.push_back(touch->getLocationInView());
    };
    Director::getInstance().getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    touchDown(1, {100, 700});
    touchMove(1, {0, 0});
    // The design is 768 units high and touches are given from the bottom left. For (100, 700), x
    // is 100 * 2 = 200 and y is (768 - 700) * 2 = 136; the bottom left corner (0, 0) becomes (0,
    // 1536). The middle entry is the move's previous location, which repeats the first.
    EXPECT_EQ(inView, (std::vector<Vec2>{{200, 136}, {200, 136}, {0, 1536}}));
}
