#pragma once

#include "platform/engine/Action.h"
#include "platform/timeline/Frame.h"

#include <string>

namespace pl {

class ActionTimeline;

// A node that carries an action timeline of its own (a nested layout); inner action frames
// reach it through this.
class TimelineHolder {
public:
    virtual ~TimelineHolder() = default;
    // The timeline copies are made from, or null.
    virtual ActionTimeline* getActionTimeline() const = 0;
};

// Plays the timeline of a nested layout: when playback reaches this key frame, a fresh copy of
// the node's timeline (the node being a `TimelineHolder`) runs on the node, looping, once, or
// paused at a single frame. Copies this frame kind started earlier on the node are stopped
// first, so a looping outer timeline keeps one nested copy instead of piling them up.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LOOP_ACTION = 0, NO_LOOP_ACTION = 1, SINGLE_FRAME = 2 };
    // The animation name that stands for the nested timeline as a whole.
    static constexpr const char* ALL_ANIMATIONS = "-- ALL --";

    static InnerActionFrame* create();
    ~InnerActionFrame() override;

    InnerActionType getInnerActionType() const { return innerActionType; }
    void setInnerActionType(InnerActionType type) { innerActionType = type; }
    int getStartFrameIndex() const { return startFrameIndex; }
    void setStartFrameIndex(int frame) { startFrameIndex = frame; }
    int getEndFrameIndex() const { return endFrameIndex; }
    void setEndFrameIndex(int frame) { endFrameIndex = frame; }
    int getSingleFrameIndex() const { return singleFrameIndex; }
    void setSingleFrameIndex(int frame) { singleFrameIndex = frame; }
    const std::string& getAnimationName() const { return animationName; }
    void setAnimationName(const std::string& name) { animationName = name; }
    // On: the range comes from the animation name; off: from the start and end frames.
    bool isEnterWithName() const { return enterWithName; }
    void setEnterWithName(bool on) { enterWithName = on; }
    // The action tag of the nested copies. Unset (Action::INVALID_TAG), they take the tag of
    // the action timeline this frame belongs to.
    int getInnerActionTag() const { return innerActionTag; }
    void setInnerActionTag(int tag) { innerActionTag = tag; }

    // Starts the nested copy when playback reaches or passes this frame while its action
    // timeline plays; jumps into its span and paused timelines start nothing. An animation name
    // the nested timeline does not hold starts nothing either.
    void onEnter(Frame* next, int reachedFrameIndex) override;
    InnerActionFrame* clone() const override;

protected:
    InnerActionFrame() = default;
    // Copies the fields of this kind (not the common ones) into `copy`.
    void copyInnerFrom(const InnerActionFrame& other);
    // Runs a fresh copy of `source` on `node`, playing as this frame says.
    void playNested(Node& node, const ActionTimeline& source);

private:
    // The nested range [start, end]; false when the name is not one of the nested ranges.
    bool nestedRange(const ActionTimeline& copy, int& start, int& end) const;
    int copyTag() const;
    void stopEarlierCopies(Node& node);

    InnerActionType innerActionType = LOOP_ACTION;
    int startFrameIndex = 0;
    int endFrameIndex = 0;
    int singleFrameIndex = 0;
    std::string animationName;
    bool enterWithName = false;
    int innerActionTag = Action::INVALID_TAG;
    // The copy this frame started last, held so that it can be stopped.
    ActionTimeline* lastCopy = nullptr;
};

} // namespace pl
