#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>

namespace pl {

class ActionTimeline;
class Frame;
class InnerActionFrame;
class TextureFrame;
class Timeline;

// Reads the animation of a newer-format layout from its content object:
//   "Animation": {"Duration": frames, "Speed": float, "Timelines": [timeline, ...]}
//   "AnimationList": [{"Name", "StartIndex", "EndIndex"}, ...]
// with a timeline {"ActionTag": int, "Property": kind, "Frames": [frame, ...]} and a frame
// {"FrameIndex", "Tween", "EasingData": {"Type"}, "Points": [{"X", "Y"}, ...], values...}.
// Member names match ignoring letter case; a member of the wrong type reads as absent. X and Y
// values of positions, scales, skews and anchors are cut to two decimals (towards zero).
// Frames of an unknown "Property" are skipped, and so are timelines without one. Reading has
// no state of its own beyond the factories, so one reader serves any number of layouts.
class TimelineReader {
public:
    using InnerFrameFactory = std::function<InnerActionFrame*()>;
    using TextureFrameFactory = std::function<TextureFrame*()>;

    // Makes the inner action frames ("ActionValue"); by default plain ones.
    void setInnerFrameFactory(const InnerFrameFactory& factory) { innerFrameFactory = factory; }
    // Makes the texture frames ("FileData"); by default plain ones.
    void setTextureFrameFactory(const TextureFrameFactory& factory) {
        textureFrameFactory = factory;
    }

    // Fills `into` with the duration, speed, ranges and timelines. False, leaving it as it was,
    // when there is no "Animation" object or its "Duration" is below 1. An absent speed, or one
    // that is not positive, reads as 1.
    bool readAnimation(const rapidjson::Value& content, ActionTimeline& into) const;
    // One item of "Timelines"; null when it has no "Property".
    Timeline* readTimeline(const rapidjson::Value& item) const;
    // One frame object of a timeline of `property`; null for an unknown property.
    Frame* readFrame(const std::string& property, const rapidjson::Value& json) const;

    // `value` cut to two decimals towards zero, as the editor rounds what it shows.
    static float cutToHundredths(float value);

private:
    InnerActionFrame* readInnerActionFrame(const rapidjson::Value& json) const;
    TextureFrame* readTextureFrame(const rapidjson::Value& json) const;

    InnerFrameFactory innerFrameFactory;
    TextureFrameFactory textureFrameFactory;
};

} // namespace pl
