/*
 * Exercises the node tree: coordinate conversion, cascading colour and opacity, draw order,
 * lifecycle callbacks, reference counting and the director's viewport. The transform, colour and
 * order tests use loose nodes, because those results need no running scene. The lifecycle and
 * action tests derive from the platform fixture and advance frames with step(), since scene
 * changes, pool releases and actions take effect there. RecordingNode writes its callbacks into a
 * log owned by the fixture, so one vector shows the order across several nodes.
 */
#include "platform/engine/Node.h"
#include "platform/engine/Director.h"
#include "platform/engine/MoveActions.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using namespace pl;

namespace {

// Rotation goes through floating-point trigonometry, so the results are compared within 0.001 and
// not for equality.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// Records its lifecycle steps.
class RecordingNode : public Node {
public:
    static RecordingNode* create(std::vector<std::string>* log, const std::string& name) {
        auto* node = new RecordingNode();
        node->log = log;
        node->setName(name);
        // The pool now holds the creation reference, so a caller has to add the node to a parent
        // or retain it before the frame ends.
        node->autorelease();
        return node;
    }
    // Each override logs before calling the base method, which passes the step on to the children;
    // a parent's entry therefore comes before its children's.
    void onEnter() override {
        log->push_back(getName() + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log->push_back(getName() + ".entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log->push_back(getName() + ".exiting");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log->push_back(getName() + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        log->push_back(getName() + ".cleanup");
        Node::cleanup();
    }

private:
    std::vector<std::string>* log = nullptr;
};

class NodeTree : public PlatformFixture {
protected:
    // Outlives the scene, which the fixture tears down after the test body.
    std::vector<std::string> log;
};

} // namespace

TEST(NodeTransform, ConvertsPointsWithPositionAnchorScaleAndRotation) {
    struct Case {
        std::string title;
        Vec2 position;
        Vec2 anchor;
        Size size;
        float scaleX, scaleY, rotation;
        Vec2 local;
        Vec2 world;
    };
    // The world point is position + rotate(scale * (local - anchor * size)). For "scaled corner"
    // the anchor offset is (5, 10), so (10, 20) becomes (5, 10), scales to (10, 30) and lands on
    // (110, 80). Positive rotation is clockwise with y pointing up, which is why (1, 0) turns into
    // (0, -1).
    const std::vector<Case> cases = {
        {"translation only", {100, 50}, {0, 0}, {10, 10}, 1, 1, 0, {1, 2}, {101, 52}},
        {"anchor in the middle", {100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, {0, 0}, {95, 40}},
        {"scale about the anchor", {100, 50}, {0.5f, 0.5f}, {10, 20}, 2, 3, 0, {5, 10}, {100, 50}},
        {"scaled corner", {100, 50}, {0.5f, 0.5f}, {10, 20}, 2, 3, 0, {10, 20}, {110, 80}},
        {"90 degrees clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {1, 0}, {0, -1}},
        {"rotation about the anchor",
         {50, 50},
         {0.5f, 0.5f},
         {10, 10},
         1,
         1,
         90,
         {10, 5},
         {50, 45}},
        {"mirrored", {0, 0}, {0, 0}, {10, 10}, -1, 1, 0, {3, 4}, {-3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Node* node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->convertToWorldSpace(c.local), c.world);
        // The inverse must undo the same steps, including the negative scale of the mirrored case.
        expectNear(node->convertToNodeSpace(c.world), c.local);
    }
}

TEST(NodeTransform, ChildPointsGoThroughEveryAncestor) {
    Node* parent = Node::create();
    parent->setPosition({100, 100});
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition({10, 0});
    child->setRotation(90);
    parent->addChild(child);
    // The child turns (5, 0) into (0, -5) and moves it to (10, -5); the parent doubles that to
    // (20, -10) and adds (100, 100), giving (120, 90).
    expectNear(child->convertToWorldSpace({5, 0}), {120, 90});
    expectNear(child->convertToNodeSpace({120, 90}), {5, 0});
    // The AR variant measures from the anchor point, so the origin maps to the child's own
    // position: (10, 0) doubled plus (100, 100).
    expectNear(child->convertToWorldSpaceAR({0, 0}), {120, 100});
}

TEST(NodeTransform, IgnoringTheAnchorPlacesTheCornerAtThePosition) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition({10, 10});
    node->setIgnoreAnchorPointForPosition(true);
    // If the anchor counted, its offset of (20, 10) would put this corner at (-10, 0).
    expectNear(node->convertToWorldSpace({0, 0}), {10, 10});
}

TEST(NodeTransform, BoundingBoxIsTheBoxOfTheTransformedCorners) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition({100, 100});
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    // A quarter turn about the centre (100, 100) swaps the sides: 20 wide and 40 high, so the box
    // starts at (90, 80).
    EXPECT_NEAR(box.origin.x, 90, 1e-3);
    EXPECT_NEAR(box.origin.y, 80, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
}

TEST(NodeColour, CascadingMultipliesDownTheTree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. The grandchild's own
    // value is 255, so it shows the child's 64 unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setColor({255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE) << "the child does not cascade";
    // Switching the flag off recomputes at once, for the child itself as well as for the
    // grandchild, although the parent still cascades.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "its own value once cascading is off";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
}

TEST(NodeColour, AChildAddedToACascadingParentTakesItsValue) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(51);
    Node* child = Node::create();
    parent->addChild(child);
    // The parent's value was set before the child arrived, so adding the child has to apply it:
    // 255 * 51 / 255 = 51.
    EXPECT_EQ(child->getDisplayedOpacity(), 51);
}

TEST(NodeOrder, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    std::vector<Node*> made;
    for (int z : {2, -1, 2, 0, -1}) {
        Node* child = Node::create();
        parent->addChild(child, z);
        made.push_back(child);
    }
    std::vector<const Node*> drawn;
    parent->collectInDrawOrder(drawn);
    // Children with a negative z are drawn before their parent and the others after it. Equal z
    // keeps the order of adding, hence made[1] before made[4] and made[0] before made[2].
    std::vector<const Node*> expected = {made[1], made[4], parent, made[3], made[0], made[2]};
    EXPECT_EQ(drawn, expected);
    // The z stays 2, yet the call still moves made[0] behind made[2].
    parent->reorderChild(made[0], 2);
    drawn.clear();
    parent->collectInDrawOrder(drawn);
    EXPECT_EQ(drawn.back(), made[0]) << "a reordered child arrives anew within its z";
}

TEST(NodeOrder, LookupByTagAndNameAndRemoval) {
    Node* parent = Node::create();
    Node* a = Node::create();
    parent->addChild(a, 0, 7);
    Node* b = Node::create();
    // The third argument is a tag when it is an integer and a name when it is a string.
    parent->addChild(b, 0, "bee");
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("bee"), b);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTree, AChildAddedToARunningParentEntersAtOnceAndLeavesWithCleanup) {
    RecordingNode* child = RecordingNode::create(&log, "child");
    child->addChild(RecordingNode::create(&log, "grandchild"));
    scene()->addChild(child);
    EXPECT_TRUE(child->isRunning());
    child->removeFromParent();
    // Each phase runs through the whole subtree, parent first, before the next phase begins.
    // Cleanup comes last, after both nodes have exited.
    EXPECT_EQ(log, (std::vector<std::string>{"child.enter", "grandchild.enter", "child.entered",
                                             "grandchild.entered", "child.exiting",
                                             "grandchild.exiting", "child.exit", "grandchild.exit",
                                             "child.cleanup", "grandchild.cleanup"}));
}

TEST_F(NodeTree, ReplacingTheSceneExitsTheOldOneAtTheNextFrame) {
    auto* first = Scene::create();
    first->addChild(RecordingNode::create(&log, "old"));
    Director::getInstance().replaceScene(first);
    step();
    auto* second = Scene::create();
    second->addChild(RecordingNode::create(&log, "new"));
    // Drops the entry steps of the first scene, so that the log holds just the replacement.
    log.clear();
    Director::getInstance().replaceScene(second);
    // replaceScene only queues the change; the old scene is still running until the next frame.
    EXPECT_TRUE(log.empty());
    step();
    // The old scene is left and cleaned up completely before the new one enters.
    EXPECT_EQ(log, (std::vector<std::string>{"old.exiting", "old.exit", "old.cleanup", "new.enter",
                                             "new.entered"}));
    EXPECT_EQ(Director::getInstance().getRunningScene(), second);
}

TEST_F(NodeTree, TheReleasePoolDropsUnownedObjectsAfterTheFrame) {
    Node* kept = Node::create();
    kept->retain();
    Node::create();
    // One reference belongs to the pool and one to the retain above. The frame takes away the
    // pool's, and the release at the end gives up the last.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    step();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

TEST(Viewport, FixedHeightDesignFollowsTheFrameAspect) {
    auto& director = Director::getInstance();
    director.setDesignResolutionSize({1363, 768});
    director.setFrameSize({2048, 1536});
    // The height sets the scale, 1536 / 768 = 2, and the design width follows from the frame: 2048
    // / 2 = 1024 instead of 1363.
    EXPECT_FLOAT_EQ(director.getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(director.getWinSize().width, 1024);
    EXPECT_FLOAT_EQ(director.getWinSize().height, 768);
    // Frame points count y downwards and design points count it upwards, so the bottom edge 1536
    // becomes 0.
    Vec2 design = director.convertFramePointToDesign({200, 1536});
    EXPECT_FLOAT_EQ(design.x, 100);
    EXPECT_FLOAT_EQ(design.y, 0);
    // The director is a singleton and this test has no fixture, so the frame size would otherwise
    // carry over into later tests.
    director.setFrameSize({1363, 768});
}

TEST_F(NodeTree, AnActionRunOnAPausedNodeWaitsForResume) {
    Node* node = Node::create();
    scene()->addChild(node);
    node->pause();
    node->runAction(MoveBy::create(0.5f, {100, 0}));
    // Sixty frames are enough for the whole move, so an x still at 0 shows that no part of it ran
    // while the node was paused.
    step(60);
    EXPECT_EQ(node->getPositionX(), 0);
    node->resume();
    step(60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}
