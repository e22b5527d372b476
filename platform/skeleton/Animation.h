#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pl {

class Skeleton;
class VertexAttachment;
struct EventData;

// What a timeline's value is blended from: the setup pose (the first track) or the pose the
// skeleton has now (later tracks, and mixing in).
enum class MixPose { Setup, Current };

// A key event as it fires: its definition and the values of that key.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::optional<std::string> stringValue;
    float volume = 1;
    float balance = 0;
};

enum class TimelineType {
    Rotate,
    Translate,
    Scale,
    Shear,
    Color,
    TwoColor,
    Attachment,
    Deform,
    DrawOrder,
    Event,
    IkConstraint,
    TransformConstraint,
    PathConstraintPosition,
    PathConstraintSpacing,
    PathConstraintMix
};

class AnimationTimeline {
public:
    AnimationTimeline(const AnimationTimeline&) = delete;
    AnimationTimeline& operator=(const AnimationTimeline&) = delete;
    virtual ~AnimationTimeline() = default;

    TimelineType getType() const { return type; }
    const std::vector<float>& getTimes() const { return times; }
    float getDuration() const { return times.empty() ? 0 : times.back(); }
    // Poses the skeleton at `time` (seconds into the animation), `alpha` of the way from the
    // base that `pose` names to the keyed value.
    virtual void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const = 0;

protected:
    AnimationTimeline(TimelineType type, int frameCount)
        : type(type), times(size_t(frameCount), 0.f) {}
    // The last frame at or before `time`; -1 before the first.
    int frameAt(float time) const;

    TimelineType type;
    std::vector<float> times;
};

// A timeline whose keys interpolate to the next one: linearly, not at all (stepped) or along a
// cubic Bezier through (0, 0), (cx1, cy1), (cx2, cy2), (1, 1).
class CurveTimeline : public AnimationTimeline {
public:
    int getFrameCount() const { return int(times.size()); }
    void setFrame(int frame, float time, const std::vector<float>& values);
    void setStepped(int frame);
    void setBezier(int frame, float cx1, float cy1, float cx2, float cy2);
    // The eased fraction for `percent` of the way from `frame` to the next one.
    float getCurvePercent(int frame, float percent) const;

protected:
    CurveTimeline(TimelineType type, int frameCount, int valuesPerFrame);
    // Writes the values at `time`; false before the first frame.
    bool valuesAt(float time, float* out) const;
    // Frame and eased fraction towards the next frame at `time`; false before the first.
    bool frameAndPercent(float time, int& frame, float& percent) const;

    int valuesPerFrame;
    std::vector<float> values;

private:
    enum class CurveKind : unsigned char { Linear, Stepped, Bezier };
    static const int SAMPLES = 10;
    std::vector<CurveKind> kinds;
    // SAMPLES - 1 points (x, y) per frame, filled for Bezier frames only.
    std::vector<float> samples;
};

// Rotation (degrees added to the setup rotation), translation (added), scale (multiplying the
// setup scale) or shear (added) of one bone.
class BoneTimeline : public CurveTimeline {
public:
    BoneTimeline(TimelineType type, int frameCount, int boneIndex);
    int getBoneIndex() const { return boneIndex; }
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    bool rotationAt(float time, float& angle) const;
    int boneIndex;
};

// Slot colour keys: r, g, b, a, and with TwoColor also the dark r, g, b.
class SlotColorTimeline : public CurveTimeline {
public:
    SlotColorTimeline(TimelineType type, int frameCount, int slotIndex);
    int getSlotIndex() const { return slotIndex; }
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int slotIndex;
};

class AttachmentTimeline : public AnimationTimeline {
public:
    AttachmentTimeline(int frameCount, int slotIndex);
    int getSlotIndex() const { return slotIndex; }
    // An absent name empties the slot.
    void setFrame(int frame, float time, std::optional<std::string> attachmentName);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int slotIndex;
    std::vector<std::optional<std::string>> names;
};

// Vertex positions of one attachment in one slot: absolute for unweighted attachments, offsets
// from the setup positions for weighted ones.
class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(int frameCount, int slotIndex, const VertexAttachment* attachment);
    int getSlotIndex() const { return slotIndex; }
    const VertexAttachment* getAttachment() const { return attachment; }
    void setFrame(int frame, float time, std::vector<float> vertices);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int slotIndex;
    const VertexAttachment* attachment;
    std::vector<std::vector<float>> frameVertices;
};

class DrawOrderTimeline : public AnimationTimeline {
public:
    explicit DrawOrderTimeline(int frameCount);
    // Slot indices in drawing order; absent means the setup order.
    void setFrame(int frame, float time, std::optional<std::vector<int>> drawOrder);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    std::vector<std::optional<std::vector<int>>> orders;
};

// Key events in time order. Applying poses nothing; the animation state collects the keys.
class EventTimeline : public AnimationTimeline {
public:
    explicit EventTimeline(int frameCount);
    void setFrame(int frame, SkeletonEvent event);
    const std::vector<SkeletonEvent>& getEvents() const { return events; }
    void apply(Skeleton&, float, float, MixPose) const override {}
    // Appends the keys with from < time <= to (from <= time when `includeFrom`).
    void collect(float from, float to, bool includeFrom, std::vector<SkeletonEvent>& out) const;

private:
    std::vector<SkeletonEvent> events;
};

// Mix, softness, bend direction, compress and stretch of an IK constraint. Only mix and
// softness interpolate; the others hold until the next key.
class IkConstraintTimeline : public CurveTimeline {
public:
    IkConstraintTimeline(int frameCount, int constraintIndex);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int constraintIndex;
};

// Rotate, translate, scale and shear mixes of a transform constraint.
class TransformConstraintTimeline : public CurveTimeline {
public:
    TransformConstraintTimeline(int frameCount, int constraintIndex);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int constraintIndex;
};

// A path constraint's position or spacing (one value), or its rotate and translate mixes.
class PathConstraintTimeline : public CurveTimeline {
public:
    PathConstraintTimeline(TimelineType type, int frameCount, int constraintIndex);
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const override;

private:
    int constraintIndex;
};

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<AnimationTimeline>> timelines,
              float duration);

    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }
    const std::vector<std::unique_ptr<AnimationTimeline>>& getTimelines() const {
        return timelines;
    }

    // Poses the skeleton at `time`, which the caller has already wrapped or clamped.
    void apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const;
    // Key events of every event timeline in (from, to], or [from, to] with `includeFrom`.
    void collectEvents(float from, float to, bool includeFrom,
                       std::vector<SkeletonEvent>& out) const;

private:
    std::string name;
    std::vector<std::unique_ptr<AnimationTimeline>> timelines;
    std::vector<const EventTimeline*> eventTimelines;
    float duration;
};

} // namespace pl
