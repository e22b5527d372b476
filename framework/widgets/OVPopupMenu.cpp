/*
 * Keeps two lists of button tags, one per axis, and moves the buttons between slots counted
 * outwards from the main button. Adding a button records its tag; opening and closing walk the
 * lists, look each button up by tag, skip those not found and either start a move or place the
 * button at once. The `opened` flag is changed before the layout, the main button's picture and
 * the click notification, which follow in that order. Without a main button there is nothing to
 * lay out around, so it has to exist before the menu can open.
 */
#include "framework/widgets/OVPopupMenu.h"

#include "framework/widgets/KXButton.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"

#include <algorithm>

OVPopupMenu::OVPopupMenu() {
    invisibleBackKey = true;
}

OVPopupMenu* OVPopupMenu::create(const ClickCallback& callback) {
    return createWith<OVPopupMenu>(callback);
}

bool OVPopupMenu::init(const ClickCallback& callback) {
    if (!OVToolbar::init(callback)) {
        return false;
    }
    // A window-wide watcher that never takes a touch.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    pl::Size window = pl::Director::getInstance().getWinSize();
    setCustomizeTouchRect(pl::Rect(0, 0, window.width, window.height), false);
    // autoCloseMenu is read at each touch, so the switch can be changed after init. While the menu
    // is closed, `closeMenu` returns early and the touch causes no notification.
    setOnTouchAble([this](pl::Node*, KXTouchEvent*) {
        if (autoCloseMenu) {
            closeMenu(true, false);
        }
        return false;
    });
    return true;
}

// The immediate close also runs for a menu that was never opened, which gives buttons added at (0,
// 0) their first real positions. It does not notify, so entering a scene is not reported as a
// click.
void OVPopupMenu::onEnter() {
    OVToolbar::onEnter();
    // A menu left open when the popup last left a scene comes back closed, picture included.
    closeMenu(false, true);
}

// --- Buttons

KXButton* OVPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale,
                                     const char* separator, const char* suffix, int z,
                                     int touchPriority) {
    // When the button cannot be added, the previous main tag and size stay in force.
    KXButton* main = addButton(file, x, y, tag, scale, separator, suffix, z, touchPriority);
    if (main) {
        mainButtonTag = tag;
        pl::Size size = main->getContentSize();
        // The size as drawn, used later as the slot spacing: a content width of 80 at scale 1.5
        // counts as 120.
        mainButtonSize = pl::Size(size.width * main->getScaleX(), size.height * main->getScaleY());
    }
    return main;
}

KXButton* OVPopupMenu::addListButton(std::vector<int>& list, std::vector<int>* fixed,
                                     const char* file, int tag, float scale, const char* separator,
                                     const char* suffix, int touchPriority) {
    // Position and z are placeholders; an immediate `closeList` sets both. The tag is recorded
    // only once the button exists, and the order of adding becomes the order of the slots.
    KXButton* button = addButton(file, 0, 0, tag, scale, separator, suffix, 0, touchPriority);
    if (button) {
        list.push_back(tag);
        if (fixed) {
            fixed->push_back(tag);
        }
    }
    return button;
}

KXButton* OVPopupMenu::addHorizontalButton(const char* file, int tag, float scale,
                                           const char* separator, const char* suffix,
                                           int touchPriority) {
    return addListButton(horizontalButtonTags, nullptr, file, tag, scale, separator, suffix,
                         touchPriority);
}

KXButton* OVPopupMenu::addVerticalButton(const char* file, int tag, float scale,
                                         const char* separator, const char* suffix,
                                         int touchPriority) {
    return addListButton(verticalButtonTags, nullptr, file, tag, scale, separator, suffix,
                         touchPriority);
}

KXButton* OVPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale,
                                                const char* separator, const char* suffix,
                                                int touchPriority) {
    // A fixed button is in both lists: its place in the full list gives the open slot, its place
    // in the fixed list the closed one.
    return addListButton(horizontalButtonTags, &fixedHorizontalButtonTags, file, tag, scale,
                         separator, suffix, touchPriority);
}

KXButton* OVPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale,
                                              const char* separator, const char* suffix,
                                              int touchPriority) {
    return addListButton(verticalButtonTags, &fixedVerticalButtonTags, file, tag, scale, separator,
                         suffix, touchPriority);
}

KXButton* OVPopupMenu::setVerticalMoreGameButton(const char* file, int tag, float scale,
                                                 const char* separator, const char* suffix, int,
                                                 int touchPriority) {
    return addFixedVerticalButton(file, tag, scale, separator, suffix, touchPriority);
}

// The fixed list is not replaced, so a tag found in both keeps its closed slot. Without a main
// button the tags are only stored, and the layout waits for a later close, such as the one in
// `onEnter`.
void OVPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    horizontalButtonTags = tags;
    if (KXButton* main = getButtonByTag(mainButtonTag)) {
        closeList(horizontalButtonTags, fixedHorizontalButtonTags, *main, true, true);
    }
}

void OVPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    verticalButtonTags = tags;
    if (KXButton* main = getButtonByTag(mainButtonTag)) {
        closeList(verticalButtonTags, fixedVerticalButtonTags, *main, false, true);
    }
}

// Both lists fold at once around the new main button, because every slot is measured from its
// position.
void OVPopupMenu::setMainButtonTag(int tag) {
    mainButtonTag = tag;
    if (KXButton* main = getButtonByTag(mainButtonTag)) {
        closeBoth(*main, true);
    }
}

int OVPopupMenu::getTagIndex(const std::vector<int>& tags, int tag) {
    auto found = std::find(tags.begin(), tags.end(), tag);
    return found == tags.end() ? -1 : int(found - tags.begin());
}

void OVPopupMenu::removeItem(int tag) {
    KXButton* button = getButtonByTag(tag);
    if (!button) {
        return;
    }
    if (opened) {
        // Must come before the tag is erased below, since `closeList` finds the button through its
        // list. The fold takes 0.2 seconds and the removal waits 0.5. The removal action does not
        // carry BUTTON_ACTION_TAG, so reopening the menu in between does not cancel it.
        closeMenu(true, false);
        button->runAction(pl::Sequence::create(pl::DelayTime::create(REMOVE_DELAY_SECONDS),
                                               pl::RemoveSelf::create(true)));
    } else {
        removeChild(button, true);
    }
    // Fixed buttons behind the removed one move up a slot at the next closed layout, as slots are
    // counted from the list each time.
    for (auto* list : {&horizontalButtonTags, &verticalButtonTags, &fixedHorizontalButtonTags,
                       &fixedVerticalButtonTags}) {
        list->erase(std::remove(list->begin(), list->end(), tag), list->end());
    }
}

// --- Opening and closing

void OVPopupMenu::onMenuButtonClick(pl::Node* node, KXTouchEvent* record) {
    // Toggled before the toolbar's handling, so that runs with `isOpened` already giving the new
    // state. It passes false because the call below already reports this click; true would report
    // it twice.
    if (node && node->getTag() == mainButtonTag) {
        toggleMenu(false);
    }
    OVToolbar::onMenuButtonClick(node, record);
}

void OVPopupMenu::notifyMainClick(bool notify) {
    KXButton* main = getButtonByTag(mainButtonTag);
    if (notify && main) {
        // The toolbar's own handling: the popup's would toggle the menu once more.
        OVToolbar::onMenuButtonClick(main, nullptr);
    }
}

void OVPopupMenu::openMenu(bool notify) {
    KXButton* main = getButtonByTag(mainButtonTag);
    if (opened || !main) {
        return;
    }
    // Set before `refreshMainItem`, which picks the picture from this flag. The notification comes
    // last, when the moves have been started.
    opened = true;
    openList(horizontalButtonTags, *main, true);
    openList(verticalButtonTags, *main, false);
    refreshMainItem();
    notifyMainClick(notify);
}

void OVPopupMenu::closeMenu(bool notify, bool immediately) {
    // An immediate close goes on even when the menu is closed, so it also serves to lay the
    // buttons out again.
    if (!opened && !immediately) {
        return;
    }
    opened = false;
    KXButton* main = getButtonByTag(mainButtonTag);
    if (!main) {
        return;
    }
    closeBoth(*main, immediately);
    refreshMainItem();
    notifyMainClick(notify);
}

void OVPopupMenu::toggleMenu(bool notify) {
    if (opened) {
        closeMenu(notify, false);
    } else {
        openMenu(notify);
    }
}

void OVPopupMenu::refreshMainItem() {
    KXButton* main = getButtonByTag(mainButtonTag);
    // Only a main button of the sprite type has its picture switched; other types are left as they
    // are.
    if (!main || main->getKXInstanceType() != KXSpriteType) {
        return;
    }
    if (opened) {
        main->loadSpriteTextureAddSuffix("_", "opened", false);
    } else {
        main->loadSpriteTextureRemoveSuffix("_", false);
    }
}

// --- Layout

pl::Vec2 OVPopupMenu::stepTowardsCentre(const KXButton& main, bool horizontal) const {
    // The side is decided in world coordinates, so it holds wherever the popup is placed. In a
    // window 960 wide, a main button at world x 900 lies past 480; with width 80 and space 10 the
    // step is -90. Exactly at the middle the step is positive.
    pl::Size window = pl::Director::getInstance().getWinSize();
    pl::Vec2 world = convertToWorldSpace(main.getPosition());
    if (horizontal) {
        float step = float(buttonSpace) + mainButtonSize.width;
        return pl::Vec2(world.x > window.width / 2 ? -step : step, 0);
    }
    float step = float(buttonSpace) + mainButtonSize.height;
    return pl::Vec2(0, world.y > window.height / 2 ? -step : step);
}

void OVPopupMenu::openList(const std::vector<int>& tags, const KXButton& main, bool horizontal) {
    pl::Vec2 step = stepTowardsCentre(main, horizontal);
    int slot = 0;
    for (int tag : tags) {
        KXButton* button = getButtonByTag(tag);
        if (!button) {
            continue;
        }
        // Counted only for buttons that exist, so a missing one leaves no gap. Slot 0 is the main
        // button's own place: with the main button at x 900 and a step of -90, the buttons go to
        // 810, 720 and 630.
        ++slot;
        // A fold still running ends by hiding the button, so it must be stopped before the button
        // fans out again.
        button->stopActionByTag(BUTTON_ACTION_TAG);
        pl::Action* fan = pl::Sequence::create(
            pl::Show::create(), pl::EaseBackOut::create(pl::MoveTo::create(
                                    MOVE_SECONDS, main.getPosition() + step * float(slot))));
        fan->setTag(BUTTON_ACTION_TAG);
        button->runAction(fan);
    }
}

void OVPopupMenu::closeList(const std::vector<int>& tags, const std::vector<int>& fixed,
                            const KXButton& main, bool horizontal, bool immediately) {
    pl::Vec2 step = stepTowardsCentre(main, horizontal);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        KXButton* button = getButtonByTag(tags[i]);
        if (!button) {
            continue;
        }
        // An index of -1 becomes slot 0, right at the main button. With fixed tags 7 and 9, tag 9
        // has index 1 and rests two steps away, while a tag outside that list folds to the main
        // button itself.
        int fixedSlot = getTagIndex(fixed, tags[i]);
        pl::Vec2 home = main.getPosition() + step * float(fixedSlot + 1);
        button->stopActionByTag(BUTTON_ACTION_TAG);
        if (immediately) {
            if (fixedSlot < 0) {
                button->setVisible(false);
            }
            button->setPosition(home);
            // Stacks the buttons below the main one, earlier tags on top: with the main button at
            // z 5 they get 4, 3, 2. The animated close leaves the z order alone.
            button->setLocalZOrder(main.getLocalZOrder() - 1 - int(i));
            continue;
        }
        pl::FiniteTimeAction* move = pl::MoveTo::create(MOVE_SECONDS, home);
        pl::Action* fold = move;
        if (fixedSlot < 0) {
            // Hidden only after the move, so the button stays visible on its way back. Fixed
            // buttons skip this and remain in view.
            fold = pl::Sequence::create(move, pl::Hide::create());
        }
        fold->setTag(BUTTON_ACTION_TAG);
        button->runAction(fold);
    }
}

// Each axis has its own fixed list, so the first fixed button of both rests one step from the main
// button, one sideways and one up or down.
void OVPopupMenu::closeBoth(const KXButton& main, bool immediately) {
    closeList(horizontalButtonTags, fixedHorizontalButtonTags, main, true, immediately);
    closeList(verticalButtonTags, fixedVerticalButtonTags, main, false, immediately);
}
