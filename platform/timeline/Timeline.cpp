/*
 * Plays the key frames of one property on one node: it finds the key frame in effect, runs its
 * onEnter hook, then tweens it towards the following one. gotoFrame jumps, while advanceTo either
 * jumps or passes the key frames in order, and both finish in tweenAt. Hooks may run callbacks
 * that edit or move this same timeline, so rewinds and jumps bump `moves`, and a caller that finds
 * the count changed leaves the rest undone.
 */
#include "platform/timeline/Timeline.h"

#include "platform/engine/Node.h"
#include "platform/timeline/Frame.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

// Frame positions within this of the next whole frame count as that frame, so sums of
// frame-interval steps land on the frame they add up to.
constexpr double FRAME_TOLERANCE = 1e-4;

bool byIndex(const Frame* a, const Frame* b) {
    return a->getFrameIndex() < b->getFrameIndex();
}

} // namespace

Timeline* Timeline::create() {
    return autoreleased(new Timeline());
}

Timeline::~Timeline() {
    removeAllFrames();
    releaseAndClear(node);
}

void Timeline::setNode(Node* target) {
    retainAssign(node, target);
}

void Timeline::addFrame(Frame* frame) {
    if (!frame || frame->timeline == this) {
        return;
    }
    // Taken before the old timeline lets go, as its release could otherwise destroy the frame.
    frame->retain();
    if (frame->timeline) {
        frame->timeline->removeFrame(frame);
    }
    frame->timeline = this;
    frames.insert(std::upper_bound(frames.begin(), frames.end(), frame, byIndex), frame);
    rewind();
}

void Timeline::removeFrame(Frame* frame) {
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it == frames.end()) {
        return;
    }
    frames.erase(it);
    rewind();
    dropFrame(frame);
}

void Timeline::removeAllFrames() {
    std::vector<Frame*> removed;
    removed.swap(frames);
    rewind();
    for (Frame* frame : removed) {
        dropFrame(frame);
    }
}

void Timeline::dropFrame(Frame* frame) {
    frame->timeline = nullptr;
    frame->release();
}

void Timeline::sortFrames() {
    std::stable_sort(frames.begin(), frames.end(), byIndex);
    rewind();
}

void Timeline::rewind() {
    ++moves;
    currentKey = NONE;
    shown = false;
}

// With keys at 0, 10, 10 and 20, frame 10 gives position 2, the later of the equals. A frame
// before the first key gives 0 - 1, which is NONE.
int Timeline::keyAt(int frame) const {
    auto after = std::upper_bound(frames.begin(), frames.end(), frame,
                                  [](int f, const Frame* key) { return f < key->getFrameIndex(); });
    return int(after - frames.begin()) - 1;
}

void Timeline::gotoFrame(int frame) {
    if (jumpTo(frame)) {
        tweenAt(frame);
    }
}

void Timeline::advanceTo(double position) {
    // Position 9.99995 counts as frame 10, and the max below then tweens at 10 exactly.
    int frame = int(std::floor(position + FRAME_TOLERANCE));
    bool jump = !shown || frame < lastFrame;
    if (jump ? jumpTo(frame) : passTo(frame)) {
        tweenAt(std::max(position, double(frame)));
    }
}

bool Timeline::jumpTo(int frame) {
    unsigned int before = ++moves;
    int key = keyAt(frame);
    lastFrame = frame;
    shown = true;
    if (key == NONE) {
        currentKey = NONE;
    } else if (key != currentKey) {
        enter(key, frame);
    }
    return moves == before;
}

// Going from frame 3 to 9 with keys at 0, 5 and 8 enters those at 5 and 8. `moves` is tested
// before `frames` is indexed, since a callback may have shortened the list.
bool Timeline::passTo(int frame) {
    unsigned int before = moves;
    lastFrame = frame;
    // Every key frame after the current one lies after the frame shown before.
    for (int key = currentKey + 1;
         moves == before && key < int(frames.size()) && frames[key]->getFrameIndex() <= frame;
         ++key) {
        enter(key, frames[key]->getFrameIndex());
    }
    return moves == before;
}

void Timeline::enter(int key, int reachedFrame) {
    // Set before the hook runs, so that a rewind made by a callback is not overwritten.
    currentKey = key;
    Frame* frame = frames[key];
    Frame* next = key + 1 < int(frames.size()) ? frames[key + 1] : nullptr;
    // The hook may run callbacks that change this timeline.
    frame->retain();
    frame->onEnter(next, reachedFrame);
    frame->release();
}

void Timeline::tweenAt(double position) {
    if (currentKey == NONE || currentKey >= int(frames.size())) {
        return;
    }
    const Frame* frame = frames[currentKey];
    const Frame* next = currentKey + 1 < int(frames.size()) ? frames[currentKey + 1] : nullptr;
    // Without a later key the entered value stays. Equal indices are ruled out because the span is
    // a divisor: keys 10 and 20 at 12.5 give 2.5 / 10 = 0.25.
    if (!frame->isTween() || !next || next->getFrameIndex() <= frame->getFrameIndex()) {
        return;
    }
    double span = next->getFrameIndex() - frame->getFrameIndex();
    double progress = std::clamp((position - frame->getFrameIndex()) / span, 0.0, 1.0);
    frames[currentKey]->tweenTo(*next, frame->tweenPercent(float(progress)));
}

Timeline* Timeline::clone() const {
    Timeline* copy = create();
    copy->actionTag = actionTag;
    copy->setNode(node);
    for (const Frame* frame : frames) {
        copy->addFrame(frame->clone());
    }
    return copy;
}

} // namespace pl
