/*
 * Creates skeleton nodes, drives their playback, and handles skins, boxes, cloning and the
 * per-frame hooks. The factories differ in who keeps the skeleton data alive: a reference on
 * shared data, the node itself, or the caller; cloning has to carry that arrangement over to the
 * copy. Playback by name goes through the runtime's tracks, and the node's time scale serves for
 * pausing and for direction, so those calls affect one another. Each update poses the skeleton
 * first and then moves the bound nodes and slot fades that build on the pose.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "framework/skeleton/KXSkeletonDataCache.h"

#include "platform/base/Log.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/SkeletonBounds.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const TAG = "KXUtils";

// The axis-aligned box of a rectangle carried through a transform.
pl::Rect boxThrough(const pl::Mat4& transform, const pl::Rect& rect) {
    // All four corners are needed, since under rotation any of them can become an extreme. A 2 by
    // 1 box at the origin turned by 90 degrees counterclockwise has corners (0, 0), (0, 2), (-1,
    // 0) and (-1, 2), giving the box (-1, 0) with size 1 by 2.
    pl::Vec2 corners[] = {transform.transformPoint(pl::Vec2(rect.getMinX(), rect.getMinY())),
                          transform.transformPoint(pl::Vec2(rect.getMaxX(), rect.getMinY())),
                          transform.transformPoint(pl::Vec2(rect.getMinX(), rect.getMaxY())),
                          transform.transformPoint(pl::Vec2(rect.getMaxX(), rect.getMaxY()))};
    // Starting from a corner and not from zero keeps the origin out of the result when the box
    // lies away from it.
    pl::Vec2 low = corners[0], high = corners[0];
    for (const pl::Vec2& corner : corners) {
        low = pl::Vec2(std::min(low.x, corner.x), std::min(low.y, corner.y));
        high = pl::Vec2(std::max(high.x, corner.x), std::max(high.y, corner.y));
    }
    return pl::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// A null eventString accepts any key of that event. An empty string is not the same: the key must
// then carry an empty string itself.
bool keyMatches(const pl::SkeletonEvent& key, const char* eventName, const char* eventString) {
    if (!key.data || key.data->name != eventName) {
        return false;
    }
    return !eventString || (key.stringValue && *key.stringValue == eventString);
}

} // namespace

KXSkeletonAnimation::KXSkeletonAnimation() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

KXSkeletonAnimation::~KXSkeletonAnimation() {
    // The slot attachments, with their loaders and atlases, go while the references on the
    // skeleton data are still held.
    slotTextures.clear();
    pl::releaseAndClear(sharedData);
    pl::releaseAndClear(dataSource);
    // The records hold plain pointers, so destroying the vector would not give back the
    // references; each record releases its own.
    for (BoundNode& bound : boundNodes) {
        bound.node->release();
    }
}

// Common end of the factories: a node that failed to initialise is deleted and becomes null, a
// good one is autoreleased. Callers who keep the node must retain it or add it to a parent.
KXSkeletonAnimation* KXSkeletonAnimation::finish(KXSkeletonAnimation* node, bool ok) {
    if (!ok) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

KXSkeletonAnimation* KXSkeletonAnimation::createWithFile(const char* name, float scale) {
    // Building a std::string from null is undefined, so this test has to come first. The name
    // "hero" leads to "hero.json" and "hero.atlas".
    if (!name) {
        return nullptr;
    }
    std::string base(name);
    return createWithFile((base + ".json").c_str(), (base + ".atlas").c_str(), scale);
}

KXSkeletonAnimation* KXSkeletonAnimation::createWithFile(const char* jsonFile,
                                                         const char* atlasFile, float) {
    KXSkeletonData* data = KXSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile);
    KXSkeletonAnimation* node = data ? createWithData(data) : nullptr;
    if (node) {
        node->skeletonDataFile = jsonFile;
        node->atlasFile = atlasFile;
    }
    return node;
}

// The reference is taken only once initialisation has succeeded, so a node that finish deletes
// never held the data.
KXSkeletonAnimation* KXSkeletonAnimation::createWithData(KXSkeletonData* data) {
    auto* node = new KXSkeletonAnimation();
    bool ok = data && node->initWithData(data->getSkeletonData());
    if (ok) {
        node->useSharedData(data);
    }
    return finish(node, ok);
}

KXSkeletonAnimation* KXSkeletonAnimation::createWithData(const pl::SkeletonData* data) {
    auto* node = new KXSkeletonAnimation();
    return finish(node, node->initWithData(data));
}

// Neither path is recorded here, so unless they are set later, clone() builds the copy on this
// node's data instead of asking the cache.
KXSkeletonAnimation* KXSkeletonAnimation::createWithFile(const char* jsonFile,
                                                         const pl::Atlas& atlas, float scale) {
    auto* node = new KXSkeletonAnimation();
    return finish(node, jsonFile && node->initWithJsonFile(jsonFile, atlas, scale));
}

KXSkeletonAnimation* KXSkeletonAnimation::createOwningFiles(const char* jsonFile,
                                                            const char* atlasFile, float scale) {
    auto* node = new KXSkeletonAnimation();
    bool ok = jsonFile && atlasFile && node->initWithJsonFile(jsonFile, atlasFile, scale);
    if (ok) {
        // With both paths known, clone() can get the pair from the cache, and the copy then does
        // not depend on this node.
        node->skeletonDataFile = jsonFile;
        node->atlasFile = atlasFile;
    }
    return finish(node, ok);
}

void KXSkeletonAnimation::useSharedData(KXSkeletonData* data) {
    pl::retainAssign(sharedData, data);
}

// --- Playback

pl::TrackEntry* KXSkeletonAnimation::playAnimation(const char* name, bool loop, int trackIndex) {
    // Undoes the negative scale that playAnimationReverse leaves behind, keeping the speed: -0.5
    // becomes 0.5. A scale of 0 stays, so a paused node starts the animation but does not move
    // until it is resumed. The scale belongs to the node and so affects its other tracks too.
    if (getTimeScale() < 0) {
        setTimeScale(-getTimeScale());
    }
    return name ? setAnimation(trackIndex, name, loop) : nullptr;
}

pl::TrackEntry* KXSkeletonAnimation::addAnimation(const char* name, bool loop, int trackIndex,
                                                  float delay) {
    return name ? pl::SkeletonAnimation::addAnimation(trackIndex, name, loop, delay) : nullptr;
}

pl::TrackEntry* KXSkeletonAnimation::playAnimationReverse(const char* name, bool loop) {
    pl::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) {
        return nullptr;
    }
    float duration = entry->getAnimation()->getDuration();
    // The jump to the end is an ordinary update, so the scale must be 1 for it to cover the full
    // time; a paused node would stay at the start. A 2 second animation is moved to 1.99, or to
    // 19999.99 when looping, which leaves 10000 loops to run backwards. As this is the class's own
    // update, other tracks, bound nodes and slot fades take the same step.
    setTimeScale(1);
    update((loop ? duration * 10000 : duration) - 0.01f);
    setTimeScale(-1);
    return entry;
}

void KXSkeletonAnimation::stopAnimation(int trackIndex) {
    clearTrack(trackIndex);
}

void KXSkeletonAnimation::stopAllAnimation() {
    clearTracks();
}

void KXSkeletonAnimation::pauseAllAnimation() {
    setTimeScale(0);
}

// The scale from before the pause is not remembered. A node that was playing in reverse needs -1
// passed here to go on backwards.
void KXSkeletonAnimation::resumeAllAnimation(float timeScale) {
    setTimeScale(timeScale);
}

void KXSkeletonAnimation::pauseAnimation(pl::TrackEntry* entry) {
    if (entry) {
        entry->setTimeScale(0);
    }
}

void KXSkeletonAnimation::resumeAnimation(pl::TrackEntry* entry, float timeScale) {
    if (entry) {
        entry->setTimeScale(timeScale);
    }
}

void KXSkeletonAnimation::seekAnimation(pl::TrackEntry* entry, float time) {
    if (entry) {
        entry->setTrackTime(time);
    }
}

bool KXSkeletonAnimation::isAnimationLoop(int trackIndex) const {
    pl::TrackEntry* entry = getCurrent(trackIndex);
    return entry && entry->getLoop();
}

bool KXSkeletonAnimation::isSkeletonAniCompleted(int trackIndex) const {
    pl::TrackEntry* entry = getCurrent(trackIndex);
    if (!entry || !entry->getAnimation()) {
        return true;
    }
    // The loop flag plays no part: a looping 1.2 second animation whose track time is 1.3 counts
    // as completed.
    return entry->getTrackTime() >= entry->getAnimation()->getDuration();
}

const pl::Animation* KXSkeletonAnimation::getAnimation(const char* name) const {
    return name ? getSkeletonData().findAnimation(name) : nullptr;
}

const pl::EventData* KXSkeletonAnimation::getEvent(const char* name) const {
    return name ? getSkeletonData().findEvent(name) : nullptr;
}

std::string KXSkeletonAnimation::getPlayingAnimationName(int trackIndex) const {
    pl::TrackEntry* entry = getCurrent(trackIndex);
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : std::string();
}

std::string KXSkeletonAnimation::getAnimationName(int trackIndex) const {
    // Looks up what onAnimationStateEvent recorded. Using find keeps an unknown track from gaining
    // an empty entry.
    auto it = startedAnimationNames.find(trackIndex);
    return it == startedAnimationNames.end() ? std::string() : it->second;
}

float KXSkeletonAnimation::getAnimationEventTime(const char* animationName, const char* eventName,
                                                 const char* eventString, int timelineIndex) const {
    const pl::Animation* animation = getAnimation(animationName);
    if (!animation || !eventName) {
        return -1;
    }
    const auto& timelines = animation->getTimelines();
    // The index counts timelines of all types, so one that names a non-event timeline, or lies out
    // of range, ends in -1. The type test also makes the cast below valid. With several event
    // timelines the first match in timeline order wins, even if a later timeline has an earlier
    // key. A key at time 0 is a valid result, so callers should test for a negative value.
    for (int i = 0; i < int(timelines.size()); ++i) {
        if ((timelineIndex != -1 && i != timelineIndex) ||
            timelines[size_t(i)]->getType() != pl::TimelineType::Event) {
            continue;
        }
        const auto& keys = static_cast<const pl::EventTimeline&>(*timelines[size_t(i)]).getEvents();
        for (const pl::SkeletonEvent& key : keys) {
            if (keyMatches(key, eventName, eventString)) {
                return key.time;
            }
        }
    }
    return -1;
}

void KXSkeletonAnimation::setAnimationMix(const char* from, const char* to, float duration, int) {
    if (from && to) {
        setMix(from, to, duration);
    }
}

void KXSkeletonAnimation::setAnimationMix(const char** names, int count, float duration, int) {
    // A mix has a direction, so both orders of a pair are set: three different names give six
    // mixes. Names are compared by content, so a name listed twice gets no mix with itself; null
    // names are skipped.
    for (int i = 0; names && i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (names[i] && names[j] && std::strcmp(names[i], names[j]) != 0) {
                setMix(names[i], names[j], duration);
            }
        }
    }
}

// --- Skins and bones

bool KXSkeletonAnimation::setSkin(const char* name) {
    // The explicit std::string selects the overload below; passing the pointer on would call this
    // same method again without end.
    return setSkin(std::string(name ? name : ""));
}

bool KXSkeletonAnimation::setSkin(const std::string& name) {
    if (name.empty()) {
        pl::SkeletonAnimation::setSkin(static_cast<const pl::Skin*>(nullptr));
        return true;
    }
    // The qualified name reaches the runtime's method; without it this overload would call itself.
    if (!pl::SkeletonAnimation::setSkin(name)) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "skeleton %s has no skin %s", skeletonDataFile.c_str(),
                     name.c_str());
        return false;
    }
    return true;
}

bool KXSkeletonAnimation::setBoneRotation(const char* boneName, float degrees) {
    pl::Bone* bone = boneName ? findBone(boneName) : nullptr;
    if (!bone) {
        return false;
    }
    bone->rotation = degrees;
    updateWorldTransform();
    return true;
}

bool KXSkeletonAnimation::isPointInBoundingBox(const pl::Vec2& worldPoint,
                                               const char* slotName) const {
    const pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot || !slot->getAttachment() ||
        slot->getAttachment()->getType() != pl::AttachmentType::BoundingBox) {
        return false;
    }
    pl::SkeletonBounds bounds;
    // The polygons are computed afresh from the current pose on each call, so no cached bounds can
    // go stale. They lie in the skeleton's space, which is why the world point is converted before
    // the test.
    bounds.update(getSkeleton());
    return bounds.slotContainsPoint(slotName, convertToNodeSpace(worldPoint));
}

// --- Geometry and touch

pl::Rect KXSkeletonAnimation::getSpContentRectInNode() const {
    // The runtime's parent-space box turned back by position and scale is the skeleton's own
    // box, which needs no division by a scale that may be zero.
    return getSkeleton().getBounds();
}

pl::Rect KXSkeletonAnimation::getBoundingBox() const {
    if (getRotationSkewX() != 0) {
        return boxThrough(getNodeToParentTransform(), getSpContentRectInNode());
    }
    return pl::SkeletonAnimation::getBoundingBox();
}

void KXSkeletonAnimation::setTouchAbleSize(const pl::Size& size) {
    const pl::Vec2& anchor = getAnchorPoint();
    // Places the rectangle so that the anchor falls on the origin: 100 by 200 with anchor (0.5, 0)
    // gives a rectangle from (-50, 0) to (50, 200).
    setCustomizeTouchRect(
        pl::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}

pl::Size KXSkeletonAnimation::getContentScaleSize() {
    return getBoundingBox().size;
}

pl::Rect KXSkeletonAnimation::getContentRectInWorld() {
    pl::Node* parent = getParent();
    // getBoundingBox is already in the parent's space, so the parent's transform is the right one;
    // the node's own would apply its position and scale twice. Without a parent, that space is
    // taken as the world.
    return parent ? boxThrough(parent->getNodeToWorldTransform(), getBoundingBox())
                  : getBoundingBox();
}

pl::Rect KXSkeletonAnimation::getContentRectInNode() {
    return getSpContentRectInNode();
}

// --- Cloning

KXSkeletonAnimation* KXSkeletonAnimation::nodeOnThisData() {
    KXSkeletonAnimation* copy = createWithData(&getSkeletonData());
    if (!copy) {
        return nullptr;
    }
    copy->useSharedData(sharedData);
    // The copy is made on bare data, which holds nothing, so whatever keeps the data alive is
    // attached here. If this node loaded the data, the copy retains this node; if this node is
    // itself such a copy, its own source is passed on, so copies of copies refer straight to the
    // loading node. On the caller's bare data both references stay null and the caller's duty
    // extends to the copy.
    pl::retainAssign(copy->dataSource,
                     ownsSkeletonData() ? static_cast<pl::Ref*>(this) : dataSource);
    copy->skeletonDataFile = skeletonDataFile;
    copy->atlasFile = atlasFile;
    return copy;
}

void KXSkeletonAnimation::copyLook(KXSkeletonAnimation* target, bool withTouch) {
    copyProperties(static_cast<KXBase*>(this), static_cast<KXBase*>(target), withTouch);
    target->setOpacity(getOpacity());
    target->setColor(getColor());
}

KXBase* KXSkeletonAnimation::clone(bool withTouch, bool cloneOthers) {
    // Only data this node loaded, with both paths known, is fetched again through the cache. In
    // the other cases the copy is built on the very data this node draws.
    bool fromCache = ownsSkeletonData() && !skeletonDataFile.empty() && !atlasFile.empty();
    KXSkeletonAnimation* copy = fromCache
                                    ? createWithFile(skeletonDataFile.c_str(), atlasFile.c_str(), 1)
                                    : nodeOnThisData();
    if (!copy) {
        return nullptr;
    }
    copyLook(copy, withTouch);
    cloneSubNodes(static_cast<KXBase*>(this), static_cast<KXBase*>(copy), withTouch, cloneOthers);
    return copy;
}

KXBase* KXSkeletonAnimation::cloneWithSkeletonData(bool withProperties, bool withTouch) {
    KXSkeletonAnimation* copy = nodeOnThisData();
    if (copy && withProperties) {
        copyLook(copy, withTouch);
    }
    return copy;
}

// --- Engine hooks

void KXSkeletonAnimation::onAnimationStateEvent(const pl::AnimationStateEvent& event) {
    pl::SkeletonAnimation::onAnimationStateEvent(event);
    if (event.type != pl::AnimationEventType::Start) {
        return;
    }
    // Only the start of an entry is recorded, and the name is copied, so getAnimationName still
    // answers after the entry is gone.
    pl::TrackEntry* current = getCurrent(event.trackIndex);
    if (current && current->getAnimation()) {
        startedAnimationNames[event.trackIndex] = current->getAnimation()->getName();
    }
}

void KXSkeletonAnimation::update(float dt) {
    // The runtime goes first so that bound nodes are placed by this frame's bones and not the
    // previous frame's. The fades receive dt as given, without the node's time scale, so pausing
    // by that scale does not by itself stop them.
    pl::SkeletonAnimation::update(dt);
    updateBoundNodes();
    updateSlotFades(dt);
}

void KXSkeletonAnimation::onEnter() {
    // The touch mixin has enter and exit hooks of its own beside the node's, so both bases have to
    // be called here and in onExit.
    doOnEnter();
    pl::SkeletonAnimation::onEnter();
}

void KXSkeletonAnimation::onExit() {
    doOnExit();
    pl::SkeletonAnimation::onExit();
}
