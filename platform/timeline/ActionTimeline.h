#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Action.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pl {

class EventFrame;
class Timeline;

// A named span of an action timeline's frames, both ends included.
struct AnimationRange {
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
};

// A layout's animation: timelines of key frames played over a number of frames, as an action.
// Running it on a node (through the action manager) steps it every tick; it is done once a run
// that does not loop has reached its end frame. Time counts in seconds from frame 0, a frame
// lasting `getFrameInterval()` seconds divided by the time speed.
//
// The timelines drive the nodes they are bound to (`Timeline::setNode`, `bindNode`); running
// the action binds nothing by itself. Callbacks may change the playback (a callback that calls
// `gotoFrameAndPlay` starts that run and ends the current step). Engine thread only.
class ActionTimeline : public Action {
public:
    static constexpr float DEFAULT_FRAME_INTERVAL = 1.0f / 60;
    // The speed of a layout that names none.
    static constexpr float DEFAULT_SPEED = 1;

    using FrameEventCallback = std::function<void(EventFrame* frame)>;
    using LastFrameCallback = std::function<void()>;

    static ActionTimeline* create();
    ~ActionTimeline() override;

    // In frames.
    int getDuration() const { return duration; }
    void setDuration(int frames);
    float getTimeSpeed() const { return timeSpeed; }
    // 1 is normal speed and 0 holds the timeline still; a negative or non-numeric speed is
    // refused with a log line.
    void setTimeSpeed(float speed);
    // Seconds per frame at speed 1; a value that is not positive is refused with a log line.
    float getFrameInterval() const { return frameInterval; }
    void setFrameInterval(float seconds);

    int getStartFrame() const { return startFrame; }
    int getEndFrame() const { return endFrame; }
    int getCurrentFrame() const { return currentFrame; }
    // Seconds from frame 0.
    double getTime() const { return time; }
    bool isPlaying() const { return playing; }
    bool isLooping() const { return loop; }

    // --- Timelines, held by reference, filed by their action tags.
    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    const std::vector<Timeline*>& getTimelines() const { return timelines; }
    // The timelines of one action tag, in the order they were added.
    const std::vector<Timeline*>& getTimelines(int actionTag) const;
    bool hasTimelines(int actionTag) const;
    // Every timeline of that tag drives `node`.
    void bindNode(int actionTag, Node* node);
    // Every timeline drives `node`.
    void bindAllTo(Node* node);
    // Moves every position key frame by `offset`, so the positions become relative to it.
    void offsetPositionFrames(const Vec2& offset);

    // --- Named ranges; a range of an existing name replaces it.
    void addRange(const AnimationRange& range);
    void removeRange(const std::string& name);
    bool hasRange(const std::string& name) const { return ranges.count(name) != 0; }
    // Null when absent.
    const AnimationRange* getRange(const std::string& name) const;
    const std::map<std::string, AnimationRange>& getRanges() const { return ranges; }

    // --- Playback. Frames are held within [0, duration] and the end frame at or after the
    // start frame; the start frame is shown at once.
    // From `start` to the duration.
    void gotoFrameAndPlay(int start, bool looping);
    void gotoFrameAndPlay(int start, int end, bool looping);
    // Shows `frame` and stops there; the end frame stays as it was.
    void gotoFrameAndPause(int frame);
    // Plays the named range; false, changing nothing, when there is no such range.
    bool play(const std::string& name, bool looping);
    // Holds playback where it is, without ending the run; `resume` goes on from there.
    void pause();
    void resume();

    // --- Callbacks
    // Called by event frames as playback reaches them.
    void setFrameEventCallback(const FrameEventCallback& callback) { frameEvent = callback; }
    const FrameEventCallback& getFrameEventCallback() const { return frameEvent; }
    // Called each time a run reaches its end frame: once per pass when looping.
    void setLastFrameCallback(const LastFrameCallback& callback) { lastFrame = callback; }

    // --- Action
    void step(float dt) override;
    // True once playback stopped at or after the end frame: a run that does not loop has
    // finished, or the timeline was paused there.
    bool isDone() const override;
    // The duration, speed, frame interval, callbacks and ranges, with a clone of every
    // timeline in action-tag order (within a tag in the order added). Not the tag, target or
    // playback state.
    ActionTimeline* clone() const override;

protected:
    ActionTimeline() = default;
    // Copies into `copy` what `clone` copies.
    void cloneInto(ActionTimeline& copy) const;

private:
    double framePosition() const { return time / frameInterval; }
    int clampFrame(int frame) const;
    void seek(int frame);
    // Shows the end frame, calls the last-frame callback and starts the next pass when
    // looping; `overshoot` is the number of frames stepped beyond the end.
    void reachEnd(double overshoot);
    // Applies `apply` to every timeline in order; false (with the rest skipped) when a
    // callback changed the playback meanwhile.
    bool eachTimeline(const std::function<void(Timeline&)>& apply);

    int duration = 0;
    float timeSpeed = DEFAULT_SPEED;
    float frameInterval = DEFAULT_FRAME_INTERVAL;
    int startFrame = 0;
    int endFrame = 0;
    int currentFrame = 0;
    double time = 0;
    bool playing = false;
    bool loop = false;
    // Counts the calls that change the playback, so a step notices a callback's change.
    unsigned int playbackChanges = 0;

    std::vector<Timeline*> timelines;
    std::map<int, std::vector<Timeline*>> timelinesByTag;
    std::map<std::string, AnimationRange> ranges;
    FrameEventCallback frameEvent;
    LastFrameCallback lastFrame;
};

} // namespace pl
