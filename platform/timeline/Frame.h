#pragma once

#include "platform/base/Ref.h"

#include <vector>

namespace pl {

class ActionTimeline;
class Node;
class Timeline;

// The log tag of the layout timelines.
inline constexpr const char* TIMELINE_TAG = "pl.timeline";

// One key frame of a timeline: from its frame index on it sets one property of the timeline's
// node, and, when it tweens, moves that property towards the next key frame's value. Each kind
// of property is a subclass. A frame belongs to at most one timeline, which drives it.
class Frame : public Ref {
public:
    // Tween types 1 to 27 are the layouts' numbered curves (`EaseCurve::forTweenType`). With any
    // other type, easing parameters of at least four values make a cubic Bezier curve from (0, 0)
    // to (1, 1): four values are its control points (x1, y1, x2, y2); eight or more are its four
    // points, start and end included, of which the middle two count. Otherwise the tween is
    // linear.
    static constexpr int LINEAR = 0;

    int getFrameIndex() const { return frameIndex; }
    // The frame's timeline, if any, moves it to its place in index order.
    void setFrameIndex(int index);
    bool isTween() const { return tween; }
    void setTween(bool on) { tween = on; }
    int getTweenType() const { return tweenType; }
    void setTweenType(int type) { tweenType = type; }
    const std::vector<float>& getEasingParams() const { return easingParams; }
    void setEasingParams(const std::vector<float>& params) { easingParams = params; }
    // The eased progress for progress p (0 to 1) between this key frame and the next.
    float tweenPercent(float p) const;

    Timeline* getTimeline() const { return timeline; }
    // The node of the frame's timeline, or null.
    Node* getNode() const;
    // The action timeline the frame's timeline belongs to, or null.
    ActionTimeline* getOwner() const;

    // Called when playback enters this key frame. `reachedFrameIndex` is the frame at which it
    // was entered: the frame's own index when playback reached or passed over it, a later frame
    // when a jump landed inside its span. `next` is the following key frame, or null. The
    // kinds set their value on the node here.
    virtual void onEnter(Frame* next, int reachedFrameIndex) {}
    // Sets the value `percent` of the way (eased already) from this frame's value to `next`'s.
    // Only kinds with a value between two values tween; `next` is of the same kind.
    virtual void tweenTo(const Frame& next, float percent) {}
    // A new frame of the same kind and values, in the release pool, belonging to no timeline.
    virtual Frame* clone() const = 0;

    // Copies the frame index, tween flag, tween type and easing parameters.
    void copyCommonFrom(const Frame& other);

protected:
    Frame() = default;
    // A new frame of kind T with this frame's common properties.
    template <typename T> T* cloneCommon() const {
        T* copy = T::create();
        copy->copyCommonFrom(*this);
        return copy;
    }

private:
    friend class Timeline;

    int frameIndex = 0;
    bool tween = true;
    int tweenType = LINEAR;
    std::vector<float> easingParams;
    // Set by the timeline that holds the frame, which outlives its membership.
    Timeline* timeline = nullptr;
};

// The release-pool step of the frames' `create` and `clone`.
template <typename T> T* autoreleased(T* frame) {
    frame->autorelease();
    return frame;
}

} // namespace pl
