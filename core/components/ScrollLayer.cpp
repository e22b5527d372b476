/*
 * Runs the base set-up first and loads the category only when that succeeded, so a menu without
 * its layout never asks for items.
 */
#include "core/components/ScrollLayer.h"

ScrollLayer* ScrollLayer::create(_eDirection direction, const std::string& category,
                                 pl::Node* parent) {
    return pl::create<ScrollLayer>(direction, category, parent);
}

bool ScrollLayer::init(_eDirection direction, const std::string& category, pl::Node* parent) {
    if (!ScrollBaseLayer::init(1, direction, parent)) {
        return false;
    }
    loadItemsWithCategory(category);
    return true;
}
