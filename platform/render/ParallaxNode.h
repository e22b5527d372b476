#pragma once

#include "platform/engine/Node.h"

#include <vector>

namespace pl {

// A node whose children move at their own ratio of its movement: at each visit a child added
// with (ratio, offset) is placed at offset - P + P * ratio, where P is the node's absolute
// position (its position plus every ancestor's) plus the process-wide visit offset. A ratio of
// (1, 1) keeps the child still on the screen, (0, 0) moves it with the node.
//
// The visit offset lets a capture that moves a tree to a picture's origin keep the parallax
// layers where they were; it is (0, 0) unless set. Engine thread only.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    // Plain addChild leaves a child where it is put; this one gives it a ratio and offset.
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    static void setVisitOffset(const Vec2& offset);
    static const Vec2& getVisitOffset();

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

private:
    struct Layer {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };

    ParallaxNode() = default;
    Vec2 absolutePosition() const;

    std::vector<Layer> layers;
    Vec2 lastPosition{-1e30f, -1e30f}; // none yet
};

} // namespace pl
