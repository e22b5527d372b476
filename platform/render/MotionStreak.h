#pragma once

#include "platform/base/RefPtr.h"
#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

#include <string>
#include <vector>

namespace pl {

class Texture2D;

// A ribbon that trails behind the node as it moves: each frame, a position at least the
// minimum segment away from the last one joins the ribbon, and a position older than the fade
// time leaves it. The ribbon is `stroke` units wide, its texture running along it (from the
// oldest end to the newest) and across it; its colour fades from full at the newest end to
// transparent at the fade time.
//
// The positions are the node's in its parent's space and the ribbon is drawn in that space, so
// moving the node draws the trail; the node's own scale and rotation do not touch it. It draws
// as one triangle strip in a custom render command at the node's global z, with
// (ONE, ONE_MINUS_SRC_ALPHA) for a premultiplied texture and (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
// otherwise. Engine (GL) thread only.
class MotionStreak : public Node {
public:
    // Null and a log line when the texture cannot be loaded or a number is out of range (a fade
    // time or stroke that is not positive, a negative minimum segment).
    static MotionStreak* create(float fadeSeconds, float minimumSegment, float stroke,
                                const Color3B& color, const std::string& textureFile);
    static MotionStreak* create(float fadeSeconds, float minimumSegment, float stroke,
                                const Color3B& color, Texture2D* texture);
    bool initWithFade(float fadeSeconds, float minimumSegment, float stroke, const Color3B& color,
                      Texture2D* texture);

    Texture2D* getTexture() const { return texture; }
    float getStroke() const { return stroke; }
    void setStroke(float width) { stroke = width; }
    // Forgets the trail; it starts again from where the node is.
    void reset() { trail.clear(); }
    // The positions on the ribbon, oldest first.
    std::size_t getPointCount() const { return trail.size(); }

    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    friend class Creation;
    MotionStreak() = default;
    struct Point {
        Vec2 at;
        float age;
    };
    std::vector<V3F_C4B_T2F> stripVertices() const;

    RefPtr<Texture2D> texture;
    float fadeTime = 0;
    float minimumSegment = 0;
    float stroke = 0;
    std::vector<Point> trail;
};

} // namespace pl
