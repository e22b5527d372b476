/*
 * Goes by the node's real type, found with a dynamic_cast, so callers may pass any node; null
 * gives a home with the default values.
 */
#include "core/helpers/NodeHome.h"

#include "framework/nodes/KXBase.h"
#include "platform/engine/Node.h"

NodeHome NodeHome::of(const pl::Node* node) {
    NodeHome home;
    if (const auto* base = dynamic_cast<const KXBase*>(node)) {
        home.position = base->getSavedPosition();
        home.scaleX = base->getSavedScaleX();
        home.scaleY = base->getSavedScaleY();
        home.rotation = base->getSavedRotation();
    } else if (node) {
        home.position = node->getPosition();
    }
    return home;
}
