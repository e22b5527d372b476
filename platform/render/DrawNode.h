#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

#include <GLES2/gl2.h>

#include <vector>

namespace pl {

// One vertex of untextured drawing as GL reads it: 16 bytes, position (3 floats) then colour
// (4 normalised bytes), for the standard position-and-colour program (attributes
// ATTRIBUTE_POSITION and ATTRIBUTE_COLOR).
struct V3F_C4B {
    Vec3 vertices;
    Color4B colors;
};
static_assert(sizeof(V3F_C4B) == 16, "the vertex layout GL reads is 16 bytes");

// A node that draws 2D primitives in its own space: dots, lines and thick segments, rectangles,
// polygons, circles and triangles, filled or outlined. Everything drawn stays until `clear`.
// Polygons are filled as fans, so they must be convex. Colours are straight (not premultiplied)
// with the blend (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) by default. The drawing runs as one custom
// render command at the node's global z. Engine (GL) thread only.
class DrawNode : public Node {
public:
    static DrawNode* create(float lineWidth = 1);

    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // One line `lineWidth` pixels wide.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line `radius` units either side of the segment, filled.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPoly(const Vec2* vertices, int count, bool closePolygon, const Color4F& color);
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
    // Filled with `fillColor`, then outlined with a border `borderWidth` units thick (none
    // when 0).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // `angle` (radians) turns the segments' starting point; with `lineToCenter` a radius line
    // is added.
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool lineToCenter,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                         const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // Curves as `segments` straight lines.
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                        int segments, const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, int segments, const Color4F& color);
    void clear();

    void setLineWidth(float width) { lineWidth = width; }
    float getLineWidth() const { return lineWidth; }
    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }
    const std::vector<V3F_C4B>& getTriangles() const { return triangles; }
    const std::vector<V3F_C4B>& getLines() const { return lines; }

    // Draws `count` vertices as `mode` (GL_LINES, GL_TRIANGLES, ...) with the standard
    // position-and-colour program, the given projection and model-view, and `blend`; for
    // custom commands of nodes that keep their own vertices. Counts one batch in the renderer's
    // statistics.
    static void drawVertices(Renderer* renderer, const Mat4& projection, const Mat4& modelView,
                             GLenum mode, const V3F_C4B* vertices, std::size_t count,
                             const BlendFunc& blend);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    DrawNode() = default;
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addLine(const Vec2& a, const Vec2& b, const Color4B& color);
    static std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle,
                                          int segments);

    float lineWidth = 1;
    BlendFunc blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::vector<V3F_C4B> triangles;
    std::vector<V3F_C4B> lines;
};

} // namespace pl
