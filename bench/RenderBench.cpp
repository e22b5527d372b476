// A frame of 2,000 sprites from 4 textures, rendered and finished on headless GL, against a
// minimal GL loop drawing the same quads with the same program. The sprite frame should stay
// within 1.3 times the minimal loop.

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLContext.h"
#include "platform/render/GLProgram.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

constexpr int FRAME_SIZE = 256;
constexpr int SPRITE_COUNT = 2000;
constexpr int TEXTURE_COUNT = 4;
constexpr int SPRITE_SIZE = 8;

std::vector<pl::Texture2D*> makeTextures() {
    std::vector<pl::Texture2D*> textures;
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        std::vector<unsigned char> bytes(SPRITE_SIZE * SPRITE_SIZE * 4, 0);
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i + std::size_t(t % 3)] = 200;
            bytes[i + 3] = 200;
        }
        auto* texture = new pl::Texture2D();
        texture->initWithData(bytes.data(), SPRITE_SIZE, SPRITE_SIZE, true);
        textures.push_back(texture);
    }
    return textures;
}

pl::Vec2 placeOf(int index) {
    return pl::Vec2(float(index * 7 % (FRAME_SIZE - SPRITE_SIZE)) + SPRITE_SIZE / 2.f,
                    float(index * 13 % (FRAME_SIZE - SPRITE_SIZE)) + SPRITE_SIZE / 2.f);
}

bool setUp() {
    if (!pl::RenderSystem::initHeadless(FRAME_SIZE, FRAME_SIZE)) {
        return false;
    }
    pl::Director::getInstance().setDesignResolutionSize(pl::Size(FRAME_SIZE, FRAME_SIZE));
    return true;
}

// Sprites one sheet after another, as a scene built from a few sheets holds them.
void SpriteFrame(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL");
        return;
    }
    std::vector<pl::Texture2D*> textures = makeTextures();
    pl::Scene* scene = pl::Scene::create();
    scene->retain();
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        pl::Sprite* sprite =
            pl::Sprite::createWithTexture(textures[std::size_t(i * TEXTURE_COUNT / SPRITE_COUNT)]);
        sprite->setPosition(placeOf(i));
        scene->addChild(sprite);
    }
    for (auto _ : state) {
        pl::RenderSystem::drawScene(scene);
    }
    state.counters["draw calls"] = double(pl::RenderSystem::getRenderer()->getDrawnBatches());
    scene->release();
    for (pl::Texture2D* texture : textures) {
        texture->release();
    }
}

// The same quads, built once, sent and drawn with one call per texture.
void MinimalGLLoop(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL");
        return;
    }
    std::vector<pl::Texture2D*> textures = makeTextures();
    std::vector<pl::V3F_C4B_T2F_Quad> quads(SPRITE_COUNT);
    const float half = SPRITE_SIZE / 2.f;
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        pl::Vec2 at = placeOf(i);
        pl::Color4B white(255, 255, 255, 255);
        quads[std::size_t(i)] = {{{at.x - half, at.y + half, 0}, white, {0, 0}},
                                 {{at.x - half, at.y - half, 0}, white, {0, 1}},
                                 {{at.x + half, at.y + half, 0}, white, {1, 0}},
                                 {{at.x + half, at.y - half, 0}, white, {1, 1}}};
    }
    std::vector<GLushort> indices;
    for (int q = 0; q < SPRITE_COUNT / TEXTURE_COUNT; ++q) {
        for (int corner : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(GLushort(q * 4 + corner));
        }
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    pl::GLProgram* program = pl::GLProgramCache::getInstance().getGLProgram(
        pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP);
    pl::Mat4 projection = pl::Mat4::orthographic(0, FRAME_SIZE, 0, FRAME_SIZE, -1024, 1024);
    GLuint screen = pl::RenderSystem::getContext()->getScreenFramebuffer();
    const std::size_t perTexture = SPRITE_COUNT / TEXTURE_COUNT;
    const GLsizei stride = sizeof(pl::V3F_C4B_T2F);
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, FRAME_SIZE, FRAME_SIZE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        program->use();
        program->setUniformsForBuiltins(projection, pl::Mat4::IDENTITY);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        for (GLuint attribute : {0u, 1u, 2u}) {
            glEnableVertexAttribArray(attribute);
        }
        for (std::size_t t = 0; t < TEXTURE_COUNT; ++t) {
            glBindTexture(GL_TEXTURE_2D, textures[t]->getName());
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(perTexture * sizeof(pl::V3F_C4B_T2F_Quad)),
                         &quads[t * perTexture], GL_STREAM_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(pl::V3F_C4B_T2F, colors)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(pl::V3F_C4B_T2F, texCoords)));
            glDrawElements(GL_TRIANGLES, GLsizei(perTexture * 6), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    for (pl::Texture2D* texture : textures) {
        texture->release();
    }
}

} // namespace

BENCHMARK(SpriteFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MinimalGLLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
