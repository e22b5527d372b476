// The frame (update and render, finished) of every scene of the game at 1363 x 768 on headless
// GL, each reached through the loading scene from the one before with no data and measured
// 2 s after it showed; then the busiest of them (the longest frame) against a minimal GL loop
// drawing the quads that one of its frames queued, on the same context in the same run.
//   SceneFrame/n: the frame of scene n, with the visible nodes, skeletons and particle systems
//   of its tree and the draw calls of its last frame.
//   BusiestSceneFrame: the frame of the scene with the longest frame above.
//   MinimalGLLoop: that frame's quads, in world space as queued, sent and drawn with one call
//   per run of one texture and blend function. Target: the busiest frame at most 1.3 times it.
// A frame's time leaves out the runner's wait for the preloader's workers and the picture
// decodes before it: on a device they run beside the frames.

#include "bench/MinimalQuadLoop.h"
#include "core/flow/GameNumber.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/SkeletonAnimation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FIRST_SCENE = 1;
constexpr int LAST_SCENE = 22;
constexpr int WELCOME = 13;
constexpr double SETTLE_SECONDS = 2;
constexpr int FRAMES_MEASURED = 120;

struct TreeCounts {
    int nodes = 0;
    int skeletons = 0;
    int particles = 0;
};

void countVisible(pl::Node* node, TreeCounts& counts) {
    if (!node || !node->isVisible()) {
        return;
    }
    ++counts.nodes;
    counts.skeletons += dynamic_cast<pl::SkeletonAnimation*>(node) ? 1 : 0;
    counts.particles += dynamic_cast<pl::ParticleSystem*>(node) ? 1 : 0;
    for (pl::Node* child : node->getChildren()) {
        countVisible(child, counts);
    }
}

// The game, started once for the whole program; each benchmark goes on from where the one
// before left it.
struct Game {
    GameRunner runner;
    bool ready = false;
    // Mean frame time in seconds of each scene measured.
    std::map<int, double> frameSeconds;
    std::vector<QuadRun> busiestQuads;
};

Game& game() {
    // Lives until the process ends: the engine's singletons outlive the benchmarks.
    static Game* shared = [] {
        auto* started = new Game();
        started->runner.setFailureHandler([](const std::string&) {});
        started->ready = started->runner.start() && started->runner.waitForScene(WELCOME, 5);
        return started;
    }();
    return *shared;
}

// The scene shown and settled, through the loading scene unless it is running already.
bool showScene(int number) {
    GameRunner& runner = game().runner;
    if (runner.sceneNumber() != number) {
        Loading::gotoScene(GameNumber(number), nullptr);
        if (!runner.waitForScene(number, 15)) {
            return false;
        }
    }
    runner.wait(SETTLE_SECONDS);
    return runner.sceneNumber() == number;
}

// Steps one frame per iteration; returns the mean wall time of a frame in seconds.
double measureFrames(benchmark::State& state) {
    GameRunner& runner = game().runner;
    double total = 0;
    long long frames = 0;
    for (auto _ : state) {
        KXLayerJsonPreload::waitForWorkers();
        pl::TextureCache::getInstance().waitForAsyncDecodes();
        Clock::time_point start = Clock::now();
        runner.step();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++frames;
    }
    TreeCounts counts;
    countVisible(pl::Director::getInstance().getRunningScene(), counts);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    state.counters["nodes"] = counts.nodes;
    state.counters["skeletons"] = counts.skeletons;
    state.counters["particles"] = counts.particles;
    state.counters["draw_calls"] = double(renderer->getDrawnBatches());
    return frames > 0 ? total / double(frames) : 0;
}

void SceneFrame(benchmark::State& state) {
    int number = int(state.range(0));
    if (!game().ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    if (!PLoader::getLoader(GameNumber(number)) || !showScene(number)) {
        state.SkipWithError("the scene did not show");
        return;
    }
    game().frameSeconds[number] = measureFrames(state);
}

int busiestScene() {
    int busiest = 0;
    double longest = 0;
    for (const auto& [number, seconds] : game().frameSeconds) {
        if (seconds > longest) {
            busiest = number;
            longest = seconds;
        }
    }
    return busiest;
}

// The quads of the next frame, as the renderer queues them.
std::vector<QuadRun> recordFrameQuads() {
    std::vector<QuadRun> runs;
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    renderer->setQuadObserver([&runs](pl::Texture2D* texture, const pl::BlendFunc& blend,
                                      const pl::V3F_C4B_T2F_Quad* quads, std::size_t count) {
        bool joins = !runs.empty() && runs.back().texture.get() == texture &&
                     runs.back().blend.src == blend.src && runs.back().blend.dst == blend.dst;
        if (!joins) {
            runs.push_back({pl::RefPtr<pl::Texture2D>(texture), blend, {}});
        }
        runs.back().quads.insert(runs.back().quads.end(), quads, quads + count);
    });
    game().runner.step();
    renderer->setQuadObserver(nullptr);
    return runs;
}

void BusiestSceneFrame(benchmark::State& state) {
    int busiest = busiestScene();
    if (busiest == 0 || !showScene(busiest)) {
        state.SkipWithError("no scene was measured");
        return;
    }
    game().busiestQuads = recordFrameQuads();
    measureFrames(state);
    std::size_t quads = 0;
    for (const QuadRun& run : game().busiestQuads) {
        quads += run.quads.size();
    }
    state.counters["scene"] = busiest;
    state.counters["quads"] = double(quads);
}

void MinimalGLLoop(benchmark::State& state) {
    const std::vector<QuadRun>& runs = game().busiestQuads;
    if (runs.empty()) {
        state.SkipWithError("no busiest frame was recorded");
        return;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    pl::Mat4 projection = pl::Mat4::orthographic(0, window.width, 0, window.height, -1024, 1024);
    pl::Rect viewport = pl::Director::getInstance().getViewportRect();
    MinimalQuadLoop loop;
    for (auto _ : state) {
        loop.drawFrame(runs, projection, viewport);
    }
    state.counters["draw_calls"] = double(runs.size());
}

} // namespace

BENCHMARK(SceneFrame)
    ->DenseRange(FIRST_SCENE, LAST_SCENE)
    ->UseManualTime()
    ->Iterations(FRAMES_MEASURED)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestSceneFrame)
    ->UseManualTime()
    ->Iterations(FRAMES_MEASURED)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalGLLoop)->Iterations(FRAMES_MEASURED)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
