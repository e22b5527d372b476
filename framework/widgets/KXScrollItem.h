#pragma once

#include "framework/nodes/KXRefList.h"

#include "platform/base/Ref.h"

#include <string>
#include <vector>

class KXBase;
namespace pl {
class Node;
}

// One entry of a scroll or page list: a framework node and the slot (design units, before the
// list's scale) the list reserves for it along and across its axis. The record does not hold the
// node; the list holds it as a child. Engine thread.
class KXScrollItem : public pl::Ref {
public:
    // Null without a node.
    static KXScrollItem* create(KXBase* base, float slotWidth, float slotHeight);
    // One framework sprite per file (tag = its index, at (x, y), scaled by `scale`), each in a
    // slot of its scaled size; files that cannot be loaded are skipped with a log line.
    static KXRefList<KXScrollItem> create(const std::vector<std::string>& files, float x, float y,
                                          float scale);

    KXBase* getContentBase() const { return contentBase; }
    pl::Node* getContentNode() const;
    float getSlotWidth() const { return slotWidth; }
    float getSlotHeight() const { return slotHeight; }

private:
    KXScrollItem() = default;

    KXBase* contentBase = nullptr;
    float slotWidth = 0;
    float slotHeight = 0;
};
