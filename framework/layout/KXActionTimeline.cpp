/*
 * Turns the animation part of a layout's JSON into timelines and plays them on the layout's nodes.
 * One shared reader builds the key frames, with factories that put the framework's own
 * nested-layout and texture frames in place of the engine's. Starting the action binds timelines
 * to nodes, and the frames then reach their node through getNode. The position editors change key
 * frames in place, and those that look at a track's node need the binding first.
 */
#include "framework/layout/KXActionTimeline.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXBase.h"
#include "framework/nodes/KXSprite.h"

#include "platform/engine/Node.h"
#include "platform/render/SpriteFrame.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineReader.h"
#include "platform/timeline/ValueFrames.h"

#include <cstdint>

namespace {

// Built on first use. Both factories are set before the const instance exists, so every read made
// through it uses them.
const pl::TimelineReader& reader() {
    static const pl::TimelineReader instance = [] {
        pl::TimelineReader made;
        made.setInnerFrameFactory([] { return KXInnerActionFrame::create(); });
        made.setTextureFrameFactory([] { return KXTextureFrame::create(); });
        return made;
    }();
    return instance;
}

} // namespace

KXActionTimeline* KXActionTimeline::create() {
    auto* timeline = new KXActionTimeline();
    timeline->autorelease();
    return timeline;
}

KXActionTimeline* KXActionTimeline::createActionTimeline(const rapidjson::Value& content) {
    KXActionTimeline* timeline = create();
    // A timeline that fails to read needs no delete, as create has already put it in the release
    // pool.
    return content.IsObject() && reader().readAnimation(content, *timeline) ? timeline : nullptr;
}

pl::Timeline* KXActionTimeline::readTimeline(const rapidjson::Value& json) {
    return reader().readTimeline(json);
}

pl::Frame* KXActionTimeline::readVisibleFrame(const rapidjson::Value& json) {
    return reader().readFrame("VisibleForFrame", json);
}

pl::Frame* KXActionTimeline::readPositionFrame(const rapidjson::Value& json) {
    return reader().readFrame("Position", json);
}

pl::Frame* KXActionTimeline::readScaleFrame(const rapidjson::Value& json) {
    return reader().readFrame("Scale", json);
}

pl::Frame* KXActionTimeline::readRotationSkewFrame(const rapidjson::Value& json) {
    return reader().readFrame("RotationSkew", json);
}

pl::Frame* KXActionTimeline::readColorFrame(const rapidjson::Value& json) {
    return reader().readFrame("CColor", json);
}

pl::Frame* KXActionTimeline::readEventFrame(const rapidjson::Value& json) {
    return reader().readFrame("FrameEvent", json);
}

pl::Frame* KXActionTimeline::readTextureFrame(const rapidjson::Value& json) {
    return reader().readFrame("FileData", json);
}

pl::Frame* KXActionTimeline::readAlphaFrame(const rapidjson::Value& json) {
    return reader().readFrame("Alpha", json);
}

pl::Frame* KXActionTimeline::readAnchorPointFrame(const rapidjson::Value& json) {
    return reader().readFrame("AnchorPoint", json);
}

pl::Frame* KXActionTimeline::readZOrderFrame(const rapidjson::Value& json) {
    return reader().readFrame("ZOrder", json);
}

pl::Frame* KXActionTimeline::readInnerActionFrame(const rapidjson::Value& json) {
    return reader().readFrame("ActionValue", json);
}

// --- Binding and playing

int KXActionTimeline::animationKey(pl::Node* node) {
    if (KXBase* base = KXBase::convertToKXBase(node)) {
        return base->getAnimationActionTag();
    }
    // The user data is read as an integer here, not followed as an address. The cast goes through
    // intptr_t because an int may be narrower than a pointer.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(node->getUserData()));
}

void KXActionTimeline::foreachNodeDescendant(pl::Node* node,
                                             const std::function<void(pl::Node*)>& fn) {
    if (!node) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        fn(child);
        // The nested layout itself is passed to fn, but its children are not, so keys used inside
        // it cannot pick up timelines of the outer one.
        if (!dynamic_cast<KXLayerJson*>(child)) {
            foreachNodeDescendant(child, fn);
        }
    }
}

void KXActionTimeline::startWithTarget(pl::Node* target) {
    pl::ActionTimeline::startWithTarget(target);
    if (animationTarget) {
        bindAllTo(animationTarget);
        return;
    }
    foreachNodeDescendant(target, [this](pl::Node* node) {
        int key = animationKey(node);
        // Key 0 is ruled out before the lookup, so nodes that carry no key stay unbound.
        if (key != 0 && hasTimelines(key)) {
            bindNode(key, node);
        }
    });
}

void KXActionTimeline::gotoFrame(pl::Node* node) {
    startWithTarget(node);
    // Binding has to come first: frame 0 is shown through the nodes that startWithTarget has just
    // bound.
    gotoFrameAndPause(0);
}

// Picks descendants by the same key test as startWithTarget. The layout itself is not visited, so
// actions running on it go on.
void KXActionTimeline::stopAllNodeAction(pl::Node* layout) {
    foreachNodeDescendant(layout, [this](pl::Node* node) {
        int key = animationKey(node);
        if (key != 0 && hasTimelines(key)) {
            node->stopAllActions();
        }
    });
}

float KXActionTimeline::getAnimationDuration(const char* name) const {
    // Keeps the division below from meeting a speed of 0; a negative speed also reports 0.
    if (getTimeSpeed() <= 0) {
        return 0;
    }
    // Seconds per frame: an interval of 1/60 s at speed 2 gives 1/120 s, so a range from frame 30
    // to frame 90 lasts 0.5 s.
    float k = getFrameInterval() / getTimeSpeed();
    if (!name || !*name) {
        return static_cast<float>(getDuration()) * k;
    }
    const pl::AnimationRange* range = getRange(name);
    return range ? static_cast<float>(range->endFrame - range->startFrame) * k : 0;
}

void KXActionTimeline::removeOtherAnimationTimeline(const char* name, bool framesOnly) {
    const pl::AnimationRange* range = name ? getRange(name) : nullptr;
    if (!range) {
        return;
    }
    int start = range->startFrame;
    int end = range->endFrame;
    // A copy, because removeTimeline changes the timeline's own list while the loop is running.
    std::vector<pl::Timeline*> tracks = getTimelines();
    for (pl::Timeline* track : tracks) {
        const std::vector<pl::Frame*>& frames = track->getFrames();
        if (frames.empty()) {
            continue;
        }
        // Relies on the frames standing in ascending order. For a range of 10 to 20, a track with
        // frames 0 and 9 is removed, while one with frames 5 and 12 stays and loses frame 5 only
        // with framesOnly.
        if (frames.back()->getFrameIndex() < start || frames.front()->getFrameIndex() > end) {
            removeTimeline(track);
            continue;
        }
        // Collected first and removed afterwards, so the track's list does not change while it is
        // being walked.
        std::vector<pl::Frame*> outside;
        for (pl::Frame* frame : frames) {
            if (framesOnly && (frame->getFrameIndex() < start || frame->getFrameIndex() > end)) {
                outside.push_back(frame);
            }
        }
        for (pl::Frame* frame : outside) {
            track->removeFrame(frame);
        }
    }
}

// fn returns true to go on and false to end the walk over all timelines. The dynamic_cast below is
// what entitles the callbacks to static_cast the frame.
void KXActionTimeline::eachPositionFrame(const std::function<bool(pl::Timeline&, pl::Frame&)>& fn) {
    for (pl::Timeline* track : getTimelines()) {
        for (pl::Frame* frame : track->getFrames()) {
            if (dynamic_cast<pl::PositionFrame*>(frame) && !fn(*track, *frame)) {
                return;
            }
        }
    }
}

void KXActionTimeline::setPositionFrameRelative(pl::Node* node) {
    if (node) {
        offsetPositionFrames(node->getPosition());
    }
}

void KXActionTimeline::setPositionFrameOffset(const pl::Vec2& offset) {
    offsetPositionFrames(offset);
}

void KXActionTimeline::setPositionFrameOffset(const char* nodeName, const pl::Vec2& offset) {
    std::string name = nodeName ? nodeName : "";
    eachPositionFrame([&](pl::Timeline& track, pl::Frame& frame) {
        // A track that is not bound yet has no node and is passed over.
        if (track.getNode() && track.getNode()->getName() == name) {
            auto& position = static_cast<pl::PositionFrame&>(frame);
            // Added to the stored value, so calls accumulate: (10, 0) moved twice by (5, 0) ends
            // at (20, 0).
            position.setPosition(position.getPosition() + offset);
        }
        return true;
    });
}

void KXActionTimeline::setFirstKeyframePosition() {
    eachPositionFrame([](pl::Timeline& track, pl::Frame& frame) {
        if (!track.getNode()) {
            // Skips a frame without a node and keeps looking.
            return true;
        }
        static_cast<pl::PositionFrame&>(frame).setPosition(track.getNode()->getPosition());
        return false;
    });
}

void KXActionTimeline::setLastKeyframePosition(const pl::Vec2& position) {
    // Last in walk order, not in time: if one track ends at frame 60 and the next at frame 30, the
    // frame at 30 is changed.
    pl::PositionFrame* last = nullptr;
    eachPositionFrame([&last](pl::Timeline&, pl::Frame& frame) {
        last = static_cast<pl::PositionFrame*>(&frame);
        return true;
    });
    if (last) {
        last->setPosition(position);
    }
}

void KXActionTimeline::setKeyframePosition(int index, const pl::Vec2& position) {
    int at = 0;
    eachPositionFrame([&](pl::Timeline&, pl::Frame& frame) {
        // The count runs on across timelines: if the first track has two position frames, index 2
        // is the first one of the next track. A negative index or one past the end changes
        // nothing.
        if (at++ != index) {
            return true;
        }
        static_cast<pl::PositionFrame&>(frame).setPosition(position);
        return false;
    });
}

KXActionTimeline* KXActionTimeline::clone() const {
    KXActionTimeline* copy = create();
    cloneInto(*copy);
    return copy;
}

// --- Nested-layout frames

KXInnerActionFrame* KXInnerActionFrame::create() {
    return pl::autoreleased(new KXInnerActionFrame());
}

void KXInnerActionFrame::onEnter(pl::Frame*, int reachedFrameIndex) {
    const pl::ActionTimeline* owner = getOwner();
    auto* layout = dynamic_cast<KXLayerJson*>(getNode());
    // A reached index other than the frame's own, an owner that is not playing, or a node that is
    // not a nested layout starts nothing.
    if (reachedFrameIndex != getFrameIndex() || !owner || !owner->isPlaying() || !layout) {
        return;
    }
    if (const KXActionTimeline* source = layout->getActionTimeline()) {
        playNested(*layout, *source);
    }
}

KXInnerActionFrame* KXInnerActionFrame::clone() const {
    KXInnerActionFrame* copy = cloneCommon<KXInnerActionFrame>();
    copy->copyInnerFrom(*this);
    return copy;
}

KXTextureFrame* KXTextureFrame::create() {
    return pl::autoreleased(new KXTextureFrame());
}

void KXTextureFrame::onEnter(pl::Frame* next, int reachedFrameIndex) {
    auto* sprite = dynamic_cast<KXSprite*>(getNode());
    const std::string& name = getTextureName();
    // The cache is asked before any file is loaded, so a name that is both a cached sprite frame
    // and a file is taken as the sprite frame.
    if (!sprite || name.empty() || pl::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
        pl::TextureFrame::onEnter(next, reachedFrameIndex);
        return;
    }
    sprite->loadSpriteTexture(name.c_str(), false, true);
}

KXTextureFrame* KXTextureFrame::clone() const {
    KXTextureFrame* copy = cloneCommon<KXTextureFrame>();
    copy->setTextureName(getTextureName());
    return copy;
}
