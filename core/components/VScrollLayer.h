#pragma once

#include "framework/widgets/KXScrollLayer.h"

// The item column of the side menus: a vertical list laid out from the top of its scroll
// rectangle, whose items can be taken out and put back with a short fade, the others closing or
// opening the gap. Items stand with their top edge on their place (the list's gap makes them top
// anchored). Times are seconds; callbacks get the list. Engine thread only.
class VScrollLayer : public KXVScrollLayer {
public:
    static VScrollLayer* create();
    bool init() override;

    // Every item visible and enabled again at its place from the top: the item at `index` is
    // there at once, the others fade in and move there in 0.3 s when `animated`, or are placed
    // at once; each takes its index as tag and its place as saved position.
    void refreshCoordinate(bool animated, int index);
    // Fades the item out (0.15 s) and hides it, its touch off. With `remove` it leaves the list
    // (its node stays, hidden, a child of the list), the others close the gap, and 0.3 s later
    // the content length is recomputed and `callback` runs.
    void removeItem(KXScrollItem* item, bool animated, bool remove, const ListCallback& callback);
    // Puts the item at `index` (clamped to the list; an item still in the list keeps its place)
    // and lays every item out again animated; 0.3 s later the content length is recomputed and
    // `callback` runs.
    void insertItem(int index, KXScrollItem* item, const ListCallback& callback);

private:
    friend class pl::Creation;
    VScrollLayer() = default;

    // The content length and then the callback, 0.3 s from now.
    void refreshContentLater(const ListCallback& callback);
};
