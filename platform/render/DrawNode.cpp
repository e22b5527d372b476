/*
 * Collects 2D shapes as coloured vertices and hands them to the renderer as one custom command.
 * Each shape method reduces to `addTriangle` for filled areas or `addLine` for thin lines, which
 * append to two lists that persist between frames until `clear`. `draw` copies both lists into the
 * command, and `drawVertices` later sends them to GL, triangles first. Thin lines therefore lie
 * over filled shapes of the same node, whatever order they were added in; within one list, later
 * shapes cover earlier ones.
 */
#include "platform/render/DrawNode.h"

#include "platform/render/GLProgram.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

constexpr float TWO_PI = 6.28318530717959f;
constexpr int DOT_SEGMENTS = 32;

Color4B toBytes(const Color4F& c) {
    // Clamping comes first because a value outside 0 to 1 would wrap in the 8-bit cast. For
    // example, 0.5 becomes 127.5 and rounds to 128, and 1.2 becomes 255.
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace

DrawNode* DrawNode::create(float width) {
    auto* node = new DrawNode();
    node->init();
    node->lineWidth = width;
    node->autorelease();
    return node;
}

// Vertices are stored three per triangle with no sharing, because they are drawn with GL_TRIANGLES
// and no index buffer.
void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    for (const Vec2& p : {a, b, c}) {
        triangles.push_back({Vec3(p.x, p.y, 0), color});
    }
}

void DrawNode::addLine(const Vec2& a, const Vec2& b, const Color4B& color) {
    lines.push_back({Vec3(a.x, a.y, 0), color});
    lines.push_back({Vec3(b.x, b.y, 0), color});
}

// Spaces the points evenly from `angle` and does not repeat the first at the end, so callers close
// the shape themselves. Fewer than 3 segments are raised to 3. With 4 segments, angle 0 and radius
// 10 around the origin, the points are about (10, 0), (0, 10), (-10, 0) and (0, -10).
std::vector<Vec2> DrawNode::circlePoints(const Vec2& center, float radius, float angle,
                                         int segments) {
    std::vector<Vec2> points;
    int count = std::max(3, segments);
    for (int i = 0; i < count; ++i) {
        float a = angle + TWO_PI * float(i) / float(count);
        points.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    drawSolidCircle(position, radius, 0, DOT_SEGMENTS, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addLine(from, to, toBytes(color));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 along = to - from;
    float length = along.length();
    // A segment without length has no direction, and the division below would be by zero, so it
    // becomes a dot.
    if (length <= 0) {
        drawDot(from, radius, color);
        return;
    }
    // The perpendicular of the segment, scaled to `radius`: for `along` (3, 4), length 5 and
    // radius 10 it is (-8, 6), which is 10 long.
    Vec2 side = Vec2(-along.y, along.x) * (radius / length);
    Color4B c = toBytes(color);
    // The two triangles share the diagonal from `from - side` to `to + side` and together fill the
    // band.
    addTriangle(from + side, from - side, to + side, c);
    addTriangle(to + side, from - side, to - side, c);
    // Round ends.
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[] = {origin, Vec2(destination.x, origin.y), destination,
                            Vec2(origin.x, destination.y)};
    drawPoly(corners, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[] = {origin, Vec2(destination.x, origin.y), destination,
                            Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawPoly(const Vec2* vertices, int count, bool closePolygon, const Color4F& color) {
    Color4B c = toBytes(color);
    for (int i = 0; vertices && i + 1 < count; ++i) {
        addLine(vertices[i], vertices[i + 1], c);
    }
    // Two points already have their one line, so closing them would only draw it again.
    if (vertices && closePolygon && count > 2) {
        addLine(vertices[count - 1], vertices[0], c);
    }
}

// Fans out from vertex 0, giving `count - 2` triangles: four vertices give (0, 1, 2) and (0, 2,
// 3). Null or fewer than three vertices add nothing.
void DrawNode::drawSolidPoly(const Vec2* vertices, int count, const Color4F& color) {
    Color4B c = toBytes(color);
    for (int i = 1; vertices && i + 1 < count; ++i) {
        addTriangle(vertices[0], vertices[i], vertices[i + 1], c);
    }
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
    drawSolidPoly(vertices, count, fillColor);
    // The border is centred on the edges, half inside and half outside. It goes into the same
    // triangle list after the fill, so it covers the fill's rim. The modulo joins the last vertex
    // back to the first.
    for (int i = 0; vertices && borderWidth > 0 && count > 1 && i < count; ++i) {
        drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth / 2, borderColor);
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments,
                          bool lineToCenter, const Color4F& color) {
    std::vector<Vec2> points = circlePoints(center, radius, angle, segments);
    drawPoly(points.data(), int(points.size()), true, color);
    if (lineToCenter) {
        // `points` has at least three entries, so `front` exists even for a zero or negative
        // `segments`.
        drawLine(center, points.front(), color);
    }
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                               const Color4F& color) {
    std::vector<Vec2> points = circlePoints(center, radius, angle, segments);
    drawSolidPoly(points.data(), int(points.size()), color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, toBytes(color));
}

// Raises the quadratic curve to an equal cubic by moving each end two thirds of the way to the
// control point. On one axis, 0, 3, 6 becomes 0, 2, 4, 6, and both curves pass through 3 at the
// middle.
void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              int segments, const Color4F& color) {
    drawCubicBezier(origin, origin.lerp(control, 2.f / 3), destination.lerp(control, 2.f / 3),
                    destination, segments, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, int segments, const Color4F& color) {
    // At least one segment keeps the division by `count` valid, and the upper limit bounds the
    // vertices added per curve.
    int count = std::clamp(segments, 1, 4096);
    std::vector<Vec2> points;
    // The loop includes `count`, so t reaches exactly 0 and 1 and the curve touches both end
    // points.
    for (int i = 0; i <= count; ++i) {
        float t = float(i) / float(count), u = 1 - t;
        points.push_back(origin * (u * u * u) + control1 * (3 * u * u * t) +
                         control2 * (3 * u * t * t) + destination * (t * t * t));
    }
    drawPoly(points.data(), int(points.size()), false, color);
}

// Commands already queued by `draw` hold their own copies and are unaffected; line width and blend
// stay as set.
void DrawNode::clear() {
    triangles.clear();
    lines.clear();
}

void DrawNode::drawVertices(Renderer* renderer, const Mat4& projection, const Mat4& modelView,
                            GLenum mode, const V3F_C4B* vertices, std::size_t count,
                            const BlendFunc& blend) {
    GLProgram* program = GLProgramCache::getInstance().getGLProgram(GLProgram::POSITION_COLOR);
    if (!program || !vertices || count == 0) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(projection, modelView);
    renderer->setBlendFunc(blend);
    // With no buffer bound, GL takes the attribute pointers below as addresses in client memory
    // rather than buffer offsets. `vertices` must stay valid until glDrawArrays returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // These vertices have no texture coordinates; an array left enabled by an earlier draw would
    // make GL read through its old pointer.
    glDisableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertices);
    glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B),
                          bytes);
    // GL_TRUE maps the bytes 0 to 255 onto 0 to 1 for the shader.
    glVertexAttribPointer(GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B),
                          bytes + offsetof(V3F_C4B, colors));
    glDrawArrays(mode, 0, GLsizei(count));
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer || (triangles.empty() && lines.empty())) {
        return;
    }
    Mat4 projection = renderer->getProjection();
    BlendFunc blend = blendFunc;
    float width = lineWidth;
    // Everything but the renderer is captured by value, so the command does not depend on the node
    // when it runs. The renderer must outlive the command.
    renderer->addCustomCommand(globalZOrder, [renderer, projection, transform, blend, width,
                                              filled = triangles, outlined = lines] {
        drawVertices(renderer, projection, transform, GL_TRIANGLES, filled.data(), filled.size(),
                     blend);
        glLineWidth(width);
        drawVertices(renderer, projection, transform, GL_LINES, outlined.data(), outlined.size(),
                     blend);
        // Line width is state of the whole context, so it is put back for later line drawing.
        glLineWidth(1);
    });
}

} // namespace pl
