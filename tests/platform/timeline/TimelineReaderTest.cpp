/*
 * Turns animation JSON into timelines and checks the result from header to single key. Most tests
 * share a fixture that reads one animation file into `timeline`, and pick keys out of it by tag
 * and frame type. Others feed short JSON texts to probe missing, misshapen or differently cased
 * members. One test also plays the timeline it has read, to show that the parsed ranges, easing
 * and events work together on a node.
 */
#include "platform/timeline/TimelineReader.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/JsonLookup.h"
#include "platform/timeline/InnerActionFrame.h"
#include "platform/timeline/ValueFrames.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The expectation reports the parser's message, and the returned flag lets callers stop with
// `ASSERT_TRUE` instead of reading a broken document.
bool parse(rapidjson::Document& document, const std::string& text) {
    std::string error;
    bool ok = pl::jsonParse(document, text, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

class TimelineReading : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        // Needed before reading, because the reader resolves picture names to full paths; without
        // it "quad_2x2.png" would not be found.
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/render");
        std::ifstream file(GAME_FIXTURES_DIR "/timeline/animation.json");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(parse(content, text.str()));
        timeline = pl::ActionTimeline::create();
        ASSERT_TRUE(pl::TimelineReader().readAnimation(content, *timeline));
    }

    // The key frames of the timeline with that tag and frame kind.
    template <typename T> std::vector<T*> keys(int tag) const {
        // Several tracks can share a tag: tag 7 has positions, alpha, colour and more. The cast
        // keeps the wanted kind, in track order and then frame order.
        std::vector<T*> found;
        for (pl::Timeline* track : timeline->getTimelines(tag)) {
            for (pl::Frame* frame : track->getFrames()) {
                if (auto* key = dynamic_cast<T*>(frame)) {
                    found.push_back(key);
                }
            }
        }
        return found;
    }

    rapidjson::Document content;
    pl::ActionTimeline* timeline = nullptr;
};

TEST_F(TimelineReading, ReadsDurationRangesAndEveryTimelineWithAProperty) {
    EXPECT_EQ(timeline->getDuration(), 120);
    EXPECT_FLOAT_EQ(timeline->getTimeSpeed(), 1);
    ASSERT_TRUE(timeline->hasRange("jump"));
    EXPECT_EQ(timeline->getRange("jump")->startFrame, 30);
    EXPECT_EQ(timeline->getRange("jump")->endFrame, 90);
    EXPECT_EQ(timeline->getRange("late")->startFrame, 100);
    // Twelve with a known property, "Bogus" without frames; the one without "Property" is gone.
    EXPECT_EQ(timeline->getTimelines().size(), 13u);
    // An unknown property still gives a track, but one without keys.
    ASSERT_EQ(timeline->getTimelines(8).size(), 1u);
    EXPECT_TRUE(timeline->getTimelines(8)[0]->getFrames().empty());
}

// Both skew values and the position are fractions cut, not rounded, to hundredths; see
// `TimelineReaderCut` for the rule by itself.
TEST_F(TimelineReading, ValueFramesCarryTheirMembersCutToTwoDecimals) {
    auto positions = keys<pl::PositionFrame>(7);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]->getFrameIndex(), 0);
    EXPECT_EQ(positions[0]->getTweenType(), 23);
    EXPECT_EQ(positions[1]->getPosition(), pl::Vec2(120.12f, 0));
    EXPECT_TRUE(positions[1]->isTween());
    EXPECT_EQ(keys<pl::AlphaFrame>(7)[0]->getAlpha(), 100);
    EXPECT_EQ(keys<pl::ScaleFrame>(7)[0]->getValue(), pl::Vec2(0, 0));
    EXPECT_FLOAT_EQ(keys<pl::RotationSkewFrame>(7)[0]->getSkewX(), 12.34f);
    EXPECT_FLOAT_EQ(keys<pl::RotationSkewFrame>(7)[0]->getSkewY(), 0.29f);
    EXPECT_EQ(keys<pl::AnchorPointFrame>(7)[0]->getAnchorPoint(), pl::Vec2(0.5f, 1));
    EXPECT_EQ(keys<pl::ColorFrame>(7)[0]->getColor(), pl::Color3B(10, 44, 255));
    auto visibility = keys<pl::VisibleFrame>(7);
    ASSERT_EQ(visibility.size(), 2u);
    EXPECT_FALSE(visibility[0]->isVisible());
    EXPECT_FALSE(visibility[0]->isTween());
    EXPECT_TRUE(visibility[1]->isVisible());
    EXPECT_EQ(keys<pl::ZOrderFrame>(7)[0]->getZOrder(), 4);
    EXPECT_EQ(keys<pl::EventFrame>(7)[0]->getEvent(), "landed");
    auto textures = keys<pl::TextureFrame>(7);
    ASSERT_EQ(textures.size(), 2u);
    // A picture file is stored by its full path, whereas the name of a sheet entry below is kept
    // as written.
    EXPECT_EQ(textures[0]->getTextureName(),
              pl::FileUtils::getInstance().fullPathForFilename("quad_2x2.png"));
    EXPECT_EQ(textures[1]->getTextureName(), "sheet.plist");
}

// A single-frame key also takes its frame number from the file, and all three kinds enter by name.
TEST_F(TimelineReading, InnerActionFramesTakeTheirTypeAndAnimationName) {
    auto inner = keys<pl::InnerActionFrame>(9);
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_EQ(inner[0]->getInnerActionType(), pl::InnerActionFrame::NO_LOOP_ACTION);
    EXPECT_EQ(inner[0]->getAnimationName(), "spin");
    EXPECT_EQ(inner[1]->getInnerActionType(), pl::InnerActionFrame::LOOP_ACTION);
    EXPECT_EQ(inner[1]->getAnimationName(), pl::InnerActionFrame::ALL_ANIMATIONS);
    EXPECT_EQ(inner[2]->getInnerActionType(), pl::InnerActionFrame::SINGLE_FRAME);
    EXPECT_EQ(inner[2]->getSingleFrameIndex(), 4);
    for (const pl::InnerActionFrame* frame : inner) {
        EXPECT_TRUE(frame->isEnterWithName());
    }
}

// A member of the wrong type counts as missing, so the position's y falls back to 0 while the x
// beside it is still read.
TEST_F(TimelineReading, MemberNamesMatchIgnoringCaseAndWrongTypesReadAsAbsent) {
    auto positions = keys<pl::PositionFrame>(10);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0]->getFrameIndex(), 3);
    EXPECT_EQ(positions[0]->getPosition(), pl::Vec2(1, 0));
    EXPECT_EQ(positions[0]->getTweenType(), -1);
    EXPECT_EQ(positions[0]->getEasingParams(), (std::vector<float>{0.42f, 0, 0.58f, 1}));
}

// "jump" runs from frame 30 to 90, so playback starts in the middle of the first tween. The steps
// then look at frame 60, where the position key is reached, and at 90, where the action ends.
TEST_F(TimelineReading, TheReadTimelinePlaysItsRangeOnTheBoundNode) {
    pl::Node* node = addNode();
    std::vector<std::string> events;
    timeline->setFrameEventCallback(
        [&events](pl::EventFrame* frame) { events.push_back(frame->getEvent()); });
    timeline->bindNode(7, node);
    node->runAction(timeline);
    ASSERT_TRUE(timeline->play("jump", false));
    // Frame 30 is halfway through the back-out tween of frame 0.
    const float s = 1.70158f;
    // At t = 0.5 the curve 1 + (s + 1)(t - 1)³ + s(t - 1)² has the factors -0.125 and 0.25, giving
    // about 1.0877. So x is near 130.65, past the target of 120.12, which a linear tween could not
    // produce.
    EXPECT_NEAR(node->getPositionX(), 120.12f * (1 + (s + 1) * -0.125f + s * 0.25f), 1e-2);
    // The event has been reported by the time `play` returns, before any step.
    EXPECT_EQ(events, std::vector<std::string>{"landed"});
    step(30);
    EXPECT_NEAR(node->getPositionX(), 120.12f, 1e-3);
    EXPECT_EQ(node->getOpacity(), 255);
    step(30);
    EXPECT_EQ(node->getOpacity(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The local type lets the cast tell the factory's frames from ones the reader would make itself.
// The count of three matches the three inner keys under tag 9.
TEST_F(TimelineReading, InnerFramesComeFromTheFactory) {
    struct Counted : pl::InnerActionFrame {};
    int made = 0;
    pl::TimelineReader reader;
    reader.setInnerFrameFactory([&made] {
        ++made;
        return pl::autoreleased(new Counted());
    });
    pl::ActionTimeline* read = pl::ActionTimeline::create();
    ASSERT_TRUE(reader.readAnimation(content, *read));
    EXPECT_EQ(made, 3);
    for (const pl::Timeline* track : read->getTimelines(9)) {
        for (const pl::Frame* frame : track->getFrames()) {
            EXPECT_NE(dynamic_cast<const Counted*>(frame), nullptr);
        }
    }
}

// One header text with what reading it must return and the speed the timeline must have
// afterwards, whether or not it was read.
struct AnimationCase {
    std::string json;
    bool read;
    float speed;
};

class AnimationHeader : public TimelineTest, public testing::WithParamInterface<AnimationCase> {};

// A rejected header leaves the timeline untouched, with duration 0. Any case added with `read`
// true must use a duration of 120, since that is the value compared.
TEST_P(AnimationHeader, DecidesWhetherThereIsATimelineAndItsSpeed) {
    rapidjson::Document content;
    ASSERT_TRUE(parse(content, GetParam().json));
    pl::ActionTimeline* timeline = pl::ActionTimeline::create();
    EXPECT_EQ(pl::TimelineReader().readAnimation(content, *timeline), GetParam().read);
    EXPECT_FLOAT_EQ(timeline->getTimeSpeed(), GetParam().speed);
    EXPECT_EQ(timeline->getDuration(), GetParam().read ? 120 : 0);
}

// A missing, zero or non-number duration means no animation, and then the speed is not applied
// either: the case with speed 2 stays at 1. With a good duration, a speed of zero, below zero or
// of the wrong type falls back to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationHeader,
    testing::Values(AnimationCase{R"({})", false, 1},
                    AnimationCase{R"({"Animation": {"Duration": 0, "Speed": 2}})", false, 1},
                    AnimationCase{R"({"Animation": {"Duration": "120"}})", false, 1},
                    AnimationCase{R"({"Animation": [120]})", false, 1},
                    AnimationCase{R"({"Animation": {"Duration": 120}})", true, 1},
                    AnimationCase{R"({"Animation": {"Duration": 120, "Speed": 2}})", true, 2},
                    AnimationCase{R"({"animation": {"duration": 120, "speed": 0.5}})", true, 0.5f},
                    AnimationCase{R"({"Animation": {"Duration": 120, "Speed": 0}})", true, 1},
                    AnimationCase{R"({"Animation": {"Duration": 120, "Speed": -3}})", true, 1},
                    AnimationCase{R"({"Animation": {"Duration": 120, "Speed": "2"}})", true, 1}));

// Of the four entries, the number 5 and the one whose property is 3 are dropped. The position
// track stays but is empty, as its frames are no array. The alpha track keeps just the key at
// frame 2, with linear tweening because its easing data is no object. An animation list that is an
// object gives no ranges.
TEST_F(TimelineTest, MisshapenTimelinesAndFramesAreSkipped) {
    rapidjson::Document content;
    ASSERT_TRUE(parse(content, R"({"Animation": {"Duration": 10, "Timelines": [5,
        {"Property": "Position", "Frames": {"FrameIndex": 1}},
        {"Property": 3, "Frames": [{"FrameIndex": 1}]},
        {"Property": "Alpha", "Frames": [7, null, {"FrameIndex": 2, "EasingData": 1,
                                                   "Points": [{"X": 1}]}]}]},
        "AnimationList": {"Name": "x"}})"));
    pl::ActionTimeline* timeline = pl::ActionTimeline::create();
    ASSERT_TRUE(pl::TimelineReader().readAnimation(content, *timeline));
    ASSERT_EQ(timeline->getTimelines().size(), 2u);
    EXPECT_TRUE(timeline->getTimelines()[0]->getFrames().empty());
    ASSERT_EQ(timeline->getTimelines()[1]->getFrames().size(), 1u);
    const pl::Frame* alpha = timeline->getTimelines()[1]->getFrames()[0];
    EXPECT_EQ(alpha->getFrameIndex(), 2);
    EXPECT_EQ(alpha->getTweenType(), pl::Frame::LINEAR);
    EXPECT_TRUE(alpha->getEasingParams().empty());
    EXPECT_TRUE(timeline->getRanges().empty());
}

// -12.349 becomes -12.34, where rounding down would give -12.35. The float 0.29f lies slightly
// under 0.29, so times 100 in double precision it is 28.9999992, and a bare truncation would lose
// a whole hundredth.
TEST(TimelineReaderCut, CutsTowardsZeroAtTwoDecimals) {
    const std::vector<std::pair<float, float>> cases = {
        {12.349f, 12.34f},   {-12.349f, -12.34f}, {-0.009f, 0}, {0.29f, 0.29f},
        {100.129f, 100.12f}, {1363, 1363},        {0.5f, 0.5f}};
    for (const auto& [value, cut] : cases) {
        EXPECT_FLOAT_EQ(pl::TimelineReader::cutToHundredths(value), cut) << value;
    }
}

} // namespace
