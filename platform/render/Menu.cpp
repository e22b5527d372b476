/*
 * Turns touches into the selection and activation of menu items. Creating a menu makes one touch
 * listener, which is registered while the menu is entered and removed when it exits. The began,
 * moved, ended and cancelled handlers share `trackedTouch`, the id of the claimed finger or -1,
 * and pass selection changes through `select`, which pairs each `selected` with an `unselected`.
 * Items decide how a press looks: label items scale themselves and keep their content size equal
 * to the label's, because hit testing uses their bounding box.
 */
#include "platform/render/Menu.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Touch.h"
#include "platform/render/Label.h"

#include <algorithm>

namespace pl {

namespace {

constexpr float PRESSED_SCALE = 1.2f;

// Held in a function-local static, so it is built on first use. Callers get a reference, which
// lets `setFontName` write through it.
std::string& defaultFontName() {
    static std::string name = "sans-serif";
    return name;
}

float& defaultFontSize() {
    static float size = 32;
    return size;
}

EventDispatcher* dispatcher() {
    return Director::getInstance().getEventDispatcher();
}

} // namespace

// --- MenuItem

MenuItem* MenuItem::create(Callback callback) {
    return pl::create<MenuItem>(&MenuItem::initWithCallback, std::move(callback));
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    activated = std::move(callback);
    return true;
}

// Sets the flag alone; a selected item stays selected until the menu unselects it.
void MenuItem::setEnabled(bool on) {
    enabled = on;
}

void MenuItem::selected() {
    selectedNow = true;
}

void MenuItem::unselected() {
    selectedNow = false;
}

// Does nothing when the item is disabled or has no callback.
void MenuItem::activate() {
    if (enabled && activated) {
        // The callback may remove the item: it stays alive until the call returns.
        RefPtr<MenuItem> self(this);
        activated(this);
    }
}

// --- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Label* label, Callback callback) {
    return pl::create<MenuItemLabel>(&MenuItemLabel::initWithLabel, label, std::move(callback));
}

// The text is tested first, so a null label fails before the item is set up. The label's current
// colour is kept as the one to return to after a spell of being disabled.
bool MenuItemLabel::initWithLabel(Label* text, Callback callback) {
    if (!text || !MenuItem::initWithCallback(std::move(callback))) {
        return false;
    }
    label = text;
    enabledColor = label->getColor();
    // With its anchor at the lower-left corner and its position left alone, the label covers
    // exactly the content box that `fitToLabel` gives the item.
    label->setAnchorPoint(Vec2::ZERO);
    addChild(label);
    fitToLabel();
    return true;
}

// Needed after any change of text or font, or the touch area and the alignment would go on using
// the old size.
void MenuItemLabel::fitToLabel() {
    setContentSize(label->getContentSize());
}

void MenuItemLabel::setString(const std::string& text) {
    label->setString(text);
    fitToLabel();
}

void MenuItemLabel::setEnabled(bool on) {
    // `isEnabled()` still holds the old state here because the base call comes last. A repeated
    // call with the same value therefore leaves the label's colour alone.
    if (on != isEnabled()) {
        label->setColor(on ? enabledColor : Color3B::GRAY);
    }
    MenuItem::setEnabled(on);
}

void MenuItemLabel::selected() {
    // The `isSelected` test keeps a second call from compounding the growth: a scale of 0.5 goes
    // to 0.6 and stays there. The base call must follow, since it sets the flag tested here.
    if (isEnabled() && !isSelected()) {
        scaleBeforeSelection = getScale();
        setScale(scaleBeforeSelection * PRESSED_SCALE);
    }
    MenuItem::selected();
}

void MenuItemLabel::unselected() {
    if (isSelected()) {
        setScale(scaleBeforeSelection);
    }
    MenuItem::unselected();
}

// --- MenuItemFont

MenuItemFont* MenuItemFont::create(const std::string& text, Callback callback) {
    return pl::create<MenuItemFont>(&MenuItemFont::initWithText, text, std::move(callback));
}

// A font that gives no label makes this return false before the base init runs.
bool MenuItemFont::initWithText(const std::string& text, Callback callback) {
    Label* made = Label::createWithSystemFont(text, defaultFontName(), defaultFontSize());
    return made && MenuItemLabel::initWithLabel(made, std::move(callback));
}

void MenuItemFont::setFontName(const std::string& name) {
    defaultFontName() = name;
}

const std::string& MenuItemFont::getFontName() {
    return defaultFontName();
}

void MenuItemFont::setFontSize(float size) {
    defaultFontSize() = size;
}

float MenuItemFont::getFontSize() {
    return defaultFontSize();
}

// Changes this label's font and leaves the shared default as it was.
void MenuItemFont::setFontNameObj(const std::string& name) {
    getLabel()->setSystemFontName(name);
    fitToLabel();
}

void MenuItemFont::setFontSizeObj(float size) {
    getLabel()->setSystemFontSize(size);
    fitToLabel();
}

// --- Menu

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return pl::create<Menu>(&Menu::initWithArray, items);
}

Menu::~Menu() {
    // The listener is null when `Node::init` failed. Otherwise it has to leave the dispatcher
    // here, because its handlers hold a bare `this`.
    if (listener) {
        dispatcher()->removeEventListener(listener);
        listener->release();
    }
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Node::init()) {
        return false;
    }
    Size window = Director::getInstance().getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(window);
    // With the anchor ignored, the position places the menu's origin, so a child at (0, 0) sits at
    // the window's centre.
    setPosition(window.width / 2, window.height / 2);
    for (MenuItem* item : items) {
        addChild(item);
    }
    listener = EventListenerTouchOneByOne::create();
    // Keeps the listener alive between `onExit` and the next `onEnter`; the destructor gives this
    // reference back.
    listener->retain();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    dispatcher()->addEventListenerWithFixedPriority(listener, HANDLER_PRIORITY);
}

void Menu::onExit() {
    dispatcher()->removeEventListener(listener);
    // A finger may still be down when the menu leaves. Forgetting it restores the pressed item's
    // look, and a leftover id would make `onTouchBegan` refuse all touches after the menu comes
    // back.
    select(nullptr);
    trackedTouch = -1;
    Node::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at minus one padding cancels the extra one added after the last item. Two items 40
    // high with padding 5 give -5 + 45 + 45 = 85, so the top is 42.5 and the centres land at 22.5
    // and -22.5.
    float height = -padding;
    for (Node* child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float top = height / 2;
    for (Node* child : getChildren()) {
        float itemHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, top - itemHeight / 2);
        top -= itemHeight + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Items 100 and 50 wide with padding 10 make a row of 160: it starts at -80 and the centres
    // are at -30 and 55.
    float left = -width / 2;
    for (Node* child : getChildren()) {
        float itemWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(left + itemWidth / 2, 0);
        left += itemWidth + padding;
    }
}

bool Menu::showsOnScreen() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return isRunning();
}

// The touch is converted to the menu's space, the space in which its children's bounding boxes are
// given. Children that are not menu items are passed over.
MenuItem* Menu::itemForTouch(const Touch* touch) const {
    Vec2 local = convertTouchToNodeSpace(touch);
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->getBoundingBox().containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    // Moves within one item arrive here repeatedly; returning early keeps `selected` from being
    // called again.
    if (item == selectedItem) {
        return;
    }
    if (selectedItem) {
        selectedItem->unselected();
    }
    selectedItem = item;
    if (item) {
        item->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch) {
    // Returning false leaves the touch to other listeners. A second finger is refused while one is
    // tracked.
    if (trackedTouch >= 0 || !enabled || !showsOnScreen()) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    trackedTouch = touch->getID();
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getID() == trackedTouch) {
        // Sliding off all items selects null but keeps the finger tracked, so sliding back on, or
        // onto another item, selects again.
        select(itemForTouch(touch));
    }
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getID() != trackedTouch) {
        return;
    }
    // All state is cleared before the callback runs, as it may remove the menu or open another.
    // The local reference keeps the item alive after `select(nullptr)` drops the menu's own.
    trackedTouch = -1;
    RefPtr<MenuItem> released = selectedItem;
    select(nullptr);
    if (released) {
        released->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getID() == trackedTouch) {
        trackedTouch = -1;
        select(nullptr);
    }
}

} // namespace pl
