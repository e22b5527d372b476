#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"
#include "platform/base/RefPtr.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <vector>

namespace pl {
class GLProgram;
}

// Quads with one texture and blend function, in world space, drawn with one call.
struct QuadRun {
    pl::RefPtr<pl::Texture2D> texture;
    pl::BlendFunc blend;
    std::vector<pl::V3F_C4B_T2F_Quad> quads;
};

// The least GL a frame of textured quads needs, which the benchmarks hold the system's drawing
// against: one buffer upload and one draw call per run, with the standard textured program.
// Needs the render system's context current; GL thread only.
class MinimalQuadLoop {
public:
    MinimalQuadLoop();
    ~MinimalQuadLoop();
    MinimalQuadLoop(const MinimalQuadLoop&) = delete;
    MinimalQuadLoop& operator=(const MinimalQuadLoop&) = delete;

    // Clears the screen framebuffer, draws the runs in order and waits for GL to finish.
    void drawFrame(const std::vector<QuadRun>& runs, const pl::Mat4& projection,
                   const pl::Rect& viewport);

private:
    void drawRun(const QuadRun& run);

    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    pl::GLProgram* program = nullptr;
};
