/*
 * Edits the items of a scroll list while it is in use and keeps its backgrounds in place. An
 * insertion or removal changes the item array at once, retags the later nodes and slides them
 * along the axis, then leaves the content length and the caller's callback to a one-shot timer.
 * Until that timer fires, an inserted node is held by an extra reference in pendingInsertions,
 * which either finishInsertion or releasePendingInsertions gives back. Node tags double as item
 * indices, so each shift rewrites them. A locked layout background is repositioned from update
 * whenever the list's transform changes.
 */
#include "framework/widgets/KXScrollLayer.h"

#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/engine/Actions.h"

#include <algorithm>

namespace {

// The layout background kept centred by `lockLayerJsonBackground`.
const int kLayoutBackgroundTag = 32020;
const int kBackgroundZ = -1000;

} // namespace

// --- Items

KXScrollItem* KXScrollLayer::getItem(int index) const {
    // The sign is tested before the cast, since a negative index turned into std::size_t would
    // become a huge one. Callers can therefore pass a failed lookup's -1 straight in and get null.
    return index < 0 ? nullptr : items.at(std::size_t(index));
}

int KXScrollLayer::getItemIndex(pl::Node* node) const {
    if (!node) {
        return -1;
    }
    // The tag is a hint that saves the search: it counts only if the item at that index really
    // owns this node. A foreign node with tag 2 fails the check and falls through to the scan.
    KXScrollItem* tagged = getItem(node->getTag());
    if (tagged && tagged->getContentNode() == node) {
        return node->getTag();
    }
    for (int i = 0; i < getItemCount(); ++i) {
        if (items.at(std::size_t(i))->getContentNode() == node) {
            return i;
        }
    }
    return -1;
}

KXScrollItem* KXScrollLayer::getItem(pl::Node* node) const {
    return getItem(getItemIndex(node));
}

void KXScrollLayer::setSpriteItemSelectedSuffix(const char* separator, const char* suffix) {
    itemSelectedSeparator = separator;
    // A std::string cannot be assigned from a null pointer, so null becomes the empty suffix.
    itemSelectedSuffix = suffix ? suffix : "";
}

void KXScrollLayer::setSelectedItem(int index) {
    // Deselecting comes before selecting, so choosing the current item again leaves it selected.
    // An index without an item, such as -1, only clears the old mark, but is still stored and
    // becomes the previous selection next time.
    preSelectedItem = selectedItem;
    if (KXScrollItem* previous = getItem(preSelectedItem)) {
        previous->getContentBase()->setIsSelected(false);
    }
    selectedItem = index;
    if (KXScrollItem* item = getItem(index)) {
        item->getContentBase()->setIsSelected(true);
    }
}

std::string KXScrollLayer::nextTimerKey(const char* text) {
    // The counter goes up before use, so insertions pending at the same time get different keys
    // and finishInsertion can tell them apart.
    return KXUtils::stringAddInt(text, ++s_scheduleNo, 1);
}

// Where the new item `index` lands, in the list's space. A first item: half its scaled size in
// from the origin. A later one: past the slots before it (gaps not counted), then at the middle
// of its slot, or, when it is the last, with its far half against the slot's end. Across the
// axis the node keeps its own coordinate.
pl::Vec2 KXScrollLayer::insertionTarget(int index, KXScrollItem* item) const {
    pl::Size half = item->getContentBase()->getContentScaleSize() * 0.5f;
    // The y part is negative because vertical content grows downwards from the top edge.
    pl::Vec2 offset(half.width, -half.height);
    if (index > 0) {
        offset = pl::Vec2::ZERO;
        for (int i = 0; i < index; ++i) {
            const KXScrollItem* before = items.at(std::size_t(i));
            offset += pl::Vec2(before->getSlotWidth(), -before->getSlotHeight());
        }
        pl::Vec2 slot(item->getSlotWidth(), -item->getSlotHeight());
        // The count already includes the new item, so this must run after it was put into the
        // array. With two slots of 100 before it, a slot of 100 and a half width of 40, the last
        // item lands at 200 + 100 - 40 = 260, one with a successor at 200 + 50 = 250.
        bool last = index == getItemCount() - 1;
        offset += last ? slot - pl::Vec2(half.width, -half.height) : slot * 0.5f;
    }
    pl::Node* node = item->getContentNode();
    if (isHScrollbox()) {
        // A list built from its sub nodes measures from its own edge, any other from the scroll
        // rectangle. The vertical branch below does the same with the top edge.
        float origin = builtFromSubNodes ? 0 : scrollRect.origin.x;
        return pl::Vec2(origin + offset.x, node->getPositionY());
    }
    float origin = builtFromSubNodes ? contentSize.height : scrollRect.getMaxY();
    return pl::Vec2(node->getPositionX(), origin + offset.y);
}

// Items `from` onwards take their index as tag and move `along` the axis (list space).
void KXScrollLayer::shiftLaterItems(int from, float along, float delay, float duration) {
    // A positive length means towards later items: right in a horizontal list, down (negative y)
    // in a vertical one.
    pl::Vec2 offset = isHScrollbox() ? pl::Vec2(along, 0) : pl::Vec2(0, -along);
    for (int i = from; i < getItemCount(); ++i) {
        KXBase* base = items.at(std::size_t(i))->getContentBase();
        pl::Node* node = base->nodeInstance();
        if (!node) {
            continue;
        }
        node->setTag(i);
        // The position is saved at the end of the sequence, because only then has the node reached
        // its new slot.
        node->runAction(
            pl::Sequence::create(pl::DelayTime::create(delay), pl::MoveBy::create(duration, offset),
                                 pl::CallFunc::create([base]() { base->saveCurrentPosition(); })));
    }
}

pl::Vec2 KXScrollLayer::insertItem(int index, KXScrollItem* item, float moveDuration,
                                   const ListCallback& done, float delay) {
    pl::Node* node = item ? item->getContentNode() : nullptr;
    if (!node) {
        pl::logPrint(pl::LOG_WARN, "KXUtils", "KXScrollLayer: insertItem without a node");
        return pl::Vec2::ZERO;
    }
    // A negative index inserts at the front and one past the end appends: in a list of 4 items, 9
    // becomes 4.
    int at = index < 0 ? 0 : std::min(index, getItemCount());
    items.insert(std::size_t(at), item);
    // The node may have no parent until the timer fires, so this reference keeps it alive. It is
    // balanced by one release, in finishInsertion or in releasePendingInsertions.
    node->retain();
    pl::Vec2 target = insertionTarget(at, item);
    node->setTag(at);
    // Starts behind the new item, whose own node is not animated but placed by finishInsertion
    // once the gap is open.
    shiftLaterItems(at + 1, slotLength(item) + itemSpace, delay, moveDuration);
    std::string key = nextTimerKey("scrollInsertItemKey");
    pendingInsertions.push_back({node, target, done, key});
    scheduleOnce([this, key](float) { finishInsertion(key); }, delay + moveDuration, key);
    return target;
}

pl::Vec2 KXScrollLayer::addItem(KXScrollItem* item, float moveDuration, const ListCallback& done,
                                float delay) {
    return insertItem(getItemCount(), item, moveDuration, done, delay);
}

void KXScrollLayer::finishInsertion(const std::string& key) {
    auto found = std::find_if(pendingInsertions.begin(), pendingInsertions.end(),
                              [&key](const PendingInsertion& p) { return p.key == key; });
    if (found == pendingInsertions.end()) {
        return;
    }
    // The record is copied and erased before the callback runs, since the callback may insert
    // again and so change the vector.
    PendingInsertion insertion = *found;
    pendingInsertions.erase(found);
    pl::Node* node = insertion.node;
    // An item removed meanwhile does not come back.
    if (getItemIndex(node) >= 0) {
        if (node->getParent() != this) {
            // A node can have only one parent, so it is detached first, without cleanup so that
            // its actions and timers survive the change.
            if (node->getParent()) {
                node->removeFromParentAndCleanup(false);
            }
            addChild(node);
        }
        // Only the axis coordinate comes from the stored target; the other is read now, so a
        // change made during the wait is kept.
        node->setPosition(isHScrollbox() ? pl::Vec2(insertion.target.x, node->getPositionY())
                                         : pl::Vec2(node->getPositionX(), insertion.target.y));
        if (KXBase* base = KXBase::convertToKXBase(node)) {
            base->saveCurrentPosition();
        }
    }
    // Comes after the last use of the node: if the item was removed meanwhile, this may be the
    // last reference. The refresh and the callback below still run in that case.
    node->release();
    refreshScrollContent();
    if (insertion.done) {
        insertion.done(this);
    }
}

void KXScrollLayer::releasePendingInsertions() {
    std::vector<PendingInsertion> dropped;
    // Swapping empties the member first, so nothing reached through the releases can find a record
    // whose node is already given back. The callbacks of dropped insertions are not run.
    dropped.swap(pendingInsertions);
    for (PendingInsertion& insertion : dropped) {
        unschedule(insertion.key);
        insertion.node->release();
    }
}

void KXScrollLayer::removeItem(int index, float duration, bool removeNode,
                               const ListCallback& done) {
    KXScrollItem* item = getItem(index);
    if (!item) {
        return;
    }
    // Read before the erase, after which the item may no longer be held by the list.
    float slot = slotLength(item) + itemSpace;
    if (removeNode && item->getContentNode()) {
        item->getContentNode()->removeFromParent();
    }
    items.erase(std::size_t(index));
    // After the erase the first later item sits at the removed index. Removing item 2 of 5 with a
    // slot of 100 and a gap of 10 retags old items 3 and 4 as 2 and 3 and moves them back by 110.
    shiftLaterItems(index, -slot, 0, duration);
    scheduleOnce(
        [this, done](float) {
            refreshScrollContent();
            if (done) {
                done(this);
            }
        },
        duration, nextTimerKey("scrollRemoveItemKey"));
}

void KXScrollLayer::removeItem(KXScrollItem* item, float duration, bool removeNode,
                               const ListCallback& done) {
    auto found = std::find(items.begin(), items.end(), item);
    // An item that is not in the list gives -1, for which the index version does nothing.
    int index = found == items.end() ? -1 : int(found - items.begin());
    removeItem(index, duration, removeNode, done);
}

void KXScrollLayer::removeItem(pl::Node* node, float duration, bool removeNode,
                               const ListCallback& done) {
    removeItem(getItemIndex(node), duration, removeNode, done);
}

// --- Background

void KXScrollLayer::setBackground(KXBase* base, float x, float y) {
    pl::Node* node = base ? base->nodeInstance() : nullptr;
    if (base && !node) {
        return;
    }
    if (base == background) {
        node->setPosition(x, y);
        return;
    }
    if (background && background->nodeInstance()) {
        background->nodeInstance()->removeFromParentAndCleanup(true);
    }
    background = base;
    if (node) {
        if (node->getParent()) {
            // Leaving the old parent could destroy the node, so it is retained across the move.
            // The autorelease drops that reference later, when addChild has already made the list
            // its parent.
            node->retain();
            node->removeFromParentAndCleanup(false);
            node->autorelease();
        }
        node->setPosition(x, y);
        addChild(node, kBackgroundZ);
    }
}

void KXScrollLayer::lockLayerJsonBackground() {
    if (hasProtectedNode()) {
        backgroundLocked = true;
        scheduleUpdate();
    }
}

void KXScrollLayer::update(float dt) {
    KXLayer::update(dt);
    if (!backgroundLocked || !hasProtectedNode()) {
        return;
    }
    const pl::Mat4& now = getNodeToParentTransform();
    // The flag forces the first placement; after that, work is done only in frames where the
    // list's transform has changed.
    if (backgroundPlaced && now == lastBackgroundTransform) {
        return;
    }
    lastBackgroundTransform = now;
    backgroundPlaced = true;
    placeLayoutBackground();
}

void KXScrollLayer::placeLayoutBackground() {
    pl::Vec2 centre(scrollRect.getMidX(), scrollRect.getMidY());
    // The scroll rectangle is in the parent's space and the result is needed in the list's, so the
    // centre goes through world space. For an unscaled list whose origin sits at x = -200, a
    // centre at 480 becomes 680, which cancels the scroll.
    pl::Vec2 world = parent ? parent->convertToWorldSpace(centre) : centre;
    pl::Vec2 inList = convertToNodeSpace(world);
    for (pl::Node* child : getProtectedNode()->getChildren()) {
        if (child->getTag() == kLayoutBackgroundTag) {
            child->setPosition(inList);
        }
    }
}
