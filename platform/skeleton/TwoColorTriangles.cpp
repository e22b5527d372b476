/*
 * Collects triangles with a light and a dark colour per vertex and draws them in one custom
 * renderer command. Vertices and indices are added first; queue then moves them into a shared Draw
 * record, positions already transformed, and leaves the batch empty for reuse. When the renderer
 * runs the command, the program is taken from the cache or built, and the record is drawn from
 * client memory.
 */
#include "platform/skeleton/TwoColorTriangles.h"

#include "platform/base/Log.h"
#include "platform/base/RefPtr.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <cstddef>
#include <memory>

namespace pl {

namespace {

const char* const VERTEX_TEXT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec4 a_color2;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying vec4 v_light;
varying vec4 v_dark;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_light = a_color;
    v_dark = a_color2;
    v_texCoord = a_texCoord;
}
)";

// Full light is the texel's alpha in a premultiplied texture (dark alpha 1), else 1.
const char* const FRAGMENT_TEXT = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_light;
varying vec4 v_dark;
varying vec2 v_texCoord;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float full = mix(1.0, texel.a, v_dark.a);
    gl_FragColor = vec4(texel.rgb * v_light.rgb + (full - texel.rgb) * v_dark.rgb,
                        texel.a * v_light.a);
}
)";

// What one queued command draws; holds the texture until the command is gone.
struct Draw {
    RefPtr<Texture2D> texture;
    BlendFunc blend{0, 0};
    Mat4 projection;
    std::vector<TwoColorTriangles::Vertex> vertices;
    std::vector<unsigned short> triangles;
};

void run(const Draw& draw, GLProgram& program, Renderer& renderer) {
    GLint dark = glGetAttribLocation(program.getProgram(), "a_color2");
    // The location is -1 when the program has no active a_color2. Returning here leaves the GL
    // state untouched.
    if (dark < 0) {
        return;
    }
    program.use();
    program.setUniformsForBuiltins(draw.projection, Mat4::IDENTITY);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, draw.texture->getName());
    renderer.setBlendFunc(draw.blend);
    // With no buffers bound, GL reads the pointers below as client memory addresses; with a buffer
    // bound it would take them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    using Vertex = TwoColorTriangles::Vertex;
    const auto* first = reinterpret_cast<const unsigned char*>(draw.vertices.data());
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
    glEnableVertexAttribArray(GLuint(dark));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          first + offsetof(Vertex, x));
    // Normalised bytes reach the shader as 0 to 1, so a dark alpha of 255 arrives as 1.0 and
    // selects the texel's alpha as full light.
    glVertexAttribPointer(GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          first + offsetof(Vertex, light));
    glVertexAttribPointer(GLuint(dark), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          first + offsetof(Vertex, dark));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          first + offsetof(Vertex, u));
    glDrawElements(GL_TRIANGLES, GLsizei(draw.triangles.size()), GL_UNSIGNED_SHORT,
                   draw.triangles.data());
    // Left enabled, this attribute could make a later draw fetch from vertices that are freed with
    // this command.
    glDisableVertexAttribArray(GLuint(dark));
    renderer.addDrawnBatches(1);
    renderer.addDrawnVertices(draw.vertices.size());
}

} // namespace

const char* const TwoColorTriangles::PROGRAM_NAME = "ShaderPositionTextureTwoColor_noMVP";

// Indices count the vertices added since the last queue, from 0, and are not checked against
// vertexCount. Being 16-bit, they reach vertex 65535 at most.
void TwoColorTriangles::addTriangle(unsigned short a, unsigned short b, unsigned short c) {
    triangles.insert(triangles.end(), {a, b, c});
}

GLProgram* TwoColorTriangles::program() {
    GLProgramCache& cache = GLProgramCache::getInstance();
    if (GLProgram* made = cache.getGLProgram(PROGRAM_NAME)) {
        return made;
    }
    // Kept even when it fails, so the failure is logged once.
    GLProgram* made = GLProgram::createWithByteArrays(VERTEX_TEXT, FRAGMENT_TEXT);
    cache.addGLProgram(made, PROGRAM_NAME);
    if (!made->isLinked()) {
        logPrint(LOG_ERROR, "pl.skeleton", "the two-colour program does not link");
    }
    return made;
}

void TwoColorTriangles::queue(Renderer& renderer, float globalZ, Texture2D* texture,
                              const BlendFunc& blend, const Mat4& modelView) {
    // Vertices without triangles are dropped too, so the next batch's indices start at 0 again.
    if (triangles.empty() || !texture) {
        vertices.clear();
        triangles.clear();
        return;
    }
    auto draw = std::make_shared<Draw>();
    draw->texture = texture;
    draw->blend = blend;
    draw->projection = renderer.getProjection();
    // Transformed now, so later changes to the node do not matter and run can pass an identity
    // model-view. Under a translation of (10, 5), a vertex at (1, 2) is stored as (11, 7).
    for (Vertex& vertex : vertices) {
        Vec2 world = modelView.transformPoint(Vec2(vertex.x, vertex.y));
        vertex.x = world.x;
        vertex.y = world.y;
    }
    // Swapping hands the arrays over without copying them; this object gets the new record's empty
    // ones.
    draw->vertices.swap(vertices);
    draw->triangles.swap(triangles);
    vertices.clear();
    triangles.clear();
    Renderer* target = &renderer;
    // The lambda shares ownership of the record, which keeps the texture and arrays alive until
    // the command is destroyed. The renderer is held by plain pointer and must outlive the
    // command.
    renderer.addCustomCommand(globalZ, [draw, target] {
        GLProgram* made = program();
        if (made->isLinked()) {
            run(*draw, *made, *target);
        }
    });
}

} // namespace pl
