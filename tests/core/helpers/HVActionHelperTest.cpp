/*
 * Checks the node animations of HVActionHelper by stepping the running scene and reading the
 * node's position, scale, rotation and actions at chosen times. The tests mostly start from
 * homeNode(), whose saved properties are the home that many of the animations return to or move
 * around. They then set the node elsewhere where needed, so that the saved values can be told from
 * the current ones. ScrollDemoTest builds on the same fixture and adds a scroll list for the
 * scroll demonstration.
 */
#include "core/helpers/HVActionHelper.h"

#include "framework/nodes/KXLayer.h"
#include "framework/widgets/KXScrollLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/core/CorePackFixture.h"

#include <functional>
#include <string>

namespace {

// Framework layers of 100 x 100 in the running scene, at home (300, 200) with scale 2 and
// rotation 30.
class HVActionHelperTest : public CorePackFixture {
protected:
    // The properties are saved after they are set, so the snapshot holds these values. Saving
    // earlier would give the animations another home, and the expected numbers in the tests would
    // no longer fit.
    KXLayer* homeNode() {
        KXLayer* node = KXLayer::create();
        node->setContentSize({100, 100});
        node->setPosition(300, 200);
        node->setScale(2);
        node->setRotation(30);
        node->saveCurrentProperties();
        scene()->addChild(node);
        return node;
    }
};

// One row of the table below: a name for failure messages, the action tag expected on the node,
// and the call that starts the animation.
struct TaggedRun {
    const char* name;
    int tag;
    std::function<void(pl::Node*)> run;
};

TEST_F(HVActionHelperTest, EachAnimationRunsUnderItsTagAndReplacesItsOwnRunOnly) {
    const TaggedRun runs[] = {
        {"bounce", 32137, [](pl::Node* n) { HVActionHelper::playBounceAction(n, 2, false); }},
        {"breath", 32138, [](pl::Node* n) { HVActionHelper::playBreathAction(n, false); }},
        {"suspend", 32139, [](pl::Node* n) { HVActionHelper::playSuspenAction(n); }},
        {"blink", 32133, [](pl::Node* n) { HVActionHelper::playBlinkForeverAction(n); }},
        {"swing", 32140, [](pl::Node* n) { HVActionHelper::playClockSwingAction(n, 0.8f, 3); }},
        {"spin in", 32145, [](pl::Node* n) { HVActionHelper::playScaleRotateInAction(n, 0.2f); }},
        {"move rotate", 32146, [](pl::Node* n) { HVActionHelper::moveRotateInAction(n, 1, 0); }},
        {"fall", 32134,
         [](pl::Node* n) {
             HVActionHelper::playFallFromSkyAction(n, {10, 10}, 0.2f, nullptr);
         }},
        {"move in", 32135,
         [](pl::Node* n) {
             HVActionHelper::playEaseMoveInScreenAction(n, eDirectionLeft, {10, 10}, 0.2f, nullptr);
         }},
        {"move out", 32136,
         [](pl::Node* n) {
             HVActionHelper::playEaseMoveOutScreenAction(n, eDirectionRight, 0.2f, nullptr);
         }},
        {"throw", 32144,
         [](pl::Node* n) {
             HVActionHelper::playThrowAction(n, {300, 300}, 1);
         }},
        {"jump deform", 32131,
         [](pl::Node* n) { HVActionHelper::playJumpDeformationAction(n, nullptr); }},
        {"whereabouts", 32132, [](pl::Node* n) { HVActionHelper::playWhereaboutsAction(n); }},
        {"jump", 32141, [](pl::Node* n) { HVActionHelper::playJumpInSituAction(n, 20, 2); }},
        {"cloud", 32142, [](pl::Node* n) { HVActionHelper::playCloudMoveAction(n); }},
    };
    for (const TaggedRun& r : runs) {
        KXLayer* node = homeNode();
        // This endless rotation stands for an unrelated action. As it cannot finish by itself, its
        // absence later could only mean that the animation under test stopped it.
        pl::Action* other = pl::RepeatForever::create(pl::RotateBy::create(1, 10));
        other->setTag(7);
        node->runAction(other);
        r.run(node);
        pl::Action* first = node->getActionByTag(r.tag);
        ASSERT_NE(first, nullptr) << r.name;
        step(2);
        r.run(node);
        pl::Action* second = node->getActionByTag(r.tag);
        EXPECT_NE(second, first) << r.name << ": a new trigger replaces the running one";
        // Two actions are the unrelated one with tag 7 and a single run of the animation. A first
        // run left in place would make three.
        EXPECT_EQ(node->getNumberOfRunningActions(), 2u) << r.name;
        EXPECT_EQ(node->getActionByTag(7), other) << r.name << ": other actions go on";
        // Each row gets a fresh node, so no action or changed property carries over to the next
        // animation.
        node->removeFromParent();
    }
}

TEST_F(HVActionHelperTest, BounceEndsAtTheSavedScaleThenRestsThreeSeconds) {
    KXLayer* node = homeNode();
    HVActionHelper::playBounceAction(node, 1, false);
    run(0.3f);
    EXPECT_NEAR(node->getScale(), 2 * 1.1f, 1e-3);
    run(0.3f);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_NE(node->getActionByTag(HVActionHelper::TAG_BOUNCE), nullptr);
    run(2.95f);
    EXPECT_NE(node->getActionByTag(HVActionHelper::TAG_BOUNCE), nullptr);
    run(0.1f);
    EXPECT_EQ(node->getActionByTag(HVActionHelper::TAG_BOUNCE), nullptr);
    EXPECT_EQ(lastEffectOf("Common:001"), -1) << "no sound without the flag";
}

// A cycle is 0.6 s of bounce and 3 s of rest. After the first frame, another 3.6 s therefore
// reaches the second cycle, where a higher effect number shows that the sound was played again.
TEST_F(HVActionHelperTest, BounceWithSoundPlaysOnEachCycle) {
    KXLayer* node = homeNode();
    HVActionHelper::playBounceAction(node, 2, true);
    step(1);
    int first = lastEffectOf("Common:001");
    EXPECT_GE(first, 1);
    run(3.6f);
    EXPECT_GT(lastEffectOf("Common:001"), first);
}

// Bounce and breath both change the scale, so restarting one could easily stop the other. The
// second bounce begins 0.2 s into the first, while the scale is away from home, and only the
// bounce may be replaced.
TEST_F(HVActionHelperTest, BounceRestartedWhileBouncingKeepsTheBreathGoing) {
    KXLayer* node = homeNode();
    HVActionHelper::playBreathAction(node, false);
    HVActionHelper::playBounceAction(node, 1, false);
    run(0.2f);
    HVActionHelper::playBounceAction(node, 1, false);
    EXPECT_NE(node->getActionByTag(HVActionHelper::TAG_BREATH), nullptr);
    run(0.6f);
    EXPECT_NE(node->getActionByTag(HVActionHelper::TAG_BOUNCE), nullptr);
    EXPECT_NE(node->getActionByTag(HVActionHelper::TAG_BREATH), nullptr);
}

// One swing lasts 0.8 s and goes 10 degrees to each side of the saved 30. It stands at 40 after a
// quarter, at 20 after three quarters (0.6 s) and back at 30 when two swings end at 1.6 s.
TEST_F(HVActionHelperTest, SwingReturnsToTheSavedRotation) {
    KXLayer* node = homeNode();
    HVActionHelper::playClockSwingAction(node, 0.8f, 2);
    run(0.2f);
    EXPECT_NEAR(node->getRotation(), 40, 1e-3);
    run(0.4f);
    EXPECT_NEAR(node->getRotation(), 20, 1e-3);
    run(1.0f);
    EXPECT_NEAR(node->getRotation(), 30, 1e-3);
    EXPECT_EQ(node->getActionByTag(HVActionHelper::TAG_CLOCK_SWING), nullptr);
}

TEST_F(HVActionHelperTest, HoverAndBreathGoAroundTheHome) {
    KXLayer* node = homeNode();
    // Moving the node away after its home was saved shows which position counts. The hover peaks
    // at 215, which is 15 above the saved 200, and not at 15.
    node->setPosition(0, 0);
    HVActionHelper::playSuspenAction(node);
    HVActionHelper::playBreathAction(node, true);
    run(1);
    EXPECT_NEAR(node->getPositionY(), 215, 1e-3);
    // The two axes breathe in turn: x is narrowed to 1.9 after one second while y is at 2, and a
    // second later they have changed places.
    EXPECT_NEAR(node->getScaleX(), 1.9f, 1e-3);
    EXPECT_NEAR(node->getScaleY(), 2, 1e-3);
    run(1);
    EXPECT_NEAR(node->getPositionY(), 200, 1e-3);
    EXPECT_NEAR(node->getScaleX(), 2, 1e-3);
    EXPECT_NEAR(node->getScaleY(), 1.9f, 1e-3);
}

TEST_F(HVActionHelperTest, FallFromTheSkyLandsEnabledAndCallsBack) {
    KXLayer* node = homeNode();
    int called = 0;
    HVActionHelper::playFallFromSkyAction(node, {400, 300}, 0.5f, [&] { ++called; });
    EXPECT_GT(node->getPositionY(), 768) << "starts above the screen";
    EXPECT_FALSE(node->isEnabled());
    // With the 0.5 s delay the node is still falling at 0.8 s and must not take touches yet. By 1
    // s it has landed, is enabled again and has called back once.
    run(0.8f);
    EXPECT_FALSE(node->isEnabled());
    run(0.2f);
    EXPECT_NEAR(node->getPositionX(), 400, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 300, 1e-3);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_EQ(called, 1);
}

// One counter serves both moves, so its final value of 2 means one callback from the entry and one
// from the exit. The exit starts only after its 0.2 s delay and leaves the node hidden as well as
// off the screen.
TEST_F(HVActionHelperTest, EntryAndExitAtTheScreenEdge) {
    KXLayer* node = homeNode();
    int called = 0;
    HVActionHelper::playEaseMoveInScreenAction(node, eDirectionLeft, {500, 200}, 0,
                                               [&] { ++called; });
    EXPECT_LT(node->getPositionX(), 0) << "starts left of the screen";
    run(0.6f);
    EXPECT_NEAR(node->getPositionX(), 500, 1e-3);
    EXPECT_TRUE(node->isEnabled());
    HVActionHelper::playEaseMoveOutScreenAction(node, eDirectionRight, 0.2f, [&] { ++called; });
    EXPECT_NEAR(node->getPositionX(), 500, 1e-3) << "stays until the delay has passed";
    run(0.8f);
    EXPECT_GT(node->getPositionX(), 1363);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(called, 2);
}

// This animation sets its own start and end and takes nothing from the saved scale 2 or rotation
// 30. The node is put at scale 0 and rotation 0 at once, is at 1.6 when 0.9 s have passed, delay
// included, and settles at 1. Three turns of 360 degrees give the 1080.
TEST_F(HVActionHelperTest, SpinInEndsAtScaleOneAfterThreeTurns) {
    KXLayer* node = homeNode();
    HVActionHelper::playScaleRotateInAction(node, 0.5f);
    EXPECT_EQ(node->getScale(), 0);
    EXPECT_EQ(node->getRotation(), 0);
    run(0.9f);
    EXPECT_NEAR(node->getScale(), 1.6f, 1e-3);
    run(0.3f);
    EXPECT_NEAR(node->getScale(), 1, 1e-3);
    EXPECT_NEAR(node->getRotation(), 1080, 1e-2);
}

// Only the position comes from the saved properties. The rotation ends at 0 although 30 was saved,
// and the 0.5 and 0.25 passed in add up to 0.75 s, just inside the 0.8 s run.
TEST_F(HVActionHelperTest, MoveRotateInGoesHomeUpright) {
    KXLayer* node = homeNode();
    node->setPosition(900, 600);
    node->setRotation(75);
    HVActionHelper::moveRotateInAction(node, 0.5f, 0.25f);
    run(0.8f);
    EXPECT_NEAR(node->getPositionX(), 300, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 200, 1e-3);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
}

// A plain node has no saved properties, so its current position serves as home and it stays at x
// 640. Its scale is treated differently: the bounce ends at 1 and not at the 3 the node had.
TEST_F(HVActionHelperTest, NodeWithoutTouchMixinCountsWithWhereItStands) {
    pl::Node* plain = pl::Node::create();
    plain->setPosition(640, 100);
    plain->setScale(3);
    plain->setRotation(45);
    scene()->addChild(plain);
    HVActionHelper::moveRotateInAction(plain, 0.5f, 0);
    run(0.6f);
    EXPECT_NEAR(plain->getPositionX(), 640, 1e-3);
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
    HVActionHelper::playBounceAction(plain, 1, false);
    run(0.7f);
    EXPECT_FLOAT_EQ(plain->getScale(), 1) << "scale 1 is its home";
}

TEST_F(HVActionHelperTest, RestoreBringsSavedPropertiesBack) {
    KXLayer* node = homeNode();
    node->setLocalZOrder(0);
    // These two setters change the saved values and leave the node's own z-order at 0, so a later
    // 5 can only come from the restore.
    node->setSavedZOrder(5);
    node->setSavedOpacity(128);
    node->setPosition(10, 10);
    node->setScale(0.5f);
    node->setRotation(0);
    int called = 0;
    HVActionHelper::restoreNodeToSavedProperty(node, 0, [&] { ++called; });
    EXPECT_EQ(called, 1) << "at once";
    EXPECT_FLOAT_EQ(node->getPositionX(), 300);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_EQ(node->getLocalZOrder(), 0) << "the z-order stays when restoring at once";

    // With a duration the callback waits until the end, so the count is still 1 right after the
    // call. Unlike the restore at once, this one also brings back the saved z-order.
    node->setPosition(10, 10);
    HVActionHelper::restoreNodeToSavedProperty(node, 0.5f, [&] { ++called; });
    EXPECT_EQ(called, 1);
    run(0.55f);
    EXPECT_NEAR(node->getPositionX(), 300, 1e-3);
    EXPECT_EQ(node->getLocalZOrder(), 5);
    EXPECT_EQ(called, 2);
}

TEST_F(HVActionHelperTest, RestoreIgnoresNodesWithoutTheMixin) {
    pl::Node* plain = pl::Node::create();
    scene()->addChild(plain);
    // The running move shows that the plain node is left alone, since a restore that stopped its
    // actions would bring the count to 0. Neither the plain node nor a null one gets its callback.
    plain->runAction(pl::MoveBy::create(1, {100, 0}));
    bool called = false;
    HVActionHelper::restoreNodeToSavedProperty(plain, 0, [&] { called = true; });
    HVActionHelper::restoreNodeToSavedProperty(nullptr, 0, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1u);
}

TEST_F(HVActionHelperTest, ThrownNodeFadesAndLeavesItsParent) {
    KXLayer* node = homeNode();
    // The throw ends by taking the node out of its parent, which would drop the last reference.
    // The extra retain keeps the pointer usable for the checks after that, and the release at the
    // end balances it.
    node->retain();
    HVActionHelper::playThrowAction(node, {600, 600}, 1);
    run(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 300) << "waits 0.1 s first";
    run(1.2f);
    EXPECT_NE(node->getParent(), nullptr);
    EXPECT_LT(node->getOpacity(), 255);
    run(0.35f);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

// Ten items of 100 in a view 300 high give the list more content than fits, so there is a way to
// scroll. With a list that fits, the demonstration would have nothing to travel.
class ScrollDemoTest : public HVActionHelperTest {
protected:
    void SetUp() override {
        HVActionHelperTest::SetUp();
        KXRefList<KXScrollItem> items;
        for (int i = 0; i < 10; ++i) {
            KXLayer* item = KXLayer::create();
            item->setContentSize({100, 100});
            items.pushBack(KXScrollItem::create(item, 100, 100));
        }
        list = KXVScrollLayer::create();
        list->initWithItems(items, pl::Rect(0, 0, 100, 300), nullptr, false, 255,
                            pl::Color3B::WHITE, false, false, false, 0, 0);
        scene()->addChild(list);
    }
    KXVScrollLayer* list = nullptr;
};

TEST_F(ScrollDemoTest, FirstDemoShowsTheEndAndScrollsBackOncePerName) {
    float start = list->getMinPosition();
    float ends = HVActionHelper::playScrollBarDemoAction(list, 0.5f, "menu");
    float travel = std::fabs(list->getPositionY() - start);
    ASSERT_GT(travel, 0) << "jumped to the end";
    EXPECT_TRUE(list->isScrollPaused());
    // The returned time is the delay plus the travel at 600 units a second, held between 0.3 and
    // 1.5 s. A travel of 700, for example, takes about 1.17 s and ends at about 1.67 s.
    EXPECT_NEAR(ends, 0.5f + std::clamp(travel / 600, 0.3f, 1.5f), 1e-4);
    run(ends + 0.05f);
    EXPECT_NEAR(list->getPositionY(), start, 1e-3);
    run(0.2f);
    EXPECT_FALSE(list->isScrollPaused());

    // The list is moved off its home first, so the second call with the same name must put it back
    // by itself. It returns the bare delay of 0.5 because no scrolling follows.
    list->setPositionY(start + 50);
    EXPECT_FLOAT_EQ(HVActionHelper::playScrollBarDemoAction(list, 0.5f, "menu"), 0.5f);
    EXPECT_FLOAT_EQ(list->getPositionY(), start) << "only put at home";
    EXPECT_EQ(HVActionHelper::scrollDemoRegister()["menu"], "demoed");
    EXPECT_GT(HVActionHelper::playScrollBarDemoAction(list, 0.5f, nullptr), 0.5f)
        << "without a name it always demonstrates";
}

} // namespace
