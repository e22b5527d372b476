#pragma once

#include <string>

namespace pl {
class Sequence;
}

// The flight paths of the pillow fight: Bezier-path plists under "game/03_minigame/p010/", one
// set per opponent spot (1 to 4), in the layout's space. Engine thread only.
class PillowPaths {
public:
    PillowPaths() = delete;

    // "game/03_minigame/p010/%03d<kind>.plist" of the spot: kind "" the child's aimed throw,
    // "wrong" the child's miss, "jump" a pet's leap, "throw" a guest's pillow.
    static std::string file(int spot, const char* kind);
    // One curve of the file picked at random, its moves in one sequence of `segmentSeconds` a
    // segment; null with a log line when the file gives no curve, so the caller skips the flight.
    static pl::Sequence* randomCurve(const std::string& file, float segmentSeconds);
};
