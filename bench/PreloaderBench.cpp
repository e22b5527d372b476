// The layout preloader on twenty layouts with two workers against the same with one. Each
// layout is a newer-format file of 2,000 layers, so the workers' reading and walking dominates.
// The target is at least 1.8 times faster with two workers.

#include "framework/layout/KXLayerJsonPreload.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int LAYOUTS = 20;
constexpr int NODES = 2000;

std::string layer(int tag) {
    return "{\"ctype\":\"LayerObjectData\",\"Name\":\"n" + std::to_string(tag) +
           "\",\"Tag\":" + std::to_string(tag) +
           ",\"Position\":{\"X\":12.345,\"Y\":67.891},\"Scale\":{\"ScaleX\":1.5,\"ScaleY\":1.5},"
           "\"Size\":{\"X\":40,\"Y\":40}}";
}

std::string layoutText() {
    std::string children;
    for (int i = 0; i < NODES; ++i) {
        children += (i ? "," : "") + layer(i);
    }
    return "{\"Content\":{\"Content\":{\"ObjectData\":{\"ctype\":\"LayerObjectData\","
           "\"Name\":\"root\",\"Children\":[" +
           children + "]}}}}";
}

// The layouts written once to temporary files.
const std::vector<std::string>& layoutFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        std::string text = layoutText();
        for (int i = 0; i < LAYOUTS; ++i) {
            paths.push_back("/tmp/PreloaderBench" + std::to_string(i) + ".json");
            pl::FileUtils::writeFileAtomically(paths.back(), text);
        }
        return paths;
    }();
    return files;
}

void Preload(benchmark::State& state) {
    auto& director = pl::Director::getInstance();
    if (!director.getRunningScene()) {
        director.runWithScene(pl::Scene::create());
    }
    for (auto _ : state) {
        KXLayerJsonPreload::shutdown();
        KXLayerJsonPreload::setWorkerCountOfNextStart(int(state.range(0)));
        int completed = 0;
        for (const std::string& file : layoutFiles()) {
            KXLayerJsonPreload::getInstance()->asyncPreload(
                file.c_str(), nullptr, [&completed](const std::string&, void*) { ++completed; });
        }
        while (completed < LAYOUTS) {
            director.runFrame(1.0f / 60);
        }
    }
    KXLayerJsonPreload::shutdown();
}

} // namespace

BENCHMARK(Preload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
