/*
 * Drives a running game with weighted random input for a span of the runner's clock and samples
 * memory per scene. One generator, seeded in the constructor, feeds the choice of action, its
 * coordinates and the pauses, so an added or removed draw changes what follows under the same
 * seed. Each round acts, waits, notes the scene and then looks for a runner failure. The log is
 * searched for errors after the time is up, and `report` formats what the scene samples left
 * behind.
 */
#include "host/program/RandomPlay.h"

#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Out of 100 draws.
// The rest of the hundred: a trip to the background.
enum : int { TAP_SHOWN = 50, TAP_ANYWHERE = 15, DRAG = 20, PINCH = 6, BACK_KEY = 6 };

// Half the content size is the centre in the node's own space, so a 100 by 40 node converts the
// local point (50, 20) to world space.
pl::Vec2 centreOf(const pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

} // namespace

RandomPlay::RandomPlay(GameRunner& runner, std::uint32_t seed) : runner(runner), random(seed) {}

bool RandomPlay::play(double seconds) {
    problem.clear();
    // The clock is compared only between rounds, so the last action and its pause may run past
    // this end.
    double end = runner.seconds() + seconds;
    while (runner.seconds() < end) {
        act();
        std::uniform_real_distribution<double> pause(0.05, 1.0);
        runner.wait(pause(random));
        noteScene();
        // Checked after `noteScene`, so a scene reached in the failing round still counts as a
        // visit.
        if (!runner.failure().empty()) {
            problem = runner.failure();
            return false;
        }
    }
    // A runner failure has returned before this, so it takes precedence over an error line in the
    // log.
    for (const pl::LogEntry& line : runner.log()) {
        if (line.priority >= pl::LOG_ERROR) {
            problem = "the game logged an error: [" + line.tag + "] " + line.text;
            return false;
        }
    }
    return true;
}

void RandomPlay::act() {
    ++actionCount;
    int draw = std::uniform_int_distribution<int>(0, 99)(random);
    // Each test takes its weight off the draw until it falls below zero: 70 becomes 20, then 5,
    // then -15, a drag. The weights add up to 97, which leaves 97 to 99 for the background.
    if ((draw -= TAP_SHOWN) < 0) {
        tapSomethingShown();
    } else if ((draw -= TAP_ANYWHERE) < 0) {
        runner.tap(anywhere());
    } else if ((draw -= DRAG) < 0) {
        std::uniform_real_distribution<double> length(0.1, 1.2);
        runner.drag(anywhere(), anywhere(), length(random));
    } else if ((draw -= PINCH) < 0) {
        std::uniform_real_distribution<float> distance(60, 500);
        std::uniform_real_distribution<float> turn(-90, 90);
        // Start and end distance are drawn separately, so a pinch may close as well as open.
        runner.pinch(anywhere(), distance(random), distance(random), turn(random), 0.5);
    } else if ((draw -= BACK_KEY) < 0) {
        runner.keyBack();
    } else {
        std::uniform_real_distribution<double> away(0.5, 5);
        runner.background(away(random));
    }
}

void RandomPlay::tapSomethingShown() {
    std::vector<pl::Node*> shown;
    collectShown(pl::Director::getInstance().getRunningScene(), shown);
    // With an empty list, `size() - 1` below would wrap round to a huge upper bound.
    if (shown.empty()) {
        runner.tap(anywhere());
        return;
    }
    runner.tap(
        centreOf(shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(random)]));
}

pl::Vec2 RandomPlay::anywhere() {
    pl::Size window = pl::Director::getInstance().getWinSize();
    std::uniform_real_distribution<float> x(0, window.width);
    std::uniform_real_distribution<float> y(0, window.height);
    return pl::Vec2(x(random), y(random));
}

// The shown nodes smaller than the screen whose centre is on it; a node without a size (a
// skeleton) stands at its origin.
void RandomPlay::collectShown(pl::Node* node, std::vector<pl::Node*>& shown) const {
    if (!node || !node->isVisible()) {
        return;
    }
    const pl::Size& size = node->getContentSize();
    pl::Size window = pl::Director::getInstance().getWinSize();
    // A node that reaches the window's full width or height is no target itself.
    if (size.width < window.width && size.height < window.height) {
        pl::Vec2 centre = centreOf(node);
        if (centre.x >= 0 && centre.y >= 0 && centre.x <= window.width &&
            centre.y <= window.height) {
            shown.push_back(node);
        }
    }
    // Also reached for a node that is too large or off the screen; only an invisible one cuts off
    // its children.
    for (pl::Node* child : node->getChildren()) {
        collectShown(child, shown);
    }
}

void RandomPlay::noteScene() {
    int scene = runner.sceneNumber();
    // Counts changes between samples, not scene starts: a scene that comes and goes within one
    // round is missed.
    if (scene == lastScene) {
        return;
    }
    lastScene = scene;
    // Zero is remembered but not counted, so the samples 14, 0, 14 make two visits to scene 14.
    if (scene == 0) {
        return;
    }
    SceneVisits& visits = sceneVisits[scene];
    ++visits.visits;
    if (visits.visits == 1) {
        visits.first = memoryNow();
    } else if (visits.visits == 10) {
        visits.tenth = memoryNow();
    }
}

std::string RandomPlay::report() const {
    std::string text;
    for (const auto& [scene, visits] : sceneVisits) {
        char line[192];
        std::snprintf(line, sizeof line, "scene %i: %i visits, %.1f MB at the first, ", scene,
                      visits.visits, visits.first.resident);
        text += line;
        // The tenth sample is taken once and kept, so later visits raise the count but not these
        // figures.
        if (visits.visits >= 10) {
            std::snprintf(line, sizeof line,
                          "%.1f MB at the tenth; textures %.1f MB at the first, %.1f MB at the "
                          "tenth\n",
                          visits.tenth.resident, visits.first.textures, visits.tenth.textures);
            text += line;
        } else {
            text += "no tenth\n";
        }
    }
    return text;
}

RandomPlay::Memory RandomPlay::memoryNow() {
    constexpr double MEGABYTE = 1024.0 * 1024.0;
    // Both counts are in pages, the second one resident: 25600 pages of 4096 bytes come to 100 MB.
    // If the file cannot be opened, the count stays 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    // What only the texture cache holds waits for the next purge, whenever preloads left it.
    std::size_t inUse =
        pl::Texture2D::getAliveBytes() - pl::TextureCache::getInstance().getUnusedBytes();
    return {double(resident) * double(::sysconf(_SC_PAGESIZE)) / MEGABYTE,
            double(inUse) / MEGABYTE};
}
