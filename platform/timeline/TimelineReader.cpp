/*
 * Turns the parsed JSON of a layout's animation into timelines of key frames. Control runs
 * downwards: readAnimation sets the timing and ranges, readTimeline makes one track per item, and
 * readFrame builds each key frame by the track's property before readCommon adds the index, tween
 * flag and easing. Two properties go through the reader's replaceable factories, the others
 * through a fixed table of builders. A frame that can't be built comes back as null and is left
 * out of its timeline.
 */
#include "platform/timeline/TimelineReader.h"

#include "platform/engine/FileUtils.h"
#include "platform/skeleton/JsonLookup.h"
#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/InnerActionFrame.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/ValueFrames.h"

#include <cmath>
#include <map>
#include <vector>

namespace pl {

namespace {

using Json = rapidjson::Value;

Vec2 cutPoint(const Json& json) {
    return Vec2(TimelineReader::cutToHundredths(jsonFloat(json, "X")),
                TimelineReader::cutToHundredths(jsonFloat(json, "Y")));
}

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
std::uint8_t lowByte(int value) {
    return std::uint8_t(value & 0xFF);
}

// Missing parts lean towards white: no object gives plain white, and a channel left out counts as
// 255.
Color3B colorOf(const Json* json) {
    if (!json) {
        return Color3B::WHITE;
    }
    return Color3B(lowByte(jsonInt(*json, "R", 255)), lowByte(jsonInt(*json, "G", 255)),
                   lowByte(jsonInt(*json, "B", 255)));
}

// A "Normal" file is resolved to its full path here, at reading time; for other types the name
// goes on unresolved. TextureFrame::write looks the result up later and leaves the sprite alone
// when it is empty.
std::string textureNameOf(const Json* file) {
    if (!file) {
        return std::string();
    }
    if (jsonString(*file, "Type") == "Normal") {
        return FileUtils::getInstance().fullPathForFilename(jsonString(*file, "Path"));
    }
    return jsonString(*file, "Plist");
}

template <typename T> Frame* pointFrame(const Json& json) {
    T* frame = T::create();
    frame->setValue(cutPoint(json));
    return frame;
}

using Builder = std::function<Frame*(const Json&)>;

// Built on the first call and shared by all readers afterwards. Keys must match the property
// exactly, letter case included, unlike JSON member names. "ActionValue" and "FileData" are absent
// because their frames need the factories held by a reader, which these builders can't reach.
const std::map<std::string, Builder>& valueBuilders() {
    static const std::map<std::string, Builder> builders = {
        {"VisibleForFrame",
         [](const Json& json) {
             VisibleFrame* frame = VisibleFrame::create();
             frame->setVisible(jsonBool(json, "Value", true));
             return frame;
         }},
        {"Position", [](const Json& json) { return pointFrame<PositionFrame>(json); }},
        {"Scale", [](const Json& json) { return pointFrame<ScaleFrame>(json); }},
        {"RotationSkew", [](const Json& json) { return pointFrame<RotationSkewFrame>(json); }},
        {"AnchorPoint", [](const Json& json) { return pointFrame<AnchorPointFrame>(json); }},
        {"CColor",
         [](const Json& json) {
             ColorFrame* frame = ColorFrame::create();
             frame->setColor(colorOf(jsonObject(json, "Color")));
             return frame;
         }},
        {"FrameEvent",
         [](const Json& json) {
             EventFrame* frame = EventFrame::create();
             frame->setEvent(jsonString(json, "Value"));
             return frame;
         }},
        {"Alpha",
         [](const Json& json) {
             AlphaFrame* frame = AlphaFrame::create();
             frame->setAlpha(lowByte(jsonInt(json, "Value", 255)));
             return frame;
         }},
        {"ZOrder",
         [](const Json& json) {
             ZOrderFrame* frame = ZOrderFrame::create();
             frame->setZOrder(jsonInt(json, "Value"));
             return frame;
         }},
    };
    return builders;
}

// Runs before the frame joins a timeline, so addFrame can already sort it in by its index.
void readCommon(const Json& json, Frame& frame) {
    frame.setFrameIndex(jsonInt(json, "FrameIndex"));
    frame.setTween(jsonBool(json, "Tween", true));
    const Json* easing = jsonObject(json, "EasingData");
    if (!easing) {
        return;
    }
    frame.setTweenType(jsonInt(*easing, "Type"));
    // The points belong to the frame object, not to "EasingData", yet they are read only when that
    // object exists. They are flattened in pairs: (0, 0) and (0.5, 1) become 0, 0, 0.5, 1.
    const Json* points = jsonArray(json, "Points");
    if (!points) {
        return;
    }
    std::vector<float> params;
    for (const Json& point : points->GetArray()) {
        params.push_back(jsonFloat(point, "X"));
        params.push_back(jsonFloat(point, "Y"));
    }
    frame.setEasingParams(params);
}

} // namespace

float TimelineReader::cutToHundredths(float value) {
    // The margin keeps values such as 0.29, held as 0.28999..., at their two decimals.
    double hundredths = double(value) * 100;
    // The margin takes the sign of the value, so both signs are nudged away from zero before the
    // cut: 28.99999 becomes 29.00009 and yields 0.29, while -1.239 becomes -123.9001 and yields
    // -1.23.
    return float(std::trunc(hundredths + std::copysign(1e-4, hundredths)) / 100);
}

bool TimelineReader::readAnimation(const Json& content, ActionTimeline& into) const {
    const Json* animation = jsonObject(content, "Animation");
    int duration = animation ? jsonInt(*animation, "Duration") : 0;
    // A missing object counts as duration 0, so past this check `animation` is known to be set.
    // Nothing has been written to `into` yet, which keeps it unchanged on failure.
    if (duration < 1) {
        return false;
    }
    into.setDuration(duration);
    float speed = jsonFloat(*animation, "Speed", ActionTimeline::DEFAULT_SPEED);
    into.setTimeSpeed(speed > 0 ? speed : ActionTimeline::DEFAULT_SPEED);
    // The ranges sit beside the "Animation" object in the content, while the timelines sit inside
    // it.
    if (const Json* list = jsonArray(content, "AnimationList")) {
        for (const Json& range : list->GetArray()) {
            into.addRange({jsonString(range, "Name"), jsonInt(range, "StartIndex"),
                           jsonInt(range, "EndIndex")});
        }
    }
    if (const Json* items = jsonArray(*animation, "Timelines")) {
        for (const Json& item : items->GetArray()) {
            into.addTimeline(readTimeline(item));
        }
    }
    return true;
}

Timeline* TimelineReader::readTimeline(const Json& item) const {
    if (!jsonHasString(item, "Property")) {
        return nullptr;
    }
    std::string property = jsonString(item, "Property");
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(jsonInt(item, "ActionTag"));
    if (const Json* frames = jsonArray(item, "Frames")) {
        for (const Json& json : frames->GetArray()) {
            // addFrame ignores null, so an unreadable frame is skipped and the rest still load. An
            // unknown property thus gives a timeline with no frames, not a null one.
            timeline->addFrame(readFrame(property, json));
        }
    }
    return timeline;
}

Frame* TimelineReader::readFrame(const std::string& property, const Json& json) const {
    // Checked before any member is looked up, because an array element can be any kind of JSON
    // value.
    if (!json.IsObject()) {
        return nullptr;
    }
    Frame* frame = nullptr;
    if (property == "ActionValue") {
        frame = readInnerActionFrame(json);
    } else if (property == "FileData") {
        frame = readTextureFrame(json);
    } else {
        auto builder = valueBuilders().find(property);
        frame = builder == valueBuilders().end() ? nullptr : builder->second(json);
    }
    if (frame) {
        readCommon(json, *frame);
    }
    return frame;
}

InnerActionFrame* TimelineReader::readInnerActionFrame(const Json& json) const {
    InnerActionFrame* frame = innerFrameFactory ? innerFrameFactory() : InnerActionFrame::create();
    if (!frame) {
        return nullptr;
    }
    std::string type = jsonString(json, "InnerActionType");
    // Any other text, or none, falls back to SINGLE_FRAME.
    frame->setInnerActionType(type == "LoopAction"     ? InnerActionFrame::LOOP_ACTION
                              : type == "NoLoopAction" ? InnerActionFrame::NO_LOOP_ACTION
                                                       : InnerActionFrame::SINGLE_FRAME);
    frame->setSingleFrameIndex(jsonInt(json, "SingleFrameIndex"));
    frame->setEnterWithName(true);
    // The member is looked up under exactly this spelling, letter case aside, so changing it would
    // miss the stored name and select ALL_ANIMATIONS.
    frame->setAnimationName(
        jsonString(json, "CurrentAniamtionName", InnerActionFrame::ALL_ANIMATIONS));
    return frame;
}

TextureFrame* TimelineReader::readTextureFrame(const Json& json) const {
    TextureFrame* frame = textureFrameFactory ? textureFrameFactory() : TextureFrame::create();
    if (frame) {
        frame->setTextureName(textureNameOf(jsonObject(json, "TextureFile")));
    }
    return frame;
}

} // namespace pl
