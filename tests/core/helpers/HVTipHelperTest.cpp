/*
 * Checks the hints that HVTipHelper shows to the player: fingers that drag, point, touch or pinch,
 * and signs that bounce, fade, slide in or form a ring. The finger tests attach the hint to a
 * parent layer and find it there under a fixed name, which is how a repeated call reuses the
 * finger and how a stop call reaches it. The sign tests work on a node of their own, mostly with
 * its properties saved first, because the hints return to them.
 */
#include "core/helpers/HVTipHelper.h"

#include "core/components/Model.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Scene.h"
#include "tests/core/CorePackFixture.h"

#include <string>

namespace {

class HVTipHelperTest : public CorePackFixture {
protected:
    void SetUp() override {
        CorePackFixture::SetUp();
        parent = KXLayer::create();
        scene()->addChild(parent);
    }
    KXLayer* parent = nullptr;
};

// A strokeTime of 0 lets the length of the stroke decide. A length of 300 takes 1.2 s, which is
// 250 units a second; 1000 would take 4 s at that speed but is held to 1.5 s. A time given by the
// caller, such as 0.8, is used as it is.
struct StrokeCase {
    pl::Vec2 start;
    pl::Vec2 end;
    float strokeTime;
    float expectedStroke;
    float rotation;
};

TEST_F(HVTipHelperTest, DragFingerStrokesInTheTimeItsLengthOrTheCallerGives) {
    const StrokeCase cases[] = {{{100, 100}, {100, 400}, 0, 1.2f, -90},
                                {{0, 0}, {1000, 0}, 0, 1.5f, 0},
                                {{0, 0}, {1000, 0}, 0.8f, 0.8f, 0}};
    for (const StrokeCase& c : cases) {
        KXSprite* tip =
            HVTipHelper::playFingerDragTip(parent, c.start, c.end, 0.5f, 1, nullptr, c.strokeTime);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getParent(), parent);
        EXPECT_EQ(tip->getName(), "finger_drag_tip");
        EXPECT_EQ(tip->getLocalZOrder(), 3000);
        EXPECT_FLOAT_EQ(tip->getRotation(), c.rotation);
        EXPECT_EQ(tip->getOpacity(), 0);
        // The stroke begins 0.6 s after the call, 0.5 s of which is the delay passed in. The
        // finger is checked 0.05 s before the expected end and again 0.01 s after it, which pins
        // down the stroke time.
        run(0.6f + c.expectedStroke - 0.05f);
        EXPECT_GT((c.end - tip->getPosition()).length(), 1) << "still on the way";
        run(0.06f);
        EXPECT_LT((c.end - tip->getPosition()).length(), 1e-2) << c.expectedStroke;
        EXPECT_EQ(parent->getChildrenCount(), 1u) << "the finger is reused";
    }
}

TEST_F(HVTipHelperTest, DragRoundCallsBackAndStopFadesTheFinger) {
    int rounds = 0;
    KXSprite* tip = HVTipHelper::playFingerDragTip(
        parent, {0, 0}, {250, 0}, 0, 2, [&rounds] { ++rounds; }, 0);
    // With no delay a single frame is enough for the first callback, so it comes when a round
    // starts and not when it ends.
    step(1);
    EXPECT_EQ(rounds, 1);
    run(1.0f);
    EXPECT_GT(tip->getOpacity(), 0);
    HVTipHelper::stopFingerDragTip(parent);
    run(0.21f);
    EXPECT_EQ(tip->getOpacity(), 0);
    EXPECT_EQ(tip->getNumberOfRunningActions(), 0u);
    // Eight seconds would be ample for the second of the two rounds to begin, so an unchanged
    // count shows that the stop also cancelled what was still to come.
    run(8);
    EXPECT_EQ(rounds, 1) << "stopped for good";
}

TEST_F(HVTipHelperTest, DragStoppedBeforeItsDelayNeverStarts) {
    KXSprite* tip = HVTipHelper::playFingerDragTip(parent, {0, 0}, {250, 0}, 2, 1, nullptr, 0);
    // The second call takes over the same finger with a delay of 5 s. At 3 s the first hint would
    // have started already, had its 2 s delay survived.
    HVTipHelper::playFingerDragTip(parent, {0, 0}, {0, 250}, 5, 1, nullptr, 0);
    run(3);
    EXPECT_EQ(tip->getOpacity(), 0) << "the first hint's start went with it";
    EXPECT_EQ(tip->getPosition(), pl::Vec2(0, 0));
}

// The finger stands 16 units from the point on the side its direction names, and the diagonal one
// is moved by 16 on both axes. The rotation turns it to match.
struct PointCase {
    _eDirection direction;
    float rotation;
    pl::Vec2 offset;
};

TEST_F(HVTipHelperTest, PointFingersOfEveryDirectionAreFoundAndFaded) {
    // Moving the parent off the origin makes world and parent space differ: the world point (600,
    // 350) becomes (500, 300) inside the parent, before the offset is added.
    parent->setPosition(100, 50);
    const PointCase cases[] = {{eDirectionLeft, 90, {-16, 0}},
                               {eDirectionRight, -90, {16, 0}},
                               {eDirectionTop, 180, {0, 16}},
                               {eDirectionBottom, 0, {0, -16}},
                               {eDirectionDiagonal, -135, {16, 16}}};
    for (const PointCase& c : cases) {
        KXSprite* tip =
            HVTipHelper::playFingerPointTip(parent, c.direction, {600, 350}, 0.2f, 1, -2);
        ASSERT_NE(tip, nullptr);
        // The direction is part of the name, so the five fingers exist side by side. One stop call
        // has to find and fade all of them.
        EXPECT_EQ(tip->getName(), "finger_point_tip_" + std::to_string(int(c.direction)));
        EXPECT_EQ(tip->getLocalZOrder(), 10000);
        EXPECT_FLOAT_EQ(tip->getRotation(), c.rotation);
        EXPECT_EQ(tip->getPosition(), pl::Vec2(500, 300) + c.offset) << "world point, parent space";
    }
    run(0.5f);
    HVTipHelper::stopFingerPointTip(parent);
    run(0.25f);
    for (const PointCase& c : cases) {
        pl::Node* tip =
            parent->getChildByName("finger_point_tip_" + std::to_string(int(c.direction)));
        EXPECT_EQ(tip->getOpacity(), 0) << c.direction;
        EXPECT_EQ(tip->getNumberOfRunningActions(), 0u) << c.direction;
    }
}

// The finger rests 16 below the point, at 284. After the first 0.1 s it moves half of that
// distance towards the point in 0.15 s, to 292, and returns in another 0.15 s.
TEST_F(HVTipHelperTest, PointFingerTapsHalfWayToThePoint) {
    KXSprite* tip = HVTipHelper::playFingerPointTip(parent, eDirectionBottom, {300, 300}, 0, 2, 1);
    run(0.1f + 0.15f);
    EXPECT_NEAR(tip->getPositionY(), 300 - 8, 1e-3);
    run(0.15f);
    EXPECT_NEAR(tip->getPositionY(), 300 - 16, 1e-3);
}

TEST_F(HVTipHelperTest, TouchFingerBlinksWhereItWasFirstPutAndShowsAgainAfterAStop) {
    KXSprite* tip = HVTipHelper::playFingerTouchTip(parent, {200, 200}, 1);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getName(), "finger_touch_tip");
    HVTipHelper::stopFingerTouchTip(parent);
    run(0.2f);
    EXPECT_EQ(tip->getOpacity(), 0);
    // The second call comes after a stop has faded the finger out. It finds the same sprite by its
    // name, makes it fully opaque again and leaves just one action running on it.
    EXPECT_EQ(HVTipHelper::playFingerTouchTip(parent, {900, 100}, 1), tip);
    EXPECT_EQ(tip->getPosition(), pl::Vec2(200, 200)) << "only a new finger takes the position";
    EXPECT_EQ(tip->getOpacity(), 255);
    EXPECT_EQ(tip->getNumberOfRunningActions(), 1u);
}

TEST_F(HVTipHelperTest, PinchHintShowsOncePerGameUntilASceneExits) {
    KXSkeletonAnimation* pinch =
        HVTipHelper::playFingerPinchTip(GameNumber(3), parent, {400, 300}, 0);
    ASSERT_NE(pinch, nullptr);
    EXPECT_EQ(pinch->getName(), "finger_pinch_tip");
    EXPECT_EQ(pinch->getLocalZOrder(), 100);
    // Game 3 has had its hint, so the repeated call returns null. Game 5 has not and gets the same
    // skeleton back, as it is kept on the parent by name. Clearing the state lets game 3 show it
    // again.
    EXPECT_EQ(HVTipHelper::playFingerPinchTip(GameNumber(3), parent, {400, 300}, 0), nullptr);
    EXPECT_EQ(HVTipHelper::playFingerPinchTip(GameNumber(5), parent, {400, 300}, 0), pinch);
    HVTipHelper::clearFingerPinchTipsState();
    EXPECT_EQ(HVTipHelper::playFingerPinchTip(GameNumber(3), parent, {400, 300}, 0), pinch);
}

TEST_F(HVTipHelperTest, PinchHintPlaysLongerOnACharacter) {
    KXSkeletonAnimation* onLayer =
        HVTipHelper::playFingerPinchTip(GameNumber(3), parent, {400, 300}, 0);
    Model* posy = Model::create(nullptr, "posy", false);
    scene()->addChild(posy);
    // This hint uses another game number than the one above, because a second request for game 3
    // would be refused.
    KXSkeletonAnimation* onPosy =
        HVTipHelper::playFingerPinchTip(GameNumber(11), posy, {90, 500}, 0);
    ASSERT_NE(onPosy, nullptr);
    EXPECT_EQ(onLayer->getPlayingAnimationName(0), "") << "plays once faded in";
    run(0.2f);
    EXPECT_EQ(onLayer->getPlayingAnimationName(0), "aniTips");
    EXPECT_EQ(onPosy->getPlayingAnimationName(0), "aniTips2");
    // The hints start to play after a 0.2 s fade-in and take one second a loop. At 4.35 s the four
    // loops on the layer are over and faded out, while the character's six last until after 6.2 s.
    run(4 + 0.15f);
    EXPECT_EQ(onLayer->getOpacity(), 0) << "four loops on any other parent";
    EXPECT_GT(onPosy->getOpacity(), 0);
    run(2);
    EXPECT_EQ(onPosy->getOpacity(), 0) << "six loops on a character";
}

TEST_F(HVTipHelperTest, BounceTipSoundsOnTheSecondAndFourthRound) {
    KXLayer* node = KXLayer::create();
    node->setScale(2);
    node->saveCurrentProperties();
    scene()->addChild(node);
    HVTipHelper::playBounceTip(node, 4, true);
    std::vector<int> heard;
    for (int round = 0; round < 4; ++round) {
        step(1);
        heard.push_back(lastEffectOf("Common:001"));
        // One frame was already spent on listening for the sound, so taking it off here keeps each
        // pass at exactly one round of 2.4 s. The four rounds end at 9.6 s, when the action must
        // be gone.
        run(2.4f - 1.0f / 60);
    }
    EXPECT_EQ(heard[0], -1);
    EXPECT_GE(heard[1], 1);
    EXPECT_EQ(heard[2], heard[1]);
    EXPECT_GT(heard[3], heard[1]);
    EXPECT_FLOAT_EQ(node->getScale(), 2) << "bounces around the saved scale";
    EXPECT_EQ(node->getActionByTag(HVTipHelper::TAG_BOUNCE_TIP), nullptr);
}

TEST_F(HVTipHelperTest, RepeatedFadeAndItsStop) {
    KXSprite* sign = KXSprite::create("game/01_common/ui/star.png", true);
    sign->setPosition(300, 300);
    // The properties are saved before the hint starts, as it sets the opacity to 0 at once. The
    // stop later returns to this snapshot, which gives back both the full opacity and the position
    // (300, 300).
    sign->saveCurrentProperties();
    scene()->addChild(sign);
    HVTipHelper::playRepeatFadeTip(sign, 1);
    EXPECT_EQ(sign->getOpacity(), 0);
    run(2.5f);
    EXPECT_EQ(sign->getOpacity(), 255);
    run(1.5f);
    // The fade goes down to 20 and not to 0, so the sign stays faintly visible between its bright
    // phases.
    EXPECT_EQ(sign->getOpacity(), 20);
    sign->setPosition(10, 10);
    HVTipHelper::stopPropertyTip(sign, false);
    EXPECT_EQ(sign->getOpacity(), 255);
    EXPECT_EQ(sign->getPosition(), pl::Vec2(300, 300));
    EXPECT_EQ(sign->getNumberOfRunningActions(), 0u);
}

TEST_F(HVTipHelperTest, MoveInSpringsThenHovers) {
    KXSprite* sign = KXSprite::create("game/01_common/ui/star.png", true);
    sign->setPosition(600, 400);
    sign->saveCurrentProperties();
    scene()->addChild(sign);
    HVTipHelper::playMoveinScaleSupenTip(sign, eDirectionBottom, 0.5f);
    EXPECT_LT(sign->getPositionY(), 0);
    EXPECT_FALSE(sign->isEnabled());
    // The sum is the 0.5 s delay, the 0.5 s move, 0.6 s for the spring and a small margin. Only
    // then is the sign enabled again, and the hover follows a little later under the tag that
    // playSuspenAction uses.
    run(0.5f + 0.5f + 0.6f + 0.05f);
    EXPECT_GE(lastEffectOf("Common:003"), 1);
    EXPECT_NEAR(sign->getPositionY(), 400, 1e-3);
    EXPECT_FLOAT_EQ(sign->getScale(), 1);
    EXPECT_TRUE(sign->isEnabled());
    run(0.35f);
    EXPECT_NE(sign->getActionByTag(32139), nullptr) << "hovers";
}

TEST_F(HVTipHelperTest, RingTipAlternatesBetweenTheSpriteAndItsCopy) {
    KXSprite* button = KXSprite::create("game/01_common/ui/star.png", true);
    button->setPosition(500, 300);
    scene()->addChild(button, 4);
    HVTipHelper::playCircleTip(button, 0.5f);
    // The button holds its copy as its user object, and stopCircleTip() clears that and removes
    // the copy from the scene. The RefPtr keeps the copy alive so that its parent can still be
    // read afterwards.
    pl::RefPtr<KXSprite> copy = dynamic_cast<KXSprite*>(button->getUserObject());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), scene());
    EXPECT_EQ(copy->getLocalZOrder(), 5);
    EXPECT_FALSE(button->isVisible() || copy->isVisible());
    // The two rings take turns half a second apart. Nothing shows during the 0.5 s delay, then the
    // button appears, and the copy joins 0.5 s later while the button's ring is shrinking.
    run(0.55f);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(button->getUserTag(), 1);
    run(0.5f);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_LT(button->getScale(), 1.3f) << "the first ring shrinks";
    HVTipHelper::stopCircleTip(button);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(button->getUserObject(), nullptr);
    EXPECT_EQ(button->getChildByName("circle_action_node"), nullptr);
    EXPECT_FALSE(button->isVisible());
}

} // namespace
