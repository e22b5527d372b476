#pragma once

#include "core/components/ScrollBaseLayer.h"

// The one-column item menu: the items of one category. Engine thread only.
class ScrollLayer : public ScrollBaseLayer {
public:
    // Hidden on the side of `direction` under `parent`, the category loaded; null when the menu
    // layout cannot be read.
    static ScrollLayer* create(_eDirection direction, const std::string& category,
                               pl::Node* parent);
    using ScrollBaseLayer::init;
    bool init(_eDirection direction, const std::string& category, pl::Node* parent);

private:
    friend class pl::Creation;
    ScrollLayer() = default;
};
