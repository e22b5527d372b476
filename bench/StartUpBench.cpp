// The game's own work at its start and at a scene change, on the placeholder pack, headless with
// the frames stepped but not drawn: the waits the game mandates (the splash's 3000 ms, the
// loading scene's fades and its 0.5 s minimum) are game time and cost only their frames' updates,
// so the wall time measured is the work beyond those waits. A frame's time leaves out the runner's
// wait for the preloader's workers and the picture decodes before it: on a device they run beside
// the frames.
//   ColdStart: from the app-init entry to the welcome scene shown. Target: at most 50 ms.
//   SceneChange: from a tap on the achievements room on the main map, through the loading
//   scene, to that room shown. Target: at most 50 ms.

#include "framework/layout/KXLayerJsonPreload.h"
#include "host/program/Script.h"
#include "host/program/ScriptPlayer.h"
#include "host/runner/GameRunner.h"
#include "platform/render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

RunnerOptions undrawn() {
    RunnerOptions options;
    options.drawFrames = false;
    return options;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The engine thread's CPU time in ms: on a loaded machine a frame's wall time also counts the
// time the thread waited for a core.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct LongestFrame {
    double wallMs = 0;
    double cpuMs = 0;
};

// Frames one by one until the scene shows: the longest frame's wall and CPU time, or false.
bool longestFrameUntil(GameRunner& runner, int scene, double limit, LongestFrame& longest) {
    longest = LongestFrame();
    double end = runner.seconds() + limit;
    while (runner.sceneNumber() != scene) {
        if (runner.seconds() > end) {
            return false;
        }
        KXLayerJsonPreload::waitForWorkers();
        pl::TextureCache::getInstance().waitForAsyncDecodes();
        Clock::time_point start = Clock::now();
        double cpuStart = threadMilliseconds();
        runner.step();
        longest.wallMs = std::max(longest.wallMs, millisecondsSince(start));
        longest.cpuMs = std::max(longest.cpuMs, threadMilliseconds() - cpuStart);
    }
    return true;
}

void ColdStart(benchmark::State& state) {
    long long frames = 0;
    LongestFrame longest;
    for (auto _ : state) {
        GameRunner runner(undrawn());
        runner.setFailureHandler([](const std::string&) {});
        Clock::time_point start = Clock::now();
        if (!runner.start() || !longestFrameUntil(runner, 13, 5, longest)) {
            state.SkipWithError("the welcome scene did not come");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000);
        frames = runner.frames();
    }
    state.counters["frames"] = double(frames);
    // A frame beyond 1/60 s is time a device's real clock adds to the splash's 3000 ms.
    state.counters["longest_frame_ms"] = longest.wallMs;
    state.counters["longest_frame_cpu_ms"] = longest.cpuMs;
}

void SceneChange(benchmark::State& state) {
    std::string walks = std::filesystem::path(GAME_START_WALK).parent_path().string();
    Script road;
    if (!road.load(walks + "/map.walk")) {
        state.SkipWithError("no map.walk");
        return;
    }
    long long frames = 0;
    LongestFrame longest;
    for (auto _ : state) {
        GameRunner runner(undrawn());
        runner.setFailureHandler([](const std::string&) {});
        std::string out = "/tmp/start-up-bench";
        std::filesystem::create_directories(out);
        bool onTheMap = runner.start() && ScriptPlayer(runner, out).play(road);
        if (!onTheMap) {
            state.SkipWithError("the road to the map failed");
            return;
        }
        Clock::time_point start = Clock::now();
        long long before = runner.frames();
        if (!runner.tap("p012") || !longestFrameUntil(runner, 12, 10, longest)) {
            state.SkipWithError("the achievements room did not come");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000);
        frames = runner.frames() - before;
    }
    state.counters["frames"] = double(frames);
    state.counters["longest_frame_ms"] = longest.wallMs;
    state.counters["longest_frame_cpu_ms"] = longest.cpuMs;
}

} // namespace

BENCHMARK(ColdStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
