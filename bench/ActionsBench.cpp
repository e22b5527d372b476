// One frame of 10,000 running actions against a plain loop doing the same interpolation over
// flat arrays. Each action reaches its own node object, so the gap is mostly memory traffic; a
// frame of single moves should stay within 25 times the plain loop.

#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int ACTION_COUNT = 10000;
// Long enough that no action ends while the benchmark runs.
constexpr float DURATION = 1e6f;

pl::Scene* freshScene() {
    auto& director = pl::Director::getInstance();
    director.reset();
    pl::Scene* scene = pl::Scene::create();
    director.runWithScene(scene);
    return scene;
}

void stepActions(benchmark::State& state) {
    pl::ActionManager* manager = pl::Director::getInstance().getActionManager();
    for (auto _ : state) {
        manager->update(1.0f / 60);
    }
    pl::Director::getInstance().reset();
}

// One move per node.
void ActionsFrame(benchmark::State& state) {
    pl::Scene* scene = freshScene();
    for (int i = 0; i < ACTION_COUNT; ++i) {
        pl::Node* node = pl::Node::create();
        node->setPosition(float(i % 100), float(i / 100));
        scene->addChild(node);
        node->runAction(pl::MoveBy::create(DURATION, pl::Vec2(100, 50)));
    }
    stepActions(state);
}

// The same count of moves, each inside an endless eased sequence, as the game's idle loops are.
void ComposedActionsFrame(benchmark::State& state) {
    pl::Scene* scene = freshScene();
    for (int i = 0; i < ACTION_COUNT; ++i) {
        pl::Node* node = pl::Node::create();
        scene->addChild(node);
        node->runAction(pl::RepeatForever::create(pl::Sequence::create(
            pl::EaseSineInOut::create(pl::MoveBy::create(DURATION, pl::Vec2(100, 50))),
            pl::MoveBy::create(DURATION, pl::Vec2(-100, -50)))));
    }
    stepActions(state);
}

struct FlatMove {
    float startX, startY, deltaX, deltaY;
    double elapsed;
    float x, y;
};

void FlatLoop(benchmark::State& state) {
    std::vector<FlatMove> moves(ACTION_COUNT);
    for (int i = 0; i < ACTION_COUNT; ++i) {
        moves[i] = {float(i % 100), float(i / 100), 100, 50, 0, 0, 0};
    }
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        for (FlatMove& m : moves) {
            m.elapsed += dt;
            float t = float(m.elapsed / DURATION);
            m.x = m.startX + m.deltaX * t;
            m.y = m.startY + m.deltaY * t;
        }
        benchmark::DoNotOptimize(moves.data());
    }
}

} // namespace

BENCHMARK(ActionsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ComposedActionsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
