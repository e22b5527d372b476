#pragma once

#include "core/components/ScrollBaseLayer.h"

#include <functional>
#include <string>
#include <vector>

// The two-column item menu: a column of category icons beside the item column, where a tap on
// a category (or a sideways drag of it out of the menu) opens its items. It starts with no
// category open and the item column shrunk. Engine thread only.
class ScrollDoubleLayer : public ScrollBaseLayer {
public:
    enum : int { TAG_ITEMS_BAR = 222 };

    // Hidden on the side of `direction` under `parent`; null when the menu layout cannot be read.
    static ScrollDoubleLayer* create(_eDirection direction, pl::Node* parent);
    using ScrollBaseLayer::init;
    bool init(_eDirection direction, pl::Node* parent);

    // Fills the category column, in order; the selections of the menu are emptied. The float
    // plays no part.
    void initCategoryIcons(const std::vector<std::string>& categories, float unused);
    template <typename... Keys> void initCategoryIcons(int count, float unused, Keys... keys) {
        initCategoryIcons(firstKeys(count, {static_cast<const char*>(keys)...}), unused);
    }
    // Opens the icon's category; false when refused (a second tap within 400 ms).
    bool clickedCategory(KXSprite* icon);
    void setCategoryIconIsSelected(KXSprite* icon, bool selected);
    // The items background at scale 1 or 0.01, in 0.2 s when animated.
    void setItemsBar(bool shown, bool animated);

    KXSprite* selectedCategoryIcon = nullptr;
    // Replaces `clickedCategory` when a category icon is tapped or dragged out.
    NodeCallback onCategoryClicked;

private:
    friend class pl::Creation;
    ScrollDoubleLayer() = default;

    KXScrollItem* createCategoryItem(const std::string& category);
    void openCategory(KXSprite* icon, KXTouchEvent* event);
    void updateBanner(const std::string& category);
};
