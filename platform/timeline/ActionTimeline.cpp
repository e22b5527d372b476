/*
 * Plays a set of timelines over a frame range, keeping the position as seconds from frame 0 and
 * deriving frames from it. A goto call seeks, which puts the timelines on the start frame; step
 * then adds scaled time and advances them until reachEnd stops the run or begins the next pass.
 * Calls into timelines go through eachTimeline, because their callbacks may change playback or the
 * timeline list. The playbackChanges counter is how an outer step learns that a callback started
 * another run and that its own work must stop.
 */
#include "platform/timeline/ActionTimeline.h"

#include "platform/base/Log.h"
#include "platform/timeline/Frame.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/ValueFrames.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

// Frame positions within this of the next whole frame count as that frame (as in Timeline).
constexpr double FRAME_TOLERANCE = 1e-4;

// The tolerance absorbs rounding in time / frameInterval: 2.99995 gives frame 3, while 2.5 gives
// 2.
int wholeFrame(double position) {
    return int(std::floor(position + FRAME_TOLERANCE));
}

} // namespace

ActionTimeline* ActionTimeline::create() {
    auto* timeline = new ActionTimeline();
    timeline->autorelease();
    return timeline;
}

ActionTimeline::~ActionTimeline() {
    // A timeline may be retained elsewhere and outlive this object, so its back pointer is cleared
    // before the release.
    for (Timeline* timeline : timelines) {
        timeline->owner = nullptr;
        timeline->release();
    }
}

void ActionTimeline::setDuration(int frames) {
    duration = std::max(frames, 0);
}

void ActionTimeline::setTimeSpeed(float speed) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // refused as well.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        logPrint(LOG_WARN, TIMELINE_TAG, "time speed %g refused", double(speed));
        return;
    }
    timeSpeed = speed;
}

void ActionTimeline::setFrameInterval(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        logPrint(LOG_WARN, TIMELINE_TAG, "frame interval %g refused", double(seconds));
        return;
    }
    frameInterval = seconds;
}

// --- Timelines

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline || timeline->owner == this) {
        return;
    }
    // Retained before it leaves its former owner, whose release could otherwise drop the last
    // reference.
    timeline->retain();
    if (timeline->owner) {
        timeline->owner->removeTimeline(timeline);
    }
    timeline->owner = this;
    timelines.push_back(timeline);
    // Filed under the tag it has now; a later change of the timeline's tag does not move it to
    // another list.
    timelinesByTag[timeline->getActionTag()].push_back(timeline);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    auto it = std::find(timelines.begin(), timelines.end(), timeline);
    if (it == timelines.end()) {
        return;
    }
    timelines.erase(it);
    // Its tag may have changed since it was filed.
    for (auto tag = timelinesByTag.begin(); tag != timelinesByTag.end();) {
        auto& filed = tag->second;
        filed.erase(std::remove(filed.begin(), filed.end(), timeline), filed.end());
        tag = filed.empty() ? timelinesByTag.erase(tag) : std::next(tag);
    }
    timeline->owner = nullptr;
    timeline->release();
}

const std::vector<Timeline*>& ActionTimeline::getTimelines(int actionTag) const {
    static const std::vector<Timeline*> none;
    auto it = timelinesByTag.find(actionTag);
    return it == timelinesByTag.end() ? none : it->second;
}

bool ActionTimeline::hasTimelines(int actionTag) const {
    return timelinesByTag.count(actionTag) != 0;
}

void ActionTimeline::bindNode(int actionTag, Node* node) {
    for (Timeline* timeline : getTimelines(actionTag)) {
        timeline->setNode(node);
    }
}

void ActionTimeline::bindAllTo(Node* node) {
    for (Timeline* timeline : timelines) {
        timeline->setNode(node);
    }
}

void ActionTimeline::offsetPositionFrames(const Vec2& offset) {
    for (Timeline* timeline : timelines) {
        for (Frame* frame : timeline->getFrames()) {
            if (auto* position = dynamic_cast<PositionFrame*>(frame)) {
                position->setPosition(position->getPosition() + offset);
            }
        }
    }
}

// --- Ranges

void ActionTimeline::addRange(const AnimationRange& range) {
    ranges[range.name] = range;
}

void ActionTimeline::removeRange(const std::string& name) {
    ranges.erase(name);
}

const AnimationRange* ActionTimeline::getRange(const std::string& name) const {
    auto it = ranges.find(name);
    return it == ranges.end() ? nullptr : &it->second;
}

// --- Playback

int ActionTimeline::clampFrame(int frame) const {
    // std::clamp needs its lower bound not above the upper one, which holds because setDuration
    // keeps the duration at 0 or more.
    return std::clamp(frame, 0, duration);
}

void ActionTimeline::gotoFrameAndPlay(int start, bool looping) {
    gotoFrameAndPlay(start, duration, looping);
}

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool looping) {
    startFrame = clampFrame(start);
    // An end before the start collapses to the start: with a duration of 60, start 50 and end 40
    // give a run from 50 to 50.
    endFrame = std::max(startFrame, clampFrame(end));
    loop = looping;
    playing = true;
    seek(startFrame);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    // The start frame moves as well, so if a looping run is resumed from here, its later passes
    // begin at this frame.
    startFrame = clampFrame(frame);
    playing = false;
    seek(startFrame);
}

bool ActionTimeline::play(const std::string& name, bool looping) {
    const AnimationRange* range = getRange(name);
    if (!range) {
        return false;
    }
    gotoFrameAndPlay(range->startFrame, range->endFrame, looping);
    return true;
}

void ActionTimeline::pause() {
    playing = false;
}

void ActionTimeline::resume() {
    // At or past the end frame nothing resumes, so a finished run stays done until a goto call
    // seeks.
    if (wholeFrame(framePosition()) < endFrame) {
        playing = true;
    }
}

void ActionTimeline::seek(int frame) {
    // Counted before any timeline is touched, so an eachTimeline pass already under way further up
    // the stack skips its remaining timelines.
    ++playbackChanges;
    currentFrame = frame;
    // Time follows from the frame, so framePosition agrees with it: frame 30 at 1/60 second per
    // frame is 0.5 seconds.
    time = frame * double(frameInterval);
    eachTimeline([frame](Timeline& timeline) {
        timeline.rewind();
        timeline.gotoFrame(frame);
    });
}

bool ActionTimeline::eachTimeline(const std::function<void(Timeline&)>& apply) {
    unsigned int changes = playbackChanges;
    // Callbacks may remove timelines or let go of this action timeline.
    retain();
    // The loop runs over a retained copy, since adding or removing timelines in a callback would
    // invalidate iteration over the member. A timeline removed meanwhile stays valid until its
    // turn has passed.
    std::vector<Timeline*> snapshot(timelines);
    for (Timeline* timeline : snapshot) {
        timeline->retain();
    }
    for (Timeline* timeline : snapshot) {
        // After a playback change the rest are not applied but still have to be released.
        if (playbackChanges == changes) {
            apply(*timeline);
        }
        timeline->release();
    }
    // Read before release, which may destroy this object.
    bool unchanged = playbackChanges == changes;
    release();
    return unchanged;
}

// --- Action

void ActionTimeline::step(float dt) {
    if (!playing) {
        return;
    }
    time += double(dt) * timeSpeed;
    double position = framePosition();
    // Uses the same tolerance as wholeFrame; without it, currentFrame could show the end frame
    // while the run had not ended.
    if (position + FRAME_TOLERANCE >= endFrame) {
        reachEnd(position - endFrame);
        return;
    }
    currentFrame = wholeFrame(position);
    eachTimeline([position](Timeline& timeline) { timeline.advanceTo(position); });
}

void ActionTimeline::reachEnd(double overshoot) {
    currentFrame = endFrame;
    time = endFrame * double(frameInterval);
    int end = endFrame;
    // A callback has started another run or seeked, and the state below must not overwrite it.
    if (!eachTimeline([end](Timeline& timeline) { timeline.advanceTo(end); })) {
        return;
    }
    // Set before the callback, so that it sees a run that does not loop as stopped and can pause a
    // looping one.
    playing = loop;
    unsigned int changes = playbackChanges;
    // Called through a copy, because the callback may replace itself with setLastFrameCallback
    // while it is running.
    if (LastFrameCallback callback = lastFrame) {
        callback();
    }
    if (!loop || !playing || playbackChanges != changes) {
        return;
    }
    // The next pass starts at the start frame, carrying the time beyond the end frame.
    int span = endFrame - startFrame;
    // With start 10 and end 20, position 23 overshoots by 3 and continues at 13; an overshoot of
    // 25 wraps to 15. The max covers ends reached within the tolerance, where the overshoot is
    // slightly negative, and an empty span avoids fmod by zero.
    double position = startFrame + (span > 0 ? std::fmod(std::max(overshoot, 0.0), span) : 0.0);
    currentFrame = wholeFrame(position);
    time = position * frameInterval;
    int start = startFrame;
    // Each timeline enters the new pass at the start frame and then advances, rather than jumping
    // straight to the carried position.
    eachTimeline([start, position](Timeline& timeline) {
        timeline.rewind();
        timeline.gotoFrame(start);
        timeline.advanceTo(position);
    });
}

bool ActionTimeline::isDone() const {
    // The position check tells a finished run from one paused midway. A timeline that was never
    // started is done too, with position and end frame both 0.
    return !playing && wholeFrame(framePosition()) >= endFrame;
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create();
    cloneInto(*copy);
    return copy;
}

void ActionTimeline::cloneInto(ActionTimeline& copy) const {
    copy.duration = duration;
    copy.timeSpeed = timeSpeed;
    copy.frameInterval = frameInterval;
    copy.ranges = ranges;
    copy.frameEvent = frameEvent;
    copy.lastFrame = lastFrame;
    for (const auto& filed : timelinesByTag) {
        for (const Timeline* timeline : filed.second) {
            copy.addTimeline(timeline->clone());
        }
    }
}

} // namespace pl
