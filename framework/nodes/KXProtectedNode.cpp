/*
 * Draws and lists one extra node in the midst of an owner's children, and passes the owner's
 * lifecycle, opacity and colour on to it. Until get() makes the node, the forwarding methods do
 * nothing and the two traversals cover just the owner and its children. Both traversals must keep
 * the same order, or touches would not match what is drawn on top.
 */
#include "framework/nodes/KXProtectedNode.h"

#include "platform/engine/Node.h"

KXProtectedNode::~KXProtectedNode() {
    if (node) {
        node->release();
    }
}

pl::Node* KXProtectedNode::get(const pl::Node& owner) {
    if (!node) {
        node = pl::Node::create();
        // This reference is the one the destructor gives back.
        node->retain();
        node->setCascadeOpacityEnabled(true);
        node->setCascadeColorEnabled(true);
        node->updateDisplayedOpacity(owner.getDisplayedOpacity());
        node->updateDisplayedColor(owner.getDisplayedColor());
        // An owner that is already running has had its own onEnter, so the new node is entered
        // here; otherwise the owner's next onEnter reaches it.
        if (owner.isRunning()) {
            node->onEnter();
            node->onEnterTransitionDidFinish();
        }
    }
    return node;
}

void KXProtectedNode::visitAround(pl::Node& owner, pl::Renderer* renderer,
                                  const pl::Mat4& modelView, std::uint32_t flags) {
    // Sorting comes first because the loop stops at the first child whose z is not negative. With
    // z values -2, 0 and 3 it stops at i = 1; the owner and the node are drawn next, then children
    // 1 and 2.
    owner.sortAllChildren();
    const std::vector<pl::Node*>& children = owner.getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(renderer, modelView, flags);
    }
    owner.draw(renderer, modelView, flags);
    if (node) {
        node->visit(renderer, modelView, flags);
    }
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, modelView, flags);
    }
}

void KXProtectedNode::collectAround(const pl::Node& owner,
                                    std::vector<const pl::Node*>& out) const {
    const_cast<pl::Node&>(owner).sortAllChildren();
    const std::vector<pl::Node*>& children = owner.getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->collectInDrawOrder(out);
    }
    out.push_back(&owner);
    if (node) {
        node->collectInDrawOrder(out);
    }
    for (; i < children.size(); ++i) {
        children[i]->collectInDrawOrder(out);
    }
}

void KXProtectedNode::onEnter() {
    // A node that get() has already entered is running, and must not be entered twice.
    if (node && !node->isRunning()) {
        node->onEnter();
    }
}

void KXProtectedNode::onEnterTransitionDidFinish() {
    if (node) {
        node->onEnterTransitionDidFinish();
    }
}

void KXProtectedNode::onExitTransitionDidStart() {
    if (node) {
        node->onExitTransitionDidStart();
    }
}

void KXProtectedNode::onExit() {
    if (node && node->isRunning()) {
        node->onExit();
    }
}

void KXProtectedNode::cleanup() {
    if (node) {
        node->cleanup();
    }
}

void KXProtectedNode::updateDisplayedOpacity(std::uint8_t opacity) {
    if (node) {
        node->updateDisplayedOpacity(opacity);
    }
}

void KXProtectedNode::updateDisplayedColor(const pl::Color3B& color) {
    if (node) {
        node->updateDisplayedColor(color);
    }
}
