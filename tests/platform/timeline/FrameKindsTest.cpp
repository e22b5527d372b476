/*
 * Checks what each kind of key frame writes to its node and how values between two keys are
 * formed. A table supplies a key factory and a reader for each property, and one parameterised
 * test runs them all through the same frames. A second table covers easing curves, and the
 * remaining tests cover key order, removal, cloning and frames before the first key. Most tests
 * jump with gotoFrameAndPause, which needs no running action or ticks; the easing test plays in
 * real steps.
 */
#include "platform/render/Sprite.h"
#include "platform/timeline/ValueFrames.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two key frames of one kind, at frames 0 and 10, and what the node shows at frames 0, 5 and 10.
struct KindCase {
    std::string name;
    // Makes the key at frame 10 when second is true, otherwise the one at frame 0.
    std::function<pl::Frame*(bool second)> make;
    // Reads the property back as plain floats, so that one comparison serves every kind. The
    // number of values must match the expected lists.
    std::function<std::vector<float>(const pl::Node&)> read;
    std::vector<float> at0, at5, at10;
};

// Sets only the frame index, 0 or 10. The caller fills in the value of its own frame type.
template <typename T> T* keyOf(bool second) {
    T* frame = T::create();
    frame->setFrameIndex(second ? 10 : 0);
    return frame;
}

std::vector<KindCase> kindCases() {
    return {
        {"visibility",
         [](bool second) {
             // A flag has no value in between, so frame 5 still shows the first key.
             auto* f = keyOf<pl::VisibleFrame>(second);
             f->setVisible(second);
             return f;
         },
         [](const pl::Node& n) { return std::vector<float>{n.isVisible() ? 1.0f : 0.0f}; },
         {0},
         {0},
         {1}},
        {"position",
         [](bool second) {
             auto* f = keyOf<pl::PositionFrame>(second);
             f->setPosition(second ? pl::Vec2(100, -20) : pl::Vec2(0, 0));
             return f;
         },
         [](const pl::Node& n) {
             return std::vector<float>{n.getPositionX(), n.getPositionY()};
         },
         {0, 0},
         {50, -10},
         {100, -20}},
        {"scale",
         [](bool second) {
             auto* f = keyOf<pl::ScaleFrame>(second);
             // One axis grows while the other shrinks, so mixing up x and y would show at frames 0
             // and 10.
             f->setScale(second ? 3 : 1, second ? 0 : 2);
             return f;
         },
         [](const pl::Node& n) {
             return std::vector<float>{n.getScaleX(), n.getScaleY()};
         },
         {1, 2},
         {2, 1},
         {3, 0}},
        {"rotation skew",
         [](bool second) {
             auto* f = keyOf<pl::RotationSkewFrame>(second);
             f->setRotationSkew(second ? 90 : 0, second ? 45 : 0);
             return f;
         },
         [](const pl::Node& n) {
             return std::vector<float>{n.getRotationSkewX(), n.getRotationSkewY()};
         },
         {0, 0},
         {45, 22.5f},
         {90, 45}},
        {"anchor point",
         [](bool second) {
             auto* f = keyOf<pl::AnchorPointFrame>(second);
             f->setAnchorPoint(second ? pl::Vec2(1, 1) : pl::Vec2(0, 0.5f));
             return f;
         },
         [](const pl::Node& n) {
             return std::vector<float>{n.getAnchorPoint().x, n.getAnchorPoint().y};
         },
         {0, 0.5f},
         {0.5f, 0.75f},
         {1, 1}},
        {"colour",
         [](bool second) {
             // Channels are rounded, not cut off: halfway from 0 to 255 is 127.5 and gives 128,
             // and halfway from 0 to 11 is 5.5 and gives 6.
             auto* f = keyOf<pl::ColorFrame>(second);
             f->setColor(second ? pl::Color3B(255, 0, 11) : pl::Color3B(0, 255, 0));
             return f;
         },
         [](const pl::Node& n) {
             return std::vector<float>{float(n.getColor().r), float(n.getColor().g),
                                       float(n.getColor().b)};
         },
         {0, 255, 0},
         {128, 128, 6},
         {255, 0, 11}},
        {"alpha",
         [](bool second) {
             // Rounded in the same way, from 127.5 to 128.
             auto* f = keyOf<pl::AlphaFrame>(second);
             f->setAlpha(second ? 0 : 255);
             return f;
         },
         [](const pl::Node& n) { return std::vector<float>{float(n.getOpacity())}; },
         {255},
         {128},
         {0}},
        {"z order",
         [](bool second) {
             // Held rather than tweened: a tween would give 2 at frame 5, but the node stays at -3
             // until the next key.
             auto* f = keyOf<pl::ZOrderFrame>(second);
             f->setZOrder(second ? 7 : -3);
             return f;
         },
         [](const pl::Node& n) { return std::vector<float>{float(n.getLocalZOrder())}; },
         {-3},
         {-3},
         {7}},
    };
}

class FrameKinds : public TimelineTest, public testing::WithParamInterface<KindCase> {};

TEST_P(FrameKinds, SetTheirPropertyAndTweenOnlyValues) {
    const KindCase& c = GetParam();
    pl::Node* node = addNode();
    addNode();
    // The later key is passed first, so the right values also depend on the track sorting its
    // keys.
    pl::ActionTimeline* timeline = timelineOf(10, {track(1, node, {c.make(true), c.make(false)})});
    // Frame 5 comes again after 10, which shows that jumping backwards gives the same values as
    // going forwards.
    const std::vector<std::pair<int, std::vector<float>>> expected = {
        {0, c.at0}, {5, c.at5}, {10, c.at10}, {5, c.at5}};
    for (const auto& [frame, values] : expected) {
        timeline->gotoFrameAndPause(frame);
        std::vector<float> actual = c.read(*node);
        ASSERT_EQ(actual.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(actual[i], values[i], 1e-4) << c.name << " at frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FrameKinds, testing::ValuesIn(kindCases()),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             // Test names may not contain spaces, so "z order" becomes "z_order".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

TEST_F(TimelineTest, FrameWithoutTweenHoldsItsValueUntilTheNext) {
    pl::Node* node = addNode();
    pl::PositionFrame* start = positionKey(0, 0);
    // With the tween on, frame 9 would show x 90.
    start->setTween(false);
    pl::ActionTimeline* timeline = timelineOf(10, {track(1, node, {start, positionKey(10, 100)})});
    timeline->gotoFrameAndPause(9);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

TEST_F(TimelineTest, KeyFramesAreKeptInFrameOrderWhateverOrderTheyCameIn) {
    // Two keys share frame 10. The one with x 1 was added before the one with x 9 and has to come
    // first.
    pl::Timeline* timeline = xTrack(1, addNode(), {{30, 3}, {10, 1}, {20, 2}, {10, 9}});
    std::vector<int> indices;
    for (const pl::Frame* frame : timeline->getFrames()) {
        indices.push_back(frame->getFrameIndex());
    }
    EXPECT_EQ(indices, (std::vector<int>{10, 10, 20, 30}));
    // Equal indices keep the order they were added in.
    auto* first = dynamic_cast<pl::PositionFrame*>(timeline->getFrames()[0]);
    EXPECT_FLOAT_EQ(first->getPosition().x, 1);
    // Changing the index of a key already in the track moves it: the key from frame 30 goes to the
    // front.
    timeline->getFrames()[3]->setFrameIndex(0);
    EXPECT_EQ(timeline->getFrames()[0]->getFrameIndex(), 0);
}

TEST_F(TimelineTest, BeforeTheFirstKeyFrameNothingIsApplied) {
    pl::Node* node = addNode();
    node->setPosition(7, 7);
    pl::ActionTimeline* timeline = timelineOf(30, {xTrack(1, node, {{10, 100}, {20, 200}})});
    // Frame 5 is before the first key, so the node keeps its own position instead of taking that
    // key's value early. Frame 15 is halfway between 100 and 200.
    timeline->gotoFrameAndPause(5);
    EXPECT_EQ(node->getPosition(), pl::Vec2(7, 7));
    timeline->gotoFrameAndPause(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 150);
}

TEST_F(TimelineTest, RemovedFramesNoLongerApply) {
    pl::Node* node = addNode();
    pl::Timeline* track = xTrack(1, node, {{0, 0}, {10, 100}});
    pl::ActionTimeline* timeline = timelineOf(10, {track});
    pl::Frame* end = track->getFrames()[1];
    // Clears the key's links to its track and node. Only the key at 0 is left, so frame 5 shows 0
    // where the tween would have given 50.
    track->removeFrame(end);
    EXPECT_EQ(end->getTimeline(), nullptr);
    EXPECT_EQ(end->getNode(), nullptr);
    timeline->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

// Eased progress p = 0.5 halfway between two position keys of x 0 and 120.
struct EaseCase {
    int tweenType;
    // Control points as x, y pairs: either the two inner points, or all four with the end points
    // (0, 0) and (1, 1).
    std::vector<float> easingParams;
    // The eased fraction at half time. It may go above 1 where a curve overshoots.
    float progress;
};

class TweenEasing : public TimelineTest, public testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEasing, ShapesTheTweenBetweenKeyFrames) {
    const EaseCase& c = GetParam();
    pl::Node* node = addNode();
    // The easing of a span belongs to the key it starts from, so only this key gets the type and
    // the parameters.
    pl::PositionFrame* start = positionKey(0, 0, 0, c.tweenType);
    start->setEasingParams(c.easingParams);
    pl::ActionTimeline* timeline = timelineOf(60, {track(1, node, {start, positionKey(60, 120)})});
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    // Frame 30 of 60 is half of the span, so x is 120 times the eased progress.
    step(30);
    EXPECT_NEAR(node->getPositionX(), 120 * c.progress, 1e-2) << "type " << c.tweenType;
}

const float PI = std::acos(-1.0f);
// The usual overshoot constant of "back" easing. With it the back-out case gives 1 - 0.3377 +
// 0.4254 = 1.0877, which is x 130.5, past the end key's 120.
const float BACK = 1.70158f;

// Both Bezier cases describe the same curve. With control points at x thirds, time and curve
// parameter are equal, so y at 0.5 is 0.375 + 0.375 + 0.125 = 0.875 and x is 105. Type 28 gives
// the same straight 0.5 as type 0.
INSTANTIATE_TEST_SUITE_P(
    Curves, TweenEasing,
    testing::Values(EaseCase{0, {}, 0.5f},
                    // Sine in, quadratic in.
                    EaseCase{1, {}, 1 - std::cos(PI / 4)}, EaseCase{4, {}, 0.25f},
                    // Back out overshoots.
                    EaseCase{23, {}, 1 + (BACK + 1) * -0.125f + BACK * 0.25f},
                    // Bezier control points at x thirds: y(0.5) = 0.375 y1 + 0.375 y2 + 0.125.
                    EaseCase{-1, {1 / 3.0f, 1, 2 / 3.0f, 1}, 0.875f},
                    EaseCase{-1, {0, 0, 1 / 3.0f, 1, 2 / 3.0f, 1, 1, 1}, 0.875f},
                    // Too few points, and a numbered type beside points: no Bezier.
                    EaseCase{-1, {0.9f, 0.1f}, 0.5f},
                    EaseCase{4, {1 / 3.0f, 1, 2 / 3.0f, 1}, 0.25f}, EaseCase{28, {}, 0.5f}));

TEST_F(TimelineTest, BlendFunctionFramesReachSprites) {
    pl::Sprite* sprite = pl::Sprite::create();
    scene()->addChild(sprite);
    pl::BlendFuncFrame* additive = keyOf<pl::BlendFuncFrame>(false);
    additive->setBlendFunc(pl::BlendFunc::ADDITIVE);
    pl::BlendFuncFrame* plain = keyOf<pl::BlendFuncFrame>(true);
    plain->setBlendFunc(pl::BlendFunc::DISABLE);
    // A plain node takes a clone of the blend frame on a second track, so applying it to something
    // other than a sprite is exercised as well. A clone is needed because a frame is linked to one
    // timeline at a time.
    pl::Node* node = addNode();
    pl::ActionTimeline* timeline =
        timelineOf(10, {track(1, sprite, {additive, plain}), track(2, node, {additive->clone()})});
    // Blend functions do not mix: the first key holds until frame 10.
    timeline->gotoFrameAndPause(5);
    EXPECT_EQ(sprite->getBlendFunc(), pl::BlendFunc::ADDITIVE);
    timeline->gotoFrameAndPause(10);
    EXPECT_EQ(sprite->getBlendFunc(), pl::BlendFunc::DISABLE);
}

TEST_F(TimelineTest, FrameClonesKeepTheirValuesAndCommonProperties) {
    pl::ColorFrame* colour = keyOf<pl::ColorFrame>(true);
    colour->setColor(pl::Color3B(1, 2, 3));
    colour->setTween(false);
    colour->setTweenType(23);
    colour->setEasingParams({0.1f, 0.2f, 0.3f, 0.4f});
    // Puts the original into a track, so that the null timeline of the clone shows the link was
    // left out and not just copied from an unattached frame.
    xTrack(1, addNode(), {})->addFrame(colour);
    auto* copy = dynamic_cast<pl::ColorFrame*>(colour->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getColor(), pl::Color3B(1, 2, 3));
    EXPECT_EQ(copy->getFrameIndex(), 10);
    EXPECT_FALSE(copy->isTween());
    EXPECT_EQ(copy->getTweenType(), 23);
    EXPECT_EQ(copy->getEasingParams(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(copy->getTimeline(), nullptr);
}

} // namespace
