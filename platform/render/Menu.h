#pragma once

#include "platform/base/RefPtr.h"
#include "platform/engine/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace pl {

class EventListenerTouchOneByOne;
class Label;
class Touch;

// One entry of a menu: a node that the menu selects while a finger is on it and activates when
// the finger is lifted on it. A disabled item is neither. The anchor is the centre.
class MenuItem : public Node {
public:
    // Receives the item.
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = nullptr);
    bool initWithCallback(Callback callback);

    void setCallback(Callback callback) { activated = std::move(callback); }
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    bool isSelected() const { return selectedNow; }
    // Pressed and released; the menu calls them.
    virtual void selected();
    virtual void unselected();
    // Runs the callback of an enabled item.
    virtual void activate();

protected:
    friend class Creation;
    MenuItem() = default;

private:
    Callback activated;
    bool enabled = true;
    bool selectedNow = false;
};

// A menu item that shows a label, its content size the label's. Pressed, it grows to 1.2 times
// its scale; disabled, the label turns grey.
class MenuItemLabel : public MenuItem {
public:
    // Null when the label is null.
    static MenuItemLabel* create(Label* label, Callback callback = nullptr);
    bool initWithLabel(Label* label, Callback callback);

    Label* getLabel() const { return label; }
    void setString(const std::string& text);

    void setEnabled(bool on) override;
    void selected() override;
    void unselected() override;

protected:
    friend class Creation;
    MenuItemLabel() = default;
    void fitToLabel();

private:
    Label* label = nullptr; // a child
    Color3B enabledColor = Color3B::WHITE;
    float scaleBeforeSelection = 1;
};

// A text item in a system font (see `Label::createWithSystemFont`). New items take the font
// name and size set for all of them unless given their own.
class MenuItemFont : public MenuItemLabel {
public:
    // Null and a log line when the font cannot be loaded.
    static MenuItemFont* create(const std::string& text, Callback callback = nullptr);
    bool initWithText(const std::string& text, Callback callback);

    // For the items made afterwards; "sans-serif" and 32 to begin with.
    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(float size);
    static float getFontSize();

    // This item's own.
    void setFontNameObj(const std::string& name);
    void setFontSizeObj(float size);

protected:
    friend class Creation;
    MenuItemFont() = default;
};

// Holds menu items and routes touches to them. It claims a touch that goes down on an enabled
// item, with the fixed priority `HANDLER_PRIORITY` (before every scene-graph listener), and
// swallows it; the item under the finger is selected while it moves, and the one it is lifted
// on is activated. One touch at a time. Nothing is claimed while the menu or any of its
// ancestors is hidden, or while it is disabled or out of the running scene.
//
// The menu fills the window and ignores its anchor for positioning; it starts at the window's
// centre, so that aligned items centre on the screen. Engine thread only.
class Menu : public Node {
public:
    static constexpr int HANDLER_PRIORITY = -128;
    static constexpr float DEFAULT_PADDING = 5;

    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // Stacks the items from the top down in a column centred on the menu's origin, `padding`
    // apart; x becomes 0.
    void alignItemsVertically(float padding = DEFAULT_PADDING);
    // Lines them up from the left in a row centred on the origin; y becomes 0.
    void alignItemsHorizontally(float padding = DEFAULT_PADDING);

    void onEnter() override;
    void onExit() override;

private:
    friend class Creation;
    Menu() = default;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    // The enabled, visible item under the touch, the last drawn first; null when none.
    MenuItem* itemForTouch(const Touch* touch) const;
    bool showsOnScreen() const;
    void select(MenuItem* item);

    EventListenerTouchOneByOne* listener = nullptr;
    RefPtr<MenuItem> selectedItem;
    int trackedTouch = -1;
    bool enabled = true;
};

} // namespace pl
