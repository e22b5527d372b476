/*
 * Makes the records that tie a node to its reserved slot, either for one given node or for a list
 * of picture files. The file version builds a sprite per picture and passes it through the single
 * version.
 */
#include "framework/widgets/KXScrollItem.h"

#include "framework/nodes/KXSprite.h"

#include "platform/base/Log.h"

KXScrollItem* KXScrollItem::create(KXBase* base, float slotWidth, float slotHeight) {
    if (!base) {
        pl::logPrint(pl::LOG_WARN, "KXUtils", "KXScrollItem: no node for the item");
        return nullptr;
    }
    auto* item = new KXScrollItem();
    item->contentBase = base;
    item->slotWidth = slotWidth;
    item->slotHeight = slotHeight;
    item->autorelease();
    return item;
}

KXRefList<KXScrollItem> KXScrollItem::create(const std::vector<std::string>& files, float x,
                                             float y, float scale) {
    KXRefList<KXScrollItem> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        KXSprite* sprite = KXSprite::create(files[i].c_str(), true);
        if (!sprite) {
            pl::logPrint(pl::LOG_WARN, "KXUtils", "KXScrollItem: no picture \"%s\"",
                         files[i].c_str());
            continue;
        }
        // Counts files, not results: when the second of three cannot be loaded, the tags are 0 and
        // 2.
        sprite->setTag(int(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        // Read after setScale(), because the slot has to fit the picture at its scaled size.
        pl::Size slot = sprite->getContentScaleSize();
        items.pushBack(create(sprite, slot.width, slot.height));
    }
    return items;
}

pl::Node* KXScrollItem::getContentNode() const {
    return contentBase ? contentBase->nodeInstance() : nullptr;
}
