#pragma once

#include <functional>

namespace pl {
class Node;
}

// Stand-ins for the welcome scene (13) and the main map (14) that count what the splash does
// with them. They register on first use, after static initialisation, and only while the game
// linked into this program has no scene of either number: once the real hub scenes are linked,
// `install` answers false and the tests that need the stand-ins skip.
struct FakeHubScenes {
    static bool install();

    static int mapsBuilt;
    static int mapsDestroyed;
    static int welcomesBuilt;
    // The welcome scene's build gives no node while false.
    static bool welcomeBuilds;
    // Runs inside the map's build, before it returns.
    static std::function<void()> duringMapBuild;
    // The node of the last welcome scene built.
    static pl::Node* lastWelcome;

    static void reset();
};
