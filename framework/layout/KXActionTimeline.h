#pragma once

#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/InnerActionFrame.h"
#include "platform/timeline/ValueFrames.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>

namespace pl {
class Frame;
class Timeline;
} // namespace pl

// The timeline of a newer-format layout. Running it on a node binds each of its timelines to the
// descendant whose animation key (the framework mixin's animation action tag, or the integer a
// plain node carries in its user data) equals the timeline's action tag; nested layouts are
// visited but not entered. With an animation target every timeline drives that node instead.
// Engine thread only.
class KXActionTimeline : public pl::ActionTimeline {
public:
    static KXActionTimeline* create();
    // The layout timeline of a newer-format content object; null when it has no animation of at
    // least one frame.
    static KXActionTimeline* createActionTimeline(const rapidjson::Value& content);

    // --- Builders of the file's timelines and key frames (with their index, tween and easing);
    // null for what cannot be read.
    static pl::Timeline* readTimeline(const rapidjson::Value& json);
    static pl::Frame* readVisibleFrame(const rapidjson::Value& json);
    static pl::Frame* readPositionFrame(const rapidjson::Value& json);
    static pl::Frame* readScaleFrame(const rapidjson::Value& json);
    static pl::Frame* readRotationSkewFrame(const rapidjson::Value& json);
    static pl::Frame* readColorFrame(const rapidjson::Value& json);
    static pl::Frame* readEventFrame(const rapidjson::Value& json);
    static pl::Frame* readTextureFrame(const rapidjson::Value& json);
    static pl::Frame* readAlphaFrame(const rapidjson::Value& json);
    static pl::Frame* readAnchorPointFrame(const rapidjson::Value& json);
    static pl::Frame* readZOrderFrame(const rapidjson::Value& json);
    static pl::Frame* readInnerActionFrame(const rapidjson::Value& json);

    // Binds the timelines to `node`'s descendants and shows frame 0, paused.
    void gotoFrame(pl::Node* node);
    // Not retained; null binds by animation key again.
    void setAnimationTarget(pl::Node* node) { animationTarget = node; }
    pl::Node* getAnimationTarget() const { return animationTarget; }
    // Stops every action of the descendants of `layout` this timeline animates.
    void stopAllNodeAction(pl::Node* layout);
    // Seconds: the whole timeline for a null or empty name, a named range's span, 0 otherwise.
    float getAnimationDuration(const char* name) const;
    // Keeps the timelines with key frames inside the named range; with `framesOnly` they also
    // lose their key frames outside it. Nothing changes for a name that is no range.
    void removeOtherAnimationTimeline(const char* name, bool framesOnly);

    // --- Position key frames
    void setPositionFrameRelative(pl::Node* node);
    void setPositionFrameOffset(const pl::Vec2& offset);
    // Only the frames of timelines driving a node of that engine name.
    void setPositionFrameOffset(const char* nodeName, const pl::Vec2& offset);
    // The first position key frame with a node takes that node's current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const pl::Vec2& position);
    // `index` counts position key frames only, from 0.
    void setKeyframePosition(int index, const pl::Vec2& position);

    // The visit of the binding walk: children in order, each before its own children, nested
    // layouts not entered.
    static void foreachNodeDescendant(pl::Node* node, const std::function<void(pl::Node*)>& fn);
    // The node's animation key; 0 binds nothing.
    static int animationKey(pl::Node* node);

    KXActionTimeline* clone() const override;
    void startWithTarget(pl::Node* target) override;

protected:
    KXActionTimeline() = default;

private:
    // Every position key frame, in timeline order then frame order.
    void eachPositionFrame(const std::function<bool(pl::Timeline&, pl::Frame&)>& fn);

    pl::Node* animationTarget = nullptr;
};

// A key frame that starts the timeline of a nested layout (a `KXLayerJson` with a timeline) when
// playback lands on or passes over it; earlier copies it started on that layout are stopped
// first. Engine thread only.
class KXInnerActionFrame : public pl::InnerActionFrame {
public:
    static KXInnerActionFrame* create();

    void onEnter(pl::Frame* next, int reachedFrameIndex) override;
    KXInnerActionFrame* clone() const override;

protected:
    KXInnerActionFrame() = default;
};

// A texture key frame that loads an image file into a framework sprite through the sprite's own
// loading, so the sprite remembers the file and image views and buttons show it; sprite-frame
// names and other nodes go the engine's way. Engine thread only.
class KXTextureFrame : public pl::TextureFrame {
public:
    static KXTextureFrame* create();

    void onEnter(pl::Frame* next, int reachedFrameIndex) override;
    KXTextureFrame* clone() const override;

protected:
    KXTextureFrame() = default;
};
