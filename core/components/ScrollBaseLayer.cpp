/*
 * Takes a panel out of a JSON layout, fills its column with touchable icon widgets and slides it
 * in and out at a screen edge. init has to succeed first, because it creates the panel and the
 * column that showing and loading use without a check. loadItemsWithCategory then replaces
 * itemWidgets, on which the selection marks, column edits and finger hint work. Selections and
 * removed items are kept by string key, not by widget, so they outlast a change of category and
 * are applied again at the next load. Delayed work mostly runs under a tag or key, so that
 * starting it again replaces the earlier run.
 */
#include "core/components/ScrollBaseLayer.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "tables/ConfigDataTemplate.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const ITEM_FRAME = "game/01_common/ui/frame006.png";
const char* const CANCEL_ICON = "game/01_common/ui/cancel.png";
const char* const SHRINK_UP = "game/01_common/ui/up.png";
const char* const SHRINK_DOWN = "game/01_common/ui/down.png";
const char* const SLIDE_SOUND = "Common:002";
const char* const REFRESH_KEY = "scroll_refresh_items";
const char* const RESUME_KEY = "scroll_resume_after_insert";
const float SLIDE_SECONDS = 0.6f;
const float REFRESH_INTERVAL = 0.5f;
const float INSERT_SECONDS = 0.3f;
// How far a hide pushes the panel, in panel widths.
const float HIDE_FULLY = 1.2f;
// The partial pushes stay below one panel width so that a strip remains on screen: a panel 300
// wide moves 216 with one column and 258 with two, against 360 when hidden fully.
const float HIDE_ONE_COLUMN = 0.72f;
const float HIDE_TWO_COLUMNS = 0.86f;
// The item column inside the items background: in from the sides and the bottom.
const float COLUMN_MARGIN_X = 10;
const float COLUMN_MARGIN_BOTTOM = 50;
const float COLUMN_MARGIN_HEIGHT = 110;
const float ITEM_GAP = 1;

bool isSoundPlaying(const char* key) {
    const ConParam* record = Common::sound.findConParam(key);
    return record && record->state == 2;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

std::map<std::string, bool> ScrollBaseLayer::shownDragTips;

namespace {
// The constant exists only so that the registration runs during static initialisation.
const bool dragTipMemoryReset = pl::ProcessReset::add(
    pl::ProcessReset::GAME, "menu drag tips shown", [] { ScrollBaseLayer::shownDragTips.clear(); });
} // namespace

// The callback set in initUI captures this menu, so it is taken off in case the column is still
// referenced elsewhere and stops scrolling later.
ScrollBaseLayer::~ScrollBaseLayer() {
    if (itemColumn) {
        itemColumn->setOnScrollStoped(nullptr);
    }
}

// --- Keys and rows

std::vector<std::string> ScrollBaseLayer::firstKeys(int count,
                                                    std::initializer_list<const char*> keys) {
    // Takes at most `count` keys, so a count of zero or less gives an empty list and one beyond
    // the list gives all of it. A null key becomes an empty string.
    std::vector<std::string> first;
    for (const char* key : keys) {
        if (int(first.size()) >= count) {
            break;
        }
        first.push_back(key ? key : "");
    }
    return first;
}

std::string ScrollBaseLayer::itemKey(const std::string& category, int number) {
    return category + "_" + std::to_string(number);
}

// Pads the number to three digits where itemKey does not: category "hat" and number 7 give
// "hat_007" here and "hat_7" there. The two forms are not interchangeable, as selections hold this
// one while removedItems and itemStates hold the other.
std::string ScrollBaseLayer::selectionKey(const std::string& category, int number) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%03i", number);
    return category + "_" + digits;
}

// Works on a frame and on its icon alike, since createScrollItem tags both. A node that is not a
// KXBase gives -1.
int ScrollBaseLayer::numberOf(const pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(const_cast<pl::Node*>(node));
    return base ? int(base->getUserTag()) : -1;
}

const std::string& ScrollBaseLayer::categoryOf(const pl::Node* node) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none;
    KXBase* base = KXBase::convertToKXBase(const_cast<pl::Node*>(node));
    return base ? base->getUserString() : none;
}

KXSprite* ScrollBaseLayer::iconOf(pl::Node* frame) {
    return frame ? dynamic_cast<KXSprite*>(frame->getChildByName(ITEM_ICON)) : nullptr;
}

std::string ScrollBaseLayer::getItemConfigKey(pl::Node* icon) const {
    return itemKey(categoryOf(icon), numberOf(icon));
}

ScrollItemsConfig ScrollBaseLayer::getItemConfig(pl::Node* icon) const {
    const ScrollItemsConfig* row =
        ConfigDataTemplate<ScrollItemsConfig>::Tem(getItemConfigKey(icon));
    return row ? *row : ScrollItemsConfig();
}

ScrollCategoryConfig ScrollBaseLayer::getCategoryConfig(pl::Node* icon) const {
    const ScrollCategoryConfig* row =
        ConfigDataTemplate<ScrollCategoryConfig>::Tem(categoryOf(icon));
    return row ? *row : ScrollCategoryConfig();
}

std::string ScrollBaseLayer::ownershipKey(const pl::Node* node) const {
    std::string key = itemKey(categoryOf(node), numberOf(node));
    const ScrollItemsConfig* row = ConfigDataTemplate<ScrollItemsConfig>::Tem(key);
    return row && row->modelKey.size() > 2 ? row->modelKey : key;
}

_eItemState ScrollBaseLayer::stateOf(const pl::Node* node) const {
    auto found = itemStates.find(itemKey(categoryOf(node), numberOf(node)));
    // An item without an entry counts as free.
    return found == itemStates.end() ? eItemStateFree : found->second;
}

KXScrollItem* ScrollBaseLayer::widgetWithNumber(int number) const {
    // Searches itemWidgets and not the column, so a widget that was taken out is still found;
    // insertScrollItem depends on this to put it back.
    for (KXScrollItem* widget : itemWidgets) {
        if (numberOf(widget->getContentNode()) == number) {
            return widget;
        }
    }
    return nullptr;
}

KXSprite* ScrollBaseLayer::getItemIconFramCache(int number) const {
    KXScrollItem* widget = widgetWithNumber(number);
    return widget ? iconOf(widget->getContentNode()) : nullptr;
}

bool ScrollBaseLayer::isClickCancelAble(pl::Node* icon) const {
    // Either source is enough: the flag in the icon's own category row, or the loaded category
    // being in the list set by the scene. The two categories can differ when a delegate supplies
    // the widgets.
    return getCategoryConfig(icon).clickCancel || contains(clickCancelCategories, currentCategory);
}

pl::Vec2 ScrollBaseLayer::centreInMenu(pl::Node* node) const {
    const pl::Size& size = node->getContentSize();
    return convertToNodeSpace(node->convertToWorldSpace({size.width / 2, size.height / 2}));
}

// --- Building

bool ScrollBaseLayer::init(int type, _eDirection side, pl::Node* parent) {
    if (!KXLayer::init() || !CORE_CHECK(parent, "a menu needs a parent")) {
        return false;
    }
    menuType = type;
    direction = side;
    for (const char* medal : {"hair", "crown", "dress"}) {
        DataManager::getAchievementInfo(medal);
    }
    return initUI(parent);
}

// Returns false before the menu is attached to the parent if the layout or one of its three needed
// parts is missing. The category background is optional, and without it a type 2 menu simply has
// no category column.
bool ScrollBaseLayer::initUI(pl::Node* parent) {
    KXLayerJson* layout = KXLayerJson::create(LAYOUT);
    if (!CORE_CHECK(layout, "the menu layout %s cannot be read", LAYOUT)) {
        return false;
    }
    std::string side = direction == eDirectionRight ? "right" : "left";
    std::string type = std::to_string(menuType);
    panelLayer = layout->getSubLayer((side + "_uilayer_" + type).c_str());
    itemsBackground = layout->getSubSprite((side + "_items_bg_" + type).c_str());
    shrinkButton = layout->getSubSprite((side + "_shrink_" + type).c_str());
    KXSprite* categoryBackground = layout->getSubSprite((side + "_cate_bg").c_str());
    if (!CORE_CHECK(panelLayer && itemsBackground && shrinkButton,
                    "the menu layout lacks the %s panel of type %i", side.c_str(), menuType)) {
        return false;
    }
    // Behind its siblings, so that the panel covers the part of the button it overlaps.
    shrinkButton->setLocalZOrder(-1);
    if (menuType == 2 && categoryBackground) {
        categoryColumn = KXVScrollLayer::create();
        categoryBackground->addChild(categoryColumn);
    }
    itemColumn = VScrollLayer::create();
    itemsBackground->addChild(itemColumn);
    readWaitGetItems();
    // Decided once, while the menu is built: with nothing waiting at that moment, the end of a
    // scroll triggers no hand-out.
    if (!waitGetItems.empty()) {
        itemColumn->setOnScrollStoped([this](KXScrollLayer* column) {
            if (!column->isScrollPaused()) {
                refreshWaitGetItems();
            }
        });
    }
    setIsRefresh(true, 0);
    placePanel(parent);
    shrinkButton->noClickMoveEffect();
    shrinkButton->setOnClick([this](pl::Node*, KXTouchEvent*) { toggleByShrinkButton(); });
    return true;
}

// The menu takes the panel's size and stands at the screen edge at the panel's height in the
// layout; the panel inside starts pushed out by its width, its shown place saved.
void ScrollBaseLayer::placePanel(pl::Node* parent) {
    // Read before the panel changes parent, because its y is overwritten below; the menu itself is
    // placed at this height.
    float layoutY = panelLayer->getPositionY();
    HVUtils::reorderNodeToOtherParent(panelLayer, this, -1);
    pl::Size size = panelLayer->getContentSize();
    panelLayer->setPositionY(size.height / 2);
    bool right = direction == eDirectionRight;
    setContentSize(size);
    // Without this a layer would be placed by its lower left corner and the anchor set next would
    // not count.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(right ? pl::Vec2(1, 0.5f) : pl::Vec2(0, 0.5f));
    parent->addChild(this, MENU_Z);
    auto& director = pl::Director::getInstance();
    float edge = director.getVisibleOrigin().x + (right ? director.getVisibleSize().width : 0);
    setPosition(parent->convertToNodeSpace({edge, layoutY}));
    // For a right-hand panel 200 wide on a visible area from 0 to 960, the menu's right edge
    // stands at 960, the panel's saved x is 200 and it starts at 400. On the left the saved x is 0
    // and the start is -200. show and hide both measure from the saved place.
    panelLayer->setPositionX(right ? size.width : 0);
    panelLayer->saveCurrentPosition();
    panelLayer->setPositionX(panelLayer->getPositionX() + (right ? size.width : -size.width));
}

void ScrollBaseLayer::readWaitGetItems() {
    waitGetItems = DataManager::getWaitGetItems();
}

// The order matters: the column is filled first, then selections are marked, earlier removals are
// repeated, and only then are the states rebuilt and refreshed. It can be called again to change
// category, which replaces the widgets of the previous one.
void ScrollBaseLayer::loadItemsWithCategory(const std::string& category) {
    currentCategory = category;
    itemWidgets = delegate ? delegate->getScrollItems(this, category) : getScrollItems(category);
    itemFrames.clear();
    for (KXScrollItem* widget : itemWidgets) {
        itemFrames.pushBack(widget->getContentNode());
    }
    const pl::Size& background = itemsBackground->getContentSize();
    pl::Rect scrollRect(COLUMN_MARGIN_X, COLUMN_MARGIN_BOTTOM,
                        background.width - 2 * COLUMN_MARGIN_X,
                        background.height - COLUMN_MARGIN_HEIGHT);
    itemColumn->initWithItems(itemWidgets, scrollRect, nullptr, false, 255, pl::Color3B::GRAY,
                              false, false, true, ITEM_GAP, 0);
    refreshItemsSelectState(category);
    // A copy, because removeScrollItem can append to removedItems, which would invalidate a loop
    // running over it.
    std::vector<std::string> removed = removedItems;
    for (const std::string& key : removed) {
        if (KXUtils::startWith(key, (category + "_").c_str())) {
            int number = std::atoi(key.substr(key.rfind('_') + 1).c_str());
            removeScrollItem(category, number, false, true);
        }
    }
    // States belong to one category at a time. Each widget starts as free and the refresh below is
    // run at once, so that the locks do not wait for the next timer tick.
    itemStates.clear();
    for (KXScrollItem* widget : itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        itemStates[itemKey(categoryOf(frame), numberOf(frame))] = eItemStateFree;
    }
    // The flag is up for this one refresh only; the timed refreshes run with it down.
    badgesAllowed = true;
    refreshItems(0);
    badgesAllowed = false;
    // A two-column menu hands out earned items once its scroll demo has had time to finish. A
    // one-column menu does so from showWithDragTip, after sliding in.
    if (menuType == 2) {
        float demo = HVActionHelper::playScrollBarDemoAction(itemColumn, 0.5f, category.c_str());
        HVUtils::delayExecuteWithNode(itemColumn, demo, [this] { refreshWaitGetItems(); });
    }
}

KXRefList<KXScrollItem> ScrollBaseLayer::getScrollItems(const std::string& category) {
    KXRefList<KXScrollItem> widgets;
    const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(category);
    if (!row) {
        CORE_LOG(pl::LOG_WARN, "no menu category %s", category.c_str());
        return widgets;
    }
    for (const ScrollCategoryItem& item : row->menuItems()) {
        // Number 0 is the cancel item, which takes the common cancel picture whatever icon its row
        // names.
        KXScrollItem* widget =
            createScrollItem(category, item.number == 0 ? CANCEL_ICON : item.icon, item.number);
        if (!widget) {
            break;
        }
        widgets.pushBack(widget);
    }
    return widgets;
}

KXScrollItem* ScrollBaseLayer::createScrollItem(const std::string& category,
                                                const std::string& iconFile, int number) {
    // The icon is loaded first, so a missing picture gives null without a frame being made, and
    // getScrollItems ends its list there.
    KXSprite* icon = KXSprite::create(iconFile.c_str(), true);
    KXSprite* frame = icon ? KXSprite::create(ITEM_FRAME, true) : nullptr;
    if (!frame) {
        return nullptr;
    }
    frame->setSelectedSpriteSuffix("_", "l", false);
    frame->setPosition(itemsBackground->getContentSize().width / 2, 0);
    frame->setScale(1);
    frame->noClickMoveEffect();
    // Frame and icon carry the same number and category, so numberOf and categoryOf can be given
    // either of them: the selection code passes frames, the touch callbacks receive icons.
    frame->setUserTag(float(number));
    frame->setUserString(category);
    const pl::Size& size = frame->getContentSize();
    icon->setName(ITEM_ICON);
    icon->setPosition(size.width / 2, size.height / 2);
    // The icon does not keep the touch to itself, which lets the column under it scroll from a
    // touch that begins on an icon.
    icon->setTouchSwallowsTouches(false);
    icon->setMoveAble(true);
    // Only item 0 is made clickable; the three touch callbacks below are set on every icon.
    icon->setClickAble(number == 0);
    icon->setUserTag(float(number));
    icon->setUserString(category);
    icon->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return itemTouchAble(node, event); });
    icon->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return itemWillMoveTo(node, event); });
    icon->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { itemTouchEnd(node, event); });
    icon->noClickMoveEffect();
    frame->addChild(icon);
    return KXScrollItem::create(frame, size.width, size.height);
}

// --- Panel

void ScrollBaseLayer::setShrinkPicture(const char* file) {
    shrinkButton->loadSpriteTexture(file, false, true);
}

void ScrollBaseLayer::toggleByShrinkButton() {
    if (!HVUtils::canClick("scroll_shrink", 500)) {
        return;
    }
    // The picture on the button is the record of the panel's state: "down.png" means shown,
    // anything else hidden. That is why show and hide set the picture too, also when they are
    // called from code.
    if (KXUtils::endWith(shrinkButton->getSpriteFileName(), "down.png")) {
        setShrinkPicture(SHRINK_UP);
        hide(true, false, 0);
    } else {
        setShrinkPicture(SHRINK_DOWN);
        show(true, 0);
    }
    Common::sound.play(SLIDE_SOUND);
}

// Stops a slide in progress and heads for the saved position from wherever the panel is. An
// animated show with a delay of 0.2 returns 0.2 + 0.6 = 0.8; with one column the scroll demo is
// started with 1.3 and its result is returned instead.
float ScrollBaseLayer::show(bool animated, float delay) {
    panelLayer->stopAllActions();
    setShrinkPicture(SHRINK_DOWN);
    float time = delay;
    if (animated) {
        // The panel takes no input while it waits and slides; the last step of the sequence turns
        // it on again.
        panelLayer->setEnabled(false, true);
        KXLayer* panel = panelLayer;
        panelLayer->runAction(pl::Sequence::create(
            pl::DelayTime::create(delay), pl::CallFunc::create([] {
                // toggleByShrinkButton plays the same sound itself, so it is started here only
                // when it is not already playing.
                if (!isSoundPlaying(SLIDE_SOUND)) {
                    Common::sound.play(SLIDE_SOUND);
                }
            }),
            pl::EaseBackInOut::create(pl::MoveTo::create(SLIDE_SECONDS, panel->getSavedPosition())),
            pl::CallFunc::create([panel] { panel->setEnabled(true, true); })));
        time = delay + SLIDE_SECONDS;
    } else {
        panelLayer->setEnabled(true, true);
        panelLayer->setPosition(panelLayer->getSavedPosition());
    }
    if (menuType == 1) {
        return HVActionHelper::playScrollBarDemoAction(itemColumn, time + 0.5f,
                                                       currentCategory.c_str());
    }
    return time;
}

void ScrollBaseLayer::hide(bool animated, bool fully, float delay) {
    stopDragTip();
    panelLayer->stopAllActions();
    setShrinkPicture(SHRINK_UP);
    float push = fully ? HIDE_FULLY : (menuType == 1 ? HIDE_ONE_COLUMN : HIDE_TWO_COLUMNS);
    float along = panelLayer->getContentSize().width * push;
    // Measured from the saved position, not the present one, so hiding twice does not push the
    // panel further. The sign sends it toward its own screen edge.
    pl::Vec2 target =
        panelLayer->getSavedPosition() + pl::Vec2(direction == eDirectionRight ? along : -along, 0);
    // Disables the whole panel, after which only the shrink button is enabled again, so a hidden
    // menu can be opened but its items cannot be touched.
    panelLayer->setEnabled(false, true);
    KXSprite* shrink = shrinkButton;
    if (animated) {
        panelLayer->runAction(pl::Sequence::create(
            pl::DelayTime::create(delay),
            pl::EaseBackInOut::create(pl::MoveTo::create(SLIDE_SECONDS, target)),
            pl::CallFunc::create([shrink] { shrink->setEnabled(true, false); })));
    } else {
        panelLayer->setPosition(target);
        shrink->setEnabled(true, false);
    }
}

void ScrollBaseLayer::setAutoHide(float delay, bool repeat) {
    autoHideDelay = delay;
    autoHideRepeat = repeat;
    autoHideArmed = true;
    dealAutoHide();
}

// Stops the countdown but leaves the menu armed, so a later dealAutoHide starts a new one.
void ScrollBaseLayer::cancelAutoHide() {
    stopActionByTag(TAG_AUTO_HIDE);
}

// Each call restarts the countdown from the full delay. With a delay of 5, a call 3 seconds after
// the first moves the hiding from second 5 to second 8.
void ScrollBaseLayer::dealAutoHide() {
    if (!autoHideArmed) {
        return;
    }
    stopActionByTag(TAG_AUTO_HIDE);
    auto* later =
        pl::Sequence::create(pl::DelayTime::create(autoHideDelay), pl::CallFunc::create([this] {
                                 // Without repeat the menu is disarmed here and later calls do
                                 // nothing. With repeat it stays armed, but the next countdown
                                 // still needs a call to dealAutoHide.
                                 autoHideArmed = autoHideRepeat;
                                 hide(true, false, 0);
                             }));
    later->setTag(TAG_AUTO_HIDE);
    runAction(later);
}

// --- Selection

void ScrollBaseLayer::setItemIsSelected(const std::string& category, int number, bool selected,
                                        const char* keyPrefix) {
    // Categories whose items are removed on drag keep no selection. A category without a row is
    // treated as single choice.
    const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(category);
    if (row && row->removeOnDrag) {
        return;
    }
    // The prefix changes the key but not the list it goes into. Category "outfit" with prefix
    // "hat" and number 7 stores "hat_007" under "outfit", which marks a frame whose own category
    // is "hat" while "outfit" is loaded.
    std::string key = selectionKey(keyPrefix ? keyPrefix : category, number);
    std::vector<std::string>& list = selections[category];
    if (row && row->multiSelect) {
        auto found = std::find(list.begin(), list.end(), key);
        if (selected && found == list.end()) {
            list.push_back(key);
        } else if (!selected && found != list.end()) {
            list.erase(found);
        }
    } else {
        // Single choice: the old key goes in either case, so deselecting any number empties the
        // list.
        list.clear();
        if (selected) {
            list.push_back(key);
        }
    }
    refreshItemsSelectState(category);
}

void ScrollBaseLayer::refreshItemsSelectState(const std::string& category) {
    // Other categories have no widgets to mark; their stored keys are applied when they are
    // loaded.
    if (category != currentCategory) {
        return;
    }
    const std::vector<std::string>& keys = selections[category];
    for (KXScrollItem* widget : itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        bool selected = contains(keys, selectionKey(categoryOf(frame), numberOf(frame)));
        widget->getContentBase()->setIsSelected(selected);
        KXSprite* icon = iconOf(frame);
        if (!icon) {
            continue;
        }
        icon->setIsSelected(selected);
        std::string file = icon->getSpriteFileName();
        std::string next = file;
        // The selected picture is the same name with "_s" added: "a.png" becomes "a_s.png" and
        // back. An icon that is already selected would ask for "a_s_s.png", so the file check
        // below also keeps a repeated refresh from changing it, as well as covering icons without
        // a selected picture.
        bool changed = selected ? KXUtils::replace(next, ".png", "_s.png")
                                : KXUtils::replace(next, "_s.png", ".png");
        if (changed && pl::FileUtils::getInstance().isFileExist(next)) {
            icon->loadSpriteTexture(next.c_str(), false, true);
        }
    }
}

// Gives the icons in widget order, not in the order they were chosen. A widget taken out of the
// column is included if its key is still selected.
std::vector<KXSprite*> ScrollBaseLayer::getSelectedIcons() const {
    std::vector<KXSprite*> icons;
    auto found = selections.find(currentCategory);
    if (found == selections.end()) {
        return icons;
    }
    for (KXScrollItem* widget : itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        KXSprite* icon = iconOf(frame);
        if (icon && contains(found->second, selectionKey(categoryOf(frame), numberOf(frame)))) {
            icons.push_back(icon);
        }
    }
    return icons;
}

void ScrollBaseLayer::setClickCancelAbleCategoryList(const std::vector<std::string>& categories) {
    clickCancelCategories = categories;
}

// --- Column edits

void ScrollBaseLayer::removeScrollItem(const std::string& category, int number, bool animated,
                                       bool remove) {
    // Recorded even when another category is loaded, so that loadItemsWithCategory leaves the item
    // out later. The widget stays in itemWidgets, ready for insertScrollItem.
    std::string key = itemKey(category, number);
    if (!contains(removedItems, key)) {
        removedItems.push_back(key);
    }
    if (category != currentCategory) {
        return;
    }
    if (KXScrollItem* widget = widgetWithNumber(number)) {
        itemColumn->removeItem(widget, animated, remove, nullptr);
    }
}

bool ScrollBaseLayer::insertScrollItem(const std::string& category, int number) {
    // The removal is forgotten first, so even when this returns false the item appears again the
    // next time its category is loaded.
    removedItems.erase(
        std::remove(removedItems.begin(), removedItems.end(), itemKey(category, number)),
        removedItems.end());
    KXScrollItem* widget = category == currentCategory ? widgetWithNumber(number) : nullptr;
    // Called at once when there is nothing to insert, and otherwise after the insertion time, so
    // on both paths the columns end up scrolling again.
    auto resumeColumns = [this] {
        itemColumn->resumeScroll();
        if (categoryColumn) {
            categoryColumn->resumeScroll();
        }
    };
    if (!widget) {
        resumeColumns();
        return false;
    }
    // The first item of the column at or after the number: widgets out of the column are not
    // counted, so the order of the numbers holds.
    const KXRefList<KXScrollItem>& column = itemColumn->getItems();
    int position = 0;
    // With 1, 2 and 5 in the column, number 4 stops at the 5 and goes in at position 2; number 9
    // runs to the end and is appended.
    while (position < int(column.size()) &&
           numberOf(column.at(std::size_t(position))->getContentNode()) < number) {
        ++position;
    }
    itemColumn->insertItem(position, widget, nullptr);
    // The lambda is copied into the timer because this function has returned by the time it fires.
    scheduleOnce([resumeColumns](float) { resumeColumns(); }, INSERT_SECONDS, RESUME_KEY);
    return true;
}

// --- Finger hint

void ScrollBaseLayer::startDragTip(const char* key, const pl::Vec2& target, float delay) {
    std::string name = key ? key : "";
    // emplace leaves an existing entry alone, so a hint that was shown stays marked and is not
    // started again.
    auto entry = shownDragTips.emplace(name, false).first;
    if (entry->second) {
        return;
    }
    dragTipKey = name;
    dragTipTarget = target;
    // Only one hint can be waiting; a newer one takes its place along with its key and target.
    stopActionByTag(TAG_DRAG_TIP);
    auto* later = pl::Sequence::create(pl::DelayTime::create(delay),
                                       pl::CallFunc::create([this] { showDragTip(); }));
    later->setTag(TAG_DRAG_TIP);
    runAction(later);
}

void ScrollBaseLayer::showDragTip() {
    // A key of at most one character, which includes a null key, is not marked, so its hint can
    // come again.
    if (dragTipKey.size() > 1) {
        shownDragTips[dragTipKey] = true;
    }
    for (std::size_t i = 1; i < itemWidgets.size(); ++i) {
        pl::Node* frame = itemWidgets.at(i)->getContentNode();
        if (stateOf(frame) == eItemStateFree && frame->getOpacity() > 100 && frame->isVisible() &&
            isIconVisible(frame)) {
            HVTipHelper::playFingerDragTip(this, centreInMenu(frame),
                                           convertToNodeSpace(dragTipTarget), 0, -2, nullptr, 0);
            return;
        }
    }
}

// Covers both stages: the hint still waiting for its delay and the finger already moving.
void ScrollBaseLayer::stopDragTip() {
    stopActionByTag(TAG_DRAG_TIP);
    HVTipHelper::stopFingerDragTip(this);
}

void ScrollBaseLayer::showWithDragTip(const char* key, const pl::Vec2& target, float delay) {
    float time = show(true, delay);
    if (menuType != 1) {
        return;
    }
    // For one column the time includes the scroll demo, so earned items are handed out after it
    // and the finger hint follows half a second later.
    HVUtils::delayExecuteWithNode(this, time, [this] { refreshWaitGetItems(); });
    startDragTip(key, target, time + 0.5f);
}

// --- Other

bool ScrollBaseLayer::isIconVisible(pl::Node* frame) const {
    KXBase* base = KXBase::convertToKXBase(frame);
    pl::Node* space = itemColumn ? itemColumn->getParent() : nullptr;
    if (!base || !space) {
        return false;
    }
    pl::Rect world = base->getContentRectInWorld();
    pl::Vec2 low = space->convertToNodeSpace(world.origin);
    pl::Vec2 high =
        space->convertToNodeSpace(world.origin + pl::Vec2(world.size.width, world.size.height));
    // Two opposite corners are converted, and min and fabs put them in order again in case the
    // parent's space is flipped. An item that is only partly inside the scroll area counts as
    // visible.
    pl::Rect inSpace(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                     std::fabs(high.y - low.y));
    return inSpace.intersectsRect(itemColumn->getScrollRect());
}

bool ScrollBaseLayer::isWidgetInView(pl::Node* frame) const {
    return frame && frame->isVisible() && isIconVisible(frame);
}

void ScrollBaseLayer::setIsRefresh(bool on, float delay) {
    // Removing the old timer first makes a repeated call restart the refresh with the new delay,
    // and turns it off when `on` is false.
    unschedule(REFRESH_KEY);
    if (on) {
        schedule([this](float dt) { refreshItems(dt); }, REFRESH_INTERVAL,
                 pl::Scheduler::REPEAT_FOREVER, delay, REFRESH_KEY);
    }
}
