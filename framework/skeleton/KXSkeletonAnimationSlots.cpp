/*
 * Answers questions about slots and bones, fades slots over time and makes other nodes follow
 * bones. The name overloads of the getters and fades look up a pointer, possibly null, and leave
 * the logic and the null handling to the pointer overloads. Fades wait in slotFades until
 * updateSlotFades moves them on; bindings wait in boundNodes until updateBoundNodes places the
 * nodes. That last step reads the bones' world transforms as they stand, so the skeleton has to be
 * posed before it runs.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians with the constant the anchor formula has always used.
const double RADIANS_PER_DEGREE = 3.1415926 / 180;

// The fraction is dropped, not rounded: alpha 0.5 gives 127.5 and so 127. The range 0 to 1 maps to
// 0 to 255.
std::uint8_t alphaToOpacity(float alpha) {
    return std::uint8_t(int(alpha * 255));
}

// The type is checked before the cast, so null and other kinds, such as meshes, both come out as
// null and callers need a single test.
const pl::RegionAttachment* asRegion(const pl::Attachment* attachment) {
    return attachment && attachment->getType() == pl::AttachmentType::Region
               ? static_cast<const pl::RegionAttachment*>(attachment)
               : nullptr;
}

// The summed rotation and multiplied scales of a node and all its ancestors.
void walkChain(const pl::Node* node, float& rotation, pl::Vec2& scale) {
    // Both outputs are reset here, so follow can pass variables it has not initialised. A null
    // node leaves 0 and (1, 1).
    rotation = 0;
    scale = pl::Vec2(1, 1);
    // The node itself counts too: rotation 30 and scale 2 under a parent with rotation 10 and
    // scale 3 give 40 and 6.
    for (; node; node = node->getParent()) {
        rotation += node->getRotation();
        scale = pl::Vec2(scale.x * node->getScaleX(), scale.y * node->getScaleY());
    }
}

} // namespace

// --- Slot geometry

pl::Vec2 KXSkeletonAnimation::getSlotAnchorPoint(const char* slotName) const {
    return getSlotAnchorPoint(slotName ? findSlot(slotName) : nullptr);
}

// Finds the point of the region's picture that lies on the bone, as a fraction of its scaled size.
// Seen from the region's centre the bone is at (-x, -y); turning that back by the region's
// rotation and dividing by the spans gives the fraction, and 0.5 moves the origin from centre to
// corner. Unrotated, with x 20 and a span of 100, the result is -0.2 + 0.5 = 0.3.
pl::Vec2 KXSkeletonAnimation::getSlotAnchorPoint(const pl::Slot* slot) const {
    const pl::RegionAttachment* region = slot ? asRegion(slot->getAttachment()) : nullptr;
    float spanX = region ? region->width * region->scaleX : 0;
    float spanY = region ? region->height * region->scaleY : 0;
    // Covers a missing slot, a slot without a region and a region of no extent, which would
    // otherwise divide by zero; the centre is the answer for all three.
    if (spanX == 0 || spanY == 0) {
        return pl::Vec2(0.5f, 0.5f);
    }
    auto radians = float(double(region->rotation) * RADIANS_PER_DEGREE);
    float c = std::cos(radians), s = std::sin(radians);
    return pl::Vec2((-region->x * c - region->y * s) / spanX + 0.5f,
                    (region->x * s - region->y * c) / spanY + 0.5f);
}

// On false the four outputs keep what the caller had in them. The size is the region's unscaled
// one, or a default Size when the slot shows no region, and the rotation is the bone's own field,
// not the world rotation that follow uses.
bool KXSkeletonAnimation::getSlotInfo(const char* slotName, pl::Vec2& anchor, pl::Vec2& position,
                                      pl::Size& size, float& rotation) const {
    const pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot) {
        return false;
    }
    const pl::RegionAttachment* region = asRegion(slot->getAttachment());
    anchor = getSlotAnchorPoint(slot);
    position = getPosition() + getSlotPosition(slot);
    size = region ? pl::Size(region->width, region->height) : pl::Size();
    rotation = slot->getBone().rotation;
    return true;
}

pl::Vec2 KXSkeletonAnimation::getSlotPosition(const char* slotName) const {
    return getSlotPosition(slotName ? findSlot(slotName) : nullptr);
}

pl::Vec2 KXSkeletonAnimation::getSlotPosition(const pl::Slot* slot) const {
    return slot ? getBonePosition(&slot->getBone()) : pl::Vec2::ZERO;
}

pl::Vec2 KXSkeletonAnimation::getBonePosition(const char* boneName) const {
    return getBonePosition(boneName ? findBone(boneName) : nullptr);
}

// follow sums the same two terms, bone and root, so a change here needs the same change there to
// keep bound nodes where this method reports the bone. A missing bone gives ZERO, which a caller
// cannot tell from a real position at the origin.
pl::Vec2 KXSkeletonAnimation::getBonePosition(const pl::Bone* bone) const {
    const pl::Bone* root = getSkeleton().getRootBone();
    if (!bone || !root) {
        return pl::Vec2::ZERO;
    }
    return root->getWorldPosition() + bone->getWorldPosition();
}

// An unknown slot yields this node's origin in world space, because ZERO is converted like any
// other point.
pl::Vec2 KXSkeletonAnimation::getSlotWorldPosition(const char* slotName) const {
    return convertToWorldSpace(getSlotPosition(slotName));
}

pl::Vec2 KXSkeletonAnimation::getSlotWorldPosition(const pl::Slot* slot) const {
    return convertToWorldSpace(getSlotPosition(slot));
}

pl::Vec2 KXSkeletonAnimation::getBoneWorldPosition(const char* boneName) const {
    return convertToWorldSpace(getBonePosition(boneName));
}

pl::Vec2 KXSkeletonAnimation::getBoneWorldPosition(const pl::Bone* bone) const {
    return convertToWorldSpace(getBonePosition(bone));
}

// --- Slot opacity and fades

void KXSkeletonAnimation::setSlotOpacity(const char* slotName, std::uint8_t opacity) {
    setSlotOpacity(slotName ? findSlot(slotName) : nullptr, opacity);
}

// A running fade is not stopped: it goes on from the new alpha at its old speed. A fade from 1 to
// 0 over 2 seconds, set to 51 (alpha 0.2) on the way, ends 0.4 seconds later.
void KXSkeletonAnimation::setSlotOpacity(pl::Slot* slot, std::uint8_t opacity) {
    if (slot) {
        slot->color.a = opacity / 255.f;
    }
}

std::uint8_t KXSkeletonAnimation::getSlotOpacity(const char* slotName) const {
    return getSlotOpacity(slotName ? findSlot(slotName) : nullptr);
}

std::uint8_t KXSkeletonAnimation::getSlotOpacity(const pl::Slot* slot) const {
    return slot ? alphaToOpacity(slot->color.a) : 255;
}

void KXSkeletonAnimation::slotFadeTo(const char* slotName, float duration, std::uint8_t opacity) {
    slotFadeTo(slotName ? findSlot(slotName) : nullptr, duration, opacity);
}

// A duration of zero or less is refused, which also keeps the division below defined. The slot's
// alpha is then unchanged, so an immediate change needs setSlotOpacity.
void KXSkeletonAnimation::slotFadeTo(pl::Slot* slot, float duration, std::uint8_t opacity) {
    if (!slot || duration <= 0 || opacity == alphaToOpacity(slot->color.a)) {
        return;
    }
    // Keeps one fade per slot. Two entries would both add their step in each update, and
    // stopSlotFadeTo removes just the first match.
    stopSlotFadeTo(slot);
    float target = opacity / 255.f;
    // Speed is signed alpha per unit of time: 1 to 0 over 2 seconds is -0.5. updateSlotFades reads
    // the direction from the sign.
    slotFades.push_back({slot, (target - slot->color.a) / duration, target});
}

void KXSkeletonAnimation::slotFadeIn(const char* slotName, float duration) {
    slotFadeTo(slotName, duration, 255);
}

void KXSkeletonAnimation::slotFadeIn(pl::Slot* slot, float duration) {
    slotFadeTo(slot, duration, 255);
}

void KXSkeletonAnimation::slotFadeOut(const char* slotName, float duration) {
    slotFadeTo(slotName, duration, 0);
}

void KXSkeletonAnimation::slotFadeOut(pl::Slot* slot, float duration) {
    slotFadeTo(slot, duration, 0);
}

void KXSkeletonAnimation::stopSlotFadeTo(const char* slotName) {
    stopSlotFadeTo(slotName ? findSlot(slotName) : nullptr);
}

// The slot stays at the alpha the fade has reached. Null matches nothing, since slotFadeTo queues
// no null slot.
void KXSkeletonAnimation::stopSlotFadeTo(const pl::Slot* slot) {
    auto it = std::find_if(slotFades.begin(), slotFades.end(),
                           [slot](const SlotFade& fade) { return fade.slot == slot; });
    if (it != slotFades.end()) {
        slotFades.erase(it);
    }
}

void KXSkeletonAnimation::clearSlotFadeTo() {
    slotFades.clear();
}

void KXSkeletonAnimation::updateSlotFades(float dt) {
    if (dt <= 0) {
        return;
    }
    for (SlotFade& fade : slotFades) {
        float alpha = fade.slot->color.a + fade.speed * dt;
        // The target counts as reached from the side the speed points to. Alpha 0.05 at speed -0.5
        // with dt 0.2 gives -0.05, beyond target 0, so exactly 0 is stored.
        bool finished =
            (fade.speed > 0 && alpha >= fade.target) || (fade.speed < 0 && alpha <= fade.target);
        fade.slot->color.a = finished ? fade.target : alpha;
        if (finished) {
            // A null slot marks the entry for the removal after the loop; erasing here would
            // invalidate the loop's iterators.
            fade.slot = nullptr;
        }
    }
    slotFades.erase(std::remove_if(slotFades.begin(), slotFades.end(),
                                   [](const SlotFade& fade) { return !fade.slot; }),
                    slotFades.end());
}

// --- Bound nodes

const pl::Attachment* KXSkeletonAnimation::chooseAttachment(const pl::Slot& slot,
                                                            const char* attachmentName) const {
    // The named attachment comes first, then the one the slot shows, then the one of the setup
    // pose. A name that is not found falls through to the other two instead of failing.
    int index = slot.getData().index;
    const pl::Attachment* named =
        attachmentName ? getSkeleton().getAttachment(index, attachmentName) : nullptr;
    if (named) {
        return named;
    }
    if (slot.getAttachment()) {
        return slot.getAttachment();
    }
    const std::string& setup = slot.getData().attachmentName;
    return setup.empty() ? nullptr : getSkeleton().getAttachment(index, setup);
}

const pl::Attachment* KXSkeletonAnimation::chooseAttachment(const char* slotName,
                                                            const char* attachmentName) const {
    const pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    return slot ? chooseAttachment(*slot, attachmentName) : nullptr;
}

// Each binding holds one retain on its node, paid back in removeBindNode. A node bound twice has
// two entries, and the later one has the last word in updateBoundNodes.
bool KXSkeletonAnimation::addBinding(pl::Node* node, pl::Bone* bone, const pl::Vec2& offset,
                                     bool followRotation, float rotationOffset, bool followScale,
                                     float scale, const pl::RegionAttachment* attachment) {
    if (!node || !bone) {
        return false;
    }
    pl::Bone* root = findBone("root");
    node->retain();
    boundNodes.push_back({node, root ? root : getSkeleton().getRootBone(), bone, offset,
                          followRotation, rotationOffset, followScale, scale, attachment});
    return true;
}

bool KXSkeletonAnimation::bindNodeToBone(pl::Node* node, const char* boneName,
                                         const pl::Vec2& offset, bool followRotation,
                                         float rotationOffset, bool followScale, float scale) {
    return bindNodeToBone(node, boneName ? findBone(boneName) : nullptr, offset, followRotation,
                          rotationOffset, followScale, scale);
}

bool KXSkeletonAnimation::bindNodeToBone(pl::Node* node, pl::Bone* bone, const pl::Vec2& offset,
                                         bool followRotation, float rotationOffset,
                                         bool followScale, float scale) {
    return addBinding(node, bone, offset, followRotation, rotationOffset, followScale, scale,
                      nullptr);
}

// The region is chosen once, at binding time. If the slot later shows something else the node
// keeps following this region, unless disposeSlotTexture redirects the binding.
bool KXSkeletonAnimation::bindNodeToSlotAttachment(pl::Node* node, const char* slotName,
                                                   const char* attachmentName, bool followRotation,
                                                   bool followScale, const pl::Vec2& offset,
                                                   float rotationOffset, float scale) {
    pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    const pl::RegionAttachment* region = asRegion(chooseAttachment(slotName, attachmentName));
    if (!slot || !region) {
        return false;
    }
    return addBinding(node, &slot->getBone(), offset, followRotation, rotationOffset, followScale,
                      scale, region);
}

bool KXSkeletonAnimation::bindNodeToSlotAttachment(pl::Node* node, const char* slotName,
                                                   bool followRotation, bool followScale,
                                                   const pl::Vec2& offset, float rotationOffset,
                                                   float scale) {
    return bindNodeToSlotAttachment(node, slotName, nullptr, followRotation, followScale, offset,
                                    rotationOffset, scale);
}

void KXSkeletonAnimation::removeBindNode(pl::Node* node) {
    auto it = std::find_if(boundNodes.begin(), boundNodes.end(),
                           [node](const BoundNode& bound) { return bound.node == node; });
    if (it != boundNodes.end()) {
        // The pointer is copied because erase invalidates the iterator, and released last because
        // that may destroy the node; by then the list no longer mentions it.
        pl::Node* released = it->node;
        boundNodes.erase(it);
        released->release();
    }
}

void KXSkeletonAnimation::updateBoundNodes() {
    // Shared by the whole loop, so this node's ancestors are walked at most once per update, and
    // only if some binding follows rotation or scale. Nodes without a parent are skipped, as
    // follow converts into the parent's space.
    Chain chain;
    for (const BoundNode& bound : boundNodes) {
        if (bound.node->getParent()) {
            follow(bound, chain);
        }
    }
}

void KXSkeletonAnimation::follow(const BoundNode& bound, Chain& chain) {
    const pl::Bone& bone = *bound.bone;
    const pl::Bone& root = *bound.root;
    const pl::RegionAttachment* attachment = bound.attachment;
    pl::Vec2 point = attachment ? bone.localToWorld(pl::Vec2(attachment->x, attachment->y))
                                : bone.getWorldPosition();
    point = point + root.getWorldPosition() + bound.offset;
    pl::Node* parent = bound.node->getParent();
    // Going through world space lets the bound node hang anywhere in the scene, not just below
    // this node.
    bound.node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(point)));
    if (!bound.followRotation && !bound.followScale) {
        return;
    }
    if (!chain.known) {
        walkChain(this, chain.rotation, chain.scale);
        chain.known = true;
    }
    float parentRotation;
    pl::Vec2 parentScale;
    walkChain(parent, parentRotation, parentScale);
    if (bound.followRotation) {
        // Bone, root and attachment angles enter negated. Adding this node's chain and taking away
        // the parent's leaves the node's local angle: bone 30, attachment 10, chain 15 and parent
        // 5, with root and offset 0, give -40 + 15 - 5 = -30.
        float rotation = -bone.getWorldRotationX() - root.getWorldRotationX() +
                         bound.rotationOffset - (attachment ? attachment->rotation : 0);
        bound.node->setRotation(rotation + chain.rotation - parentRotation);
    }
    // A parent scaled to zero on either axis would divide by zero, so the node keeps its earlier
    // scale.
    if (bound.followScale && parentScale.x != 0 && parentScale.y != 0) {
        float sx =
            bone.getWorldScaleX() * root.getWorldScaleX() * (attachment ? attachment->scaleX : 1);
        float sy =
            bone.getWorldScaleY() * root.getWorldScaleY() * (attachment ? attachment->scaleY : 1);
        // Dividing by the parent's scale cancels what the parent will apply again: bone 2, chain 3
        // and parent 1.5, other factors 1, give 4, which the parent turns into 6, the same as 2 *
        // 3.
        bound.node->setScale(sx * chain.scale.x / parentScale.x * bound.scaleFactor,
                             sy * chain.scale.y / parentScale.y * bound.scaleFactor);
    }
}
