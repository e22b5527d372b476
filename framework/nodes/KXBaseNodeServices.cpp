// The touch mixin's node services: saved properties, the enabled state over a subtree, cloning
// into another parent, following another node, and conversions between node spaces.
#include "framework/nodes/KXBase.h"

#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/Layer.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace {

// Together with the mixin's address, this key names the scheduled follow step, so `endFollow` must
// use the same pair as `followNode`.
const char* const kFollowKey = "KXBaseFollowNode";
// Stands for the cloned node's own local z order in `cloneToNode`.
constexpr int kOwnZOrder = -99999;

pl::Scheduler* scheduler() {
    return pl::Director::getInstance().getScheduler();
}

// Calls `fn` with the mixin of each direct framework child of `node`.
template <typename Fn> void forEachFrameworkChild(pl::Node* node, Fn fn) {
    // Only direct children are looked at. Callers that recurse therefore do not reach framework
    // nodes that sit below a plain one.
    if (!node) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = KXBase::convertToKXBase(child)) {
            fn(base);
        }
    }
}

// a / b axis by axis; an axis of b at 0 gives 0 rather than an infinite scale.
pl::Vec2 divideScales(const pl::Vec2& a, const pl::Vec2& b) {
    // For example, (2, 3) divided by (4, 0) gives (0.5, 0).
    return pl::Vec2(b.x == 0 ? 0 : a.x / b.x, b.y == 0 ? 0 : a.y / b.y);
}

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent the position is taken as a world position already.
pl::Vec2 worldPositionOf(const pl::Node* node) {
    pl::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A new plain node like `child`: a sprite from the same whole texture with its blend function, a
// gradient or colour layer with its size and colours. Null for any other kind.
// A nine-slice sprite made from the same texture (as a whole) with the same cap insets, size and
// nine-slice switch.
pl::Scale9Sprite* copyNineSlice(pl::Scale9Sprite* source) {
    pl::Scale9Sprite* copy = pl::Scale9Sprite::create();
    if (!copy) {
        return nullptr;
    }
    // A source without a texture still gives a copy, which takes the insets, switch and size below
    // but has nothing to draw.
    if (pl::Texture2D* texture = source->getTexture()) {
        pl::Rect whole(pl::Vec2::ZERO, texture->getContentSize());
        copy->initWithTexture(texture, whole, false, source->getCapInsets());
    }
    copy->setCapInsets(source->getCapInsets());
    copy->setScale9Enabled(source->isScale9Enabled());
    // The size is set last, so nothing done above to the texture, insets or switch can replace it.
    copy->setContentSize(source->getContentSize());
    return copy;
}

// The order of the tests matters: a cast also succeeds for derived types, so the more specific
// kinds come first. A gradient that is also a colour layer would otherwise be copied as one flat
// colour.
pl::Node* newPlainNodeLike(pl::Node* child) {
    if (auto* gradient = dynamic_cast<pl::LayerGradient*>(child)) {
        pl::LayerGradient* copy = pl::LayerGradient::create(
            pl::Color4B(gradient->getStartColor(), gradient->getStartOpacity()),
            pl::Color4B(gradient->getEndColor(), gradient->getEndOpacity()), gradient->getVector());
        if (copy) {
            copy->setContentSize(gradient->getContentSize());
        }
        return copy;
    }
    if (auto* layer = dynamic_cast<pl::LayerColor*>(child)) {
        return pl::LayerColor::create(pl::Color4B(layer->getColor(), layer->getOpacity()),
                                      layer->getContentSize().width,
                                      layer->getContentSize().height);
    }
    if (auto* slices = dynamic_cast<pl::Scale9Sprite*>(child)) {
        return copyNineSlice(slices);
    }
    if (auto* sprite = dynamic_cast<pl::Sprite*>(child)) {
        // A sprite without a texture is copied as an empty sprite, so it keeps its place among the
        // children.
        pl::Sprite* copy = sprite->getTexture()
                               ? pl::Sprite::createWithTexture(sprite->getTexture())
                               : pl::Sprite::create();
        if (copy) {
            copy->setBlendFunc(sprite->getBlendFunc());
        }
        return copy;
    }
    return nullptr;
}

// A copy of a plain child (see newPlainNodeLike) placed and shown as the child is.
pl::Node* clonePlainNode(pl::Node* child) {
    // The z order and tag are not set here; `cloneChildNodes` passes them to `addChild`. Rotation
    // is copied per axis so that a skewed child keeps its shape.
    pl::Node* copy = newPlainNodeLike(child);
    if (copy) {
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScaleX(), child->getScaleY());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
    }
    return copy;
}

} // namespace

// --- Saved properties

void KXBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Only this node's own flag is saved. To save the flags of the whole subtree, call
    // `saveCurrentEnabled(true)`.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

void KXBase::saveCurrentPosition() {
    // Without a node, the value saved earlier stays as it is; the other save methods that read the
    // node follow the same rule.
    if (pl::Node* node = nodeInstance()) {
        savedPosition = node->getPosition();
    }
}

void KXBase::saveCurrentScale() {
    if (pl::Node* node = nodeInstance()) {
        savedScaleX = node->getScaleX();
        savedScaleY = node->getScaleY();
    }
}

void KXBase::saveCurrentRotation() {
    if (pl::Node* node = nodeInstance()) {
        // One angle is kept, taken from the x axis, and `restoreSavedRotation` applies it as the
        // rotation of the whole node.
        savedRotation = node->getRotationSkewX();
    }
}

void KXBase::saveCurrentOpacity() {
    if (pl::Node* node = nodeInstance()) {
        savedOpacity = node->getOpacity();
    }
}

void KXBase::saveCurrentZOrder() {
    if (pl::Node* node = nodeInstance()) {
        savedZOrder = node->getLocalZOrder();
    }
}

void KXBase::restoreSavedZOrder() {
    if (pl::Node* node = nodeInstance()) {
        node->setLocalZOrder(savedZOrder);
    }
}

void KXBase::saveCurrentGlobalZOrder() {
    if (pl::Node* node = nodeInstance()) {
        // The fraction is cut off, so 2.7 is saved as 2 and restored as 2.
        savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
    }
}

void KXBase::restoreSavedGlobalZOrder() {
    if (pl::Node* node = nodeInstance()) {
        node->setGlobalZOrder(static_cast<float>(savedGlobalZOrder));
    }
}

void KXBase::saveCurrentVisible() {
    if (pl::Node* node = nodeInstance()) {
        savedVisible = node->isVisible();
    }
}

void KXBase::restoreSavedVisible() {
    if (pl::Node* node = nodeInstance()) {
        node->setVisible(savedVisible);
    }
}

void KXBase::saveCurrentEnabled(bool recursive) {
    // The flag belongs to the mixin and not to the engine node, so it is saved even when there is
    // no node.
    savedEnabled = enabled;
    if (recursive) {
        forEachFrameworkChild(nodeInstance(),
                              [](KXBase* child) { child->saveCurrentEnabled(true); });
    }
}

void KXBase::restoreSavedEnabled(bool recursive) {
    // The restore is not passed on through `setEnabled`, because that would give the children this
    // node's flag. Each child puts back its own saved value in the walk below.
    setEnabled(savedEnabled, false);
    if (recursive) {
        forEachFrameworkChild(nodeInstance(),
                              [](KXBase* child) { child->restoreSavedEnabled(true); });
    }
}

void KXBase::setSavedEnabled(bool on, bool recursive) {
    savedEnabled = on;
    if (recursive) {
        forEachFrameworkChild(nodeInstance(), [on](KXBase* child) { child->savedEnabled = on; });
    }
}

// --- Enabled state

void KXBase::setEnabled(bool on, bool recursive) {
    enabled = on;
    // This overwrites the flags of the children. To get their separate states back later, call
    // `saveCurrentEnabled(true)` first and `restoreSavedEnabled(true)` afterwards.
    if (recursive) {
        forEachFrameworkChild(nodeInstance(), [on](KXBase* child) { child->setEnabled(on, true); });
    }
}

// --- Cloning

KXBase* KXBase::cloneToNode(pl::Node* target, int z, bool withTouch, bool cloneOthers) {
    pl::Node* node = nodeInstance();
    if (!target || !node) {
        return nullptr;
    }
    // The copy is made with this node's own local placement, which is then replaced below with
    // values for the space of `target`.
    KXBase* copy = clone(withTouch, cloneOthers);
    pl::Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) {
        pl::logPrint(pl::LOG_WARN, "KXUtils", "cloneToNode: the node could not be copied");
        return nullptr;
    }
    // These values are read from this node and not from the copy, so they do not depend on the
    // copy having a parent yet. With a world scale of 2 here and 4 at `target`, the copy gets 0.5
    // and looks the same size.
    copyNode->setPosition(getPositionInNode(target));
    copyNode->setRotation(getRotationInNode(target));
    pl::Vec2 scale = getScaleInNode(target);
    copyNode->setScale(scale.x, scale.y);
    target->addChild(copyNode, z == kOwnZOrder ? node->getLocalZOrder() : z);
    return copy;
}

// Copies placement, selection and general flags always, and callbacks with the touch and gesture
// settings only for `withTouch`. Content size and children are not handled here; `KXLayer::clone`
// adds them around this call.
void KXBase::copyProperties(KXBase* source, KXBase* target, bool withTouch) {
    pl::Node* from = source ? source->nodeInstance() : nullptr;
    pl::Node* to = target ? target->nodeInstance() : nullptr;
    if (!from || !to) {
        return;
    }
    to->setScale(from->getScaleX(), from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setName(from->getName());
    if (withTouch) {
        target->setOnTouchAble(source->onTouchAble);
        target->setOnClick(source->onClick);
        target->setOnDoubleClick(source->onDoubleClick);
        target->setOnMoveEnded(source->onMoveEnded);
        target->setOnTouchEnded(source->onTouchEnded);
        target->setOnMoving(source->onMoving);
        target->setOnWillMoveTo(source->onWillMoveTo);
        target->setMoveAble(source->moveAble);
        // Both axis flags are assigned after `setMoveAble`, so the source's values stand whatever
        // that setter does to them.
        target->horizontalMove = source->horizontalMove;
        target->verticalMove = source->verticalMove;
        target->setClickAble(source->clickAble);
        target->setTouchPriority(source->touchPriority);
        target->setTouchSwallowsTouches(source->touchSwallowsTouches);
        target->moveEffect = source->moveEffect;
        target->effectColor = source->effectColor;
        target->clickEffect = source->clickEffect;
        target->effectOpacity = source->effectOpacity;
        target->effectColorEnabled = source->effectColorEnabled;
        target->effectOpacityEnabled = source->effectOpacityEnabled;
    }
    // The rectangle is copied only when it is in use, since setting one on the copy would be a
    // change of behaviour for a source without it.
    if (source->customTouchRectEnabled) {
        target->setCustomizeTouchRect(source->customTouchRect, source->customTouchRectInNode);
    }
    target->setSelectedSpriteSuffix(source->selectedSeparator, source->selectedSuffix.c_str(),
                                    false);
    // The suffix is in place before the selected state that may need it. The source's `onSelected`
    // is handed over only further down, so this call cannot reach that handler through the copy.
    target->setIsSelected(source->selected);
    if (withTouch) {
        target->setZoomAble(source->zoomAble, source->gestureAtFingersCentre);
        target->zoomMinScale = source->zoomMinScale;
        target->zoomMaxScale = source->zoomMaxScale;
        target->setRotateAble(source->rotateAble, source->gestureAtFingersCentre);
        target->setOnSelected(source->onSelected);
    }
    // The flag is assigned directly, which leaves any children of the target as they are.
    target->enabled = source->enabled;
    target->invisibleTouchAble = source->invisibleTouchAble;
    target->relativeMove = source->relativeMove;
    target->userTag = source->userTag;
}

void KXBase::cloneSubNodes(KXBase* source, KXBase* target, bool withTouch, bool cloneOthers) {
    cloneChildNodes(source ? source->nodeInstance() : nullptr,
                    target ? target->nodeInstance() : nullptr, withTouch, cloneOthers);
}

// Framework children copy themselves through `clone`, which is how the copying goes deeper. Plain
// children are copied only with `cloneOthers`, and without their own children.
void KXBase::cloneChildNodes(pl::Node* from, pl::Node* to, bool withTouch, bool cloneOthers) {
    if (!from || !to) {
        return;
    }
    for (pl::Node* child : from->getChildren()) {
        pl::Node* copy = nullptr;
        if (KXBase* base = convertToKXBase(child)) {
            KXBase* framework = base->clone(withTouch, cloneOthers);
            copy = framework ? framework->nodeInstance() : nullptr;
        } else if (cloneOthers) {
            copy = clonePlainNode(child);
        }
        // A child that could not be copied, such as a plain node of an unsupported kind, is left
        // out and the rest go on.
        if (copy) {
            to->addChild(copy, child->getLocalZOrder(), child->getTag());
        }
    }
}

// --- Following

void KXBase::followNode(pl::Node* node, const pl::Vec2& offset, bool scale, bool rotation) {
    // Passing the node already followed only updates the options below, without a new schedule.
    // Passing null ends the following.
    if (node != followingNode) {
        endFollow();
        if (node) {
            // The node is retained so that `followStep` can still use it after its owner lets go;
            // `endFollow` gives the reference back.
            node->retain();
            followingNode = node;
            // The lambda holds a bare `this`, so the schedule has to end before this object is
            // destroyed.
            scheduler()->schedule([this](float) { followStep(); }, this, 0, false, kFollowKey);
        }
    }
    followOffset = offset;
    followScale = scale;
    followRotation = rotation;
}

void KXBase::endFollow() {
    // Calling this while nothing is followed does nothing, so the retained reference is released
    // once only.
    if (followingNode) {
        scheduler()->unschedule(kFollowKey, this);
        pl::releaseAndClear(followingNode);
    }
}

void KXBase::followStep() {
    pl::Node* node = nodeInstance();
    pl::Node* followed = followingNode;
    if (!node || !followed) {
        return;
    }
    // A count of 1 on a node that is not running means that only the reference taken in
    // `followNode` keeps it alive. Ending the follow lets it be freed, and the return matters
    // because `followed` may be gone after that.
    if (!followed->isRunning() && followed->getReferenceCount() == 1) {
        endFollow();
        return;
    }
    // While either node is not running, the follow just waits and goes on once both run again.
    if (!node->isRunning() || !followed->isRunning()) {
        return;
    }
    pl::Vec2 position = toParentSpace(worldPositionOf(followed), worldPositionOf(followed));
    // The offset is added after the conversion, so it is measured in the space of this node's
    // parent and not in world units.
    position += followOffset;
    // Position, scale and rotation are written only when they differ, so a step with no change
    // leaves the node untouched.
    if (position != node->getPosition()) {
        node->setPosition(position);
    }
    if (followScale) {
        pl::Vec2 scale = getScaleFromNode(followed);
        if (scale.x != node->getScaleX() || scale.y != node->getScaleY()) {
            node->setScale(scale.x, scale.y);
        }
    }
    if (followRotation) {
        pl::Vec2 rotation = getRotationFromNodeXY(followed);
        if (rotation.x != node->getRotationSkewX()) {
            node->setRotationSkewX(rotation.x);
        }
        if (rotation.y != node->getRotationSkewY()) {
            node->setRotationSkewY(rotation.y);
        }
    }
}

// --- Spaces

pl::Vec2 KXBase::getPositionWorld() const {
    pl::Node* node = nodeInstance();
    return node ? worldPositionOf(node) : pl::Vec2::ZERO;
}

void KXBase::setPositionWorld(const pl::Vec2& point) {
    pl::Node* node = nodeInstance();
    // Without a parent there is no space to convert into, so the call does nothing.
    if (node && node->getParent()) {
        node->setPosition(node->getParent()->convertToNodeSpace(point));
    }
}

pl::Vec2 KXBase::getPositionInNode(pl::Node* node) const {
    pl::Vec2 world = getPositionWorld();
    // A null `node` stands for world space.
    return node ? node->convertToNodeSpace(world) : world;
}

void KXBase::setPositionFromNode(pl::Node* other) {
    // An `other` without a parent is ignored, although `getPositionFromNode` accepts one and takes
    // its position as a world position.
    if (other && other->getParent()) {
        setPositionWorld(worldPositionOf(other));
    }
}

pl::Vec2 KXBase::getPositionFromNode(pl::Node* other) const {
    if (!other) {
        return pl::Vec2::ZERO;
    }
    pl::Vec2 world = worldPositionOf(other);
    return toParentSpace(world, world);
}

pl::Vec2 KXBase::getScaleInNode(pl::Node* node) const {
    // The scale this node would need as a child of `node` to keep its present size on screen: a
    // world scale of 3 here and 2 there gives 1.5.
    return divideScales(KXUtils::getNodeToWorldScale(nodeInstance()),
                        KXUtils::getNodeToWorldScale(node));
}

pl::Vec2 KXBase::getScaleFromNode(pl::Node* other) const {
    pl::Node* node = nodeInstance();
    // The reverse case: the scale this node needs under its own parent to match `other`. That is
    // why the divisor is the parent's world scale and not the node's own.
    return divideScales(KXUtils::getNodeToWorldScale(other),
                        KXUtils::getNodeToWorldScale(node ? node->getParent() : nullptr));
}

float KXBase::getRotationInNode(pl::Node* node) const {
    // The single-angle versions return the x axis; use the XY versions when the two axes may
    // differ.
    return getRotationInNodeXY(node).x;
}

float KXBase::getRotationFromNode(pl::Node* other) const {
    return getRotationFromNodeXY(other).x;
}

pl::Vec2 KXBase::getRotationInNodeXY(pl::Node* node) const {
    // World rotations are subtracted axis by axis: 90 degrees here and 30 at `node` gives 60.
    return KXUtils::getNodeToWorldRotationXY(nodeInstance()) -
           KXUtils::getNodeToWorldRotationXY(node);
}

pl::Vec2 KXBase::getRotationFromNodeXY(pl::Node* other) const {
    pl::Node* node = nodeInstance();
    // As with the scale, the parent's rotation is taken off, so the result can be set directly on
    // this node, as `followStep` does.
    return KXUtils::getNodeToWorldRotationXY(other) -
           KXUtils::getNodeToWorldRotationXY(node ? node->getParent() : nullptr);
}
