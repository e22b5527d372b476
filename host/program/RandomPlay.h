#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class GameRunner;
namespace pl {
class Node;
}

// A child let loose on the game: taps on what is shown and anywhere, drags, pinches, back keys
// and trips to the background, at random from a seed, for a span of game time. The same seed on
// the same build plays the same game. It notes the memory when a scene shows, so that growth
// from a scene's first visit to its tenth can be seen.
class RandomPlay {
public:
    // What the process holds, in megabytes: resident memory, and the pixels of the textures in
    // use (a part of it under a software GL, and on a device the memory of the GPU).
    struct Memory {
        double resident = 0;
        double textures = 0;
    };
    // Visits of one scene and the memory when it showed the first and the tenth time.
    struct SceneVisits {
        int visits = 0;
        Memory first;
        Memory tenth;
    };

    RandomPlay(GameRunner& runner, std::uint32_t seed);

    // Plays until `seconds` of game time have passed; false at the first failure of the runner,
    // or at the end when the game logged an error line (the first kept in `failure()`).
    bool play(double seconds);
    const std::string& failure() const { return problem; }
    int actions() const { return actionCount; }
    // By scene number.
    const std::map<int, SceneVisits>& visits() const { return sceneVisits; }
    // A line per scene: its number, its visits, the memory at the first and the tenth.
    std::string report() const;

    static Memory memoryNow();

private:
    void act();
    void tapSomethingShown();
    pl::Vec2 anywhere();
    void collectShown(pl::Node* node, std::vector<pl::Node*>& shown) const;
    void noteScene();

    GameRunner& runner;
    std::mt19937 random;
    std::string problem;
    int actionCount = 0;
    int lastScene = -1;
    std::map<int, SceneVisits> sceneVisits;
};
