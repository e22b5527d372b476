/*
 * Plays keyed animation onto a Skeleton. Animation::apply() runs its timelines in list order; each
 * finds the key for the time, works out a value and mixes it into one bone, slot, constraint or
 * the draw order by alpha. Under MixPose::Setup the mix generally starts from the setup pose,
 * under MixPose::Current from what the skeleton holds now, and before its first key a timeline
 * then changes nothing. Events are not mixed but gathered by time range through collectEvents().
 * Keys must be set in rising time order, because the lookup is a binary search.
 */
#include "platform/skeleton/Animation.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

// Brings an angle into the range from -180 up to but not including 180 by taking off whole turns:
// for 270, floor(450 / 360) is 1, which gives -90.
float wrapDegrees(float degrees) {
    return degrees - 360.f * std::floor((degrees + 180.f) * (1 / 360.f));
}

float blend(float base, float value, float alpha) {
    return base + (value - base) * alpha;
}

Color4F blendColor(const Color4F& base, const Color4F& value, float alpha) {
    return {blend(base.r, value.r, alpha), blend(base.g, value.g, alpha),
            blend(base.b, value.b, alpha), blend(base.a, value.a, alpha)};
}

// Discrete keys (attachments, draw order, flags) follow whichever entry dominates a mix.
bool dominates(float alpha) {
    return alpha >= 0.5f;
}

} // namespace

// Index of the last key at or before the time, -1 before the first. With keys at 0, 0.5 and 1,
// time 0.5 gives 1. When keys share a time, the last of them wins.
int AnimationTimeline::frameAt(float time) const {
    return int(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
}

// Keys start out linear with all values 0. Room for the curve points is reserved for each key,
// whether or not it becomes a Bezier.
CurveTimeline::CurveTimeline(TimelineType type, int frameCount, int valuesPerFrame)
    : AnimationTimeline(type, frameCount), valuesPerFrame(valuesPerFrame),
      values(size_t(frameCount * valuesPerFrame), 0.f),
      kinds(size_t(frameCount), CurveKind::Linear),
      samples(size_t(frameCount * (SAMPLES - 1) * 2), 0.f) {}

// Values beyond valuesPerFrame are ignored, and missing ones keep what was there. The frame index
// is not checked.
void CurveTimeline::setFrame(int frame, float time, const std::vector<float>& frameValues) {
    times[size_t(frame)] = time;
    for (int i = 0; i < valuesPerFrame && size_t(i) < frameValues.size(); ++i) {
        values[size_t(frame * valuesPerFrame + i)] = frameValues[size_t(i)];
    }
}

void CurveTimeline::setStepped(int frame) {
    kinds[size_t(frame)] = CurveKind::Stepped;
}

// Samples the curve from (0, 0) to (1, 1) with the two given control points, x being time and y
// progress. Only the inner points are stored, since the ends are fixed. Both control x values
// should lie in 0 to 1, so that x never runs backwards; getCurvePercent() relies on that.
void CurveTimeline::setBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
    kinds[size_t(frame)] = CurveKind::Bezier;
    float* out = &samples[size_t(frame * (SAMPLES - 1) * 2)];
    for (int i = 1; i < SAMPLES; ++i) {
        float t = float(i) / SAMPLES, u = 1 - t;
        float first = 3 * u * u * t, second = 3 * u * t * t, third = t * t * t;
        out[(i - 1) * 2] = first * cx1 + second * cx2 + third;
        out[(i - 1) * 2 + 1] = first * cy1 + second * cy2 + third;
    }
}

// Maps the share of time between two keys to the share of change. For a Bezier it finds the first
// sample at or past the given x and interpolates from the one before: between (0.2, 0.4) and (0.4,
// 0.8), 0.3 gives 0.6.
float CurveTimeline::getCurvePercent(int frame, float percent) const {
    CurveKind kind = kinds[size_t(frame)];
    if (kind == CurveKind::Linear) {
        return percent;
    }
    if (kind == CurveKind::Stepped) {
        return 0;
    }
    const float* points = &samples[size_t(frame * (SAMPLES - 1) * 2)];
    float previousX = 0, previousY = 0;
    for (int i = 0; i < SAMPLES - 1; ++i) {
        float x = points[i * 2], y = points[i * 2 + 1];
        if (x >= percent) {
            // Two samples with the same x would divide by zero, so the later y is taken.
            return x > previousX
                       ? previousY + (y - previousY) * (percent - previousX) / (x - previousX)
                       : y;
        }
        previousX = x;
        previousY = y;
    }
    // Past the last stored sample, the final piece runs to the fixed end at (1, 1).
    return previousX < 1 ? previousY + (1 - previousY) * (percent - previousX) / (1 - previousX)
                         : 1;
}

// Returns false before the first key; percent is then not set and must not be read. On the last
// key percent is 0, as there is nothing to move towards. Between keys at 1 and 3, time 1.5 gives a
// linear share of 0.25 before the curve is applied.
bool CurveTimeline::frameAndPercent(float time, int& frame, float& percent) const {
    frame = frameAt(time);
    if (frame < 0) {
        return false;
    }
    percent = 0;
    if (size_t(frame) + 1 < times.size()) {
        float start = times[size_t(frame)], span = times[size_t(frame) + 1] - start;
        float linear = span > 0 ? std::clamp((time - start) / span, 0.f, 1.f) : 0;
        percent =
            kinds[size_t(frame)] == CurveKind::Linear ? linear : getCurvePercent(frame, linear);
    }
    return true;
}

// Leaves `out` untouched when it returns false. Callers rely on this by filling it with setup or
// neutral values beforehand. `out` needs room for valuesPerFrame floats.
bool CurveTimeline::valuesAt(float time, float* out) const {
    int frame;
    float percent;
    if (!frameAndPercent(time, frame, percent)) {
        return false;
    }
    const float* current = &values[size_t(frame * valuesPerFrame)];
    // The last key has no successor, and reading one would run past the end of values.
    bool last = size_t(frame) + 1 >= times.size();
    for (int i = 0; i < valuesPerFrame; ++i) {
        out[i] =
            last ? current[i] : current[i] + (current[i + valuesPerFrame] - current[i]) * percent;
    }
    return true;
}

// Rotation keys hold one angle, the other bone keys an x and y pair.
BoneTimeline::BoneTimeline(TimelineType type, int frameCount, int boneIndex)
    : CurveTimeline(type, frameCount, type == TimelineType::Rotate ? 1 : 2), boneIndex(boneIndex) {}

// Angles interpolate the short way round.
bool BoneTimeline::rotationAt(float time, float& angle) const {
    int frame;
    float percent;
    if (!frameAndPercent(time, frame, percent)) {
        return false;
    }
    float start = values[size_t(frame)];
    if (size_t(frame) + 1 >= times.size()) {
        angle = start;
        return true;
    }
    float turn = values[size_t(frame) + 1] - start;
    // From 170 to -170 the turn of -340 becomes 20, so halfway the angle is 180 and not 0. A turn
    // of exactly 180 either way keeps its direction.
    if (turn > 180 || turn < -180) {
        turn = wrapDegrees(turn);
    }
    angle = start + turn * percent;
    return true;
}

// Keys are relative to the setup pose: rotation, translation and shear are added to it, scale
// multiplies it. Without a key, under MixPose::Setup, the neutral values 0 or 1 therefore lead
// back to the setup pose.
void BoneTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    Bone& bone = *skeleton.getBones()[size_t(boneIndex)];
    const BoneData& setup = bone.getData();
    float value[2] = {0, 0};
    bool keyed = type == TimelineType::Rotate ? rotationAt(time, value[0]) : valuesAt(time, value);
    if (!keyed && pose == MixPose::Current) {
        return;
    }
    bool fromSetup = pose == MixPose::Setup;
    switch (type) {
    case TimelineType::Rotate: {
        float target = setup.rotation + value[0];
        // At full strength the target is taken as it is, so an angle such as 270 survives. A
        // partial mix goes the short way instead: from 0 towards 270 at alpha 0.5 it gives -45.
        if (alpha >= 1) {
            bone.rotation = target;
            break;
        }
        float base = fromSetup ? setup.rotation : bone.rotation;
        bone.rotation = base + wrapDegrees(target - base) * alpha;
        break;
    }
    case TimelineType::Translate:
        bone.x = blend(fromSetup ? setup.x : bone.x, setup.x + value[0], alpha);
        bone.y = blend(fromSetup ? setup.y : bone.y, setup.y + value[1], alpha);
        break;
    case TimelineType::Scale:
        // Scale is a factor, so its neutral value is 1; the zeros set above would collapse the
        // bone.
        if (!keyed) {
            value[0] = value[1] = 1;
        }
        bone.scaleX = blend(fromSetup ? setup.scaleX : bone.scaleX, setup.scaleX * value[0], alpha);
        bone.scaleY = blend(fromSetup ? setup.scaleY : bone.scaleY, setup.scaleY * value[1], alpha);
        break;
    // Every type not handled above is treated as shear.
    default:
        bone.shearX = blend(fromSetup ? setup.shearX : bone.shearX, setup.shearX + value[0], alpha);
        bone.shearY = blend(fromSetup ? setup.shearY : bone.shearY, setup.shearY + value[1], alpha);
        break;
    }
}

// Two-colour keys hold red, green, blue and alpha of the light colour, then red, green and blue of
// the dark one.
SlotColorTimeline::SlotColorTimeline(TimelineType type, int frameCount, int slotIndex)
    : CurveTimeline(type, frameCount, type == TimelineType::TwoColor ? 7 : 4),
      slotIndex(slotIndex) {}

void SlotColorTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    Slot& slot = *skeleton.getSlots()[size_t(slotIndex)];
    const SlotData& setup = slot.getData();
    // Left unset on purpose of the lookup: it is read only when keyed is true, and setup colours
    // are used otherwise.
    float value[7];
    bool keyed = valuesAt(time, value);
    if (!keyed && pose == MixPose::Current) {
        return;
    }
    bool fromSetup = pose == MixPose::Setup;
    Color4F light = keyed ? Color4F(value[0], value[1], value[2], value[3]) : setup.color;
    slot.color = blendColor(fromSetup ? setup.color : slot.color, light, alpha);
    if (type == TimelineType::TwoColor) {
        // Dark keys carry no alpha, so it is filled in as 1.
        Color4F dark = keyed ? Color4F(value[4], value[5], value[6], 1) : setup.darkColor;
        slot.darkColor = blendColor(fromSetup ? setup.darkColor : slot.darkColor, dark, alpha);
    }
}

AttachmentTimeline::AttachmentTimeline(int frameCount, int slotIndex)
    : AnimationTimeline(TimelineType::Attachment, frameCount), slotIndex(slotIndex),
      names(size_t(frameCount)) {}

void AttachmentTimeline::setFrame(int frame, float time,
                                  std::optional<std::string> attachmentName) {
    times[size_t(frame)] = time;
    names[size_t(frame)] = std::move(attachmentName);
}

// A name cannot be blended, so below half strength the slot keeps its attachment.
void AttachmentTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    if (!dominates(alpha)) {
        return;
    }
    Slot& slot = *skeleton.getSlots()[size_t(slotIndex)];
    int frame = frameAt(time);
    if (frame < 0) {
        // Before the first key the slot goes back to the attachment named in its setup data.
        if (pose == MixPose::Setup) {
            slot.setAttachment(skeleton.getAttachment(slotIndex, slot.getData().attachmentName));
        }
        return;
    }
    const auto& name = names[size_t(frame)];
    // A key without a name empties the slot.
    slot.setAttachment(name ? skeleton.getAttachment(slotIndex, *name) : nullptr);
}

// Has 0 values per key because the vertices live in frameVertices; the base class is used only for
// its times and curves.
DeformTimeline::DeformTimeline(int frameCount, int slotIndex, const VertexAttachment* attachment)
    : CurveTimeline(TimelineType::Deform, frameCount, 0), slotIndex(slotIndex),
      attachment(attachment), frameVertices(size_t(frameCount)) {}

void DeformTimeline::setFrame(int frame, float time, std::vector<float> vertices) {
    times[size_t(frame)] = time;
    frameVertices[size_t(frame)] = std::move(vertices);
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    Slot& slot = *skeleton.getSlots()[size_t(slotIndex)];
    auto shown = dynamic_cast<const VertexAttachment*>(slot.getAttachment());
    // A deform fits only the mesh it was made for, so nothing happens while the slot shows an
    // attachment that does not accept it. An attachment timeline earlier in the list can change
    // the answer within the same pass.
    if (!shown || !shown->appliesDeformOf(attachment) || frameVertices.empty()) {
        return;
    }
    // The first key sets the vertex count. All other keys must have the same length, since the
    // loop below indexes them without a check.
    size_t count = frameVertices[0].size();
    // For weighted attachments the keys are offsets, so the neutral state is all zeros. Otherwise
    // they are full positions, and the neutral state is the attachment's own vertices.
    std::vector<float> setup =
        attachment->isWeighted() ? std::vector<float>(count, 0.f) : attachment->vertices;
    if (setup.size() != count) {
        return;
    }
    int frame;
    float percent;
    bool keyed = frameAndPercent(time, frame, percent);
    if (!keyed && pose == MixPose::Current) {
        return;
    }
    // The slot's current deform can serve as the base only if its length matches; if it is empty
    // or of another size, the mix starts from the neutral state.
    const std::vector<float>& base =
        pose == MixPose::Setup || slot.deform.size() != count ? setup : slot.deform;
    std::vector<float> result(count);
    for (size_t i = 0; i < count; ++i) {
        float value = setup[i];
        if (keyed) {
            const std::vector<float>& from = frameVertices[size_t(frame)];
            bool last = size_t(frame) + 1 >= frameVertices.size();
            value = last ? from[i]
                         : from[i] + (frameVertices[size_t(frame) + 1][i] - from[i]) * percent;
        }
        result[i] = blend(base[i], value, alpha);
    }
    slot.deform = std::move(result);
}

DrawOrderTimeline::DrawOrderTimeline(int frameCount)
    : AnimationTimeline(TimelineType::DrawOrder, frameCount), orders(size_t(frameCount)) {}

void DrawOrderTimeline::setFrame(int frame, float time, std::optional<std::vector<int>> drawOrder) {
    times[size_t(frame)] = time;
    orders[size_t(frame)] = std::move(drawOrder);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    if (!dominates(alpha)) {
        return;
    }
    int frame = frameAt(time);
    if (frame < 0 && pose == MixPose::Current) {
        return;
    }
    const auto& slots = skeleton.getSlots();
    std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    const std::optional<std::vector<int>>* order = frame < 0 ? nullptr : &orders[size_t(frame)];
    for (size_t i = 0; i < slots.size() && i < drawOrder.size(); ++i) {
        // A key without an order, or with one whose length is not the number of slots, gives the
        // setup order. Otherwise entry i names the slot drawn at place i: {2, 0, 1} puts slot 2
        // first.
        bool keyed = order && order->has_value() && (*order)->size() == slots.size();
        drawOrder[i] = slots[keyed ? size_t((**order)[i]) : i].get();
    }
}

EventTimeline::EventTimeline(int frameCount) : AnimationTimeline(TimelineType::Event, frameCount) {
    events.resize(size_t(frameCount));
}

void EventTimeline::setFrame(int frame, SkeletonEvent event) {
    // The key time is copied from the event, so times and events agree.
    times[size_t(frame)] = event.time;
    events[size_t(frame)] = std::move(event);
}

// Takes events after `from` up to and including `to`. Calls with adjoining ranges so deliver an
// event once: one at 1.0 falls into 0.5 to 1.0 but not into 1.0 to 1.5. includeFrom adds the start
// itself, which would otherwise miss an event at time 0. If `from` lies after `to`, nothing is
// collected.
void EventTimeline::collect(float from, float to, bool includeFrom,
                            std::vector<SkeletonEvent>& out) const {
    for (const SkeletonEvent& event : events) {
        if ((includeFrom ? event.time >= from : event.time > from) && event.time <= to) {
            out.push_back(event);
        }
    }
}

// The five values are mix, softness, bend direction, compress and stretch, in that order.
IkConstraintTimeline::IkConstraintTimeline(int frameCount, int constraintIndex)
    : CurveTimeline(TimelineType::IkConstraint, frameCount, 5), constraintIndex(constraintIndex) {}

void IkConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    IkConstraint& constraint = *skeleton.getIkConstraints()[size_t(constraintIndex)];
    const IkConstraintData& setup = constraint.getData();
    bool fromSetup = pose == MixPose::Setup;
    int frame = frameAt(time);
    if (frame < 0) {
        if (fromSetup) {
            constraint.mix = blend(constraint.mix, setup.mix, alpha);
            constraint.softness = blend(constraint.softness, setup.softness, alpha);
        }
        return;
    }
    float value[5];
    // Cannot fail here, because a key at or before the time was found above.
    valuesAt(time, value);
    constraint.mix = blend(fromSetup ? setup.mix : constraint.mix, value[0], alpha);
    constraint.softness = blend(fromSetup ? setup.softness : constraint.softness, value[1], alpha);
    if (dominates(alpha)) {
        // Direction and flags are read from the key itself and not from the interpolated values:
        // between bend directions 1 and -1 those would pass through 0.
        const float* key = &values[size_t(frame * valuesPerFrame)];
        constraint.bendDirection = int(key[2]);
        constraint.compress = key[3] != 0;
        constraint.stretch = key[4] != 0;
    }
}

TransformConstraintTimeline::TransformConstraintTimeline(int frameCount, int constraintIndex)
    : CurveTimeline(TimelineType::TransformConstraint, frameCount, 4),
      constraintIndex(constraintIndex) {}

void TransformConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha,
                                        MixPose pose) const {
    TransformConstraint& constraint = *skeleton.getTransformConstraints()[size_t(constraintIndex)];
    const TransformConstraintData& setup = constraint.getData();
    // Filled with the setup mixes, which stay in place when there is no key yet. Unlike bone keys,
    // these values replace the setup values and are not added to them.
    float value[4] = {setup.rotateMix, setup.translateMix, setup.scaleMix, setup.shearMix};
    if (!valuesAt(time, value) && pose == MixPose::Current) {
        return;
    }
    bool fromSetup = pose == MixPose::Setup;
    constraint.rotateMix =
        blend(fromSetup ? setup.rotateMix : constraint.rotateMix, value[0], alpha);
    constraint.translateMix =
        blend(fromSetup ? setup.translateMix : constraint.translateMix, value[1], alpha);
    constraint.scaleMix = blend(fromSetup ? setup.scaleMix : constraint.scaleMix, value[2], alpha);
    constraint.shearMix = blend(fromSetup ? setup.shearMix : constraint.shearMix, value[3], alpha);
}

// Mix keys hold a rotate and a translate share; position and spacing keys hold a single number.
PathConstraintTimeline::PathConstraintTimeline(TimelineType type, int frameCount,
                                               int constraintIndex)
    : CurveTimeline(type, frameCount, type == TimelineType::PathConstraintMix ? 2 : 1),
      constraintIndex(constraintIndex) {}

void PathConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha,
                                   MixPose pose) const {
    PathConstraint& constraint = *skeleton.getPathConstraints()[size_t(constraintIndex)];
    const PathConstraintData& setup = constraint.getData();
    bool fromSetup = pose == MixPose::Setup;
    if (type == TimelineType::PathConstraintMix) {
        float value[2] = {setup.rotateMix, setup.translateMix};
        if (!valuesAt(time, value) && !fromSetup) {
            return;
        }
        constraint.rotateMix =
            blend(fromSetup ? setup.rotateMix : constraint.rotateMix, value[0], alpha);
        constraint.translateMix =
            blend(fromSetup ? setup.translateMix : constraint.translateMix, value[1], alpha);
        return;
    }
    bool position = type == TimelineType::PathConstraintPosition;
    float value = position ? setup.position : setup.spacing;
    if (!valuesAt(time, &value) && !fromSetup) {
        return;
    }
    // A reference, so that one line both reads the current value and writes the result for
    // position and spacing alike.
    float& keyed = position ? constraint.position : constraint.spacing;
    keyed = blend(fromSetup ? (position ? setup.position : setup.spacing) : keyed, value, alpha);
}

Animation::Animation(std::string name, std::vector<std::unique_ptr<AnimationTimeline>> timelines,
                     float duration)
    : name(std::move(name)), timelines(std::move(timelines)), duration(duration) {
    // Must go through this->timelines, as the parameter of the same name has been moved from. The
    // pointers kept for events do not own anything; they stay valid as long as timelines holds the
    // objects. The cast relies on the Event type being used by EventTimeline alone.
    for (const auto& timeline : this->timelines) {
        if (timeline->getType() == TimelineType::Event) {
            eventTimelines.push_back(static_cast<const EventTimeline*>(timeline.get()));
        }
    }
}

// The order of the list matters: a later timeline for the same property mixes on top of the
// earlier result. The time is passed on as given, without looping or clamping to the duration.
void Animation::apply(Skeleton& skeleton, float time, float alpha, MixPose pose) const {
    for (const auto& timeline : timelines) {
        timeline->apply(skeleton, time, alpha, pose);
    }
}

void Animation::collectEvents(float from, float to, bool includeFrom,
                              std::vector<SkeletonEvent>& out) const {
    // Events come out timeline by timeline, so with several event timelines the list is not sorted
    // by time as a whole. Results are appended to what `out` already holds.
    for (const EventTimeline* timeline : eventTimelines) {
        timeline->collect(from, to, includeFrom, out);
    }
}

} // namespace pl
