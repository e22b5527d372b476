// One frame (update and visit) of a 10,000-node scene against a flat loop over the same
// transforms. The node frame should stay within 3 times the flat loop.

#include "platform/base/Mat4.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int NODE_COUNT = 10000;
// The group node counts as one of its hundred: 100 groups of 1 + 99 drifting nodes make the
// 10,000, the scene left out.
constexpr int PER_GROUP = 100;

// A node that moves a little every frame, so every transform is recomputed.
class Drifting : public pl::Node {
public:
    // The node comes back autoreleased, so it needs an owner before the release pool drains.
    static Drifting* create() {
        auto* node = new Drifting();
        node->autorelease();
        return node;
    }
    void update(float dt) override {
        setPosition(getPosition() + pl::Vec2(dt, dt));
        setRotation(getRotation() + dt);
    }
};

void NodeFrame(benchmark::State& state) {
    auto& director = pl::Director::getInstance();
    director.reset();
    pl::Scene* scene = pl::Scene::create();
    director.runWithScene(scene);
    for (int g = 0; g < NODE_COUNT / PER_GROUP; ++g) {
        pl::Node* group = pl::Node::create();
        scene->addChild(group);
        for (int i = 0; i < PER_GROUP - 1; ++i) {
            Drifting* node = Drifting::create();
            node->setPosition(float(i), float(g));
            node->setContentSize({10, 10});
            node->setAnchorPoint({0.5f, 0.5f});
            group->addChild(node, i % 3);
            node->scheduleUpdate();
        }
    }
    // The drawer walks the tree from an identity parent and makes no render call itself, so the
    // frame's cost is updating and visiting.
    director.setDrawer([](pl::Scene* running) { running->visit(nullptr, pl::Mat4::IDENTITY, 0); });
    for (auto _ : state) {
        director.runFrame(1.0f / 60);
    }
    director.setDrawer(nullptr);
    // Drops the scene, so its scheduled nodes do not weigh on a later run.
    director.reset();
}

struct FlatNode {
    float x, y, rotation;
    pl::Mat4 world;
};

void FlatLoop(benchmark::State& state) {
    std::vector<FlatNode> nodes(NODE_COUNT);
    for (int i = 0; i < NODE_COUNT; ++i) {
        nodes[i] = {float(i % PER_GROUP), float(i / PER_GROUP), 0, pl::Mat4()};
    }
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        for (FlatNode& n : nodes) {
            n.x += dt;
            n.y += dt;
            n.rotation += dt;
            // Rotation is in degrees and clockwise, hence the minus sign and the conversion to
            // radians.
            float r = -n.rotation * float(M_PI) / 180;
            float c = std::cos(r), s = std::sin(r);
            // The 5s are the anchor offset, 0.5 of the 10 x 10 content size. The rotated offset is
            // taken from the position, so the node turns about its centre; at rotation 0 the
            // translation is simply (x - 5, y - 5).
            pl::Mat4 local =
                pl::Mat4::affine(c, s, -s, c, n.x - (c * 5 - s * 5), n.y - (s * 5 + c * 5));
            // The product with the identity stands for the parent's transform and keeps one matrix
            // multiplication per node in the baseline.
            n.world = pl::Mat4::IDENTITY * local;
        }
        benchmark::DoNotOptimize(nodes.data());
    }
}

} // namespace

BENCHMARK(NodeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
