/*
 * Keeps the lock look of the menu's items in step with what the child owns, and carries a locked
 * item through to being free. A refresh pass works out a state for the widgets that have a lock
 * row, compares it with itemStates and redraws on a change: a price badge, a locked picture or an
 * unlock effect. A tap on a locked icon opens a dialog, and for star items its "sure" button leads
 * to the payment, which stores ownership and starts another pass. Items earned elsewhere wait in
 * waitGetItems until their widget is in view, then take the same path. Ownership must be stored
 * before a pass runs, because the pass reads it back from DataManager.
 */
#include "core/components/ScrollBaseLayer.h"
#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollItem.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Label.h"
#include "tables/ConfigDataTemplate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const STAR_BADGE = "game/01_common/ui/starSmall.png";
const char* const NO_STAR_DIALOG = "game/json/nostar.json";
const char* const USE_STAR_DIALOG = "game/json/usestar.json";
const char* const DAILY_GIFT_DIALOG = "game/json/dailytips.json";
const char* const ACHIEVEMENT_DIALOG = "game/json/p012_achievement_tips.json";
const char* const PRICE_FONT = "fonts/Estrangelo Edessa.ttf";
const float PRICE_FONT_SIZE = 40;
const float BADGE_INSET = 10;
const float BADGE_LEAVE_SECONDS = 0.3f;
const float BADGE_LEAVE_DISTANCE = 25;

bool fileExists(const std::string& file) {
    return pl::FileUtils::getInstance().isFileExist(file);
}

// Pads the number to three digits: 7 gives "007.png" and 1234 gives "1234.png". The longest 32-bit
// value, -2147483648, fills the 16 bytes exactly with its suffix and terminator, so a longer
// suffix needs a larger buffer.
std::string iconFile(const std::string& prefix, int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%03i.png", number);
    return prefix + name;
}

} // namespace

KXRefList<KXScrollItem> ScrollBaseLayerDelegate::getScrollItems(ScrollBaseLayer* menu,
                                                                const std::string& category) {
    return menu->getScrollItems(category);
}

// --- States

void ScrollBaseLayer::refreshItems(float) {
    // A tap from code may load another category: the widgets of this pass stay alive.
    KXRefList<KXScrollItem> widgets = itemWidgets;
    for (KXScrollItem* widget : widgets) {
        auto* frame = dynamic_cast<KXSprite*>(widget->getContentNode());
        int number = numberOf(frame);
        const ScrollItemsConfig* row =
            ConfigDataTemplate<ScrollItemsConfig>::Tem(itemKey(categoryOf(frame), number));
        // Items without a row, or with lockKind 0, are passed over and get no entry in itemStates
        // from this pass.
        if (!frame || number < 1 || !row || row->lockKind == 0) {
            continue;
        }
        int kind = row->lockKind;
        // Just these three kinds can lock an item. Another non-zero kind ends up free whether or
        // not the item is owned.
        bool lockable =
            kind == eItemStateStars || kind == eItemStateDailyGift || kind == eItemStateAchievement;
        _eItemState state = lockable && !DataManager::isItemGetted(ownershipKey(frame))
                                ? _eItemState(kind)
                                : eItemStateFree;
        refreshItem(frame, state, row->lockParam, badgesAllowed);
    }
}

// Draws a change of state, not the state itself: nothing happens while the recorded state equals
// the new one, so repeated passes don't replay effects.
void ScrollBaseLayer::refreshItem(KXSprite* frame, _eItemState state, const std::string& lockParam,
                                  bool createBadge) {
    KXSprite* icon = iconOf(frame);
    int number = numberOf(frame);
    if (!icon || number < 1) {
        return;
    }
    std::string key = itemKey(categoryOf(frame), number);
    auto found = itemStates.find(key);
    // A key without an entry counts as changed, so even a first free state goes on to
    // unlockWidget.
    if (found != itemStates.end() && found->second == state) {
        return;
    }
    // Recorded before drawing, because unlockWidget may tap the icon and run other code; a nested
    // call with the same state then stops at the test above.
    itemStates[key] = state;
    auto* badge = dynamic_cast<KXSprite*>(frame->getChildByName(BADGE));
    if (state == eItemStateFree) {
        unlockWidget(frame, icon, badge);
    } else {
        showLockOf(frame, icon, badge, state, lockParam, createBadge);
    }
}

// Handles both lock looks. A star item has a badge that leaves with an animation; the other kinds
// have no badge and get their normal picture back.
void ScrollBaseLayer::unlockWidget(KXSprite* frame, KXSprite* icon, KXSprite* badge) {
    if (HVUtils::canClick("Common:058", 500)) {
        Common::sound.play("Common:058");
    }
    // The child's last tap was on this icon while it was locked, so the unlock finishes that tap
    // and selects the item. The null event keeps clickedItem from playing its tap sound.
    if (icon == lastTappedIcon) {
        clickedItem(icon, nullptr);
        for (const char* medal : {"hair", "crown", "dress"}) {
            DataManager::getAchievementInfo(medal);
        }
        readWaitGetItems();
    }
    if (isWidgetInView(frame)) {
        playUnlockParticle("particles/unlock.plist", frame);
    }
    // Without a badge the lock was shown by swapping the icon's texture, so the normal file is
    // rebuilt from the category's prefix and the item number.
    if (!badge) {
        const ScrollCategoryConfig* row =
            ConfigDataTemplate<ScrollCategoryConfig>::Tem(categoryOf(frame));
        if (row) {
            icon->loadSpriteTexture(iconFile(row->iconPrefix, numberOf(frame)).c_str(), false,
                                    true);
        }
        return;
    }
    // The badge fades and slides 25 units right over 0.3 seconds, then the second particle plays
    // if the frame is still in view, and the badge removes itself last.
    badge->stopAllActions();
    badge->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::FadeTo::create(BADGE_LEAVE_SECONDS, 0),
                          pl::MoveBy::create(BADGE_LEAVE_SECONDS, {BADGE_LEAVE_DISTANCE, 0})),
        pl::CallFunc::create([this, frame] {
            if (isWidgetInView(frame)) {
                playUnlockParticle("particles/unlockend.plist", frame);
            }
        }),
        pl::RemoveSelf::create()));
}

void ScrollBaseLayer::showLockOf(KXSprite* frame, KXSprite* icon, KXSprite* badge,
                                 _eItemState state, const std::string& lockParam,
                                 bool createBadge) {
    if (state == eItemStateDailyGift || state == eItemStateAchievement) {
        std::string locked = "game/03_minigame/p001/ui/icon/bonus_" + categoryOf(frame) + ".png";
        // The achievement picture sits beside the normal one with "_n" before the extension:
        // "007.png" becomes "007_n.png". The daily gift uses one picture for the whole category.
        if (state == eItemStateAchievement) {
            locked = icon->getSpriteFileName();
            KXUtils::replace(locked, ".png", "_n.png");
        }
        // When the locked picture doesn't exist, the icon keeps the texture it has.
        if (fileExists(locked)) {
            icon->loadSpriteTexture(locked.c_str(), false, true);
        }
        return;
    }
    // An existing badge is reused whatever createBadge says; the flag matters only when a new one
    // would have to be made.
    if (badge) {
        badge->loadSpriteTexture(STAR_BADGE, false, true);
    } else if (createBadge && (badge = KXSprite::create(STAR_BADGE, true))) {
        badge->setName(BADGE);
        // The anchor is the badge's bottom right corner, so on a frame 120 wide the badge ends at
        // x = 110, resting on the bottom edge.
        badge->setAnchorPoint({1, 0});
        badge->setPosition(frame->getContentSize().width - BADGE_INSET, 0);
        frame->addChild(badge);
    } else {
        return;
    }
    putPriceOn(badge, lockParam);
}

void ScrollBaseLayer::putPriceOn(KXSprite* badge, const std::string& price) {
    // The old price label goes first, otherwise a reused badge would show two prices on top of
    // each other.
    badge->removeAllChildren();
    pl::Label* label = pl::Label::createWithSystemFont(price, "Arial", PRICE_FONT_SIZE);
    pl::TTFConfig font;
    font.fontFilePath = PRICE_FONT;
    font.fontSize = PRICE_FONT_SIZE;
    label->setTTFConfig(font);
    label->enableOutline(pl::Color4B::WHITE, 1);
    // The text is laid out at size 40 and drawn at half scale. On a badge of 100 by 40 its
    // position is (26, 18).
    label->setScale(0.5f);
    const pl::Size& size = badge->getContentSize();
    label->setPosition(size.width * 0.26f, size.height * 0.5f - 2);
    label->setTextColor(pl::Color4B(255, 0, 0, 255));
    badge->addChild(label);
}

void ScrollBaseLayer::playUnlockParticle(const char* file, pl::Node* frame) {
    KXUtils::playParticle(file, this, EFFECT_Z, true, false, centreInMenu(frame), 1, 0);
}

// --- Dialogs

void ScrollBaseLayer::openUnlockDialog(KXSprite* icon, _eItemState state) {
    ScrollItemsConfig row = getItemConfig(icon);
    if (state == eItemStateStars) {
        // With a price of 30, a total of 29 opens the no-star dialog and 30 opens the use-star
        // one. Text that doesn't start with a number gives a price of 0.
        int price = std::atoi(row.lockParam.c_str());
        const char* file = DataManager::getTotalStars() < price ? NO_STAR_DIALOG : USE_STAR_DIALOG;
        // The dialog may outlive the menu's place in the scene: the payment holds both.
        pl::RefPtr<ScrollBaseLayer> menu(this);
        pl::RefPtr<KXSprite> item(icon);
        showDialog(
            KXLayerJson::create(file), getItemConfigKey(icon),
            [menu, item](const std::string&, const std::string&) { menu->payForItem(item); });
        return;
    }
    if (state == eItemStateDailyGift) {
        showDialog(KXLayerJson::create(DAILY_GIFT_DIALOG), row.lockParam, nullptr);
        return;
    }
    KXLayerJson* layout = KXLayerJson::create(ACHIEVEMENT_DIALOG);
    if (layout) {
        if (KXSprite* tip = layout->getSubSprite("get_tip")) {
            std::string picture = "game/03_minigame/p012/" + currentCategory + "_tips.png";
            // If the category has no tip picture, the one from the layout stays.
            if (fileExists(picture)) {
                tip->loadSpriteTexture(picture.c_str(), false, true);
            }
        }
        if (pl::Label* progress = layout->getSubLabel("star_number")) {
            progress->setString(DataManager::getAchievementInfo(currentCategory).progress);
        }
    }
    showDialog(layout, row.lockParam, nullptr);
}

// Centres the layout in the menu's parent, wraps it in a modal dialog and wires its buttons. An
// empty callback makes "sure" a plain close button.
void ScrollBaseLayer::showDialog(KXLayerJson* layout, const std::string& key,
                                 const DialogCallback& callback) {
    pl::Node* parent = getParent();
    if (!CORE_CHECK(layout && parent, "an unlock dialog needs its layout and the menu's parent")) {
        return;
    }
    const pl::Size& area = parent->getContentSize();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(area.width / 2, area.height / 2);
    OVModalDialog* dialog = OVModalDialog::create(layout, true);
    if (!dialog) {
        return;
    }
    parent->addChild(dialog, DIALOG_Z);
    dialog->show(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:popup");
    layout->setSubNodeOnClick(
        "cancel",
        [dialog](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:close");
            dialog->close(-1);
        },
        1, 0, true);
    // "sure" is optional: a layout without it can still be closed through "cancel".
    if (!layout->getSubNode("sure")) {
        return;
    }
    layout->setSubNodeOnClick(
        "sure",
        [dialog, key, callback](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:button");
            // The callback runs before the close, so a payment and its refresh are done when the
            // dialog starts to leave.
            if (callback) {
                callback(key, "YES");
            }
            dialog->close(-1);
        },
        1, 0, true);
}

// The payment grants the item only when the stars were really taken, and owns the key that
// the lock test reads.
void ScrollBaseLayer::payForItem(KXSprite* icon) {
    int price = std::atoi(getItemConfig(icon).lockParam.c_str());
    if (!DataManager::addStars(-price, true)) {
        CORE_LOG(pl::LOG_WARN, "%s stays locked: fewer than %i stars",
                 getItemConfigKey(icon).c_str(), price);
        return;
    }
    // Must come before the refresh, which finds the item owned and unlocks it. The tap that opened
    // the dialog made this icon lastTappedIcon, so it is selected as well unless another icon was
    // tapped since.
    DataManager::setItemGetted(ownershipKey(icon));
    refreshItems(0);
}

// --- Items earned elsewhere

void ScrollBaseLayer::refreshWaitGetItems() {
    KXRefList<KXScrollItem> widgets = itemWidgets;
    for (KXScrollItem* widget : widgets) {
        pl::Node* frame = widget->getContentNode();
        std::string key = ownershipKey(frame);
        auto pending = std::find(waitGetItems.begin(), waitGetItems.end(), key);
        // An item out of view keeps its place in the list, so its unlock effect waits for a later
        // call that finds it visible.
        if (numberOf(frame) < 1 || pending == waitGetItems.end() || !isWidgetInView(frame)) {
            continue;
        }
        // The iterator is used up before refreshItems runs, since unlocking can call
        // readWaitGetItems while this loop is still going.
        waitGetItems.erase(pending);
        DataManager::setItemGetted(key);
        // An item the child tapped while it was locked is tapped by its unlock already; a
        // second tap would take a click-cancel item off again.
        bool tappedByUnlock = iconOf(frame) == lastTappedIcon;
        // The pass covers the whole menu, but widgets whose state is unchanged return early in
        // refreshItem.
        refreshItems(0);
        if (!tappedByUnlock) {
            clickedItem(iconOf(frame), nullptr);
        }
    }
}
