/*
 * Checks a skeleton node's boxes, touch area and clones. Expected boxes are worked out from the
 * skeleton's own bounds and then compared with what the node reports after scaling, turning or
 * parenting. The clone tests follow reference counts and data addresses to show which nodes share
 * cached data and which depend on another node's data. Touch tests send a press and release
 * through the scene and count the clicks.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using pl::Rect;
using pl::Vec2;

namespace {

const Vec2 HOME(30, 0);

void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

class KXSkeletonGeometry : public KXSkeletonFixture {};

// One transform and the box it should give. The 30 in the box functions is HOME.x; HOME.y is 0 and
// therefore does not appear.
struct Pose {
    const char* name;
    float scaleX, scaleY, rotation;
    // The expected box in the parent's space from the node-space box b.
    Rect (*box)(const Rect& b);
};

TEST_F(KXSkeletonGeometry, BoundingBoxHonoursFlipsAndRotation) {
    const Pose poses[] = {
        {"upright", 1, 1, 0,
         [](const Rect& b) {
             return Rect(30 + b.getMinX(), b.getMinY(), b.size.width, b.size.height);
         }},
        {"flipped on x", -1, 1, 0,
         [](const Rect& b) {
             // Mirroring swaps the edges, so the right edge becomes the new left one: a box from x
             // 10 to 74 runs from -74 to -10, and from -44 to 20 once 30 is added.
             return Rect(30 - b.getMaxX(), b.getMinY(), b.size.width, b.size.height);
         }},
        {"scaled and flipped on y", 2, -0.5f, 0,
         [](const Rect& b) {
             // The negative y scale turns the top edge into the bottom one: y 40 to 80 becomes -40
             // to -20, so the origin is -0.5 x 80 and the height 0.5 x 40.
             return Rect(30 + 2 * b.getMinX(), -0.5f * b.getMaxY(), 2 * b.size.width,
                         0.5f * b.size.height);
         }},
        // A quarter turn clockwise takes (x, y) to (y, -x).
        {"turned", 1, 1, 90,
         [](const Rect& b) {
             // The sides swap: width comes from the old height, and the old right edge, negated,
             // is the new bottom.
             return Rect(30 + b.getMinY(), -b.getMaxX(), b.size.height, b.size.width);
         }},
    };
    KXSkeletonAnimation* kid = addKid(HOME);
    // Taken before a pose is applied; this box serves as the reference for every pose.
    Rect inNode = kid->getSkeleton().getBounds();
    // The body region alone is 64 wide, so a larger width shows that other attachments count
    // towards the bounds.
    ASSERT_GT(inNode.size.width, 64);
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        kid->setScale(pose.scaleX, pose.scaleY);
        kid->setRotation(pose.rotation);
        expectRectNear(kid->getBoundingBox(), pose.box(inNode));
        // The node-space rectangle must not change with the node's own scale or rotation.
        expectRectNear(kid->getContentRectInNode(), inNode);
        EXPECT_EQ(kid->getContentScaleSize(), kid->getBoundingBox().size);
    }
}

TEST_F(KXSkeletonGeometry, ContentRectInWorldGoesThroughTheParent) {
    // The single path has no extension; this form finds both files of the pair from it.
    KXSkeletonAnimation* loose = KXSkeletonAnimation::createWithFile(fixture("kid").c_str(), 1);
    // Without a parent there is nothing further to convert, so the world rectangle is the bounding
    // box.
    expectRectNear(loose->getContentRectInWorld(), loose->getBoundingBox());
    pl::Node* parent = pl::Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2);
    scene()->addChild(parent);
    parent->addChild(loose);
    loose->setPosition(HOME);
    // The box is in the parent's space, so the parent's scale of 2 and position (10, 20) are still
    // to be applied: an edge at x 8 lands at 10 + 2 x 8 = 26.
    Rect box = loose->getBoundingBox();
    expectRectNear(loose->getContentRectInWorld(),
                   Rect(10 + 2 * box.getMinX(), 20 + 2 * box.getMinY(), 2 * box.size.width,
                        2 * box.size.height));
}

TEST_F(KXSkeletonGeometry, TouchesHitTheAttachmentsOrTheTouchSize) {
    KXSkeletonAnimation* kid = addKid(Vec2(50, 20));
    int clicks = 0;
    kid->setOnClick([&](pl::Node*, KXTouchEvent*) { ++clicks; });
    step();
    // Presses and releases at one point, then runs a frame before the click count is read.
    auto tap = [this](const Vec2& at) {
        touchDown(1, at);
        touchUp(1, at);
        step();
    };
    // The body region spans x 28 to 92 and y 59 to 91 in the scene.
    tap(Vec2(60, 75));
    EXPECT_EQ(clicks, 1);
    tap(Vec2(5, 5));
    EXPECT_EQ(clicks, 1);

    kid->setAnchorPoint(Vec2(0.5f, 0.5f));
    kid->setTouchAbleSize(pl::Size(10, 10));
    // The anchor places the rectangle around the node's origin: -0.5 x 10 = -5 on both axes.
    EXPECT_EQ(kid->getCustomizeTouchRect(), Rect(-5, -5, 10, 10));
    // (53, 23) is (3, 3) from the node, inside the 10 x 10 area. The next tap hits the body region
    // but no longer counts, because the set size replaces the attachment test.
    tap(Vec2(53, 23));
    EXPECT_EQ(clicks, 2);
    tap(Vec2(60, 75));
    EXPECT_EQ(clicks, 2);
}

TEST_F(KXSkeletonGeometry, CloneSharesTheCachedDataAndCopiesLookTouchAndChildren) {
    KXSkeletonAnimation* kid = addKid(HOME);
    kid->addChild(KXSkeletonAnimation::createWithFile(fixture("kid").c_str(), 1));
    kid->setScale(1.5f);
    kid->setOpacity(100);
    kid->setColor(pl::Color3B(10, 20, 30));
    kid->setOnClick([](pl::Node*, KXTouchEvent*) {});
    KXSkeletonData* shared = cache().getSkeletonData(kidJson().c_str());
    // Counted after the child was added, so later differences come from the clones alone.
    unsigned int before = shared->getReferenceCount();

    auto* copy = static_cast<KXSkeletonAnimation*>(kid->clone(true, false));
    ASSERT_NE(copy, nullptr);
    // Two more references: one for the copy and one for its cloned child, which uses the same
    // cached data.
    EXPECT_EQ(shared->getReferenceCount(), before + 2);
    EXPECT_EQ(&copy->getSkeletonData(), &kid->getSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), kidJson());
    EXPECT_EQ(copy->getAtlasFile(), kidAtlas());
    EXPECT_EQ(copy->getPosition(), HOME);
    EXPECT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), pl::Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isClickAble());
    ASSERT_EQ(copy->getChildren().size(), 1u);
    EXPECT_EQ(KXBase::nodeKXInstanceType(copy->getChildren().front()), KXBase::KXSkeletonType);
    // With false as the first argument the click handler is not copied. This unnamed clone and its
    // child add two more references, which the next count includes.
    EXPECT_FALSE(static_cast<KXSkeletonAnimation*>(kid->clone(false, false))->isClickAble());

    auto* bare = static_cast<KXSkeletonAnimation*>(kid->cloneWithSkeletonData(true, false));
    // Five in all: two from the first copy, two from the clone without touch, and one from this
    // node, which takes no children.
    EXPECT_EQ(shared->getReferenceCount(), before + 5);
    EXPECT_TRUE(bare->getChildren().empty());
    EXPECT_EQ(bare->getScaleX(), 1.5f);
}

TEST_F(KXSkeletonGeometry, ClonesOfANodeThatLoadedItsOwnData) {
    KXSkeletonAnimation* owner =
        KXSkeletonAnimation::createOwningFiles(kidJson().c_str(), kidAtlas().c_str(), 1);
    ASSERT_NE(owner, nullptr);
    // The test's own reference, given up by release() below, where the owner's lifetime is put to
    // the test.
    owner->retain();
    EXPECT_TRUE(owner->isOwnsSkeletonData());
    EXPECT_EQ(cache().getSkeletonData(kidJson().c_str()), nullptr);

    // The owner's data is not in the cache, but its file paths are known, so clone() loads the
    // pair into the cache and uses that entry.
    auto* cached = static_cast<KXSkeletonAnimation*>(owner->clone(false, false));
    ASSERT_NE(cache().getSkeletonData(kidJson().c_str()), nullptr);
    EXPECT_EQ(&cached->getSkeletonData(),
              cache().getSkeletonData(kidJson().c_str())->getSkeletonData());

    // A clone on the owner's own data keeps the owner, so the data outlives the owner's release.
    auto* bare = static_cast<KXSkeletonAnimation*>(owner->cloneWithSkeletonData(false, false));
    // The clone has no parent while step() runs below, so the test holds it until the end.
    bare->retain();
    EXPECT_EQ(&bare->getSkeletonData(), &owner->getSkeletonData());
    EXPECT_FALSE(bare->isOwnsSkeletonData());
    owner->release();
    step();
    scene()->addChild(bare);
    // Playing the jump to its end reads the owner's data after the test has dropped its reference
    // to the owner.
    ASSERT_NE(bare->playAnimation("jump", false, 0), nullptr);
    step(60);
    EXPECT_NEAR(bare->getBonePosition("body").y, 150, 1);
    bare->release();
}

TEST_F(KXSkeletonGeometry, ANodeOnTheCallersAtlasOwnsItsDataAndItsClonesKeepIt) {
    std::unique_ptr<pl::Atlas> atlas = pl::Atlas::createFromFile(kidAtlas(), nullptr);
    ASSERT_NE(atlas, nullptr);
    KXSkeletonAnimation* owner = KXSkeletonAnimation::createWithFile(kidJson().c_str(), *atlas, 1);
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->isOwnsSkeletonData());
    EXPECT_EQ(owner->getSkeletonDataFile(), "");
    unsigned int alone = owner->getReferenceCount();
    // Without file paths the clone cannot go through the cache; it draws the owner's data.
    auto* copy = static_cast<KXSkeletonAnimation*>(owner->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->getSkeletonData(), &owner->getSkeletonData());
    // The extra reference is the copy's hold on the owner, which keeps the borrowed skeleton data
    // alive.
    EXPECT_EQ(owner->getReferenceCount(), alone + 1);
    EXPECT_EQ(cache().getSkeletonData(kidJson().c_str()), nullptr);
}

} // namespace
