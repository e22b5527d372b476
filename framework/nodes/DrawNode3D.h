#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Node.h"
#include "platform/render/DrawNode.h"
#include "platform/render/RenderTypes.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace pl {
class EventListenerCustom;
}

// A node that draws 3D lines in its own space, for debugging: each line is two vertices of
// position and 8-bit colour kept in one GL vertex buffer, refilled when the lines change and drawn
// with depth testing in one custom command at the node's global z. Lines stay until `clear`.
//
// The buffer is made again when the app returns to the foreground ("event_come_to_foreground"),
// as the GL context's objects may have been lost in the background. GL ES 2.0 has no vertex
// array objects, so the attributes are pointed at the buffer at each draw. Engine (GL) thread.
class DrawNode3D : public pl::Node {
public:
    static constexpr int INITIAL_CAPACITY = 512;
    static const char* const FOREGROUND_EVENT;

    static DrawNode3D* create();
    ~DrawNode3D() override;

    bool init() override;

    void drawLine(const pl::Vec3& from, const pl::Vec3& to, const pl::Color4F& color);
    // Twelve lines between eight corners in the box-corner order of pl::AABB.
    void drawCube(const pl::Vec3* corners, const pl::Color4F& color);
    void clear();

    const pl::BlendFunc& getBlendFunc() const { return blendFunc; }
    void setBlendFunc(const pl::BlendFunc& blend) { blendFunc = blend; }

    // Makes room for `count` more vertices: the capacity doubles when that is enough, else grows
    // by `count`.
    void ensureCapacity(int count);
    int getVertexCapacity() const { return vertexCapacity; }
    int getVertexCount() const { return vertexCount; }
    // The lines drawn so far, two vertices each.
    const pl::V3F_C4B* getVertices() const { return vertices.data(); }
    GLuint getVertexBuffer() const { return vertexBuffer; }
    // Always 0: there are no vertex array objects on this platform.
    GLuint getVertexArray() const { return vertexArray; }
    bool isDirty() const { return dirty; }

    void draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t flags) override;

private:
    DrawNode3D() = default;
    // The program, blend and vertex buffer; run again after the context comes back.
    void setupGL();
    void deleteBuffer();
    void onDraw(pl::Renderer* renderer, const pl::Mat4& projection, const pl::Mat4& transform);
    static void pointAttributes();

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    int vertexCapacity = 0;
    int vertexCount = 0;
    std::vector<pl::V3F_C4B> vertices;
    pl::BlendFunc blendFunc = pl::BlendFunc::ALPHA_PREMULTIPLIED;
    bool dirty = false;
    pl::EventListenerCustom* foregroundListener = nullptr;
};
