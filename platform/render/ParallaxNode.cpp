/*
 * Shifts child layers against the node's movement to give an impression of depth. Adding with a
 * ratio records a layer and places the child for now; each visit then adds up the positions along
 * the ancestor chain and the shared visit offset, and repositions the layers only when that sum
 * has changed. Children without a layer entry are left to the base node.
 */
#include "platform/render/ParallaxNode.h"

#include "platform/base/ProcessReset.h"

#include <algorithm>

namespace pl {

namespace {

// A position no node has: the first visit after a change places every layer.
const Vec2 UNPLACED{-1e30f, -1e30f};

Vec2& visitOffset() {
    static Vec2 offset;
    return offset;
}

} // namespace

ParallaxNode* ParallaxNode::create() {
    auto* node = new ParallaxNode();
    node->init();
    node->autorelease();
    return node;
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child) {
        return;
    }
    Node::addChild(child, z, child->getTag());
    // A child the base class did not take must not become a layer, or visit would move a node that
    // belongs elsewhere.
    if (child->getParent() != this) {
        return;
    }
    layers.push_back({child, ratio, offset});
    lastPosition = UNPLACED;
    Vec2 place = offset - position + Vec2(position.x * ratio.x, position.y * ratio.y);
    child->setPosition(place);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    // Layers hold bare pointers, so the entry goes before the base class can let go of the child.
    layers.erase(std::remove_if(layers.begin(), layers.end(),
                                [child](const Layer& layer) { return layer.child == child; }),
                 layers.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    layers.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

namespace {
const bool visitOffsetReset = ProcessReset::add(ProcessReset::PLATFORM, "parallax visit offset",
                                                [] { ParallaxNode::setVisitOffset(Vec2::ZERO); });
} // namespace

void ParallaxNode::setVisitOffset(const Vec2& offset) {
    visitOffset() = offset;
}

const Vec2& ParallaxNode::getVisitOffset() {
    return visitOffset();
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 sum = position;
    for (const Node* up = parent; up; up = up->getParent()) {
        sum += up->getPosition();
    }
    return sum;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform,
                         std::uint32_t parentFlags) {
    Vec2 at = absolutePosition() + visitOffset();
    if (at != lastPosition) {
        for (const Layer& layer : layers) {
            // With at (100, 20), ratio (0.5, 1) and offset (10, 0) the child goes to (10 - 100 +
            // 50, 0 - 20 + 20) = (-40, 0).
            layer.child->setPosition(layer.offset - at +
                                     Vec2(at.x * layer.ratio.x, at.y * layer.ratio.y));
        }
        lastPosition = at;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace pl
