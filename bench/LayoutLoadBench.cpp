// Building a large newer-format layout (2,000 named layers and sprites with every general member,
// in panels of 20, and a timeline of 200 tracks) against RapidJSON's raw parse of the same file
// text. The target is at most twice the parse.

#include "framework/layout/KXLayerJson.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace {

constexpr int PANELS = 100;
constexpr int PER_PANEL = 20;
constexpr int TRACKS = 200;

// Returns a JSON object left open, without its closing brace, so that the caller can either close
// it (a sprite) or first append a "Children" array (a panel or the root). Kind and name go in
// unescaped, so they must hold no quotes or backslashes.
std::string general(const std::string& kind, const std::string& name, int tag) {
    return "{\"ctype\":\"" + kind + "\",\"Name\":\"" + name + "\",\"Tag\":" + std::to_string(tag) +
           ",\"ActionTag\":" + std::to_string(tag + 1) +
           ",\"Position\":{\"X\":12.345,\"Y\":67.891},\"Scale\":{\"ScaleX\":1.5,\"ScaleY\":1.5}"
           ",\"AnchorPoint\":{\"ScaleX\":0.5,\"ScaleY\":0.5},\"Rotation\":10,\"RotationSkewX\":10,"
           "\"RotationSkewY\":10,\"CColor\":{\"R\":200,\"G\":100,\"B\":50},\"Alpha\":200,"
           "\"VisibleForFrame\":true,\"UserData\":\"u\",\"Size\":{\"X\":40,\"Y\":40}";
}

// Sprites take the tags 0 to 1,999 across all panels: sprite 3 of panel 2 is 2 * 20 + 3 = 43,
// named "s43". Panels use their negated index instead. The tracks' ActionTags 1 to 200 match those
// that general() gives the sprites s0 to s199, which fill the first ten panels.
std::string layoutText() {
    std::string panels;
    for (int p = 0; p < PANELS; ++p) {
        std::string children;
        for (int i = 0; i < PER_PANEL; ++i) {
            int tag = p * PER_PANEL + i;
            children +=
                (i ? "," : "") + general("SpriteObjectData", "s" + std::to_string(tag), tag) + "}";
        }
        panels += (p ? "," : "") + general("LayerObjectData", "p" + std::to_string(p), -p) +
                  ",\"Children\":[" + children + "]}";
    }
    std::string tracks;
    for (int t = 0; t < TRACKS; ++t) {
        // The std::string wrapper is needed: both operands would otherwise be character pointers,
        // which + cannot join.
        tracks += std::string(t ? "," : "") + "{\"ActionTag\":" + std::to_string(t + 1) +
                  ",\"Property\":\"Position\",\"Frames\":[{\"FrameIndex\":0,\"X\":0,\"Y\":0},"
                  "{\"FrameIndex\":60,\"X\":100,\"Y\":50}]}";
    }
    return "{\"Content\":{\"Content\":{\"ObjectData\":" + general("LayerObjectData", "root", 0) +
           ",\"Children\":[" + panels +
           "]},\"Animation\":{\"Duration\":60,\"Speed\":1,\"Timelines\":[" + tracks +
           "]},\"AnimationList\":[{\"Name\":\"all\",\"StartIndex\":0,\"EndIndex\":60}]}}}";
}

// The layout written once to a temporary file.
const std::string& layoutFile() {
    // A function-local static, so the file is written on the first call and both benchmarks work
    // on the same text.
    static const std::string file = [] {
        std::string path = "/tmp/LayoutLoadBench.json";
        pl::FileUtils::writeFileAtomically(path, layoutText());
        return path;
    }();
    return file;
}

void LayoutLoad(benchmark::State& state) {
    if (!pl::RenderSystem::initHeadless(64, 64)) {
        state.SkipWithError("no headless GL");
        return;
    }
    pl::Director::getInstance().setDesignResolutionSize({64, 64});
    for (auto _ : state) {
        KXLayerJson* layout = KXLayerJson::create(layoutFile().c_str());
        // Guards against timing a partial load: 100 panels of 1 + 20 nodes make 2,100, the root
        // not counted. SkipWithError does not leave the loop by itself, hence the return.
        if (!layout || layout->getSubNodeCount() != PANELS * (PER_PANEL + 1)) {
            state.SkipWithError("the layout did not load");
            return;
        }
        // The frame drains the release pool, which frees the layout.
        pl::Director::getInstance().runFrame(0);
    }
}

void RawParse(benchmark::State& state) {
    // Read before the loop, so the timing covers the parse without the file access.
    std::string text = pl::FileUtils::getInstance().getStringFromFile(layoutFile());
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        // Uses the result, so the compiler cannot drop the parse as dead work.
        benchmark::DoNotOptimize(document.IsObject());
    }
}

} // namespace

BENCHMARK(LayoutLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
