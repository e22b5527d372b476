#pragma once

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/render/RenderTypes.h"

#include <vector>

namespace pl {

class GLProgram;
class Renderer;
class Texture2D;

// Textured triangles tinted with two colours per vertex: the light colour multiplies the
// texel, the dark colour fills in what the texel leaves dark, so a texel c shows
// c * light + (1 - c) * dark. They draw through the two-colour program, queued as one custom
// command of the renderer. Engine (GL) thread only.
class TwoColorTriangles {
public:
    // Positions in the node's space. Colours as blended: premultiplied by alpha for
    // premultiplied textures, whose dark alpha is 255 (0 for straight ones).
    struct Vertex {
        float x, y;
        Color4B light, dark;
        float u, v;
    };

    // The program's name in the program cache; made there when first drawn.
    static const char* const PROGRAM_NAME;

    bool empty() const { return triangles.empty(); }
    void add(const Vertex& vertex) { vertices.push_back(vertex); }
    std::size_t vertexCount() const { return vertices.size(); }
    void addTriangle(unsigned short a, unsigned short b, unsigned short c);

    // Queues what was added, carried through `modelView` now and drawn with the projection
    // current now, and empties this. The texture is held until it has drawn.
    void queue(Renderer& renderer, float globalZ, Texture2D* texture, const BlendFunc& blend,
               const Mat4& modelView);

private:
    static GLProgram* program();

    std::vector<Vertex> vertices;
    std::vector<unsigned short> triangles;
};

} // namespace pl
