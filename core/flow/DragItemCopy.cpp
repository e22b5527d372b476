/*
 * Stands a clone in for a layout node while a finger drags it. The source's user object links the
 * two: touchAble sets it, touchMove and touchEnded find the clone through it, and the end of the
 * flight home clears it, which lets the next pick-up begin.
 */
#include "core/flow/DragItemCopy.h"

#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXBase.h"
#include "framework/nodes/KXSprite.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"

#include <string>

namespace {

pl::Node* copyOf(pl::Node* source) {
    return source ? dynamic_cast<pl::Node*>(source->getUserObject()) : nullptr;
}

} // namespace

pl::Node* DragItemCopy::touchAble(pl::Node* scene, KXLayerJson* layout, KXBase* base,
                                  KXTouchEvent* event, float scale, const pl::Vec2& offset) {
    pl::Node* source = base ? base->nodeInstance() : nullptr;
    // A copy on its way home still counts as out, so a node never has two copies at once.
    if (!source || !scene || !event || !event->touch || copyOf(source)) {
        return nullptr;
    }
    KXBase* copy = base->cloneToNode(scene, COPY_Z, false, true);
    pl::Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) {
        return nullptr;
    }
    // Saved before the pick-up action starts: the flight home returns the copy to these values.
    copy->saveCurrentProperties();
    source->setVisible(false);
    source->setUserObject(copyNode);
    pl::Vec2 target =
        copyNode->getParent()->convertToNodeSpace(event->touch->getLocation()) + offset;
    copyNode->runAction(pl::Spawn::create(pl::MoveTo::create(PICK_UP_SECONDS, target),
                                          pl::ScaleTo::create(PICK_UP_SECONDS, scale)));
    Common::sound.play("Common:005");
    setShadowVisible(layout, source, false);
    return copyNode;
}

pl::Node* DragItemCopy::touchMove(KXBase* base, KXTouchEvent* event) {
    pl::Node* copy = copyOf(base ? base->nodeInstance() : nullptr);
    if (!copy) {
        return nullptr;
    }
    if (event && event->touch) {
        copy->setPosition(copy->getPosition() + event->touch->getDelta());
    }
    return copy;
}

void DragItemCopy::touchEnded(KXLayerJson* layout, KXBase* base, std::function<void()> callback) {
    pl::Node* source = base ? base->nodeInstance() : nullptr;
    pl::Node* copy = copyOf(source);
    if (!copy) {
        return;
    }
    // Held for the flight home: the node gives its reference up once the copy is back.
    pl::RefPtr<pl::Node> keptSource(source);
    pl::RefPtr<KXLayerJson> keptLayout(layout);
    // The step captures by value, so the references and the callback outlive this call.
    HVActionHelper::restoreNodeToSavedProperty(copy, RETURN_SECONDS, [=] {
        KXBase* home = KXBase::convertToKXBase(keptSource.get());
        keptSource->setPosition(home->getSavedPosition());
        keptSource->setScale(home->getSavedScaleX(), home->getSavedScaleY());
        // Clearing the user object and leaving the parent each give up a reference to the copy;
        // this one keeps it alive through both.
        pl::RefPtr<pl::Node> flown(copy);
        keptSource->setUserObject(nullptr);
        keptSource->setVisible(true);
        flown->removeFromParent();
        setShadowVisible(keptLayout.get(), keptSource.get(), true);
        // Runs last, when the source is visible and can be picked up again.
        if (callback) {
            callback();
        }
    });
}

void DragItemCopy::setShadowVisible(KXLayerJson* layout, pl::Node* node, bool visible) {
    const char* name = layout && node ? layout->getSubKeyByNode(node) : nullptr;
    if (!name) {
        return;
    }
    // A node named "star" looks for "star_shadow"; a layout without that sprite is passed over.
    if (KXSprite* shadow = layout->getSubSprite((std::string(name) + "_shadow").c_str())) {
        shadow->setVisible(visible);
    }
}
