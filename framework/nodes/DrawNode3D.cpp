/*
 * Collects coloured 3D line vertices in memory and draws them with GL from one vertex buffer.
 * `drawLine` appends two vertices and marks the node dirty; `draw` only queues a command, and
 * `onDraw` uploads the vertices if they are dirty and issues the GL calls. The vector is always
 * sized to `vertexCapacity`, while `vertexCount` says how much of it holds lines. `setupGL` makes
 * the buffer at init and again on the foreground event.
 */
#include "framework/nodes/DrawNode3D.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/render/GLProgram.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace {

const char* const kTag = "KXUtils";

// Clamps before rounding, so out-of-range colours saturate instead of wrapping: 1.5 gives 255, -1
// gives 0, and 0.5 gives 128 (127.5 rounded away from zero).
pl::Color4B toBytes(const pl::Color4F& color) {
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

pl::GLProgram* positionColorProgram() {
    return pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_COLOR);
}

GLsizeiptr bufferBytes(int capacity) {
    return GLsizeiptr(capacity) * GLsizeiptr(sizeof(pl::V3F_C4B));
}

// The edges of a box between its corners, in the corner order of pl::AABB.
constexpr int CUBE_EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};

} // namespace

const char* const DrawNode3D::FOREGROUND_EVENT = "event_come_to_foreground";

DrawNode3D* DrawNode3D::create() {
    auto* node = new DrawNode3D();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode3D::~DrawNode3D() {
    deleteBuffer();
}

bool DrawNode3D::init() {
    if (!pl::Node::init()) {
        return false;
    }
    // Must come before `setupGL`, which uploads `vertexCapacity` vertices straight from the
    // vector.
    ensureCapacity(INITIAL_CAPACITY);
    setupGL();
    // One listener for the node's life; each return to the foreground only remakes the buffer.
    if (!foregroundListener) {
        foregroundListener = pl::EventListenerCustom::create(
            FOREGROUND_EVENT, [this](pl::EventCustom*) { setupGL(); });
        pl::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            foregroundListener, this);
    }
    return true;
}

void DrawNode3D::setupGL() {
    blendFunc = pl::BlendFunc::ALPHA_PREMULTIPLIED;
    // Set before the context check, so lines kept in memory are uploaded by the first draw that
    // has a buffer.
    dirty = true;
    if (!pl::RenderSystem::isReady()) {
        pl::logPrint(pl::LOG_WARN, kTag, "DrawNode3D: no GL context, lines kept in memory");
        return;
    }
    deleteBuffer();
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, bufferBytes(vertexCapacity), vertices.data(), GL_STREAM_DRAW);
    pointAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawNode3D::deleteBuffer() {
    if (vertexBuffer && pl::RenderSystem::isReady()) {
        glDeleteBuffers(1, &vertexBuffer);
    }
    // Cleared even when GL is not ready, because `onDraw` takes zero to mean that there is nothing
    // to draw from.
    vertexBuffer = 0;
}

// GL records the buffer bound at the time of each pointer call, so `vertexBuffer` must be bound
// first. The last arguments are byte offsets into it, and GL_TRUE maps colour bytes 0..255 to
// 0..1.
void DrawNode3D::pointAttributes() {
    glEnableVertexAttribArray(pl::GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(pl::GLProgram::ATTRIBUTE_COLOR);
    glVertexAttribPointer(pl::GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE,
                          sizeof(pl::V3F_C4B), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(pl::GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                          sizeof(pl::V3F_C4B),
                          reinterpret_cast<const void*>(offsetof(pl::V3F_C4B, colors)));
}

void DrawNode3D::ensureCapacity(int count) {
    if (count <= 0 || vertexCapacity >= vertexCount + count) {
        return;
    }
    // Either way the result is enough, as `vertexCount` never exceeds the capacity. With 512 slots
    // all used, 2 more give 1024; 600 more give 1112.
    vertexCapacity = count < vertexCapacity ? 2 * vertexCapacity : vertexCapacity + count;
    vertices.resize(std::size_t(vertexCapacity));
}

void DrawNode3D::drawLine(const pl::Vec3& from, const pl::Vec3& to, const pl::Color4F& color) {
    ensureCapacity(2);
    pl::Color4B bytes = toBytes(color);
    vertices[std::size_t(vertexCount)] = {from, bytes};
    vertices[std::size_t(vertexCount) + 1] = {to, bytes};
    vertexCount += 2;
    dirty = true;
}

void DrawNode3D::drawCube(const pl::Vec3* corners, const pl::Color4F& color) {
    if (!corners) {
        return;
    }
    // `corners` must point to eight points; a cube adds 24 vertices, as corners are not shared
    // between lines.
    for (const auto& edge : CUBE_EDGES) {
        drawLine(corners[edge[0]], corners[edge[1]], color);
    }
}

void DrawNode3D::clear() {
    // Capacity, vector and GL buffer stay, so drawing the next lines needs no new allocation until
    // they outgrow them.
    vertexCount = 0;
    dirty = true;
}

void DrawNode3D::draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t) {
    if (!renderer || vertexCount == 0) {
        return;
    }
    // Held until the command has run, so a node removed in between is still there to draw.
    retain();
    // The deleter calls `release` instead of `delete`, so all copies of the command share the one
    // `retain` above and give it back once.
    std::shared_ptr<DrawNode3D> self(this, [](DrawNode3D* node) { node->release(); });
    pl::Mat4 projection = renderer->getProjection();
    // Projection and transform are copied as they are now, but the vertices are read when the
    // command runs: lines added or cleared in between show in this draw.
    renderer->addCustomCommand(globalZOrder, [self, renderer, projection, transform] {
        self->onDraw(renderer, projection, transform);
    });
}

void DrawNode3D::onDraw(pl::Renderer* renderer, const pl::Mat4& projection,
                        const pl::Mat4& transform) {
    pl::GLProgram* program = positionColorProgram();
    if (!program || !vertexBuffer) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(projection, transform);
    glEnable(GL_DEPTH_TEST);
    renderer->setBlendFunc(blendFunc);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (dirty) {
        // Respecifies the whole store at the current capacity, so a vector that has grown since
        // the last upload fits.
        glBufferData(GL_ARRAY_BUFFER, bufferBytes(vertexCapacity), vertices.data(), GL_STREAM_DRAW);
        dirty = false;
    }
    // These vertices have no texture coordinates; an array left enabled by an earlier draw would
    // still be fetched from its old pointer.
    glDisableVertexAttribArray(pl::GLProgram::ATTRIBUTE_TEX_COORD);
    pointAttributes();
    glDrawArrays(GL_LINES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(std::size_t(vertexCount));
    glDisable(GL_DEPTH_TEST);
}
