// A frame of 2,000 sprites from 4 textures, rendered and finished on headless GL, against a
// minimal GL loop drawing the same quads with the same program. The sprite frame should stay
// within 1.3 times the minimal loop.

#include "bench/MinimalQuadLoop.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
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

// Solid RGBA squares: red, green, blue, then red again, as t % 3 picks the channel. Each texture
// carries the reference from new, which the caller must release.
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

// Spreads the centres in a fixed pattern, the same for both benchmarks. The remainder stays below
// 248, so centres run from 4 to 251 and no sprite crosses the frame's edge. Index 100 gives 700 %
// 248 + 4 = 208 and 1300 % 248 + 4 = 64.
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
    // The scene is not handed to the director, so this reference keeps it alive until the release
    // below.
    scene->retain();
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        // Sprites 0 to 499 get texture 0, 500 to 999 texture 1, and so on, so neighbours share a
        // texture and can be batched.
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
    std::vector<QuadRun> runs;
    const float half = SPRITE_SIZE / 2.f;
    const pl::Color4B white(255, 255, 255, 255);
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        std::size_t texture = std::size_t(i * TEXTURE_COUNT / SPRITE_COUNT);
        // The texture index rises by at most one per sprite, so a new run starts exactly at the
        // first quad of a texture and runs.back() is the right run for the others.
        if (runs.size() <= texture) {
            runs.push_back({pl::RefPtr<pl::Texture2D>(textures[texture]),
                            pl::BlendFunc::ALPHA_PREMULTIPLIED,
                            {}});
        }
        pl::Vec2 at = placeOf(i);
        // Corners go top left, bottom left, top right, bottom right, the order the loop's index
        // pattern expects. Sprite 0, centred on (4, 4), spans (0, 0) to (8, 8), with texture row 0
        // at the top.
        runs.back().quads.push_back({{{at.x - half, at.y + half, 0}, white, {0, 0}},
                                     {{at.x - half, at.y - half, 0}, white, {0, 1}},
                                     {{at.x + half, at.y + half, 0}, white, {1, 0}},
                                     {{at.x + half, at.y - half, 0}, white, {1, 1}}});
    }
    pl::Mat4 projection = pl::Mat4::orthographic(0, FRAME_SIZE, 0, FRAME_SIZE, -1024, 1024);
    pl::Rect viewport(0, 0, FRAME_SIZE, FRAME_SIZE);
    {
        // The inner scope ends the loop object, and with it its GL buffers, before the textures
        // are let go.
        MinimalQuadLoop loop;
        for (auto _ : state) {
            loop.drawFrame(runs, projection, viewport);
        }
    }
    // Drops the runs' references before the ones makeTextures handed over.
    runs.clear();
    for (pl::Texture2D* texture : textures) {
        texture->release();
    }
}

} // namespace

BENCHMARK(SpriteFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MinimalGLLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
