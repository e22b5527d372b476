#pragma once

#include "core/components/VScrollLayer.h"
#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXRefList.h"
#include "framework/nodes/KXSprite.h"
#include "platform/base/RefPtr.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class KXLayerJson;
class KXScrollItem;
class KXVScrollLayer;

// The state of a menu item, numbered as the lock kinds of the item table; any other kind is
// free, and so is an item whose ownership key is owned.
enum _eItemState {
    eItemStateFree = 0,
    eItemStateStars = 3,
    eItemStateDailyGift = 4,
    eItemStateAchievement = 5
};

class ScrollBaseLayer;

// Supplies a menu's item widgets in place of the menu's own, from the category tables.
class ScrollBaseLayerDelegate {
public:
    virtual ~ScrollBaseLayerDelegate() = default;
    // The menu's own widgets of the category unless overridden.
    virtual KXRefList<KXScrollItem> getScrollItems(ScrollBaseLayer* menu,
                                                   const std::string& category);
};

// The side menu of the activities: a panel sliding in from the left or right screen edge, with
// a column of item widgets of one category at a time that the child taps to choose an item or
// drags sideways out into the scene. Items that are locked (stars, daily gift, medal reward)
// show a badge or a special icon, open an unlock dialog when tapped, and unlock with an effect
// once the child owns them.
//
// An item widget is a scroll item around a frame sprite holding one child, the icon sprite
// "item_icon"; frame and icon carry the item number as user tag and the category key as user
// string. While a drag node exists, the icon holds it as its user object. Scenes take over taps,
// drags and drops through the hooks below, each replacing or following a default as noted.
//
// Keys: the item key is "<category>_<n>" (its item-table row); the selection key
// "<category>_<nnn>"; the ownership key the row's model key when longer than 2 characters, else
// the item key. Positions are design units, times seconds. Sounds play through the game's sound
// controller. Engine thread only.
class ScrollBaseLayer : public KXLayer {
public:
    using IconCallback = std::function<void(KXSprite* icon, KXTouchEvent* event)>;
    using NodeQuery = std::function<bool(pl::Node* node, KXTouchEvent* event)>;
    using NodeCallback = std::function<void(pl::Node* node, KXTouchEvent* event)>;
    using DialogCallback = std::function<void(const std::string& key, const std::string& answer)>;

    enum Tag : int { TAG_AUTO_HIDE = 312, TAG_DRAG_TIP = 3314, TAG_DRAG_NODE_APPEAR = 3212 };

    static constexpr const char* LAYOUT = "game/json/sroll_double.json";
    static constexpr const char* ITEM_ICON = "item_icon";
    static constexpr const char* BADGE = "acc_node";
    static constexpr int MENU_Z = 300;
    static constexpr int DRAG_NODE_Z = 100;
    static constexpr int EFFECT_Z = 200;
    static constexpr int DIALOG_Z = 12000;

    ~ScrollBaseLayer() override;

    // --- Building
    using KXLayer::init;
    // Hidden at the side of `direction` (left or right) under `parent`, of type 1 (one column)
    // or 2 (category column and item column). False when the menu layout cannot be read.
    bool init(int type, _eDirection direction, pl::Node* parent);
    bool initUI(pl::Node* parent);
    // Shows the category's widgets (the delegate's, when there is one) with their selection
    // marks and locks; items removed before stay out.
    void loadItemsWithCategory(const std::string& category);
    // The items of the category row in order, up to the first icon that cannot be loaded.
    KXRefList<KXScrollItem> getScrollItems(const std::string& category);
    // Null when the icon cannot be loaded.
    KXScrollItem* createScrollItem(const std::string& category, const std::string& iconFile,
                                   int number);

    // --- Panel
    // The time from now after which the menu stands (a one-column menu: after its scroll demo).
    float show(bool animated, float delay);
    // A partly hidden panel leaves its shrink button on screen.
    void hide(bool animated, bool fully, float delay);
    void setAutoHide(float delay, bool repeat);
    void cancelAutoHide();
    void dealAutoHide();

    // --- Selection
    void setItemIsSelected(const std::string& category, int number, bool selected,
                           const char* keyPrefix);
    void refreshItemsSelectState(const std::string& category);
    std::vector<KXSprite*> getSelectedIcons() const;
    template <typename... Keys> void setClickCancelAbleCategories(int count, Keys... keys) {
        setClickCancelAbleCategoryList(firstKeys(count, {static_cast<const char*>(keys)...}));
    }
    void setClickCancelAbleCategoryList(const std::vector<std::string>& categories);

    // --- Item rows (copies; an empty row when the table has none)
    std::string getItemConfigKey(pl::Node* icon) const;
    ScrollItemsConfig getItemConfig(pl::Node* icon) const;
    ScrollCategoryConfig getCategoryConfig(pl::Node* icon) const;

    // --- Touch: the callbacks of every icon, and their defaults
    bool itemTouchAble(pl::Node* node, KXTouchEvent* event);
    bool itemWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void itemTouchEnd(pl::Node* node, KXTouchEvent* event);
    bool isItemTouchAble(pl::Node* node, KXTouchEvent* event);
    bool doItemWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void doItemTouchEnded(pl::Node* node, KXTouchEvent* event);
    // A tap from code passes no touch record: no sound, and the hook gets none.
    void clickedItem(KXSprite* icon, KXTouchEvent* event);

    // --- Drag node
    // The node the item's row names, at the icon's centre in the menu's space; null when it
    // cannot be made.
    pl::Node* createDragoutNode(KXSprite* icon);
    void createDragoutNodeInTouch(KXSprite* icon, KXTouchEvent* event);
    // Removes the icon's drag node (when there is an icon), and the column scrolls again.
    void resumeScroll(KXSprite* icon);

    // --- Column edits
    void removeScrollItem(const std::string& category, int number, bool animated, bool remove);
    // Whether a widget was put back.
    bool insertScrollItem(const std::string& category, int number);

    // --- Finger hint, from a free visible item (never the first) to `target` (world space)
    void startDragTip(const char* key, const pl::Vec2& target, float delay);
    void showWithDragTip(const char* key, const pl::Vec2& target, float delay);
    void showDragTip();
    void stopDragTip();

    // --- Locks
    // Every 0.5 s after `delay` while on.
    void setIsRefresh(bool on, float delay);
    void refreshItems(float dt);
    void refreshItem(KXSprite* frame, _eItemState state, const std::string& lockParam,
                     bool createBadge);
    // The layout as a modal dialog over the menu's parent: "cancel" closes it, "sure" (when the
    // layout has one) passes the key and "YES" to the callback (when there is one) and closes it.
    void showDialog(KXLayerJson* layout, const std::string& key, const DialogCallback& callback);
    // Hands out the earned items that are in view.
    void refreshWaitGetItems();

    // --- Other
    // Whether the frame lies in the visible part of the item column.
    bool isIconVisible(pl::Node* frame) const;
    // The icon of the widget with that number; null when there is none.
    KXSprite* getItemIconFramCache(int number) const;

    // Hint key -> shown, for the life of the process.
    static std::map<std::string, bool> shownDragTips;

    // The sliding panel, taken from the menu layout; a child of the menu.
    KXLayer* panelLayer = nullptr;
    // Parent of the item column.
    KXSprite* itemsBackground = nullptr;
    KXSprite* shrinkButton = nullptr;
    // Two-column menus only.
    KXVScrollLayer* categoryColumn = nullptr;
    VScrollLayer* itemColumn = nullptr;
    // Not owned; null after creation.
    ScrollBaseLayerDelegate* delegate = nullptr;
    // Ownership keys earned elsewhere and not yet handed out.
    std::vector<std::string> waitGetItems;
    int menuType = 1;
    // Every widget of the current category, the removed ones too.
    KXRefList<KXScrollItem> itemWidgets;
    std::string currentCategory;
    pl::RefPtr<KXSprite> lastTappedIcon;
    _eDirection direction = eDirectionLeft;
    // Item keys taken out of the column.
    std::vector<std::string> removedItems;
    std::vector<std::string> clickCancelCategories;
    bool dragSelectedAllowed = false;
    // Item key -> state, for the widgets of the current category.
    std::map<std::string, _eItemState> itemStates;
    // Replace the default touch test, drag handling and touch end.
    NodeQuery onItemTouchAble;
    NodeQuery onItemWillMoveTo;
    NodeCallback onItemTouchEnded;
    // After a free item was tapped and selected, and for item 0 alone.
    IconCallback onItemClicked;
    IconCallback onItemDragBegan;
    IconCallback onItemDragMoving;
    // Replaces the default drop, which only lets the column scroll again.
    IconCallback onItemDragEnded;
    // Menu category -> its selection keys.
    std::map<std::string, std::vector<std::string>> selections;
    bool badgesAllowed = false;
    bool dragAllowed = false;
    bool autoHideRepeat = false;
    bool autoHideArmed = false;
    float autoHideDelay = 0;
    std::string dragTipKey;
    pl::Vec2 dragTipTarget;
    bool bannerHiddenByMenu = false;

protected:
    ScrollBaseLayer() = default;

    static std::vector<std::string> firstKeys(int count, std::initializer_list<const char*> keys);
    static std::string itemKey(const std::string& category, int number);
    static std::string selectionKey(const std::string& category, int number);
    static int numberOf(const pl::Node* node);
    static const std::string& categoryOf(const pl::Node* node);
    static KXSprite* iconOf(pl::Node* frame);
    std::string ownershipKey(const pl::Node* node) const;
    _eItemState stateOf(const pl::Node* node) const;
    // The widget with that number in `itemWidgets`, or null.
    KXScrollItem* widgetWithNumber(int number) const;
    bool isClickCancelAble(pl::Node* icon) const;
    // A sideways drag toward the scene: flat enough and far enough.
    bool isDraggedOutOfMenu(const KXTouchEvent* event) const;
    // In view: shown and in the visible part of the column.
    bool isWidgetInView(pl::Node* frame) const;
    pl::Vec2 centreInMenu(pl::Node* node) const;

private:
    void placePanel(pl::Node* parent);
    void toggleByShrinkButton();
    void setShrinkPicture(const char* file);
    void openUnlockDialog(KXSprite* icon, _eItemState state);
    void payForItem(KXSprite* icon);
    void unlockWidget(KXSprite* frame, KXSprite* icon, KXSprite* badge);
    void showLockOf(KXSprite* frame, KXSprite* icon, KXSprite* badge, _eItemState state,
                    const std::string& lockParam, bool createBadge);
    void putPriceOn(KXSprite* badge, const std::string& price);
    void playUnlockParticle(const char* file, pl::Node* frame);
    void readWaitGetItems();

    // The frames of `itemWidgets`: a widget taken out of the column keeps its frame alive here.
    KXRefList<pl::Node> itemFrames;
};
