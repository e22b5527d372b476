/*
 * Checks actions that do their work in a single frame: showing or hiding a node, setting a z order
 * or user tag, and stopping a sound. The tests share one course: build the nodes, hand the action
 * to runAction, advance with step(), then compare. The action takes effect in the step and not in
 * runAction, which two tests confirm by looking at the state in between. Lifetime is observed
 * through WatchedNode, whose destructor sets a flag owned by the test.
 */
#include "framework/actions/KXActionSetUserTag.h"
#include "framework/actions/KXActionSetZOrder.h"
#include "framework/actions/KXActionStopEffect.h"
#include "framework/actions/KXActionVisibility.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/framework/actions/KXActionFixture.h"
#include "tests/framework/nodes/KXTestNode.h"

#include <functional>

namespace {

// A node that reports its destruction.
class WatchedNode : public pl::Node {
public:
    // The node is autoreleased, so it goes unless something retains it. The flag must outlive the
    // node, as the destructor writes through the pointer.
    static WatchedNode* create(bool* destroyed) {
        auto* node = new WatchedNode(destroyed);
        node->init();
        node->autorelease();
        return node;
    }
    ~WatchedNode() override { *destroyed = true; }

private:
    explicit WatchedNode(bool* destroyed) : destroyed(destroyed) {}
    bool* destroyed;
};

using InstantActionsTest = KXActionFixture;

// One row of the show and hide test. The factory is stored so that both actions run through the
// same body; the expected result is the opposite of visibleBefore.
struct VisibilityCase {
    const char* name;
    std::function<KXActionVisibility*(pl::Node*)> create;
    bool visibleBefore;
};

TEST_F(InstantActionsTest, ShowAndHideSwitchTheirOwnNodeNotTheTarget) {
    const VisibilityCase cases[] = {
        {"show", [](pl::Node* n) { return KXActionShow::create(n); }, false},
        {"hide", [](pl::Node* n) { return KXActionHide::create(n); }, true},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        pl::Node* target = runner();
        pl::Node* other = runner();
        // Both nodes start alike, so an action that switched its target instead of its own node
        // would be noticed.
        other->setVisible(c.visibleBefore);
        target->setVisible(c.visibleBefore);

        target->runAction(c.create(other));
        EXPECT_EQ(other->isVisible(), c.visibleBefore);
        step();

        EXPECT_EQ(other->isVisible(), !c.visibleBefore);
        EXPECT_EQ(target->isVisible(), c.visibleBefore);
        EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(InstantActionsTest, ShowKeepsItsNodeUntilTheActionGoes) {
    bool destroyed = false;
    KXActionShow* show = KXActionShow::create(WatchedNode::create(&destroyed));
    // The test holds only the action. The watched node has no parent, so it can outlive the two
    // frames only through the action's reference.
    show->retain();
    step(2);
    EXPECT_FALSE(destroyed);

    pl::Node* target = runner();
    show->getNode()->setVisible(false);
    target->runAction(show);
    step();
    EXPECT_TRUE(show->getNode()->isVisible());

    // The run is over, so this gives up the last hold on the action, and the node goes with it.
    show->release();
    step();
    EXPECT_TRUE(destroyed);
}

TEST_F(InstantActionsTest, ShowOrHideWithoutANodeIsRefused) {
    EXPECT_EQ(KXActionShow::create(nullptr), nullptr);
    EXPECT_EQ(KXActionHide::create(nullptr), nullptr);
    EXPECT_TRUE(pl::LogCapture::contains("show or hide action made without a node"));
}

TEST_F(InstantActionsTest, SetZOrderReordersTheTargetAmongItsSiblings) {
    pl::Node* first = runner();
    pl::Node* second = runner();
    // With equal z orders the node added later comes last, which makes the move of `first`
    // visible.
    ASSERT_EQ(scene()->getChildren().back(), second);

    first->runAction(KXActionSetZOrder::create(5));
    step();

    EXPECT_EQ(first->getLocalZOrder(), 5);
    // Sorted by hand, so the check does not depend on when a frame sorts the children.
    scene()->sortAllChildren();
    EXPECT_EQ(scene()->getChildren().back(), first);
}

TEST_F(InstantActionsTest, SetUserTagReachesTheMixinAndSkipsPlainNodes) {
    KXTestNode* framed = KXTestNode::create();
    scene()->addChild(framed);
    pl::Node* plain = runner();

    framed->runAction(KXActionSetUserTag::create(2.5f));
    plain->runAction(KXActionSetUserTag::create(2.5f));
    step();

    EXPECT_FLOAT_EQ(framed->getUserTag(), 2.5f);
    // A plain node has no user tag to set, yet the action must still finish and be removed.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(InstantActionsTest, StopEffectStopsThatSoundOnly) {
    auto& player = pl::AudioPlayer::getInstance();
    const std::string tone = std::string(GAME_FIXTURES_DIR) + "/audio/tone_250ms.wav";
    int stopped = player.play(tone, true);
    // The same file again gets its own id, which shows that the action stops by id and not by
    // file.
    int kept = player.play(tone, true);
    ASSERT_GT(stopped, 0);

    // play() returns a signed id; the check above that it is positive makes the conversion
    // lossless.
    runner()->runAction(KXActionStopEffect::create(unsigned(stopped)));
    EXPECT_EQ(player.getState(stopped), pl::AudioState::Playing);
    step();

    EXPECT_EQ(player.getState(stopped), pl::AudioState::Error);
    EXPECT_EQ(player.getState(kept), pl::AudioState::Playing);
    // The player is shared by the whole process, so the remaining sound is ended here.
    player.stop(kept);
}

} // namespace
