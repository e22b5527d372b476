/*
 * Draws runs of textured quads with direct GL calls, without the renderer's queue. The constructor
 * builds one fixed index buffer that serves all runs; drawFrame sets the target and the state the
 * runs share, then drawRun uploads and draws each run through a single vertex buffer. The
 * destructor deletes both buffers and has the renderer forget its cached state, so the renderer
 * should draw again only after this object is gone.
 */
#include "bench/MinimalQuadLoop.h"

#include "platform/render/GLContext.h"
#include "platform/render/GLProgram.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cstddef>

namespace {

// 16-bit indices reach 65,536 corners: longer runs draw in parts.
constexpr std::size_t QUADS_PER_CALL = 16384;

// Two triangles per quad that share the edge between corners 1 and 2: quad 1 gives 4, 5, 6 and 7,
// 6, 5. The last quad ends at 16,383 * 4 + 3 = 65,535, the largest value a GLushort holds.
std::vector<GLushort> quadIndices() {
    std::vector<GLushort> indices;
    for (std::size_t q = 0; q < QUADS_PER_CALL; ++q) {
        for (std::size_t corner : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(GLushort(q * 4 + corner));
        }
    }
    return indices;
}

} // namespace

MinimalQuadLoop::MinimalQuadLoop() {
    std::vector<GLushort> indices = quadIndices();
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Borrowed from the cache, so the destructor leaves it alone.
    program = pl::GLProgramCache::getInstance().getGLProgram(
        pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP);
}

MinimalQuadLoop::~MinimalQuadLoop() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    // The renderer sets GL state by its memory of what it set last.
    if (pl::Renderer* renderer = pl::RenderSystem::getRenderer()) {
        renderer->invalidateState();
    }
}

void MinimalQuadLoop::drawFrame(const std::vector<QuadRun>& runs, const pl::Mat4& projection,
                                const pl::Rect& viewport) {
    glBindFramebuffer(GL_FRAMEBUFFER, pl::RenderSystem::getContext()->getScreenFramebuffer());
    glViewport(GLint(viewport.origin.x), GLint(viewport.origin.y), GLsizei(viewport.size.width),
               GLsizei(viewport.size.height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    program->use();
    // Uniforms are set on the program in use, so use() comes first. The model-view is the identity
    // because the quads are already in world space.
    program->setUniformsForBuiltins(projection, pl::Mat4::IDENTITY);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    for (GLuint attribute : {0u, 1u, 2u}) {
        glEnableVertexAttribArray(attribute);
    }
    for (const QuadRun& run : runs) {
        drawRun(run);
    }
    glFinish();
}

// A run of 20,000 quads takes two calls, of 16,384 and 3,616. An empty run only sets state.
void MinimalQuadLoop::drawRun(const QuadRun& run) {
    constexpr GLsizei stride = sizeof(pl::V3F_C4B_T2F);
    glBindTexture(GL_TEXTURE_2D, run.texture ? run.texture->getName() : 0);
    glBlendFunc(run.blend.src, run.blend.dst);
    for (std::size_t first = 0; first < run.quads.size(); first += QUADS_PER_CALL) {
        std::size_t count = std::min(QUADS_PER_CALL, run.quads.size() - first);
        // Each part is uploaded to the start of the buffer, so the same indices from 0 fit it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(pl::V3F_C4B_T2F_Quad)),
                     &run.quads[first], GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(pl::V3F_C4B_T2F, colors)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(pl::V3F_C4B_T2F, texCoords)));
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
    }
}
