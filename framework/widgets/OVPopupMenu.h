#pragma once

#include "framework/widgets/OVToolbar.h"

#include <vector>

// A toolbar whose main button fans a list of buttons out sideways and a list up or down,
// always towards the window's centre, and folds them back behind itself. Fixed buttons keep a
// slot of their own beside the main button while the menu is closed (by their order among the
// fixed buttons) and take their slot among all buttons of their list while it is open. With
// auto-close, a touch anywhere closes the open menu and still reaches the nodes below.
// Engine thread only.
class OVPopupMenu : public OVToolbar {
public:
    enum : int { DEFAULT_MAIN_BUTTON_TAG = 3101, BUTTON_ACTION_TAG = 9681 };
    static constexpr float MOVE_SECONDS = 0.2f;
    static constexpr float REMOVE_DELAY_SECONDS = 0.5f;

    static OVPopupMenu* create(const ClickCallback& callback);

    // Each returns null, adding nothing, when the picture cannot be loaded.
    KXButton* setMainButton(const char* file, float x, float y, int tag, float scale,
                            const char* separator, const char* suffix, int z, int touchPriority);
    KXButton* addHorizontalButton(const char* file, int tag, float scale, const char* separator,
                                  const char* suffix, int touchPriority);
    KXButton* addVerticalButton(const char* file, int tag, float scale, const char* separator,
                                const char* suffix, int touchPriority);
    KXButton* addFixedHorizontalButton(const char* file, int tag, float scale,
                                       const char* separator, const char* suffix,
                                       int touchPriority);
    KXButton* addFixedVerticalButton(const char* file, int tag, float scale, const char* separator,
                                     const char* suffix, int touchPriority);
    // The same as `addFixedVerticalButton`; `unused` is accepted for the callers' sake.
    KXButton* setVerticalMoreGameButton(const char* file, int tag, float scale,
                                        const char* separator, const char* suffix, int unused,
                                        int touchPriority);

    // Replace a list and lay it out closed at once.
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return mainButtonTag; }

    // With `notify`, the click callback then sees a click of the main button.
    void openMenu(bool notify);
    void closeMenu(bool notify, bool immediately);
    void toggleMenu(bool notify);
    bool isOpened() const { return opened; }
    // Removes the button and its tag from every list; an open menu closes first and the
    // button goes when the fold is over.
    void removeItem(int tag);

    int getHorizontalButtonCount() const { return int(horizontalButtonTags.size()); }
    int getVerticalButtonCount() const { return int(verticalButtonTags.size()); }
    int getButtonSpace() const { return buttonSpace; }
    void setButtonSpace(int space) { buttonSpace = space; }
    void setAutoCloseMenu(bool on) { autoCloseMenu = on; }
    bool isAutoCloseMenu() const { return autoCloseMenu; }
    // The index of the first element equal to `tag`, -1 when none.
    static int getTagIndex(const std::vector<int>& tags, int tag);
    // Shows the main button's "opened" picture while the menu is open.
    void refreshMainItem();

    void onMenuButtonClick(pl::Node* node, KXTouchEvent* record) override;
    void onEnter() override;

protected:
    OVPopupMenu();

    using OVToolbar::init;
    bool init(const ClickCallback& callback) override;

private:
    friend class OVToolbar;

    // Adds the button and appends its tag to `list`, and to `fixed` when given.
    KXButton* addListButton(std::vector<int>& list, std::vector<int>* fixed, const char* file,
                            int tag, float scale, const char* separator, const char* suffix,
                            int touchPriority);
    // One step between neighbouring buttons along the axis, towards the window's centre.
    pl::Vec2 stepTowardsCentre(const KXButton& main, bool horizontal) const;
    void openList(const std::vector<int>& tags, const KXButton& main, bool horizontal);
    void closeList(const std::vector<int>& tags, const std::vector<int>& fixed,
                   const KXButton& main, bool horizontal, bool immediately);
    void closeBoth(const KXButton& main, bool immediately);
    void notifyMainClick(bool notify);

    int mainButtonTag = DEFAULT_MAIN_BUTTON_TAG;
    pl::Size mainButtonSize;
    std::vector<int> horizontalButtonTags;
    std::vector<int> verticalButtonTags;
    std::vector<int> fixedHorizontalButtonTags;
    std::vector<int> fixedVerticalButtonTags;
    bool opened = false;
    int buttonSpace = 10;
    bool autoCloseMenu = false;
};
