#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"
#include "platform/render/RenderTypes.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace pl {

class GLProgramState;
class Node;
class Texture2D;

// Collects what the visit of a node tree draws and runs it afterwards.
//
// Commands go into the queue of the innermost open group (the frame itself is the outermost).
// `render` runs a queue in order of global z, stable within one z (so queue order decides
// ties), and a group runs as one command of its parent queue: its begin callable, its own
// queue, its end callable. Render-texture passes and clipping bracket their nodes this way.
// Quads are transformed into world space when queued and take the projection current then;
// neighbouring quads with the same texture, program state and blend function draw in one call.
// Engine (GL) thread only.
class Renderer {
public:
    using Callable = std::function<void()>;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes the GL objects; needs the context current.
    bool initGL();

    // --- Queueing. A null state draws with the standard textured program without the
    // model-view-projection step. Texture and state are held until the quads have drawn.
    void addQuads(float globalZ, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                  const V3F_C4B_T2F_Quad* quads, std::size_t count, const Mat4& modelView);
    void addCustomCommand(float globalZ, Callable callable);
    void beginGroup(float globalZ, Callable onBegin, Callable onEnd);
    void endGroup();
    bool isQueueEmpty() const;
    // Runs everything queued now, also outside a frame, and empties the queue. Groups still
    // open stay open: what is queued in them later runs inside their bracket again.
    void render();
    // Drops what is queued without drawing it.
    void clearQueue();

    // --- The projection quads take when queued: a stack, so passes can nest.
    void pushProjection(const Mat4& projection);
    void popProjection();
    const Mat4& getProjection() const { return projections.back(); }

    // --- GL state. Changes made through the renderer are remembered, so a batch only sets
    // what differs; after a custom command it sets everything again.
    void setBlendFunc(const BlendFunc& blend);
    void setBlendEquation(GLenum mode);
    GLenum getBlendEquation() const;
    bool isScissorEnabled() const;
    void setScissorEnabled(bool on);
    // In whole framebuffer pixels; fractions are cut off.
    void setScissorBox(float x, float y, float width, float height);
    Rect getScissorBox() const;
    void setViewport(int x, int y, int width, int height);
    Rect getViewport() const;
    // Back to the director's viewport of the screen, as after a clipped or offscreen draw.
    void restoreScreenViewport();
    // Forgets the remembered GL state, after GL calls made outside the renderer.
    void invalidateState();
    // Draws one textured quad at once, as a triangle strip of its four vertices, on whatever
    // target is bound, with the program already in use. Outside the queue: the render
    // textures' immediate mode uses it.
    void drawQuadNow(const V3F_C4B_T2F_Quad& quad, const Texture2D* texture,
                     const BlendFunc& blend);

    // --- Statistics of the draws since the last reset; custom drawing may add its own.
    void resetStatistics();
    void addDrawnBatches(std::size_t count) { drawnBatches += count; }
    void addDrawnVertices(std::size_t count) { drawnVertices += count; }
    std::size_t getDrawnBatches() const { return drawnBatches; }
    std::size_t getDrawnVertices() const { return drawnVertices; }

    // Sees every run of quads as it is queued, in world space: for tools that replay what a frame
    // draws. Empty for none.
    using QuadObserver = std::function<void(Texture2D* texture, const BlendFunc& blend,
                                            const V3F_C4B_T2F_Quad* quads, std::size_t count)>;
    void setQuadObserver(QuadObserver observer) { quadObserver = std::move(observer); }

    // A 1x1 opaque white texture, for untextured quads.
    Texture2D* getWhiteTexture() const { return whiteTexture; }
    // Visits a node as the root of a tree: only its own position, rotation and scale apply.
    void visitAsRoot(Node* node);

private:
    enum class Kind { QUADS, CUSTOM, GROUP };
    struct Command {
        Command(Kind commandKind, float z) : kind(commandKind), globalZ(z) {}
        Kind kind;
        float globalZ;
        Texture2D* texture = nullptr;
        GLProgramState* state = nullptr;
        BlendFunc blend{GL_ONE, GL_ZERO};
        std::size_t firstQuad = 0;
        std::size_t quadCount = 0;
        Mat4 projection;
        Callable onRun;
        Callable onEnd;
        std::size_t group = 0;
    };
    struct OpenGroup {
        std::size_t queue;
        float globalZ;
        Callable onBegin;
        Callable onEnd;
    };
    using Queue = std::vector<Command>;

    std::vector<Command>& currentQueue() { return queues[openGroups.back().queue]; }
    void runQueue(std::vector<Queue>& allQueues, std::size_t index,
                  const std::vector<V3F_C4B_T2F_Quad>& quadStore);
    void drawBatch(const std::vector<const Command*>& batch,
                   const std::vector<V3F_C4B_T2F_Quad>& quadStore);
    void flushBatch(std::vector<const Command*>& batch,
                    const std::vector<V3F_C4B_T2F_Quad>& quadStore);
    void applyBatchState(const Command& first);
    static bool sameBatch(const Command& a, const Command& b);
    static void pointAttributes(std::size_t byteOffset);
    void releaseCommands(std::vector<Queue>& allQueues);

    std::vector<Queue> queues;
    std::vector<OpenGroup> openGroups;
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<Mat4> projections;
    bool rendering = false;

    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    Texture2D* whiteTexture = nullptr;
    GLProgramState* defaultState = nullptr;
    std::vector<V3F_C4B_T2F_Quad> batchVertices;

    // Remembered GL state; `known` false means set everything again.
    bool known = false;
    BlendFunc currentBlend{GL_ONE, GL_ZERO};
    GLenum currentEquation = GL_FUNC_ADD;

    std::size_t drawnBatches = 0;
    std::size_t drawnVertices = 0;
    QuadObserver quadObserver;
};

} // namespace pl
