/*
 * Starts a nested layout's animation when outer playback reaches this key frame. onEnter checks
 * that a run may start, then playNested clones the node's timeline, works out its range, stops
 * earlier copies and runs the new one. The last copy is retained so that the next entry can stop
 * it.
 */
#include "platform/timeline/InnerActionFrame.h"

#include "platform/engine/Node.h"
#include "platform/timeline/ActionTimeline.h"

#include <algorithm>

namespace pl {

InnerActionFrame* InnerActionFrame::create() {
    return autoreleased(new InnerActionFrame());
}

InnerActionFrame::~InnerActionFrame() {
    releaseAndClear(lastCopy);
}

void InnerActionFrame::onEnter(Frame*, int reachedFrameIndex) {
    ActionTimeline* owner = getOwner();
    Node* node = getNode();
    auto* holder = dynamic_cast<TimelineHolder*>(node);
    // A differing index means a jump landed inside the span, not that playback reached the frame.
    // The cast gives null for a null node, so the holder check covers that as well.
    if (reachedFrameIndex != getFrameIndex() || !owner || !owner->isPlaying() || !holder) {
        return;
    }
    if (const ActionTimeline* source = holder->getActionTimeline()) {
        playNested(*node, *source);
    }
}

void InnerActionFrame::playNested(Node& node, const ActionTimeline& source) {
    ActionTimeline* copy = source.clone();
    int start = 0;
    int end = 0;
    // Leaving before stopEarlierCopies means an unknown animation name lets the previous copy go
    // on running.
    if (innerActionType != SINGLE_FRAME && !nestedRange(*copy, start, end)) {
        return;
    }
    copy->setTag(copyTag());
    // Must come before runAction, since the new copy carries the same tag and would be stopped
    // too, and before retainAssign, while lastCopy still points to the previous copy.
    stopEarlierCopies(node);
    retainAssign(lastCopy, copy);
    node.runAction(copy);
    if (innerActionType == SINGLE_FRAME) {
        // A clone's end frame is still 0, so the copy counts as done as soon as it is paused here.
        copy->gotoFrameAndPause(singleFrameIndex);
        return;
    }
    // The nested run ends no later than the outer one.
    if (const ActionTimeline* owner = getOwner()) {
        // With an outer duration of 60 and this frame at 40, 20 frames remain, so a nested range
        // of 10 to 50 is cut to 10 to 30.
        end = std::min(end, start + owner->getDuration() - getFrameIndex());
    }
    copy->gotoFrameAndPlay(start, end, innerActionType == LOOP_ACTION);
}

bool InnerActionFrame::nestedRange(const ActionTimeline& copy, int& start, int& end) const {
    if (!enterWithName) {
        start = startFrameIndex;
        end = endFrameIndex;
        return true;
    }
    if (animationName == ALL_ANIMATIONS) {
        start = 0;
        end = copy.getDuration();
        return true;
    }
    const AnimationRange* range = copy.getRange(animationName);
    if (!range) {
        return false;
    }
    start = range->startFrame;
    end = range->endFrame;
    return true;
}

int InnerActionFrame::copyTag() const {
    if (innerActionTag != Action::INVALID_TAG) {
        return innerActionTag;
    }
    const ActionTimeline* owner = getOwner();
    return owner ? owner->getTag() : Action::INVALID_TAG;
}

void InnerActionFrame::stopEarlierCopies(Node& node) {
    if (lastCopy) {
        node.stopAction(lastCopy);
    }
    // The tag also reaches copies started by other frames, along with any other action on the node
    // that has it.
    int tag = copyTag();
    if (tag != Action::INVALID_TAG) {
        node.stopAllActionsByTag(tag);
    }
}

// lastCopy is not copied, so a cloned frame neither stops nor releases the run this one started.
void InnerActionFrame::copyInnerFrom(const InnerActionFrame& other) {
    innerActionType = other.innerActionType;
    startFrameIndex = other.startFrameIndex;
    endFrameIndex = other.endFrameIndex;
    singleFrameIndex = other.singleFrameIndex;
    animationName = other.animationName;
    enterWithName = other.enterWithName;
    innerActionTag = other.innerActionTag;
}

InnerActionFrame* InnerActionFrame::clone() const {
    InnerActionFrame* copy = cloneCommon<InnerActionFrame>();
    copy->copyInnerFrom(*this);
    return copy;
}

} // namespace pl
