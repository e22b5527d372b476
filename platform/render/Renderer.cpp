/*
 * Turns textured quads, custom GL callbacks and nested groups into OpenGL ES 2 draw calls.
 * Queueing appends commands to the queue of the innermost open group, while the quads themselves
 * go, already transformed, into one shared array that commands refer to by index. render takes
 * queues and quads away together, walks them from queue 0 down into the groups, and joins
 * neighbouring commands with equal state into one upload. The blend state is remembered between
 * batches and forgotten whenever other code may have touched GL. initGL has to succeed before
 * quads are rendered.
 */
#include "platform/render/Renderer.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstddef>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// GLushort indices reach 65,536 vertices: 16,384 quads per draw call.
const std::size_t MAX_QUADS_PER_DRAW = 16384;

// In builds with GL checks (PL_GL_CHECKS: all but release builds), every error GL collected
// during a batch of commands is logged with what ran, so a faulty command shows where it is.
void checkGlErrors(const char* after) {
#ifdef PL_GL_CHECKS
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        logPrint(LOG_ERROR, TAG, "GL error 0x%04x after %s", error, after);
    }
#else
    (void)after;
#endif
}

} // namespace

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

// Queue 0 and the first open group stand for the frame itself, and the projection stack starts
// with one entry, so back() on either stack is valid from the start.
Renderer::Renderer() : queues(1), openGroups{{0, 0, nullptr, nullptr}}, projections(1) {}

// Queued commands still hold textures and program states, so they go first. Deleting the buffers
// needs the GL context current.
Renderer::~Renderer() {
    clearQueue();
    releaseAndClear(whiteTexture);
    releaseAndClear(defaultState);
    if (vertexBuffer) {
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
    }
}

bool Renderer::initGL() {
    GLProgram* program =
        GLProgramCache::getInstance().getGLProgram(GLProgram::POSITION_TEXTURE_COLOR_NO_MVP);
    if (!program || !program->isLinked()) {
        logPrint(LOG_ERROR, TAG, "the renderer needs the standard programs");
        return false;
    }
    retainAssign(defaultState, GLProgramState::create(program));
    const unsigned char white[4] = {255, 255, 255, 255};
    releaseAndClear(whiteTexture);
    whiteTexture = new Texture2D();
    whiteTexture->initWithData(white, 1, 1, true);
    // The index buffer is filled once, since the corner pattern never changes: triangles tl-bl-tr
    // and br-tr-bl, both wound the same way. Quad 1 gets 4, 5, 6, 7, 6, 5. The last quad starts at
    // 16383 * 4 = 65532 and ends at vertex 65535, the largest GLushort.
    std::vector<GLushort> indices(MAX_QUADS_PER_DRAW * 6);
    for (std::size_t quad = 0; quad < MAX_QUADS_PER_DRAW; ++quad) {
        const GLushort first = GLushort(quad * 4);
        const GLushort corners[6] = {0, 1, 2, 3, 2, 1};
        for (std::size_t i = 0; i < 6; ++i) {
            indices[quad * 6 + i] = GLushort(first + corners[i]);
        }
    }
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    invalidateState();
    return glGetError() == GL_NO_ERROR;
}

void Renderer::addQuads(float globalZ, Texture2D* texture, GLProgramState* state,
                        const BlendFunc& blend, const V3F_C4B_T2F_Quad* source, std::size_t count,
                        const Mat4& modelView) {
    if (!source || count == 0) {
        return;
    }
    std::size_t first = quads.size();
    for (std::size_t i = 0; i < count; ++i) {
        V3F_C4B_T2F_Quad quad = source[i];
        // Transforming on the CPU brings the quads of different nodes into one space, so they can
        // share a draw call; applyBatchState therefore passes an identity model-view.
        for (V3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            corner->vertices = modelView.transformPoint(corner->vertices);
        }
        quads.push_back(quad);
    }
    // The pointer leads into the growing quads array, so an observer may use it only during the
    // call.
    if (quadObserver) {
        quadObserver(texture, blend, &quads[first], count);
    }
    Command command(Kind::QUADS, globalZ);
    command.texture = texture;
    command.state = state;
    command.blend = blend;
    command.firstQuad = first;
    command.quadCount = count;
    command.projection = getProjection();
    // Quads that follow the queue's last quads at the same z with the same state join them:
    // the sort keeps such neighbours together anyway.
    Queue& queue = currentQueue();
    if (!queue.empty()) {
        Command& last = queue.back();
        // A command describes one unbroken run: with firstQuad 8 and quadCount 4 it can only grow
        // by quads starting at 12. It already holds its texture and state, so the early return
        // skips the retains.
        if (last.kind == Kind::QUADS && last.globalZ == globalZ && sameBatch(last, command) &&
            last.firstQuad + last.quadCount == first) {
            last.quadCount += count;
            return;
        }
    }
    // One reference per command, given back by releaseCommands, keeps both alive if their owner
    // lets go before the queue runs.
    if (texture) {
        texture->retain();
    }
    if (state) {
        state->retain();
    }
    queue.push_back(std::move(command));
}

void Renderer::addCustomCommand(float globalZ, Callable callable) {
    Command command{Kind::CUSTOM, globalZ};
    command.onRun = std::move(callable);
    currentQueue().push_back(std::move(command));
}

// The command goes into the parent's queue, and the group's own queue is appended, so its index is
// the list's size before it grows. The callables are stored a second time in the open group so
// that render can begin it again.
void Renderer::beginGroup(float globalZ, Callable onBegin, Callable onEnd) {
    Command command{Kind::GROUP, globalZ};
    command.onRun = onBegin;
    command.onEnd = onEnd;
    command.group = queues.size();
    currentQueue().push_back(std::move(command));
    queues.emplace_back();
    openGroups.push_back({queues.size() - 1, globalZ, std::move(onBegin), std::move(onEnd)});
}

void Renderer::endGroup() {
    // Entry 0 is the frame and must stay, or currentQueue would have no queue to look up.
    if (openGroups.size() <= 1) {
        logPrint(LOG_ERROR, TAG, "a render group ended that was never begun");
        return;
    }
    openGroups.pop_back();
}

bool Renderer::isQueueEmpty() const {
    return std::all_of(queues.begin(), queues.end(),
                       [](const Queue& queue) { return queue.empty(); });
}

void Renderer::render() {
    if (rendering) {
        logPrint(LOG_WARN, TAG, "render asked for while rendering; ignored");
        return;
    }
    rendering = true;
    // Commands refer to quads by index, so both lists leave together. Callables may queue more
    // while this runs; that lands in the fresh lists and waits for the next render.
    std::vector<Queue> running;
    running.swap(queues);
    std::vector<V3F_C4B_T2F_Quad> quadStore;
    quadStore.swap(quads);
    std::vector<OpenGroup> reopen(openGroups.begin() + 1, openGroups.end());
    queues.assign(1, Queue());
    openGroups.resize(1);
    // Reopening from the outermost inwards rebuilds the nesting with new queue numbers: groups
    // open on queues 3 and 7 continue on 1 and 2.
    for (OpenGroup& group : reopen) {
        beginGroup(group.globalZ, std::move(group.onBegin), std::move(group.onEnd));
    }
    invalidateState();
    runQueue(running, 0, quadStore);
    releaseCommands(running);
    // Nothing was queued while running: keep the storage for the next frame.
    if (quads.empty() && queues.size() == 1 && queues[0].empty()) {
        quadStore.clear();
        quads.swap(quadStore);
        running[0].clear();
        queues[0].swap(running[0]);
    }
    rendering = false;
}

void Renderer::clearQueue() {
    releaseCommands(queues);
    for (Queue& queue : queues) {
        queue.clear();
    }
    quads.clear();
}

void Renderer::releaseCommands(std::vector<Queue>& allQueues) {
    for (Queue& queue : allQueues) {
        for (Command& command : queue) {
            releaseAndClear(command.texture);
            releaseAndClear(command.state);
        }
    }
}

// Sorts pointers, which stay valid because the queue does not change while it runs. The z values
// 0, -1, 0 become -1, 0, 0, with the zeros in queueing order. Inside a group, z only orders the
// group's own queue.
void Renderer::runQueue(std::vector<Queue>& allQueues, std::size_t index,
                        const std::vector<V3F_C4B_T2F_Quad>& quadStore) {
    std::vector<const Command*> order;
    order.reserve(allQueues[index].size());
    for (const Command& command : allQueues[index]) {
        order.push_back(&command);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Command* a, const Command* b) { return a->globalZ < b->globalZ; });
    std::vector<const Command*> batch;
    for (const Command* command : order) {
        if (command->kind == Kind::QUADS) {
            const Command* last = batch.empty() ? nullptr : batch.back();
            if (last && !sameBatch(*last, *command)) {
                flushBatch(batch, quadStore);
            }
            batch.push_back(command);
            continue;
        }
        // Pending quads come earlier in the order, so they must reach GL before the callable, or
        // it would draw beneath them.
        flushBatch(batch, quadStore);
        if (command->onRun) {
            command->onRun();
            checkGlErrors(command->kind == Kind::GROUP ? "a group's start" : "a custom command");
        }
        invalidateState();
        if (command->kind == Kind::GROUP) {
            // The nested call flushes its own last batch before it returns, so the end callable
            // runs with all the group's quads drawn.
            runQueue(allQueues, command->group, quadStore);
            if (command->onEnd) {
                command->onEnd();
                checkGlErrors("a group's end");
            }
            invalidateState();
        }
    }
    flushBatch(batch, quadStore);
}

// Global z is not compared: after the sort, quads of different z may share a batch, while addQuads
// tests z itself.
bool Renderer::sameBatch(const Command& a, const Command& b) {
    return a.texture == b.texture && a.state == b.state && a.blend == b.blend &&
           a.projection == b.projection;
}

void Renderer::flushBatch(std::vector<const Command*>& batch,
                          const std::vector<V3F_C4B_T2F_Quad>& quadStore) {
    if (!batch.empty()) {
        drawBatch(batch, quadStore);
        checkGlErrors("a batch of quads");
        batch.clear();
    }
}

void Renderer::applyBatchState(const Command& first) {
    const GLProgramState* state = first.state ? first.state : defaultState;
    state->apply(first.projection, Mat4::IDENTITY);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, first.texture ? first.texture->getName() : 0);
    setBlendFunc(first.blend);
}

void Renderer::drawBatch(const std::vector<const Command*>& batch,
                         const std::vector<V3F_C4B_T2F_Quad>& quadStore) {
    applyBatchState(*batch.front());
    const V3F_C4B_T2F_Quad* data = &quadStore[batch.front()->firstQuad];
    std::size_t total = batch.front()->quadCount;
    bool contiguous = true;
    for (std::size_t i = 1; i < batch.size(); ++i) {
        // Runs that follow each other in the store are uploaded straight from it: 4 quads at 0 and
        // 2 at 4 do, 2 at 10 leave a gap. A single gap sends the whole batch through
        // batchVertices.
        contiguous = contiguous && batch[i]->firstQuad == batch.front()->firstQuad + total;
        total += batch[i]->quadCount;
    }
    if (!contiguous) {
        batchVertices.clear();
        for (const Command* command : batch) {
            batchVertices.insert(batchVertices.end(), quadStore.begin() + long(command->firstQuad),
                                 quadStore.begin() + long(command->firstQuad + command->quadCount));
        }
        data = batchVertices.data();
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(V3F_C4B_T2F_Quad)), data,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
    // A batch above the index limit is split: 40,000 quads draw as 16,384, 16,384 and 7,232. The
    // indices restart at vertex 0 each time, so the attribute pointers move forward instead.
    for (std::size_t first = 0; first < total; first += MAX_QUADS_PER_DRAW) {
        std::size_t count = std::min(MAX_QUADS_PER_DRAW, total - first);
        pointAttributes(first * sizeof(V3F_C4B_T2F_Quad));
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
        addDrawnBatches(1);
        addDrawnVertices(count * 4);
    }
    // Unbinding lets later code pass pointers to client memory; with a buffer bound, GL would read
    // them as offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Needs the vertex buffer bound, as GL then takes the pointers as byte offsets into it. GL_TRUE on
// the colours maps bytes 0 to 255 onto 0.0 to 1.0.
void Renderer::pointAttributes(std::size_t byteOffset) {
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    auto at = [byteOffset](std::size_t field) {
        return reinterpret_cast<const void*>(byteOffset + field);
    };
    glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(V3F_C4B_T2F, texCoords)));
}

void Renderer::pushProjection(const Mat4& projection) {
    projections.push_back(projection);
}

// The bottom projection stays, so getProjection has one to return. Quads already queued keep their
// own copy and are not affected.
void Renderer::popProjection() {
    if (projections.size() > 1) {
        projections.pop_back();
    }
}

void Renderer::setBlendFunc(const BlendFunc& blend) {
    if (known && blend == currentBlend) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(blend.src, blend.dst);
    currentBlend = blend;
    if (!known) {
        glBlendEquation(currentEquation);
    }
    known = true;
}

// Takes effect at once and is not stored in commands, so changing it between queued quads takes a
// callable that runs between them.
void Renderer::setBlendEquation(GLenum mode) {
    glBlendEquation(mode);
    currentEquation = mode;
}

GLenum Renderer::getBlendEquation() const {
    GLint mode = GL_FUNC_ADD;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &mode);
    return GLenum(mode);
}

bool Renderer::isScissorEnabled() const {
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

void Renderer::setScissorEnabled(bool on) {
    if (on) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Renderer::setScissorBox(float x, float y, float width, float height) {
    // GL rejects negative sizes, so they become 0. The casts cut towards zero: 10.7 becomes 10 and
    // -3.6 becomes -3.
    glScissor(GLint(x), GLint(y), GLsizei(std::max(0.f, width)), GLsizei(std::max(0.f, height)));
}

Rect Renderer::getScissorBox() const {
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return Rect(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
}

void Renderer::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

Rect Renderer::getViewport() const {
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    return Rect(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
}

void Renderer::restoreScreenViewport() {
    Rect viewport = Director::getInstance().getViewportRect();
    setViewport(int(viewport.origin.x), int(viewport.origin.y), int(viewport.size.width),
                int(viewport.size.height));
}

// Only the flag drops; currentEquation keeps its value, which the next setBlendFunc puts back into
// GL.
void Renderer::invalidateState() {
    known = false;
}

void Renderer::drawQuadNow(const V3F_C4B_T2F_Quad& quad, const Texture2D* texture,
                           const BlendFunc& blend) {
    if (!texture) {
        return;
    }
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(&quad.tl);
    // The pointers below are addresses in client memory, which GL takes as such only with no array
    // buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
    glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(GLProgram::ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    setBlendFunc(blend);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    invalidateState();
}

void Renderer::resetStatistics() {
    drawnBatches = 0;
    drawnVertices = 0;
}

void Renderer::visitAsRoot(Node* node) {
    if (node) {
        node->visit(this, Mat4::IDENTITY, FLAGS_TRANSFORM_DIRTY);
    }
}

} // namespace pl
