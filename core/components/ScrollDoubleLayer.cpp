/*
 * Adds a column of category icons in front of the item column. Tapping a category, or dragging it
 * out of the menu, marks its icon as selected and shrinks the item background, loads the new items
 * while it is tiny, and grows it again. selectedCategoryIcon ties the steps together: the tap sets
 * it and the delayed load reads it. The categories have to be set up before one can be opened, and
 * the item background starts out shrunk.
 */
#include "core/components/ScrollDoubleLayer.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/engine/Actions.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"

namespace {

const char* const CATEGORY_FRAME = "game/01_common/ui/frame005.png";
// Close to invisible but not zero, so the node's transform can still be inverted.
const float SHRUNK_SCALE = 0.01f;
const float SHRINK_SECONDS = 0.2f;
const float GROW_SECONDS = 0.3f;
// The category column inside its background: in from the sides and the bottom.
const float COLUMN_MARGIN_X = 10;
const float COLUMN_MARGIN_BOTTOM = 40;
const float COLUMN_MARGIN_HEIGHT = 90;
const float CATEGORY_GAP = 20;

} // namespace

ScrollDoubleLayer* ScrollDoubleLayer::create(_eDirection direction, pl::Node* parent) {
    return pl::create<ScrollDoubleLayer>(direction, parent);
}

bool ScrollDoubleLayer::init(_eDirection direction, pl::Node* parent) {
    if (!ScrollBaseLayer::init(2, direction, parent)) {
        return false;
    }
    setItemsBar(false, false);
    return true;
}

void ScrollDoubleLayer::setItemsBar(bool shown, bool animated) {
    float scale = shown ? 1 : SHRUNK_SCALE;
    // This also drops a category swap in progress, including its load step if that hasn't run yet.
    itemsBackground->stopAllActions();
    if (animated) {
        itemsBackground->runAction(pl::ScaleTo::create(SHRINK_SECONDS, scale));
    } else {
        itemsBackground->setScale(scale);
    }
}

void ScrollDoubleLayer::initCategoryIcons(const std::vector<std::string>& categories, float) {
    // State from an earlier set of categories is cleared before the column check, so it goes even
    // when there is no column. The selection entries keep their keys and only their contents are
    // emptied.
    bannerHiddenByMenu = false;
    selectedCategoryIcon = nullptr;
    for (auto& entry : selections) {
        entry.second.clear();
    }
    if (!CORE_CHECK(categoryColumn, "this menu has no category column")) {
        return;
    }
    KXRefList<KXScrollItem> widgets;
    for (const std::string& category : categories) {
        widgets.pushBack(createCategoryItem(category));
    }
    const pl::Size& background = categoryColumn->getParent()->getContentSize();
    // A background of 200 by 600 gives a rectangle at (10, 40) measuring 180 by 510, which leaves
    // 50 free at the top.
    pl::Rect scrollRect(COLUMN_MARGIN_X, COLUMN_MARGIN_BOTTOM,
                        background.width - 2 * COLUMN_MARGIN_X,
                        background.height - COLUMN_MARGIN_HEIGHT);
    categoryColumn->initWithItems(widgets, scrollRect, nullptr, false, 255, pl::Color3B::GRAY,
                                  false, false, true, CATEGORY_GAP, 0);
    categoryColumn->updateScrollPosition(0, 0);
}

// Returns null when the frame picture can't be made. If the category has no row or its icon fails
// to load, the result is a bare frame that opens nothing.
KXScrollItem* ScrollDoubleLayer::createCategoryItem(const std::string& category) {
    KXSprite* frame = KXSprite::create(CATEGORY_FRAME, true);
    if (!frame) {
        return nullptr;
    }
    frame->setSelectedSpriteSuffix("_", "l", false);
    frame->setPosition(categoryColumn->getParent()->getContentSize().width / 2, 0);
    frame->noClickMoveEffect();
    const pl::Size& size = frame->getContentSize();
    const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(category);
    KXSprite* icon = row ? KXSprite::create(row->categoryIcon.c_str(), true) : nullptr;
    if (icon) {
        icon->setPosition(size.width / 2, size.height / 2);
        icon->setTouchSwallowsTouches(false);
        icon->setMoveAble(true);
        icon->noClickMoveEffect();
        // The category travels on the icon as its user string, which clickedCategory and the swap
        // read back.
        icon->setUserString(category);
        icon->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) {
            cancelAutoHide();
            return event && event->touch && categoryColumn->containsTouchLocation(event->touch);
        });
        icon->setOnWillMoveTo([this, icon](pl::Node*, KXTouchEvent* event) {
            // The touch is cancelled before the category opens, so one drag isn't followed by
            // further moves that open it again. Returning false keeps the icon in place.
            if (isDraggedOutOfMenu(event)) {
                icon->cancelThisTouch(event->touch);
                openCategory(icon, event);
            }
            return false;
        });
        icon->setOnTouchEnded([this, icon](pl::Node*, KXTouchEvent* event) {
            if (event && event->isClick()) {
                openCategory(icon, event);
            }
            dealAutoHide();
        });
        frame->addChild(icon);
    }
    return KXScrollItem::create(frame, size.width, size.height);
}

void ScrollDoubleLayer::openCategory(KXSprite* icon, KXTouchEvent* event) {
    if (onCategoryClicked) {
        onCategoryClicked(icon, event);
    } else {
        clickedCategory(icon);
    }
}

// False means the tap was ignored, for a null icon or one that comes too soon. Tapping the
// selected category again returns true after its sound and bounce, but reloads nothing.
bool ScrollDoubleLayer::clickedCategory(KXSprite* icon) {
    if (!icon || !HVUtils::canClick("click_category", 400)) {
        return false;
    }
    if (hasSoundKey("Common:016")) {
        Common::sound.play("Common:016");
    }
    HVActionHelper::playBounceAction(icon, 1, false);
    if (icon == selectedCategoryIcon) {
        return true;
    }
    // Changes at once, while the old items stay on show until the shrink has finished 0.2 seconds
    // later.
    currentCategory = icon->getUserString();
    setCategoryIconIsSelected(icon, true);
    updateBanner(currentCategory);
    // A swap still running is replaced, so two of them don't pull at the scale together.
    itemsBackground->stopActionByTag(TAG_ITEMS_BAR);
    auto* swap = pl::Sequence::create(
        pl::ScaleTo::create(SHRINK_SECONDS, SHRUNK_SCALE), pl::CallFunc::create([this] {
            // The icon is looked up when the step runs, not captured at the tap, so the load
            // follows the selection of that moment and is skipped if there is none.
            if (selectedCategoryIcon) {
                loadItemsWithCategory(selectedCategoryIcon->getUserString());
            }
        }),
        pl::ScaleTo::create(GROW_SECONDS, 1));
    swap->setTag(TAG_ITEMS_BAR);
    itemsBackground->runAction(swap);
    return true;
}

// Categories ending in "shoes" or "socks" hide the banner. Others bring it back only if this menu
// hid it, so a banner hidden elsewhere isn't forced on.
void ScrollDoubleLayer::updateBanner(const std::string& category) {
    if (KXUtils::endWith(category, "shoes") || KXUtils::endWith(category, "socks")) {
        KXUtils::hideAds();
        bannerHiddenByMenu = true;
    } else if (bannerHiddenByMenu && !KXUtils::isAdsVisible()) {
        Common::showAds(false);
    }
}

void ScrollDoubleLayer::setCategoryIconIsSelected(KXSprite* icon, bool selected) {
    if (!icon) {
        return;
    }
    // Keeps at most one category selected by switching off the previous frame first. The selected
    // look belongs to the icon's parent frame, not to the icon.
    if (selected && selectedCategoryIcon && selectedCategoryIcon != icon) {
        if (KXBase* previous = KXBase::convertToKXBase(selectedCategoryIcon->getParent())) {
            previous->setIsSelected(false);
        }
    }
    if (KXBase* frame = KXBase::convertToKXBase(icon->getParent())) {
        frame->setIsSelected(selected);
    }
    if (selected) {
        // Deselecting an icon that isn't the current one leaves the current selection alone.
        selectedCategoryIcon = icon;
    } else if (icon == selectedCategoryIcon) {
        selectedCategoryIcon = nullptr;
    }
}
