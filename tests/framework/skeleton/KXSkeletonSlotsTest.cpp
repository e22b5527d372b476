/*
 * Checks access to slots and bones by name: anchors, positions, opacity fades, skins, rotations,
 * hit boxes and nodes bound to bones. Expected values are worked out by hand from the kid's setup
 * pose and its place at HOME. Changes over time are driven by step(), where 60 frames make one
 * second. Unknown names are tried along the way and must give a neutral value or false and leave
 * other state as it was.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include <gtest/gtest.h>

#include <string>

using pl::Vec2;

namespace {

// The kid stands at (30, 0): bone "body" at (0, 50) and bone "arm" (local rotation 30) at
// (20, 60) in its space.
const Vec2 HOME(30, 0);

// Used where transforms bring rounding errors; exact comparisons are kept for values that are
// stored or returned as fallbacks.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class KXSkeletonSlots : public KXSkeletonFixture {
protected:
    // Adds the node to the scene when no parent is given. The caller gets a plain pointer and owns
    // no reference.
    pl::Node* addFollower(pl::Node* parent = nullptr) {
        pl::Node* node = pl::Node::create();
        (parent ? parent : static_cast<pl::Node*>(scene()))->addChild(node);
        return node;
    }
};

TEST_F(KXSkeletonSlots, AnchorsPlaceTheBoneOriginInsideTheRegion) {
    // For body the anchor is 0.5 - 10 / 64 = 0.34375 on x and 0.5 - 5 / 32 = 0.34375 on y.
    KXSkeletonAnimation* kid = addKid(HOME);
    // body: offset (10, 5), 64 x 32; hand: offset (4, 2), 16 x 16 at scale 2, turned 90 degrees.
    expectNear(kid->getSlotAnchorPoint("body"), Vec2(0.34375f, 0.34375f));
    // The bone lies at (-4, -2) from the region's centre. Undoing the 90 degree turn gives (-2,
    // 4), and dividing by the scaled size 32 gives (-0.0625, 0.125), which is added to 0.5.
    expectNear(kid->getSlotAnchorPoint("hand"), Vec2(0.4375f, 0.625f));
    // These names yield no usable region anchor, so the centre is returned.
    for (const char* neutral : {"flat", "cape", "badge", "none"}) {
        SCOPED_TRACE(neutral);
        EXPECT_EQ(kid->getSlotAnchorPoint(neutral), Vec2(0.5f, 0.5f));
    }
}

TEST_F(KXSkeletonSlots, SlotAndBonePositionsInNodeAndWorldSpace) {
    KXSkeletonAnimation* kid = addKid(HOME);
    Vec2 anchor, position;
    pl::Size size;
    float rotation = 0;
    ASSERT_TRUE(kid->getSlotInfo("hand", anchor, position, size, rotation));
    expectNear(anchor, Vec2(0.4375f, 0.625f));
    // The position includes the node's own: (20, 60) in the kid's space plus HOME (30, 0).
    expectNear(position, Vec2(50, 60));
    // The size is the region's own, without the attachment's scale of 2.
    EXPECT_EQ(size, pl::Size(16, 16));
    EXPECT_FLOAT_EQ(rotation, 30);
    EXPECT_FALSE(kid->getSlotInfo("none", anchor, position, size, rotation));

    expectNear(kid->getSlotPosition("hand"), Vec2(20, 60));
    expectNear(kid->getBonePosition("body"), Vec2(0, 50));
    expectNear(kid->getSlotWorldPosition("hand"), Vec2(50, 60));
    kid->setScale(2);
    // Scaling acts before the node's position is added: 30 + 2 x 20 = 70 and 2 x 60 = 120.
    expectNear(kid->getBoneWorldPosition("arm"), Vec2(70, 120));
    EXPECT_EQ(kid->getBonePosition("none"), Vec2::ZERO);
}

TEST_F(KXSkeletonSlots, SlotOpacityAndFadesOverSteppedTime) {
    KXSkeletonAnimation* kid = addKid(HOME);
    kid->setSlotOpacity("body", 128);
    EXPECT_EQ(kid->getSlotOpacity("body"), 128);
    EXPECT_EQ(kid->getSlotOpacity("none"), 255);

    kid->slotFadeOut("hand", 0.5f);
    // Fifteen frames are a quarter of a second, half of the fade: 255 falls to about 127.
    step(15);
    EXPECT_NEAR(kid->getSlotOpacity("hand"), 127, 1);
    // One frame more than the remaining fifteen, so that rounding in the summed time cannot leave
    // the fade just short of its end.
    step(16);
    EXPECT_EQ(kid->getSlotOpacity("hand"), 0);
    // Finished fades are gone: nothing moves the alpha any more.
    kid->setSlotOpacity("hand", 200);
    step(5);
    EXPECT_EQ(kid->getSlotOpacity("hand"), 200);

    // The first fade aims at the value body already has. The next two have a zero and a negative
    // duration and must change nothing; otherwise the alpha would move towards 0 or 255.
    kid->slotFadeTo("body", 1, 128);
    kid->slotFadeTo("body", 0, 0);
    kid->slotFadeIn("body", -1);
    step(30);
    EXPECT_EQ(kid->getSlotOpacity("body"), 128);

    kid->slotFadeIn("body", 1);
    // Half of the way from 128 to 255 is about 191, where the stop must hold it.
    step(30);
    kid->stopSlotFadeTo("body");
    std::uint8_t stopped = kid->getSlotOpacity("body");
    EXPECT_NEAR(stopped, 191, 1);
    step(30);
    EXPECT_EQ(kid->getSlotOpacity("body"), stopped);

    kid->slotFadeOut("body", 1);
    kid->slotFadeOut("hand", 1);
    // Clears the fades of both slots before a frame runs, so hand keeps its 200 instead of falling
    // to about 100.
    kid->clearSlotFadeTo();
    step(30);
    EXPECT_EQ(kid->getSlotOpacity("hand"), 200);
}

TEST_F(KXSkeletonSlots, BoundNodesFollowTheBoneThroughTheirParentsSpace) {
    KXSkeletonAnimation* kid = addKid(HOME);
    kid->setScale(2);
    kid->setRotation(10);
    pl::Node* holder = addFollower();
    holder->setPosition(5, 7);
    holder->setScale(0.5f);
    holder->setRotation(20);
    pl::Node* follower = addFollower(holder);
    // Taken once the holder has its reference, so the increase after binding belongs to the
    // binding alone.
    unsigned int unbound = follower->getReferenceCount();
    // After the offset come two pairs: follow the rotation with 5 degrees added, and follow the
    // scale with a factor of 0.5.
    ASSERT_TRUE(kid->bindNodeToBone(follower, "arm", Vec2(1, 2), true, 5, true, 0.5f));
    EXPECT_EQ(follower->getReferenceCount(), unbound + 1);
    kid->playAnimation("jump", false, 0);
    // Looks at the follower early in the jump and again after 60 frames in total, so it must track
    // a moving bone and not just its first place.
    for (int frames : {1, 59}) {
        step(frames);
        SCOPED_TRACE(frames);
        // Both sides are compared in world space, because the follower's position is in the
        // holder's turned and scaled space. The offset (1, 2) is added in the kid's space.
        expectNear(holder->convertToWorldSpace(follower->getPosition()),
                   kid->convertToWorldSpace(kid->getBonePosition("arm") + Vec2(1, 2)), 1e-2f);
    }
    // -30 (arm) + 5 (offset) + 10 (kid) - 20 (holder); scale 1 x 2 / 0.5 x 0.5.
    EXPECT_NEAR(follower->getRotation(), -35, 1e-3f);
    EXPECT_NEAR(follower->getScaleX(), 2, 1e-4f);
    EXPECT_NEAR(follower->getScaleY(), 2, 1e-4f);

    unsigned int bound = follower->getReferenceCount();
    // Unbinding gives back the reference and leaves the node where it last was.
    kid->removeBindNode(follower);
    EXPECT_EQ(follower->getReferenceCount(), bound - 1);
    Vec2 left = follower->getPosition();
    step(30);
    EXPECT_EQ(follower->getPosition(), left);
}

TEST_F(KXSkeletonSlots, SlotAttachmentBindingsAndRefusals) {
    KXSkeletonAnimation* kid = addKid(HOME);
    pl::Node* onBody = addFollower();
    pl::Node* onHand = addFollower();
    ASSERT_TRUE(kid->bindNodeToSlotAttachment(onBody, "body", false, false, Vec2::ZERO, 0, 1));
    ASSERT_TRUE(
        kid->bindNodeToSlotAttachment(onHand, "hand", "hand", true, false, Vec2::ZERO, 0, 1));
    pl::Node* refused = addFollower();
    // Compared after the three refusals: a failed binding must not keep a reference to the node.
    unsigned int unbound = refused->getReferenceCount();
    EXPECT_FALSE(kid->bindNodeToSlotAttachment(refused, "cape", false, false, Vec2::ZERO, 0, 1));
    EXPECT_FALSE(kid->bindNodeToSlotAttachment(refused, "none", false, false, Vec2::ZERO, 0, 1));
    EXPECT_FALSE(kid->bindNodeToBone(refused, "none", Vec2::ZERO, false, 0, false, 1));
    EXPECT_EQ(refused->getReferenceCount(), unbound);
    step();
    // The node sits at the region's centre and not at the bone: 30 + 0 + 10 = 40 and 50 + 5 = 55.
    expectNear(onBody->getPosition(), Vec2(40, 55));
    // -30 (arm) - 90 (the attachment's own turn).
    EXPECT_NEAR(onHand->getRotation(), -120, 1e-3f);
    EXPECT_EQ(refused->getPosition(), Vec2::ZERO);
}

TEST_F(KXSkeletonSlots, ABoundNodeWithoutParentWaitsForOne) {
    KXSkeletonAnimation* kid = addKid(HOME);
    pl::Node* loose = pl::Node::create();
    // Binding succeeds without a parent, and the binding's reference holds the node meanwhile. Its
    // position is left alone until there is a parent space to place it in.
    ASSERT_TRUE(kid->bindNodeToBone(loose, "arm", Vec2::ZERO, false, 0, false, 1));
    step(2);
    EXPECT_EQ(loose->getPosition(), Vec2::ZERO);
    scene()->addChild(loose);
    step();
    expectNear(loose->getPosition(), Vec2(50, 60));
}

TEST_F(KXSkeletonSlots, SkinsSetAndClearByName) {
    expectLog("skeleton: no skin \"none\"");
    KXSkeletonAnimation* kid = addKid(HOME);
    // Reads the region name now in the hand slot. The cast is unchecked, so the slot must hold a
    // region attachment whenever this is called.
    auto handRegion = [kid] {
        auto* region =
            static_cast<const pl::RegionAttachment*>(kid->findSlot("hand")->getAttachment());
        return region->getRegion()->name;
    };
    ASSERT_TRUE(kid->setSkin("blue"));
    EXPECT_EQ(handRegion(), "hand-blue");
    // An unknown skin is refused with one log line, and the current skin stays.
    EXPECT_FALSE(kid->setSkin("none"));
    EXPECT_EQ(kid->getSkeleton().getSkin()->getName(), "blue");
    EXPECT_EQ(frameworkLog().size(), 1u);
    EXPECT_TRUE(kid->setSkin(nullptr));
    EXPECT_EQ(kid->getSkeleton().getSkin(), nullptr);
    // Clearing the skin removes the skin setting; the slots are then reset before the default hand
    // region is expected.
    kid->setSlotsToSetupPose();
    EXPECT_EQ(handRegion(), "hand");
}

TEST_F(KXSkeletonSlots, BoneRotationByNameAndSetupPoseResets) {
    KXSkeletonAnimation* kid = addKid(HOME);
    pl::Bone* arm = kid->findBone("arm");
    ASSERT_TRUE(kid->setBoneRotation("arm", 45));
    // Read without a frame in between. It equals the local angle because the arm's parent adds no
    // turn.
    EXPECT_FLOAT_EQ(arm->getWorldRotationX(), 45);
    EXPECT_FALSE(kid->setBoneRotation("none", 45));
    kid->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(arm->rotation, 30);

    kid->setSlotOpacity("hand", 10);
    kid->setSlotsToSetupPose();
    EXPECT_EQ(kid->getSlotOpacity("hand"), 255);

    // Both kinds of change are made again to show that setToSetupPose() resets bones and slots
    // together.
    kid->setBoneRotation("arm", 45);
    kid->setSlotOpacity("hand", 10);
    kid->setToSetupPose();
    EXPECT_FLOAT_EQ(arm->rotation, 30);
    EXPECT_EQ(kid->getSlotOpacity("hand"), 255);
}

TEST_F(KXSkeletonSlots, PointTestAgainstTheBoundingBoxAttachmentFollowsThePose) {
    KXSkeletonAnimation* kid = addKid(HOME);
    // The hit box spans 40 x 40 around bone "body": world x 10 to 50, y 30 to 70.
    EXPECT_TRUE(kid->isPointInBoundingBox(Vec2(30, 50), "hitbox"));
    EXPECT_FALSE(kid->isPointInBoundingBox(Vec2(60, 50), "hitbox"));
    // Names that do not lead to a bounding box attachment give false, even for a point inside the
    // real hit box.
    for (const char* other : {"body", "badge", "none"}) {
        EXPECT_FALSE(kid->isPointInBoundingBox(Vec2(30, 50), other)) << other;
    }
    kid->playAnimation("jump", false, 0);
    step(60);
    // The jump raises the bone by 100, so the box is now centred on (30, 150) and the old centre
    // misses it.
    EXPECT_TRUE(kid->isPointInBoundingBox(Vec2(30, 150), "hitbox"));
    EXPECT_FALSE(kid->isPointInBoundingBox(Vec2(30, 50), "hitbox"));
}

} // namespace
