/*
 * Builds the dots as child sprites tagged with their index and marks the selection by hiding one
 * dot and putting the selected sprite in its place. A change of pictures or count discards the
 * children and builds them again in `rebuildSprites`, after which `setSelectIndex` finds dots by
 * tag. Pictures and count may come in either order, since nothing is built until both are present.
 */
#include "framework/widgets/KXTrackBar.h"

#include "framework/nodes/KXSprite.h"

#include "platform/base/Log.h"

namespace {
// Dots are tagged 0 to dotCount - 1, so a negative tag cannot be mistaken for one of them.
const int kSelectedTag = -1;
} // namespace

KXTrackBar* KXTrackBar::create() {
    return KXSprite::pooled<KXTrackBar>(new KXTrackBar(),
                                        [](KXTrackBar* bar) { return bar->init(); });
}

bool KXTrackBar::init() {
    if (!KXLayer::init()) {
        return false;
    }
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    return true;
}

void KXTrackBar::setSpriteFile(const char* normal, const char* selected, float scale,
                               float spacing) {
    normalFile = normal ? normal : "";
    selectedFile = selected ? selected : "";
    dotScale = scale;
    dotSpacing = spacing;
    rebuildSprites();
}

void KXTrackBar::setCount(int count) {
    if (count <= 0) {
        return;
    }
    dotCount = count;
    rebuildSprites();
    setSelectIndex(1);
}

KXSprite* KXTrackBar::dotSprite(const std::string& file) const {
    KXSprite* dot = file.empty() ? nullptr : KXSprite::create(file.c_str(), true);
    if (dot) {
        dot->setScale(dotScale);
        dot->setAnchorPoint(pl::Vec2::ZERO);
    }
    return dot;
}

void KXTrackBar::rebuildSprites() {
    removeAllChildrenWithCleanup(true);
    // The sprite was one of the children just removed, so the old pointer must not be used again.
    selectedSprite = nullptr;
    if (dotCount < 1 || normalFile.empty()) {
        return;
    }
    KXSprite* first = dotSprite(normalFile);
    if (!first) {
        pl::logPrint(pl::LOG_WARN, "KXUtils", "KXTrackBar: no dot picture \"%s\"",
                     normalFile.c_str());
        return;
    }
    selectedSprite = dotSprite(selectedFile);
    // Measured after `dotSprite` has applied the scale, so the layout below needs no further
    // scaling.
    pl::Size dotSize =
        (selectedSprite ? selectedSprite->getBoundingBox() : first->getBoundingBox()).size;
    if (selectedSprite) {
        selectedSprite->setVisible(false);
        addChild(selectedSprite, 1, kSelectedTag);
    }
    // Gaps lie only between dots: 5 dots 20 wide with spacing 10 give 5 * 20 + 4 * 10 = 140. The
    // last dot starts at 4 * 30 = 120 and ends at 140.
    setContentSize(
        pl::Size(dotCount * dotSize.width + (dotCount - 1) * dotSpacing, dotSize.height));
    for (int i = 0; i < dotCount; ++i) {
        KXSprite* dot = i == 0 ? first : dotSprite(normalFile);
        if (dot) {
            dot->setPosition(i * (dotSize.width + dotSpacing), 0);
            addChild(dot, 0, i);
        }
    }
}

void KXTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= dotCount) {
        return;
    }
    // Shown before the new dot is hidden, so selecting the same index again still ends with that
    // dot hidden.
    if (pl::Node* previous = selectedIndex >= 0 ? getChildByTag(selectedIndex) : nullptr) {
        previous->setVisible(true);
    }
    selectedIndex = index;
    pl::Node* dot = getChildByTag(index);
    if (!selectedSprite || !dot) {
        return;
    }
    selectedSprite->setVisible(true);
    selectedSprite->setPosition(dot->getPosition());
    dot->setVisible(false);
}

KXBase* KXTrackBar::clone(bool, bool) {
    KXTrackBar* copy = create();
    if (!copy) {
        return nullptr;
    }
    copyProperties(this, copy, true);
    // Set directly rather than through the setters, so the copy is built once and `setCount` does
    // not move its selection. A selectedIndex of -1 is refused below and leaves the copy
    // unselected.
    copy->normalFile = normalFile;
    copy->selectedFile = selectedFile;
    copy->dotScale = dotScale;
    copy->dotSpacing = dotSpacing;
    copy->dotCount = dotCount;
    copy->rebuildSprites();
    copy->setSelectIndex(selectedIndex);
    return copy;
}
