/*
 * Keeps a column of items stacked from the top of the scroll rectangle. Taking an item out or
 * putting one in changes the list first, then lays the items out again through refreshCoordinate,
 * and last schedules the new content length and the callback for when the moves end.
 */
#include "core/components/VScrollLayer.h"

#include "core/helpers/HVUtils.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Actions.h"

#include <algorithm>

namespace {

const float MOVE_SECONDS = 0.3f;
const float FADE_OUT_SECONDS = 0.15f;

} // namespace

VScrollLayer* VScrollLayer::create() {
    return pl::create<VScrollLayer>();
}

bool VScrollLayer::init() {
    return KXVScrollLayer::init();
}

void VScrollLayer::refreshCoordinate(bool animated, int index) {
    float y = getScrollRect().getMaxY();
    const KXRefList<KXScrollItem>& items = getItems();
    for (int i = 0; i < int(items.size()); ++i) {
        KXBase* base = items.at(std::size_t(i))->getContentBase();
        pl::Node* node = base->nodeInstance();
        if (!node) {
            continue;
        }
        node->stopAllActions();
        node->setVisible(true);
        pl::Vec2 place(node->getPositionX(), y);
        // The item at this index is put in place before its move action starts, so it fades in
        // there instead of sliding from its old spot; -1 matches no item.
        if (i == index) {
            node->setPosition(place);
        }
        if (animated) {
            node->runAction(pl::Sequence::create(
                pl::Spawn::create(pl::FadeTo::create(MOVE_SECONDS, 255),
                                  pl::MoveTo::create(MOVE_SECONDS, place)),
                pl::CallFunc::create([base] { base->setEnabled(true, true); })));
        } else {
            node->setOpacity(255);
            node->setPosition(place);
            base->setEnabled(true, true);
        }
        node->setTag(i);
        base->setSavedPosition(place);
        // With the rectangle's top at 500, a gap of 10 and two items 100 and 80 high at scale 1,
        // the places run 500, 390, and 300 for a third item.
        y -= node->getContentSize().height * node->getScaleY() + getItemSpace();
    }
}

void VScrollLayer::removeItem(KXScrollItem* item, bool animated, bool remove,
                              const ListCallback& callback) {
    pl::Node* node = item ? item->getContentNode() : nullptr;
    if (!node) {
        return;
    }
    node->stopAllActions();
    item->getContentBase()->setEnabled(false, true);
    node->runAction(
        pl::Sequence::create(pl::FadeTo::create(FADE_OUT_SECONDS, 0), pl::Hide::create()));
    if (!remove) {
        return;
    }
    // Taken from the list before the new layout, which would otherwise stop the fade just started
    // and make the item visible again.
    auto found = std::find(getItems().begin(), getItems().end(), item);
    if (found != getItems().end()) {
        getItems().erase(std::size_t(found - getItems().begin()));
    }
    refreshCoordinate(animated, -1);
    refreshContentLater(callback);
}

void VScrollLayer::insertItem(int index, KXScrollItem* item, const ListCallback& callback) {
    pl::Node* node = item ? item->getContentNode() : nullptr;
    if (!node) {
        return;
    }
    int at = std::clamp(index, 0, getItemCount());
    int present = getItemIndex(node);
    // An item hidden without removal is still in the list; adding it again would give it two
    // slots, so its present index wins over the one asked for.
    if (present < 0) {
        getItems().insert(std::size_t(at), item);
    } else {
        at = present;
    }
    HVUtils::reorderNodeToOtherParent(node, this, -1);
    refreshCoordinate(true, at);
    refreshContentLater(callback);
}

void VScrollLayer::refreshContentLater(const ListCallback& callback) {
    // The counter gives each call a key of its own, so a refresh still waiting does not share its
    // timer with the next one.
    scheduleOnce(
        [this, callback](float) {
            refreshScrollContent();
            if (callback) {
                callback(this);
            }
        },
        MOVE_SECONDS, KXUtils::stringAddInt("vscrollRefreshContent", ++s_scheduleNo, 1));
}
