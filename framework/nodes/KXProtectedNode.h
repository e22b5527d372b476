#pragma once

#include "framework/nodes/KXBase.h"

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/engine/Node.h"

#include <cstdint>
#include <vector>

namespace pl {
class Node;
class Renderer;
} // namespace pl

// The protected node of a framework layer or sprite: a plain node, made on first use, that is
// drawn in the owner's space among the owner's children without being one of them (above the
// owner and its negative-z children, below the others). The owner forwards its lifecycle,
// displayed opacity and colour through here. Holds one reference on the node. Engine thread.
class KXProtectedNode {
public:
    KXProtectedNode() = default;
    KXProtectedNode(const KXProtectedNode&) = delete;
    KXProtectedNode& operator=(const KXProtectedNode&) = delete;
    ~KXProtectedNode();

    bool exists() const { return node != nullptr; }
    // Makes the node (cascading colour and opacity on) when there is none yet, matching the
    // owner's displayed opacity and colour and running state.
    pl::Node* get(const pl::Node& owner);
    pl::Node* peek() const { return node; }

    // Draws the owner's children with z below 0, the owner, the protected node, then the other
    // children, all under `modelView` (the owner's model-view transform).
    void visitAround(pl::Node& owner, pl::Renderer* renderer, const pl::Mat4& modelView,
                     std::uint32_t flags);
    // Lists the nodes in the order `visitAround` draws them, for the touch order.
    void collectAround(const pl::Node& owner, std::vector<const pl::Node*>& out) const;

    void onEnter();
    void onEnterTransitionDidFinish();
    void onExitTransitionDidStart();
    void onExit();
    void cleanup();
    void updateDisplayedOpacity(std::uint8_t opacity);
    void updateDisplayedColor(const pl::Color3B& color);

private:
    pl::Node* node = nullptr;
};

// The part every framework node class with a protected node shares: the engine class first,
// the mixin second, the mixin's entry and exit hooks before the engine's own, and the protected
// node's lifecycle, colour, opacity and drawing after the engine's.
template <typename EngineNode> class KXProtectedNodeOwner : public EngineNode, public KXBase {
public:
    void onEnter() override {
        doOnEnter();
        EngineNode::onEnter();
        protectedNode.onEnter();
    }
    void onEnterTransitionDidFinish() override {
        EngineNode::onEnterTransitionDidFinish();
        protectedNode.onEnterTransitionDidFinish();
    }
    void onExit() override {
        doOnExit();
        EngineNode::onExit();
        protectedNode.onExit();
    }
    void onExitTransitionDidStart() override {
        EngineNode::onExitTransitionDidStart();
        protectedNode.onExitTransitionDidStart();
    }
    void cleanup() override {
        EngineNode::cleanup();
        protectedNode.cleanup();
    }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override {
        EngineNode::updateDisplayedOpacity(parentOpacity);
        protectedNode.updateDisplayedOpacity(this->getDisplayedOpacity());
    }
    void updateDisplayedColor(const pl::Color3B& parentColor) override {
        EngineNode::updateDisplayedColor(parentColor);
        protectedNode.updateDisplayedColor(this->getDisplayedColor());
    }
    void setCascadeOpacityEnabled(bool on) override {
        EngineNode::setCascadeOpacityEnabled(on);
        if (!on) {
            protectedNode.updateDisplayedOpacity(255);
        }
    }
    void setCascadeColorEnabled(bool on) override {
        EngineNode::setCascadeColorEnabled(on);
        if (!on) {
            protectedNode.updateDisplayedColor(pl::Color3B::WHITE);
        }
    }

    void setCameraMask(unsigned short mask, bool applyChildren = true) override {
        EngineNode::setCameraMask(mask, applyChildren);
        if (protectedNode.exists()) {
            protectedNode.peek()->setCameraMask(mask, applyChildren);
        }
    }
    void collectInDrawOrder(std::vector<const pl::Node*>& out) const override {
        if (this->isVisible()) {
            protectedNode.collectAround(*this, out);
        }
    }

    bool hasProtectedNode() const { return protectedNode.exists(); }
    pl::Node* getProtectedNode() { return protectedNode.get(*this); }

    // Draws the children, the node and the protected node in the node's space; nothing while
    // the node is hidden.
    void visitProtectedNode(pl::Renderer* renderer, const pl::Mat4& parentTransform,
                            std::uint32_t parentFlags) {
        if (!this->isVisible()) {
            return;
        }
        if (!protectedNode.exists()) {
            EngineNode::visit(renderer, parentTransform, parentFlags);
            return;
        }
        this->modelViewTransform = parentTransform * this->getNodeToParentTransform();
        protectedNode.visitAround(*this, renderer, this->modelViewTransform,
                                  parentFlags | pl::FLAGS_TRANSFORM_DIRTY);
    }

protected:
    KXProtectedNodeOwner() {
        this->setCascadeOpacityEnabled(true);
        this->setCascadeColorEnabled(true);
    }
    // Clones the protected node's children into the copy's protected node.
    void cloneProtectedChildrenInto(KXProtectedNodeOwner* copy, bool withTouch, bool cloneOthers) {
        if (protectedNode.exists()) {
            cloneChildNodes(protectedNode.peek(), copy->getProtectedNode(), withTouch, cloneOthers);
        }
    }

    KXProtectedNode protectedNode;
};
