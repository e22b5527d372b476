/*
 * Plays the hero skeleton's animations through an AnimationState and checks the poses, event order
 * and timing that result. Player ties the parts together: a listener turns events into text lines,
 * step moves time on and poses the skeleton, and take hands over the lines heard since it was last
 * called. A test therefore sets an entry, often empties the list, steps, then compares bones or
 * lines. Cases the hero does not cover build a small skeleton from JSON text and drive update and
 * apply directly.
 */
#include "platform/skeleton/AnimationState.h"
#include "platform/base/Log.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace pl;
using skeletontest::Hero;
using skeletontest::ReadText;

namespace {

// Gives one line per event, such as "complete idle 2" or "event idle step L", so that a whole
// sequence can be compared as a list of strings. The entry must still hold its animation when this
// runs, dispose events included.
std::string describe(const AnimationStateEvent& e) {
    // Indexed by the enum's integer value, so the names must stay in the order in which
    // AnimationEventType declares its values.
    static const char* const names[] = {"start",    "interrupt", "end",
                                        "complete", "dispose",   "event"};
    std::string text = std::string(names[int(e.type)]) + " " + e.entry->getAnimation()->getName();
    // Only complete lines carry the loop count; the other types leave it out of the text.
    if (e.type == AnimationEventType::Complete) {
        text += " " + std::to_string(e.loopCount);
    }
    // The event pointer is tested before use, and a key without a string value adds its name only:
    // "event idle step" against "event idle step L".
    if (e.event) {
        text +=
            " " + e.event->data->name + (e.event->stringValue ? " " + *e.event->stringValue : "");
    }
    return text;
}

// The hero skeleton with an animation state whose events are written down in order.
struct Player {
    // The skeleton is built from the hero's data, so hero has to be declared before skeleton:
    // members are initialised in the order of their declaration. The listener keeps this pointer,
    // so a Player must stay where it was constructed.
    Player() : skeleton(*hero.data) {
        data = std::make_shared<AnimationStateData>(*hero.data);
        state = std::make_unique<AnimationState>(data);
        state->setListener([this](const AnimationStateEvent& e) { heard.push_back(describe(e)); });
    }
    // Update comes first, so that apply poses the skeleton at the new time, and the world
    // transform then follows from the local values just written. Events raised on the way are in
    // the list when this returns.
    void step(float seconds) {
        state->update(seconds);
        state->apply(skeleton);
        skeleton.updateWorldTransform();
    }
    // The swap leaves the list empty, so the next call returns only what was heard in between.
    // Tests also call it for that effect alone, to drop events they do not check.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    // The name must be one of the hero's bones, as the result is dereferenced at once.
    Bone& bone(const char* name) { return *skeleton.findBone(name); }

    Hero hero;
    Skeleton skeleton;
    std::shared_ptr<AnimationStateData> data;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> heard;
};

using Events = std::vector<std::string>;

} // namespace

// The arm turns from 30 to 120 degrees over idle's one second, so 0.25 s gives 30 + 90 * 0.25 =
// 52.5. The body stays at x 0 until its stepped key ends, then moves from 10 at 0.5 s to 20 at 1
// s.
TEST(AnimationState, PosesAtChosenTimesFollowTheKeysAndCurves) {
    struct Case {
        float time, armRotation, bodyX;
    } cases[] = {
        {0, 30, 0},     {0.25f, 52.5f, 0},  // linear rotation; stepped translation holds
        {0.5f, 75, 10}, {0.75f, 97.5f, 15}, // symmetric Bezier: half way at the middle
        {1, 120, 20},   {1.5f, 120, 20},    // a single play holds its last pose
    };
    for (const Case& c : cases) {
        // A new Player for each case makes the pose the result of a single step from time 0, with
        // nothing left over from the case before.
        Player p;
        p.state->setAnimation(0, "idle", false);
        p.step(c.time);
        EXPECT_NEAR(p.bone("arm").rotation, c.armRotation, 1e-3) << c.time;
        EXPECT_NEAR(p.bone("body").x, c.bodyX, 1e-3) << c.time;
    }
}

// The two steps look at jump on both sides of the attachment key at 0.5 s: the hand is still
// attached at 0.25 s and empty at 1 s, where the scale, colour, deform and draw order values are
// read too.
TEST(AnimationState, SlotScaleDeformAndDrawOrderKeysApply) {
    Player p;
    p.state->setAnimation(0, "jump", false);
    p.step(0.25f);
    EXPECT_TRUE(p.skeleton.findSlot("hand")->getAttachment());
    p.step(0.75f);
    EXPECT_FLOAT_EQ(p.bone("body").y, 150);
    EXPECT_FLOAT_EQ(p.bone("body").scaleX, 1.5f);
    EXPECT_FLOAT_EQ(p.bone("body").scaleY, 0.75f);
    const Slot& hand = *p.skeleton.findSlot("hand");
    EXPECT_EQ(hand.getAttachment(), nullptr) << "keyed empty at 0.5";
    EXPECT_FLOAT_EQ(hand.color.a, 0.5f);
    const Slot& cape = *p.skeleton.findSlot("cape");
    // The size is asserted, not just expected, because the next checks index into the deform
    // values.
    ASSERT_EQ(cape.deform.size(), 12u);
    EXPECT_FLOAT_EQ(cape.deform[4], 3);
    EXPECT_FLOAT_EQ(cape.deform[5], 4);
    // Held by reference, so the check after the next step reads the changed order without fetching
    // it again.
    const auto& order = p.skeleton.getDrawOrder();
    EXPECT_EQ(order[2], p.skeleton.findSlot("body"));
    EXPECT_EQ(order[0], p.skeleton.findSlot("hand"));
    p.step(0.5f);
    EXPECT_EQ(order[0], p.skeleton.findSlot("body")) << "a key without offsets is the setup order";
}

// Eleven steps of 0.2 s reach 2.2 s: two whole loops, each ending in a complete with its count,
// and 0.2 s of the third, where no key has been reached yet.
TEST(AnimationState, EventsComeInOrderWithLoopCounts) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", true);
    // Setting an animation raises start before any update. Taking it here also keeps it out of the
    // list compared below.
    EXPECT_EQ(p.take(), Events{"start idle"}) << "start comes at once";
    for (int i = 0; i < 11; ++i) {
        p.step(0.2f);
    }
    EXPECT_EQ(p.take(), (Events{"event idle step L", "event idle step", "complete idle 1",
                                "event idle step L", "event idle step", "complete idle 2"}));
    EXPECT_NEAR(entry->getTrackTime(), 2.2f, 1e-4) << "track time is not wrapped";
    EXPECT_NEAR(entry->getAnimationTime(), 0.2f, 1e-4);
}

// Keys at both ends of a one second loop are the edge case. The first update, to 0.5 s, must
// include the key at exactly 0. The second, to 1.5 s, passes the key at 1 and then the key at 0 of
// the next loop, which makes 3.
TEST(AnimationState, AKeyAtTheStartFiresOnTheFirstStepAndEveryLoop) {
    ReadText read(R"({"bones":[{"name":"root"}],"events":{"go":{}},
        "animations":{"a":{"events":[{"time":0,"name":"go"},{"time":1,"name":"go"}]}}})");
    ASSERT_TRUE(read.data);
    auto data = std::make_shared<AnimationStateData>(*read.data);
    AnimationState state(data);
    int heard = 0;
    // Only key events carry an event pointer, so start and complete do not add to the count.
    state.setListener([&](const AnimationStateEvent& e) { heard += e.event ? 1 : 0; });
    state.setAnimation(0, "a", true);
    state.update(0.5f);
    EXPECT_EQ(heard, 1);
    state.update(1);
    EXPECT_EQ(heard, 3) << "the key at the end and the one at the next start";
}

// A step of 9999.99 s does not replay every loop in between. The listener hears the keys left in
// the first loop, one complete that carries the count of loops passed, and the keys of the loop it
// lands in, so the work does not grow with the step.
TEST(AnimationState, OneHugeStepCompletesOnceWithTheLoopCount) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", true);
    p.take();
    p.step(10000 - 0.01f);
    EXPECT_EQ(p.take(), (Events{"event idle step L", "event idle step", "complete idle 9999",
                                "event idle step L", "event idle step"}));
    // Near 10000 a float moves in steps of about 0.001, hence the wide tolerance. The arm is then
    // compared with the time the entry reports, not with 0.99, so that this rounding does not
    // count twice.
    EXPECT_NEAR(entry->getAnimationTime(), 0.99f, 0.01f);
    EXPECT_NEAR(p.bone("arm").rotation, 30 + 90 * entry->getAnimationTime(), 1e-2);
}

// The steps end at 0.6 s and the delay is 0.5 s, so jump must start with the remaining 0.1 s
// already played. Starting it at 0 would lose time at each change of animation.
TEST(AnimationState, QueuedEntryStartsAtItsDelayWithTheTimeLeftOver) {
    Player p;
    p.state->setAnimation(0, "idle", false);
    TrackEntry* jump = p.state->addAnimation(0, "jump", false, 0.5f);
    ASSERT_TRUE(jump);
    EXPECT_FLOAT_EQ(jump->getDelay(), 0.5f);
    p.take();
    p.step(0.4f);
    EXPECT_EQ(p.state->getCurrent(0)->getAnimation()->getName(), "idle");
    p.step(0.2f);
    EXPECT_EQ(p.state->getCurrent(0), jump);
    EXPECT_NEAR(jump->getTrackTime(), 0.1f, 1e-5);
    // With no mix between the two, idle is interrupted, ended and disposed in the same step, and
    // only then does jump start.
    EXPECT_EQ(p.take(), (Events{"event idle step L", "interrupt idle", "end idle", "dispose idle",
                                "start jump"}));
    EXPECT_NEAR(p.bone("body").y, 50 + 10, 1e-3) << "posed by jump at 0.1 s";
}

// A queued delay counts from the start of the entry before it, not from the start of the track.
// The last entry is therefore due at 0.5 + 0.25 = 0.75 s: 0.6 s still shows jump and 0.8 s shows
// the last one.
TEST(AnimationState, EntriesQueuedBehindAQueuedEntryPlayInTurn) {
    Player p;
    p.state->setAnimation(0, "idle", false);
    p.state->addAnimation(0, "jump", false, 0.5f);
    TrackEntry* last = p.state->addAnimation(0, "idle", true, 0.25f);
    p.step(0.6f);
    EXPECT_EQ(p.state->getCurrent(0)->getAnimation()->getName(), "jump");
    p.step(0.2f);
    EXPECT_EQ(p.state->getCurrent(0), last);
    Player q;
    q.state->setAnimation(0, "idle", false);
    q.state->addAnimation(0, "jump", false, 0.5f);
    TrackEntry* third = q.state->addAnimation(0, "idle", true, 0.25f);
    // A single step of 0.9 s passes both starts, at 0.5 and 0.75 s, so one update has to go on
    // through the queue until the time is used up.
    q.step(0.9f);
    EXPECT_EQ(q.state->getCurrent(0), third) << "one step carries the track through both";
}

// A delay above zero is kept as given. Zero or less is measured from the end of the entry before:
// 1 - 0.25 gives 0.75 for a single play. A looping entry at 1.3 s is in its second loop, so the
// delay counts from 2 s.
TEST(AnimationState, DelayOfZeroOrLessCountsFromTheEndOfTheEntryBefore) {
    struct Case {
        bool loop;
        float playedBefore, delay, expected;
    } cases[] = {
        {false, 0, 0, 1},
        {false, 0, -0.25f, 0.75f},
        {true, 1.3f, 0, 2}, // the end of the loop now playing
        {false, 0, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        Player p;
        p.state->setAnimation(0, "idle", c.loop);
        p.step(c.playedBefore);
        TrackEntry* next = p.state->addAnimation(0, "jump", false, c.delay);
        EXPECT_FLOAT_EQ(next->getDelay(), c.expected) << c.delay;
    }
    Player p;
    // The mix has to be set before the entry is added, since the delay is worked out at that
    // moment: 1 - 0.2 = 0.8.
    p.data->setMix("idle", "jump", 0.2f);
    p.state->setAnimation(0, "idle", false);
    EXPECT_FLOAT_EQ(p.state->addAnimation(0, "jump", false, 0)->getDelay(), 0.8f)
        << "the mix is taken off so the new entry has faded in at the end";
}

// With nothing to wait behind, the entry becomes current and raises start at once, and its delay
// turns into a negative track time. From -0.5 s, the first step reaches -0.1 s, where the first
// pose holds and no key fires; the second reaches 0.3 s and passes the first key.
TEST(AnimationState, DelayOnAnEmptyTrackHoldsTheFirstPose) {
    Player p;
    TrackEntry* entry = p.state->addAnimation(0, "idle", false, 0.5f);
    EXPECT_EQ(p.take(), Events{"start idle"});
    EXPECT_FLOAT_EQ(entry->getTrackTime(), -0.5f);
    p.step(0.4f);
    EXPECT_FLOAT_EQ(p.bone("arm").rotation, 30);
    EXPECT_TRUE(p.take().empty());
    p.step(0.4f);
    EXPECT_NEAR(entry->getTrackTime(), 0.3f, 1e-5);
    EXPECT_EQ(p.take(), Events{"event idle step L"});
}

// Both animations play on during the mix: idle from 0.5 s, fading out, and jump from 0, fading in
// over 0.5 s. A channel that only idle keys fades back to its setup value and must not stay at the
// last value idle gave it.
TEST(AnimationState, MixFadesFromTheOldAnimationAndEndsInTheSetupPose) {
    Player p;
    p.data->setMix("idle", "jump", 0.5f);
    p.state->setAnimation(0, "idle", false);
    p.step(0.5f);
    p.take();
    TrackEntry* jump = p.state->setAnimation(0, "jump", false);
    // End comes as soon as idle is replaced, but dispose is missing here because the entry is
    // still needed as the source of the mix.
    EXPECT_EQ(p.take(), (Events{"interrupt idle", "end idle", "start jump"}));
    ASSERT_TRUE(jump->getMixingFrom());
    EXPECT_FLOAT_EQ(jump->getMixDuration(), 0.5f);
    p.step(0.25f);
    // Only idle keys the arm: at 0.75 s it is 30 + 67.5, weighted by half the mix left.
    EXPECT_NEAR(p.bone("arm").rotation, 30 + 67.5f * 0.5f, 1e-3);
    EXPECT_NEAR(p.bone("body").y, 50 + 25 * 0.5f, 1e-3) << "half of jump's y at 0.25 s";
    p.step(0.25f);
    EXPECT_NEAR(p.bone("arm").rotation, 30, 1e-3);
    // The mix has reached its full length, yet idle is let go only by the next update, so the
    // dispose line is expected one step later.
    EXPECT_TRUE(p.take().empty());
    p.step(0.1f);
    EXPECT_EQ(p.take(), Events{"dispose idle"});
    EXPECT_EQ(jump->getMixingFrom(), nullptr);
    EXPECT_NEAR(p.bone("arm").rotation, 30, 1e-3);
}

// The pair has a direction: idle to jump takes its own 0.3 s, while jump to idle has no value and
// falls back to the default of 0.1 s. A name the skeleton data does not know makes setMix return
// false.
TEST(AnimationState, MixesComeFromTheStateDataByPairOrDefault) {
    Player p;
    const Animation* idle = p.hero.data->findAnimation("idle");
    const Animation* jump = p.hero.data->findAnimation("jump");
    p.data->defaultMix = 0.1f;
    EXPECT_TRUE(p.data->setMix("idle", "jump", 0.3f));
    EXPECT_FALSE(p.data->setMix("idle", "fly", 0.3f));
    EXPECT_FLOAT_EQ(p.data->getMix(idle, jump), 0.3f);
    EXPECT_FLOAT_EQ(p.data->getMix(jump, idle), 0.1f);
    p.state->setAnimation(0, idle, false);
    EXPECT_FLOAT_EQ(p.state->setAnimation(0, jump, false)->getMixDuration(), 0.3f);
    EXPECT_FLOAT_EQ(p.state->setAnimation(0, idle, false)->getMixDuration(), 0.1f);
}

// The time runs 0.99, 0.79, 0.19 and then -0.41 s. Passing the start backwards raises one complete
// with loop count 0, and going further back does not raise it again.
TEST(AnimationState, NegativeStepsPlayBackwardsWithoutKeyEvents) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", false);
    p.step(1 - 0.01f);
    p.take();
    p.step(-0.2f);
    EXPECT_NEAR(entry->getTrackTime(), 0.79f, 1e-5);
    EXPECT_NEAR(p.bone("arm").rotation, 30 + 90 * 0.79f, 1e-3);
    p.step(-0.6f);
    EXPECT_TRUE(p.take().empty()) << "keys passed backwards do not fire";
    p.step(-0.6f);
    EXPECT_EQ(p.take(), Events{"complete idle 0"});
    EXPECT_FLOAT_EQ(p.bone("arm").rotation, 30) << "held at the start";
    p.step(-0.5f);
    EXPECT_TRUE(p.take().empty());
}

// From 9999.99 s the first step back stays inside the same loop, at 9999.49 s. The second reaches
// 9998.89 s and so crosses the loop start at 9999, which is the count reported.
TEST(AnimationState, LoopingReversePlayCompletesAtEachLoopStart) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", true);
    p.step(1 * 10000 - 0.01f);
    p.take();
    p.step(-0.5f);
    EXPECT_TRUE(p.take().empty());
    p.step(-0.6f);
    EXPECT_EQ(p.take(), Events{"complete idle 9999"});
    EXPECT_NEAR(entry->getAnimationTime(), 0.89f, 0.01f);
}

// One second at 2 * 0.25 moves the entry by 0.5 s. A scale of 0 on the entry stops it even while
// the state's own scale is 2.
TEST(AnimationState, TimeScalesOfStateAndEntryMultiply) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", true);
    p.state->setTimeScale(2);
    entry->setTimeScale(0.25f);
    p.step(1);
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.5f);
    entry->setTimeScale(0);
    p.step(1);
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.5f) << "an entry at time scale 0 is paused";
    // Both scales go back to 1 so that the next step of 0.1 s takes the entry from 0.25 to 0.35 s.
    // The list is emptied before that step, so anything heard would come from the step itself.
    entry->setTrackTime(0.25f);
    p.state->setTimeScale(1);
    entry->setTimeScale(1);
    p.take();
    p.step(0.1f);
    EXPECT_TRUE(p.take().empty()) << "seeking does not fire the keys jumped over";
    EXPECT_NEAR(p.bone("arm").rotation, 30 + 90 * 0.35f, 1e-3);
}

// The queued jump is disposed first and without an end, because it never started; the current
// entry gets both. Clearing a track empties it but keeps its place, so the track count stays at 2.
TEST(AnimationState, ClearingEndsTheCurrentAndDropsTheQueue) {
    Player p;
    p.state->setAnimation(0, "idle", true);
    p.state->addAnimation(0, "jump", false, 5);
    p.state->setAnimation(1, "jump", false);
    p.take();
    p.state->clearTrack(0);
    EXPECT_EQ(p.take(), (Events{"dispose jump", "end idle", "dispose idle"}));
    EXPECT_EQ(p.state->getCurrent(0), nullptr);
    EXPECT_EQ(p.state->getTrackCount(), 2);
    p.state->clearTracks();
    EXPECT_EQ(p.take(), (Events{"end jump", "dispose jump"}));
    EXPECT_EQ(p.state->getCurrent(1), nullptr);
    // An index beyond the last track is accepted and changes nothing.
    p.state->clearTrack(7);
    EXPECT_TRUE(p.take().empty());
}

// The entry's listener replaces the animation while the complete event is still being delivered.
// The state's listener hears that complete before "interrupt idle", so events raised inside a
// listener wait until the current one has reached both listeners.
TEST(AnimationState, EntryListenersHearFirstAndListenersMayChangeTracks) {
    Player p;
    Events order;
    TrackEntry* idle = p.state->setAnimation(0, "idle", false);
    // Set after start was raised, so the first line this listener writes is the first key event
    // and not "start idle".
    idle->setListener([&](const AnimationStateEvent& e) {
        order.push_back("entry " + describe(e));
        if (e.type == AnimationEventType::Complete) {
            p.state->setAnimation(0, "jump", true);
        }
    });
    p.take();
    p.step(1.5f);
    EXPECT_EQ(p.take(), (Events{"event idle step L", "event idle step", "complete idle 1",
                                "interrupt idle", "end idle", "dispose idle", "start jump"}));
    EXPECT_EQ(order.front(), "entry event idle step L");
    EXPECT_EQ(order.back(), "entry dispose idle");
    EXPECT_EQ(p.state->getCurrent(0)->getAnimation()->getName(), "jump");
    // The disposed entry is read through a pointer taken earlier, so this check has to come before
    // any further step.
    EXPECT_EQ(idle->getAnimation()->getName(), "idle") << "still readable until the next update";
}

// A refused call returns null and creates no track, which is why the count is still 0 at the end.
// An unknown name is also logged, and reading a negative track gives null.
TEST(AnimationState, MissingAnimationsAndNegativeTracksGiveNoEntry) {
    Player p;
    LogCapture::start();
    EXPECT_EQ(p.state->setAnimation(0, "fly", false), nullptr);
    EXPECT_EQ(p.state->addAnimation(0, "fly", false, 0), nullptr);
    EXPECT_EQ(p.state->setAnimation(-1, "idle", false), nullptr);
    EXPECT_TRUE(LogCapture::contains("animation state: no animation \"fly\""));
    LogCapture::stop();
    EXPECT_EQ(p.state->getCurrent(-1), nullptr);
    EXPECT_EQ(p.state->getTrackCount(), 0);
}

// An animation without timelines has length 0, so a looping entry would reach its end any number
// of times within one update. It must complete once, stay at time 0, and stay quiet on the second
// update.
TEST(AnimationState, ZeroLengthAnimationsCompleteOnceAndNeverSpin) {
    ReadText read(R"({"bones":[{"name":"root"}],"animations":{"still":{}}})");
    ASSERT_TRUE(read.data);
    AnimationState state(std::make_shared<AnimationStateData>(*read.data));
    int completes = 0;
    state.setListener([&](const AnimationStateEvent& e) {
        completes += e.type == AnimationEventType::Complete ? 1 : 0;
    });
    TrackEntry* entry = state.setAnimation(0, "still", true);
    state.update(1);
    state.update(1);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_FLOAT_EQ(entry->getAnimationTime(), 0);
}

// A step of nan or infinity would spoil the track time for good, since later additions cannot
// bring it back to a finite value. The entry has to stay at the 0.5 s it had before.
TEST(AnimationState, NonFiniteStepsAreIgnored) {
    Player p;
    TrackEntry* entry = p.state->setAnimation(0, "idle", true);
    p.step(0.5f);
    LogCapture::start();
    p.step(std::nanf(""));
    p.step(INFINITY);
    EXPECT_TRUE(LogCapture::contains("animation state: step nan ignored"));
    LogCapture::stop();
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.5f);
}

// Idle has no keys for the sash, so applying it must not reset that bone to its setup pose. The
// arm is keyed, and the value set by hand is overwritten by the next step: at 0.7 s it is 30 + 63
// = 93.
TEST(AnimationState, UnkeyedBonesKeepWhatTheCallerSet) {
    Player p;
    p.state->setAnimation(0, "idle", true);
    p.bone("sash").rotation = 42;
    p.step(0.3f);
    p.step(0.3f);
    EXPECT_FLOAT_EQ(p.bone("sash").rotation, 42);
    p.bone("arm").rotation = 42;
    p.step(0.1f);
    EXPECT_NEAR(p.bone("arm").rotation, 30 + 90 * 0.7f, 1e-3) << "a keyed bone follows its keys";
}

// At 0.5 s each mix is half way. The target lies straight above the root, so half of a 90 degree
// turn gives 45, and f goes half the way from (5, 0) to (0, 10), to (2.5, 5). Alpha and the dark
// red are half way as well.
TEST(AnimationState, ConstraintAndTwoColourTimelinesKeyTheirValues) {
    ReadText read(R"({"bones":[{"name":"root"},{"name":"a","parent":"root","length":10},
        {"name":"t","parent":"root","y":10},{"name":"f","parent":"root","x":5}],
        "slots":[{"name":"s","bone":"a","dark":"000000"}],
        "ik":[{"name":"aim","bones":["a"],"target":"t"}],
        "transform":[{"name":"follow","bones":["f"],"target":"t","rotateMix":0,"scaleMix":0,
          "shearMix":0}],
        "animations":{"k":{
          "ik":{"aim":[{"time":0,"mix":0},{"time":1,"mix":1,"bendPositive":false}]},
          "transform":{"follow":[{"time":0,"translateMix":0,"rotateMix":0,"scaleMix":0,"shearMix":0},
                                 {"time":1,"translateMix":1,"rotateMix":0,"scaleMix":0,"shearMix":0}]},
          "slots":{"s":{"twoColor":[{"time":0,"light":"ffffffff","dark":"000000"},
                                    {"time":1,"light":"ffffff00","dark":"ff0000"}]}}}}})");
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    AnimationState state(std::make_shared<AnimationStateData>(*read.data));
    state.setAnimation(0, "k", false);
    state.update(0.5f);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("a")->getWorldRotationX(), 45, 1e-3);
    // The bend direction cannot be blended: it keeps the earlier key's value until the key at 1 s
    // is reached, then turns to -1.
    EXPECT_EQ(skeleton.findIkConstraint("aim")->bendDirection, 1);
    EXPECT_NEAR(skeleton.findBone("f")->worldX, 2.5f, 1e-3);
    EXPECT_NEAR(skeleton.findBone("f")->worldY, 5, 1e-3);
    const Slot& slot = *skeleton.findSlot("s");
    EXPECT_NEAR(slot.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(slot.darkColor.r, 0.5f, 1e-2);
    // No world transform is needed for the last checks, because apply itself writes the
    // constraint's own fields.
    state.update(0.5f);
    state.apply(skeleton);
    EXPECT_EQ(skeleton.findIkConstraint("aim")->bendDirection, -1);
    EXPECT_FLOAT_EQ(skeleton.findIkConstraint("aim")->mix, 1);
}

TEST(AnimationState, LinkedMeshesFollowTheirParentsDeformKeys) {
    Player p;
    p.skeleton.setSkin("blue");
    // The slots are reset after the skin is chosen so that the cape takes its attachment from the
    // new skin. The assertion below makes sure it really is a linked mesh, without which the test
    // would prove nothing.
    p.skeleton.setSlotsToSetupPose();
    const Slot& cape = *p.skeleton.findSlot("cape");
    ASSERT_EQ(cape.getAttachment()->getType(), AttachmentType::LinkedMesh);
    p.state->setAnimation(0, "jump", false);
    p.step(1);
    ASSERT_EQ(cape.deform.size(), 12u);
    EXPECT_FLOAT_EQ(cape.deform[4], 3);
}

// The second hero has the same content but is a separate object, and a state poses only skeletons
// built on its own data. At 0.5 s idle would turn the arm to 75, so 30 shows that nothing was
// written.
TEST(AnimationState, ASkeletonOfOtherDataIsLeftAlone) {
    Player p;
    Hero other;
    ASSERT_TRUE(other.data);
    Skeleton stranger(*other.data);
    p.state->setAnimation(0, "idle", false);
    p.state->update(0.5f);
    LogCapture::start();
    p.state->apply(stranger);
    EXPECT_TRUE(LogCapture::contains("animation state: skeleton of other data not posed"));
    LogCapture::stop();
    EXPECT_FLOAT_EQ(stranger.findBone("arm")->rotation, 30);
}
