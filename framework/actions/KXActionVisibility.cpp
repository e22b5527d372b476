/*
 * Switches the visibility of a node fixed at creation. The show and hide factories share
 * createFor, which has to turn down a null node before the object is made, because the constructor
 * retains the node without a test.
 */
#include "framework/actions/KXActionVisibility.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

KXActionVisibility::KXActionVisibility(pl::Node* node, bool visible)
    : node(node), visible(visible) {
    node->retain();
}

KXActionVisibility::~KXActionVisibility() {
    node->release();
}

template <typename T> T* KXActionVisibility::createFor(pl::Node* node) {
    if (!node) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "show or hide action made without a node");
        return nullptr;
    }
    T* action = new T(node);
    action->autorelease();
    return action;
}

void KXActionVisibility::update(float) {
    node->setVisible(visible);
}

KXActionShow* KXActionShow::create(pl::Node* node) {
    return createFor<KXActionShow>(node);
}

KXActionHide* KXActionHide::create(pl::Node* node) {
    return createFor<KXActionHide>(node);
}
