#pragma once

#include <string>
#include <vector>

// One item a category's menu shows: its number and its icon file.
struct ScrollCategoryItem {
    int number;
    std::string icon;
};

// One category of the side menus; its key is also the first part of its item keys. The same
// rows serve every language.
struct ScrollCategoryConfig {
    std::string key;
    // A note for the designers; nothing reads it.
    std::string label;
    // The number of items, read with atoi; ending in "+1" the menu also shows the cancel item 0.
    std::string count;
    bool multiSelect = false;
    // A tap on the selected item deselects it.
    bool clickCancel = false;
    // A dragged item leaves the menu and the category records no selection.
    bool removeOnDrag = false;
    std::string categoryIcon;
    // Icons of the items are this prefix, the number in three digits and ".png".
    std::string iconPrefix;
    float extraValue = 0;

    // The items the category's menu holds, in order: 0 (the cancel item, when `count` ends in
    // "+1") or 1, up to the count.
    std::vector<ScrollCategoryItem> menuItems() const;

    static void InitData();
};
