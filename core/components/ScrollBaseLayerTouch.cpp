/*
 * Turns touches on the item icons into scrolling, taps or drags. A touch is first accepted or
 * refused, its moves may then create a drag node and carry it along, and its end either closes the
 * drag or counts as a click. The drag node hangs on the icon as its user ref, and that ref is how
 * the other steps know a drag is under way. The item column's scroll is paused when the node is
 * created and has to be resumed when the drag is over. Hooks such as onItemTouchAble and
 * onItemTouchEnded replace the default step, while others are told after it.
 */
#include "core/components/Model.h"
#include "core/components/ScrollBaseLayer.h"
#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Actions.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Touch.h"

namespace {

const float DRAG_NODE_APPEAR_SECONDS = 0.15f;
const float DRAG_NODE_START_SCALE = 0.01f;
// A sideways drag out of the menu: along over across beats 20 / 50, more than 10 along.
const float DRAG_OUT_ALONG = 20;
const float DRAG_OUT_ACROSS = 50;
const float DRAG_OUT_DISTANCE = 10;

KXSprite* asIcon(pl::Node* node) {
    return dynamic_cast<KXSprite*>(node);
}

// Null for a null icon, for one without a user ref, and for a ref that isn't a node.
pl::Node* dragNodeOf(KXSprite* icon) {
    return icon ? dynamic_cast<pl::Node*>(icon->getUserRef()) : nullptr;
}

// The row's skin, and its animation looping on track 0 when it names one.
void dress(KXSkeletonAnimation* skeleton, const ScrollItemsConfig& row) {
    if (!row.skin.empty()) {
        skeleton->setSkin(row.skin);
    }
    // Names of one or two characters start nothing, just like an empty one.
    if (row.animation.size() > 2) {
        skeleton->playAnimation(row.animation.c_str(), true, 0);
    }
}

// The row's nodeKind picks the sort of node: 0 is a sprite and 1 a skeleton, both from dragFile,
// and any other value is a Model built from modelKey. A failed creation comes back as null.
pl::Node* makeDragNode(const ScrollItemsConfig& row) {
    if (row.nodeKind == 0) {
        return KXSprite::create(row.dragFile.c_str(), true);
    }
    if (row.nodeKind == 1) {
        KXSkeletonAnimation* skeleton =
            KXSkeletonAnimation::createWithFile(row.dragFile.c_str(), 1.0f);
        if (skeleton) {
            dress(skeleton, row);
        }
        return skeleton;
    }
    Model* model = Model::create(nullptr, row.modelKey, true);
    if (model) {
        dress(model->skeleton, row);
    }
    return model;
}

} // namespace

// --- Touch

bool ScrollBaseLayer::isDraggedOutOfMenu(const KXTouchEvent* event) const {
    return direction == eDirectionLeft
               ? event->isDragOutRight(DRAG_OUT_ALONG, DRAG_OUT_ACROSS, DRAG_OUT_DISTANCE)
               : event->isDragOutLeft(DRAG_OUT_ALONG, DRAG_OUT_ACROSS, DRAG_OUT_DISTANCE);
}

// Holds off the auto-hide for the length of the touch; itemTouchEnd deals with it again. With a
// hook set, isItemTouchAble isn't called from here, so dragAllowed is not updated by this step.
bool ScrollBaseLayer::itemTouchAble(pl::Node* node, KXTouchEvent* event) {
    cancelAutoHide();
    return onItemTouchAble ? onItemTouchAble(node, event) : isItemTouchAble(node, event);
}

bool ScrollBaseLayer::isItemTouchAble(pl::Node* node, KXTouchEvent* event) {
    // The column is paused during a drag, so a second finger can't pick up another icon. Returning
    // here also leaves dragAllowed as the running drag set it.
    if (itemColumn->isScrollPaused()) {
        return false;
    }
    KXSprite* icon = asIcon(node);
    bool taken = icon && KXUtils::isVisibleInParent(icon) && event && event->touch &&
                 itemColumn->containsTouchLocation(event->touch) && !dragNodeOf(icon);
    KXBase* frame = node ? KXBase::convertToKXBase(node->getParent()) : nullptr;
    bool selectedStays =
        frame && frame->isSelected() && isClickCancelAble(node) && !dragSelectedAllowed;
    // A selected item that a click can take off may not be dragged unless dragSelectedAllowed is
    // set. Its touch can still be accepted, so a tap deselects it.
    dragAllowed = numberOf(node) > 0 && !selectedStays;
    return taken;
}

bool ScrollBaseLayer::itemWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    return onItemWillMoveTo ? onItemWillMoveTo(node, event) : doItemWillMoveTo(node, event);
}

// The icon itself never moves: a drag out of the menu makes the drag node, which follows.
bool ScrollBaseLayer::doItemWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    KXSprite* icon = asIcon(node);
    if (!dragAllowed || !icon || !event) {
        return false;
    }
    bool draggedOut = isDraggedOutOfMenu(event);
    // Dragging a locked item out works like a tap and opens its dialog; the touch is then
    // cancelled so that it doesn't carry on as a drag.
    if (stateOf(icon) != eItemStateFree) {
        if (draggedOut) {
            clickedItem(icon, event);
            icon->cancelThisTouch(event->touch);
        }
        return false;
    }
    if (pl::Node* dragNode = dragNodeOf(icon)) {
        pl::Node* space = dragNode->getParent();
        // Both ends of the finger's last step are converted to the parent's space and subtracted,
        // so the parent's scale is allowed for: at scale 2, a move of 10 shifts the node by 5.
        // Moving by steps also keeps the offset the node started with.
        pl::Vec2 world = event->touch ? event->touch->getLocation() : pl::Vec2::ZERO;
        pl::Vec2 step = space ? space->convertToNodeSpace(world) -
                                    space->convertToNodeSpace(world - event->deltaFromLast)
                              : event->deltaFromLast;
        dragNode->setPosition(dragNode->getPosition() + step);
        if (onItemDragMoving) {
            onItemDragMoving(icon, event);
        }
    } else if (draggedOut) {
        stopDragTip();
        createDragoutNodeInTouch(icon, event);
        // Creation can fail, so the hook hears of a drag only when there is a node.
        if (dragNodeOf(icon) && onItemDragBegan) {
            onItemDragBegan(icon, event);
        }
    }
    return false;
}

void ScrollBaseLayer::itemTouchEnd(pl::Node* node, KXTouchEvent* event) {
    if (onItemTouchEnded) {
        onItemTouchEnded(node, event);
    } else {
        stopDragTip();
        doItemTouchEnded(node, event);
    }
    dealAutoHide();
}

void ScrollBaseLayer::doItemTouchEnded(pl::Node* node, KXTouchEvent* event) {
    KXSprite* icon = asIcon(node);
    if (!icon) {
        return;
    }
    // A drag never counts as a click. With onItemDragEnded set, resuming the scroll is left to the
    // hook; without it the scroll resumes here, and the node stays attached to the icon.
    if (dragNodeOf(icon)) {
        if (onItemDragEnded) {
            onItemDragEnded(icon, event);
        } else {
            itemColumn->resumeScroll();
        }
    } else if (event && event->isClick() && HVUtils::canClick("fast_click", 300)) {
        clickedItem(icon, event);
    }
}

// Also called from code with a null event, which skips the tap sound. A locked item opens its
// dialog and neither selection nor onItemClicked follows.
void ScrollBaseLayer::clickedItem(KXSprite* icon, KXTouchEvent* event) {
    if (!icon) {
        return;
    }
    // Set before the lock test, because unlockWidget compares against it to finish a tap made
    // while the item was locked.
    lastTappedIcon = icon;
    int number = numberOf(icon);
    if (number < 1) {
        if (onItemClicked) {
            onItemClicked(icon, event);
        }
        return;
    }
    _eItemState state = stateOf(icon);
    if (state != eItemStateFree) {
        openUnlockDialog(icon, state);
        return;
    }
    if (event) {
        Common::sound.play("Common:016");
    }
    KXBase* frame = KXBase::convertToKXBase(icon->getParent());
    // Only a selected item that allows click-cancel is switched off; tapping any other item
    // selects it, even if it already was.
    bool deselect = frame && frame->isSelected() && isClickCancelAble(icon);
    setItemIsSelected(currentCategory, number, !deselect, categoryOf(icon).c_str());
    HVActionHelper::playBounceAction(icon, 1, false);
    if (onItemClicked) {
        onItemClicked(icon, event);
    }
}

// --- Drag node

pl::Node* ScrollBaseLayer::createDragoutNode(KXSprite* icon) {
    if (!icon) {
        return nullptr;
    }
    ScrollItemsConfig row = getItemConfig(icon);
    pl::Node* node = makeDragNode(row);
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        return nullptr;
    }
    node->setPosition(centreInMenu(icon));
    // The current values are saved first and the row's scale then replaces the saved one. The
    // saved scale thus stays right while the appear animation starts from 0.01.
    base->saveCurrentProperties();
    base->setSavedScaleX(row.scale);
    base->setSavedScaleY(row.scale);
    return node;
}

void ScrollBaseLayer::createDragoutNodeInTouch(KXSprite* icon, KXTouchEvent* event) {
    pl::Node* node = createDragoutNode(icon);
    if (!node) {
        return;
    }
    itemColumn->pauseScroll();
    itemColumn->updateScrollPosition(0, 0);
    ScrollItemsConfig row = getItemConfig(icon);
    icon->setUserRef(node);
    addChild(node, DRAG_NODE_Z);
    node->setScale(DRAG_NODE_START_SCALE);
    node->setOpacity(0);
    pl::Vec2 finger = event && event->touch ? convertToNodeSpace(event->touch->getLocation())
                                            : node->getPosition();
    // The row's offset is added to the finger's position: a finger at (100, 200) with an offset of
    // (0, 40) puts the node at (100, 240).
    node->setPosition(finger + pl::PropertyList::pointFromString(row.offset));
    auto* appear = pl::Spawn::create(pl::ScaleTo::create(DRAG_NODE_APPEAR_SECONDS, row.scale),
                                     pl::FadeTo::create(DRAG_NODE_APPEAR_SECONDS, 255));
    appear->setTag(TAG_DRAG_NODE_APPEAR);
    node->runAction(appear);
    Common::sound.play("Common:005");
    // The category is copied and the number read before the removal starts, so neither depends on
    // the icon afterwards.
    std::string category = categoryOf(icon);
    if (getCategoryConfig(icon).removeOnDrag) {
        removeScrollItem(category, numberOf(icon), true, false);
    } else {
        setItemIsSelected(currentCategory, numberOf(icon), true, category.c_str());
    }
}

// Ends a drag by removing its node and clearing the ref, without which isItemTouchAble would go on
// refusing the icon. A null icon just resumes the scroll.
void ScrollBaseLayer::resumeScroll(KXSprite* icon) {
    if (pl::Node* node = dragNodeOf(icon)) {
        node->removeFromParent();
        icon->setUserRef(nullptr);
    }
    itemColumn->resumeScroll();
}
