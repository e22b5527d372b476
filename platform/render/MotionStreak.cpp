/*
 * Records where a node has been and draws the path as a textured ribbon. `update` ages the stored
 * points, drops the expired ones and appends the current position, so the trail stays ordered from
 * oldest to newest. `draw` turns the trail into strip vertices at once and queues a command
 * holding its own copies, which `drawStrip` later sends to GL. The texture's premultiplied flag
 * decides both the vertex colours and the blend, and the two must agree.
 */
#include "platform/render/MotionStreak.h"

#include "platform/base/Log.h"
#include "platform/render/GLProgram.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pl {

namespace {

const char* const TAG = "pl.render";

void drawStrip(Renderer* renderer, const Mat4& projection, const Mat4& modelView,
               const Texture2D* texture, const BlendFunc& blend,
               const std::vector<V3F_C4B_T2F>& vertices) {
    GLProgram* program =
        GLProgramCache::getInstance().getGLProgram(GLProgram::POSITION_TEXTURE_COLOR);
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(projection, modelView);
    renderer->setBlendFunc(blend);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // With no buffer bound, GL takes the pointers below as addresses in client memory, so
    // `vertices` must stay unchanged until `glDrawArrays` has returned.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          bytes + offsetof(V3F_C4B_T2F, vertices));
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                          sizeof(V3F_C4B_T2F), bytes + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE,
                          sizeof(V3F_C4B_T2F), bytes + offsetof(V3F_C4B_T2F, texCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(vertices.size()));
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(vertices.size());
}

} // namespace

MotionStreak* MotionStreak::create(float fadeSeconds, float minimumSegment, float stroke,
                                   const Color3B& color, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        logPrint(LOG_ERROR, TAG, "no motion streak without its texture \"%s\"",
                 textureFile.c_str());
        return nullptr;
    }
    return create(fadeSeconds, minimumSegment, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fadeSeconds, float minimumSegment, float stroke,
                                   const Color3B& color, Texture2D* texture) {
    return pl::create<MotionStreak>(&MotionStreak::initWithFade, fadeSeconds, minimumSegment,
                                    stroke, color, texture);
}

bool MotionStreak::initWithFade(float fadeSeconds, float segment, float width, const Color3B& color,
                                Texture2D* picture) {
    // The finite tests also refuse NaN. The fade time must be above zero because ages are divided
    // by it; a minimum segment of zero is allowed and adds a point on every update.
    bool sane = std::isfinite(fadeSeconds) && fadeSeconds > 0 && std::isfinite(segment) &&
                segment >= 0 && std::isfinite(width) && width > 0;
    if (!picture || !sane) {
        logPrint(LOG_ERROR, TAG, "refused a motion streak (fade %f, segment %f, stroke %f)",
                 double(fadeSeconds), double(segment), double(width));
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    texture = picture;
    fadeTime = fadeSeconds;
    minimumSegment = segment;
    stroke = width;
    setColor(color);
    // Without this the trail would never grow, as `update` is what adds points.
    scheduleUpdate();
    return true;
}

void MotionStreak::update(float dt) {
    // Ageing comes before the append, so a new point starts at age 0 and is first aged on the next
    // update.
    for (Point& point : trail) {
        point.age += dt;
    }
    trail.erase(std::remove_if(trail.begin(), trail.end(),
                               [this](const Point& p) { return p.age >= fadeTime; }),
                trail.end());
    // With a minimum segment of 10 and the last point at x = 0, a node at x = 6 adds nothing and
    // one at x = 12 adds a point. The empty test must come first, as `back()` needs an element.
    if (trail.empty() || trail.back().at.distance(position) >= minimumSegment) {
        trail.push_back({position, 0});
    }
}

// Needs at least two points, which `draw` checks: with one, the division by `count - 1` below
// would be by zero.
std::vector<V3F_C4B_T2F> MotionStreak::stripVertices() const {
    std::vector<V3F_C4B_T2F> vertices;
    std::size_t count = trail.size();
    bool premultiplied = texture->hasPremultipliedAlpha();
    Vec2 normal(0, 1);
    for (std::size_t i = 0; i < count; ++i) {
        // The direction at a point runs from its previous neighbour to its next one, which smooths
        // the corners; at either end the point itself stands in for the missing neighbour.
        Vec2 along = trail[std::min(i + 1, count - 1)].at - trail[i > 0 ? i - 1 : 0].at;
        float length = along.length();
        // Turns the direction a quarter turn to the left at unit length: (3, 4) gives (-0.8, 0.6).
        if (length > 0) {
            // A standing point keeps the last direction.
            normal = Vec2(-along.y, along.x) / length;
        }
        // With a fade time of 2, a point aged 0.5 keeps 0.75 of the opacity, so 200 becomes 150.
        float fade = 1 - trail[i].age / fadeTime;
        auto opacity = std::uint8_t(std::lround(displayedOpacity * std::max(fade, 0.0f)));
        Color4B color = quadColor(displayedColor, opacity, premultiplied);
        float v = float(i) / float(count - 1);
        // Left then right for each point is the order a triangle strip needs. A stroke of 10 puts
        // the two vertices 5 units to either side.
        for (float side : {1.0f, -1.0f}) {
            Vec2 at = trail[i].at + normal * (side * stroke / 2);
            vertices.push_back({Vec3(at.x, at.y, 0), color, {side > 0 ? 0.0f : 1.0f, v}});
        }
    }
    return vertices;
}

// Fewer than two points make no ribbon. Multiplying by the parent-to-node matrix cancels the
// node's own part of `transform`, leaving the parent's.
void MotionStreak::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    if (!renderer || trail.size() < 2) {
        return;
    }
    // The trail lies in the parent's space.
    Mat4 parentToWorld = transform * getParentToNodeTransform();
    Mat4 projection = renderer->getProjection();
    BlendFunc blend = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                       : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // The command captures this reference by value, so the texture outlives a streak destroyed
    // before the command runs.
    RefPtr<Texture2D> picture = texture;
    renderer->addCustomCommand(globalZOrder, [renderer, projection, parentToWorld, picture, blend,
                                              strip = stripVertices()] {
        drawStrip(renderer, projection, parentToWorld, picture, blend, strip);
    });
}

} // namespace pl
