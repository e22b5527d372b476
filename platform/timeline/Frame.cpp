/*
 * Holds what key frames have in common: their index, their easing and the way to their node and
 * action timeline through the timeline that holds them.
 */
#include "platform/timeline/Frame.h"

#include "platform/engine/Easing.h"
#include "platform/timeline/Timeline.h"

namespace pl {

namespace {

constexpr int NUMBERED_TWEEN_TYPES = 27;

} // namespace

void Frame::setFrameIndex(int index) {
    frameIndex = index;
    // The holding timeline keeps its frames in index order, so it must sort again.
    if (timeline) {
        timeline->sortFrames();
    }
}

float Frame::tweenPercent(float p) const {
    // A numbered curve takes precedence over any easing parameters.
    if (tweenType >= 1 && tweenType <= NUMBERED_TWEEN_TYPES) {
        return EaseCurve::forTweenType(tweenType).at(p);
    }
    if (easingParams.size() >= 4) {
        // Eight values hold the curve's end points around its control points.
        const float* c = easingParams.data() + (easingParams.size() >= 8 ? 2 : 0);
        return easing::cubicBezier(p, c[0], c[1], c[2], c[3]);
    }
    return p;
}

Node* Frame::getNode() const {
    return timeline ? timeline->getNode() : nullptr;
}

ActionTimeline* Frame::getOwner() const {
    return timeline ? timeline->getOwner() : nullptr;
}

// The timeline pointer is left out, so a copy does not claim membership of the source's timeline.
void Frame::copyCommonFrom(const Frame& other) {
    frameIndex = other.frameIndex;
    tween = other.tween;
    tweenType = other.tweenType;
    easingParams = other.easingParams;
}

} // namespace pl
