// Advancing 50 skeletons by one frame (animation state updated and applied, world transforms
// computed) against the same bone transforms as a plain loop. The skeletons should stay within
// 3 times the plain loop.

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks step this many skeletons of BONES bones by FRAME in one iteration, so their
// times compare directly.
constexpr int SKELETONS = 50;
constexpr int BONES = 30;
constexpr float FRAME = 1.0f / 60;
// The last of the three keys lies at 2 s, so one loop of the animation lasts that long.
constexpr float DURATION = 2;

// Bone i hangs off bone (i - 1) / 2, so the tree is a few levels deep like a character's.
int parentOf(int bone) {
    // Bones 1 and 2 give 0, bones 3 and 4 give 1, and bone 29 climbs through 14, 6 and 2 to 0. A
    // parent's index is below its child's, which lets PlainLoop work in index order. Bone 0 would
    // give 0, its own index, so callers treat the root apart.
    return (bone - 1) / 2;
}

float keyAngle(int bone, int key) {
    // The remainder is 0 to 39, so angles run from -20 to 19 degrees. Bone 1 gets -13, 0 and 13 at
    // its three keys.
    return float((bone * 7 + key * 13) % 40) - 20;
}

// Every bone but the root turns through three keys over two seconds, linearly.
std::string skeletonJson() {
    std::string bones = R"({"name":"b0"})";
    std::string timelines;
    for (int i = 1; i < BONES; ++i) {
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" +
                 std::to_string(parentOf(i)) + R"(","length":10,"x":10,"rotation":5})";
        // The timelines start at bone 1, so the comma is left out there; the bone list already
        // holds b0, so each bone added to it brings its own comma.
        timelines += std::string(i > 1 ? "," : "") + "\"b" + std::to_string(i) + "\":{\"rotate\":[";
        for (int key = 0; key < 3; ++key) {
            timelines += std::string(key ? "," : "") + "{\"time\":" + std::to_string(key) +
                         ",\"angle\":" + std::to_string(keyAngle(i, key)) + "}";
        }
        timelines += "]}";
    }
    return "{\"bones\":[" + bones + "],\"animations\":{\"wave\":{\"bones\":{" + timelines + "}}}}";
}

void SkeletonAdvance(benchmark::State& state) {
    // The atlas text names a page and no regions. The skeletons have bones without attachments, so
    // the loader has no picture to find.
    auto atlas = pl::Atlas::createFromText("\nempty.png\nsize: 1,1\n", "", nullptr);
    pl::AtlasAttachmentLoader loader(*atlas);
    pl::SkeletonJson reader(loader);
    std::unique_ptr<pl::SkeletonData> data = reader.readSkeletonData(skeletonJson());
    if (!data) {
        state.SkipWithError(reader.getError().c_str());
        return;
    }
    auto stateData = std::make_shared<pl::AnimationStateData>(*data);
    std::vector<std::unique_ptr<pl::Skeleton>> skeletons;
    std::vector<std::unique_ptr<pl::AnimationState>> states;
    for (int i = 0; i < SKELETONS; ++i) {
        skeletons.push_back(std::make_unique<pl::Skeleton>(*data));
        states.push_back(std::make_unique<pl::AnimationState>(stateData));
        // The starts are spread by 0.03 s, up to 1.47 s for the last skeleton, so the skeletons
        // are not all at the same point of the animation. PlainLoop uses the same offsets.
        states.back()->setAnimation(0, "wave", true)->setTrackTime(float(i) * 0.03f);
    }
    for (auto _ : state) {
        for (int i = 0; i < SKELETONS; ++i) {
            states[i]->update(FRAME);
            states[i]->apply(*skeletons[i]);
            // The world transforms come last because they are computed from the local pose that
            // apply has just set.
            skeletons[i]->updateWorldTransform();
        }
        // Handing a result to the benchmark library keeps the compiler from dropping the work as
        // unused.
        benchmark::DoNotOptimize(skeletons.back()->getBones().back()->worldX);
    }
}

// One bone of the plain loop: its offset and rotation from the parent, then the 2x2 matrix a, b,
// c, d and the world position, which are rewritten every frame.
struct PlainBone {
    int parent;
    float x, y, setupRotation;
    float a, b, c, d, worldX, worldY;
};

void PlainLoop(benchmark::State& state) {
    const float degrees = 3.14159265f / 180;
    std::vector<std::vector<PlainBone>> skeletons(SKELETONS);
    std::vector<float> times(SKELETONS);
    for (int s = 0; s < SKELETONS; ++s) {
        times[size_t(s)] = float(s) * 0.03f;
        for (int i = 0; i < BONES; ++i) {
            // The root gets parent -1 and no offset or rotation; the others get the same 10 and 5
            // degrees as in skeletonJson.
            skeletons[size_t(s)].push_back(
                {i ? parentOf(i) : -1, i ? 10.f : 0.f, 0, i ? 5.f : 0.f, 1, 0, 0, 1, 0, 0});
        }
    }
    for (auto _ : state) {
        for (int s = 0; s < SKELETONS; ++s) {
            float& time = times[size_t(s)];
            // The wrap keeps time below 2, so key is 0 or 1 and key + 1 is at most 2, the last
            // key. A time of 1.25 gives key 1 and percent 0.25.
            time = std::fmod(time + FRAME, DURATION);
            int key = int(time);
            float percent = time - float(key);
            for (int i = 0; i < BONES; ++i) {
                PlainBone& bone = skeletons[size_t(s)][size_t(i)];
                float angle =
                    i ? keyAngle(i, key) + (keyAngle(i, key + 1) - keyAngle(i, key)) * percent : 0;
                float rotation = (bone.setupRotation + angle) * degrees;
                float la = std::cos(rotation), lc = std::sin(rotation);
                float lb = -lc, ld = la;
                // The root has no parent to combine with, so its local values are its world
                // values.
                if (bone.parent < 0) {
                    bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
                    bone.worldX = bone.x, bone.worldY = bone.y;
                    continue;
                }
                const PlainBone& p = skeletons[size_t(s)][size_t(bone.parent)];
                // The parent has a lower index, so its matrix already belongs to this frame. Under
                // the unturned root at 0,0, bone 1 lands at 10,0.
                bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
                bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
                bone.a = p.a * la + p.b * lc;
                bone.b = p.a * lb + p.b * ld;
                bone.c = p.c * la + p.d * lc;
                bone.d = p.c * lb + p.d * ld;
            }
        }
        benchmark::DoNotOptimize(skeletons.back().back().worldX);
    }
}

} // namespace

BENCHMARK(SkeletonAdvance)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
