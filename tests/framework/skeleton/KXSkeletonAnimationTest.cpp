/*
 * Plays the animations of a small test skeleton through KXSkeletonAnimation and checks bone
 * positions, track times, names, events and listeners. Most tests add the skeleton with addKid,
 * start an animation on a track and move time on with step, whose default is a sixtieth of a
 * second. Track entries returned by the play calls are kept to read or change the time of that one
 * animation. The expected numbers rest on jump lasting two seconds, with the body rising from 50
 * to 150 at one second and coming back.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using pl::Vec2;

namespace {

const Vec2 HOME(30, 0);

class KXSkeletonPlayback : public KXSkeletonFixture {};

TEST_F(KXSkeletonPlayback, BaseNameCreationGoesThroughTheCacheAndIgnoresTheScale) {
    expectLog("atlas: cannot read");
    std::string base = fixture("kid");
    KXSkeletonAnimation* node = KXSkeletonAnimation::createWithFile(base.c_str(), 0.5f);
    ASSERT_NE(node, nullptr);
    KXSkeletonData* shared = cache().getSkeletonData(kidJson().c_str());
    ASSERT_NE(shared, nullptr);
    // The node uses the cache's skeleton data itself and not a copy, which is why it must not
    // claim to own it further down.
    EXPECT_EQ(&node->getSkeletonData(), shared->getSkeletonData());
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    EXPECT_EQ(node->getSkeletonDataFile(), kidJson());
    EXPECT_EQ(node->getAtlasFile(), kidAtlas());
    EXPECT_FALSE(node->isOwnsSkeletonData());
    EXPECT_EQ(node->getKXInstanceType(), KXBase::KXSkeletonType);
    // The node was asked for at scale 0.5 but is as large as one from addKid, which shows that the
    // scale has no effect on this path.
    EXPECT_EQ(node->getBoundingBox().size, addKid(HOME)->getBoundingBox().size);
    EXPECT_EQ(KXSkeletonAnimation::createWithFile(fixture("none").c_str(), 1), nullptr);
}

TEST_F(KXSkeletonPlayback, PlaysQueuesAndReportsCompletion) {
    expectLog("animation state: no animation \"none\"");
    KXSkeletonAnimation* node = addKid(HOME);
    pl::TrackEntry* jump = node->playAnimation("jump", false, 0);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(node->getPlayingAnimationName(0), "jump");
    EXPECT_FALSE(node->isAnimationLoop(0));
    EXPECT_EQ(node->playAnimation("none", false, 0), nullptr);
    step(60);
    EXPECT_NEAR(node->getBonePosition("body").y, 150, 1);
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
    // Together with the 60 steps before, this makes 121 steps, one more than the two seconds of
    // the jump, so that rounding cannot leave it just short of its end.
    step(61);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));

    node->playAnimation("wave", false, 0);
    // The delay of 0.5 is 30 steps, so after 36 steps idle has taken over from wave.
    ASSERT_NE(node->addAnimation("idle", true, 0, 0.5f), nullptr);
    step(36);
    EXPECT_EQ(node->getPlayingAnimationName(0), "idle");
    EXPECT_TRUE(node->isAnimationLoop(0));
    // A track with nothing on it counts as completed and as not looping.
    EXPECT_TRUE(node->isSkeletonAniCompleted(3));
    EXPECT_FALSE(node->isAnimationLoop(3));
}

TEST_F(KXSkeletonPlayback, ReversePlayStartsJustBeforeTheEndAndRunsBackwards) {
    expectLog("animation state: no animation \"none\"");
    KXSkeletonAnimation* node = addKid(HOME);
    pl::TrackEntry* entry = node->playAnimationReverse("jump", false);
    ASSERT_NE(entry, nullptr);
    // The start lies 0.01 before the end, at 2 - 0.01. Running backwards is done by the node's
    // time scale of -1, so six steps bring the time to 1.89.
    EXPECT_NEAR(entry->getTrackTime(), 1.99f, 1e-4f);
    EXPECT_EQ(node->getTimeScale(), -1);
    step(6);
    EXPECT_NEAR(entry->getTrackTime(), 1.89f, 1e-3f);
    EXPECT_NEAR(node->getBonePosition("body").y, 50 + 100 * 0.11f, 0.5f);

    pl::TrackEntry* forward = node->playAnimation("jump", false, 0);
    // The next forward play has to put the scale back to 1, or it would run backwards from its
    // start.
    EXPECT_EQ(node->getTimeScale(), 1);
    step(6);
    EXPECT_NEAR(forward->getTrackTime(), 0.1f, 1e-3f);

    pl::TrackEntry* looping = node->playAnimationReverse("idle", true);
    // A looping reverse play starts at a very large time, so that it can count down through many
    // loops before it reaches 0.
    EXPECT_NEAR(looping->getTrackTime(), 9999.99f, 0.01f);
    EXPECT_EQ(node->playAnimationReverse("none", true), nullptr);
}

TEST_F(KXSkeletonPlayback, AnimationNamesPerTrackOutliveTheirTracks) {
    KXSkeletonAnimation* node = addKid(HOME);
    node->playAnimation("idle", true, 0);
    node->playAnimation("wave", false, 1);
    EXPECT_EQ(node->getAnimationName(0), "idle");
    EXPECT_EQ(node->getAnimationName(1), "wave");
    EXPECT_EQ(node->getAnimationName(2), "");
    node->stopAnimation(0);
    // The two getters differ after a stop: getAnimationName still gives the last name set on the
    // track, while getPlayingAnimationName is empty once nothing plays.
    EXPECT_EQ(node->getAnimationName(0), "idle");
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getPlayingAnimationName(1), "wave");
    node->stopAllAnimation();
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "wave");
}

// What a scene's completion listener reads as the animation on track 0: the one that ended, as
// the queued one after it starts only after the completion is heard.
TEST_F(KXSkeletonPlayback, CompletionListenerSeesTheEndedAnimationOnTrackZero) {
    KXSkeletonAnimation* node = addKid(HOME);
    std::vector<std::pair<int, std::string>> heard;
    std::vector<int> started;
    node->setStartListener([&](int track) { started.push_back(track); });
    node->setCompleteListener([&](int track, int loops) {
        heard.emplace_back(loops, std::to_string(track) + " " + node->getAnimationName(0));
    });
    node->playAnimation("wave", false, 0);
    // Queued with wave's whole duration as its delay, so idle begins where wave ends.
    node->addAnimation("idle", true, 0, node->getAnimation("wave")->getDuration());
    step(151);
    std::vector<std::pair<int, std::string>> expected = {
        {1, "0 wave"}, {1, "0 idle"}, {2, "0 idle"}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(started, (std::vector<int>{0, 0}));

    int replaced = 0;
    // Setting a listener replaces the former one: heard stays at three entries while the new one
    // counts the next loop.
    node->setCompleteListener([&](int, int) { ++replaced; });
    step(60);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(replaced, 1);
}

TEST_F(KXSkeletonPlayback, PausesResumesAndSeeks) {
    KXSkeletonAnimation* node = addKid(HOME);
    pl::TrackEntry* entry = node->playAnimation("jump", false, 0);
    node->pauseAllAnimation();
    step(30);
    EXPECT_EQ(entry->getTrackTime(), 0);
    // At scale 2, 15 steps of a sixtieth move the track on by 0.5 seconds.
    node->resumeAllAnimation(2);
    step(15);
    EXPECT_NEAR(entry->getTrackTime(), 0.5f, 1e-4f);
    node->pauseAnimation(entry);
    step(15);
    EXPECT_NEAR(entry->getTrackTime(), 0.5f, 1e-4f);
    node->resumeAnimation(entry, 1);
    node->seekAnimation(entry, 1);
    // A step of no time applies the pose at the new position without moving past it, so the body
    // is at its highest point.
    step(1, 0);
    EXPECT_NEAR(node->getBonePosition("body").y, 150, 0.01f);
}

// One lookup and the time it should give. A null text accepts any string value, while an empty
// text is compared like any other; a timeline of -1 searches them all, and a time of -1 means not
// found.
struct EventQuery {
    const char* animation;
    const char* event;
    const char* text;
    int timeline;
    float time;
};

TEST_F(KXSkeletonPlayback, EventTimesMatchNamesAndStringValues) {
    KXSkeletonAnimation* node = addKid(HOME);
    const auto& timelines = node->getAnimation("idle")->getTimelines();
    // Starting at -1 lets the checks after the loop tell whether an event timeline and one of
    // another kind were found at all.
    int events = -1, bones = -1;
    for (int i = 0; i < int(timelines.size()); ++i) {
        (timelines[size_t(i)]->getType() == pl::TimelineType::Event ? events : bones) = i;
    }
    ASSERT_GE(events, 0);
    ASSERT_GE(bones, 0);
    const EventQuery queries[] = {
        {"idle", "step", nullptr, -1, 0.25f}, {"idle", "step", "L", -1, 0.25f},
        {"idle", "step", "R", -1, -1},        {"idle", "tap", nullptr, -1, 0.5f},
        {"idle", "tap", "", -1, -1},          {"idle", "step", nullptr, events, 0.25f},
        {"idle", "step", nullptr, bones, -1}, {"idle", "none", nullptr, -1, -1},
        {"none", "step", nullptr, -1, -1},    {"wave", "step", nullptr, -1, -1},
    };
    for (const EventQuery& query : queries) {
        SCOPED_TRACE(std::string(query.animation) + " " + query.event + " " +
                     (query.text ? query.text : "(none)") + " " + std::to_string(query.timeline));
        EXPECT_EQ(
            node->getAnimationEventTime(query.animation, query.event, query.text, query.timeline),
            query.time);
    }
    EXPECT_NE(node->getEvent("land"), nullptr);
    EXPECT_EQ(node->getEvent("none"), nullptr);
}

TEST_F(KXSkeletonPlayback, AMixListSetsEveryOrderedPairOfDifferentNames) {
    KXSkeletonAnimation* node = addKid(HOME);
    // The name given twice must not create a mix of idle with itself. Three different names make 3
    // * 2 = 6 ordered pairs, the number counted below.
    const char* names[] = {"idle", "jump", "wave", "idle"};
    node->setAnimationMix(names, 4, 0.3f, 0);
    const pl::SkeletonData& data = node->getSkeletonData();
    int mixed = 0;
    for (const auto& from : data.animations) {
        for (const auto& to : data.animations) {
            float mix = node->getStateData().getMix(from.get(), to.get());
            EXPECT_EQ(mix, from == to ? 0 : 0.3f) << from->getName() << " to " << to->getName();
            mixed += mix > 0;
        }
    }
    EXPECT_EQ(mixed, 6);
    node->setAnimationMix("idle", "jump", 0.1f, 0);
    EXPECT_EQ(node->getStateData().getMix(data.findAnimation("idle"), data.findAnimation("jump")),
              0.1f);
}

} // namespace
