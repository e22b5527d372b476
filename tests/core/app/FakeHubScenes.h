#pragma once

#include <functional>

namespace pl {
class Node;
}

// Stand-ins registered as the welcome scene (13) and the main map (14) in this test program,
// as the real scenes register themselves in the game: they count what the splash does with
// them. Not linked with the real hub scenes.
struct FakeHubScenes {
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
