// Recognising one finger stroke against the pet-balloon game's 28 shape templates of the asset
// pack (`Recognize`, by the stroke's raw point count), against the least work any recogniser of
// this kind does: the 28 x 200 point distances over flat arrays (`DistancesOnly`).

#include "games/play/balloons/P008GeometricRecognizer.h"
#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "platform/engine/FileUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using FingerRecognizer::P008GeometricRecognizer;
using FingerRecognizer::Path2D;

// Loaded on the first call and shared by both benchmarks, so loading stays outside the timed
// loops. The order matters: the asset root is set before the files are read, and the files are
// read before the templates are built.
const P008GeometricRecognizer& packRecognizer() {
    static const P008GeometricRecognizer recognizer = [] {
        pl::FileUtils::getInstance().setAssetRoot(GAME_ASSET_ROOT);
        pl::FileUtils::getInstance().setSearchPaths({""});
        P008ReadParseJsonFile::getInstance()->readAllGraphicsFile();
        P008GeometricRecognizer loaded;
        loaded.loadTemplates();
        return loaded;
    }();
    return recognizer;
}

// A circle at the templates' place, as a finger draws it.
Path2D circleStroke(int count) {
    Path2D points;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes the last point meet the first, closing the circle at (680,
        // 230). The count must be at least 2, as 1 would divide by zero.
        double angle = -M_PI / 2 + 2 * M_PI * i / (count - 1);
        points.push_back({680 + 150 * std::cos(angle), 380 + 150 * std::sin(angle)});
    }
    return points;
}

void Recognize(benchmark::State& state) {
    const P008GeometricRecognizer& recognizer = packRecognizer();
    if (recognizer.getTemplates().size() != 28) {
        state.SkipWithError("the asset pack's 28 templates did not load");
        return;
    }
    Path2D drawn = circleStroke(int(state.range(0)));
    for (auto _ : state) {
        // A fresh copy each time, so nothing a call does to its argument reaches the next. The
        // copy is part of the measured time.
        Path2D stroke = drawn;
        benchmark::DoNotOptimize(recognizer.recognize(stroke));
    }
}
BENCHMARK(Recognize)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void DistancesOnly(benchmark::State& state) {
    const P008GeometricRecognizer& recognizer = packRecognizer();
    std::vector<double> xs, ys;
    for (const auto& stored : recognizer.getTemplates()) {
        for (const auto& point : stored.points) {
            xs.push_back(point.x);
            ys.push_back(point.y);
        }
    }
    // Normalised once, outside the timing. Its point count is also the stride into the flat
    // arrays, so each template must hold as many points.
    Path2D stroke = recognizer.normalizePath(circleStroke(1000));
    const std::size_t count = stroke.size();
    for (auto _ : state) {
        double best = 1e300;
        // With 200 points and 28 templates the arrays hold 5,600 values: template 27 covers 5,400
        // to 5,599, and t = 28 ends the loop.
        for (std::size_t t = 0; t * count < xs.size(); ++t) {
            double sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
                double dx = stroke[i].x - xs[t * count + i];
                double dy = stroke[i].y - ys[t * count + i];
                sum += std::sqrt(dx * dx + dy * dy);
            }
            // Keeps the smallest mean distance, which makes the baseline pick a nearest template
            // too.
            best = std::min(best, sum / double(count));
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(DistancesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
