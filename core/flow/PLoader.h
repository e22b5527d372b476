#pragma once

#include "core/flow/GameNumber.h"

#include <functional>

namespace pl {
class Node;
}

// The registry entry of one scene: its number and the two static functions of its class. Each
// scene's source file holds one static PLoader, so the registry is complete before the
// application starts and a new scene is one new source file. Entries live until the process
// exits; the registry only points at them. Engine thread only after start-up.
class PLoader {
public:
    // Builds the scene node from the scene data (may be null); the node is in the release pool.
    using CreateSceneSelector = std::function<pl::Node*(void* data)>;
    // Starts the scene's background preloads and returns at once.
    using AsyncLoadSceneSelector = std::function<void()>;

    // Enters the entry under its number unless the number is registered already: the first
    // registration wins and a later one stays out of the registry. The resource function may be
    // empty.
    PLoader(GameNumber gameNumber, CreateSceneSelector createScene,
            AsyncLoadSceneSelector asyncLoadScene);
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // The registered entry of the number, or null.
    static PLoader* getLoader(GameNumber gameNumber);
    // The registered entry of the number when it can build its scene; otherwise null after a
    // log line naming the caller, so that a scene change to a missing scene is refused cleanly
    // and the current scene goes on.
    static PLoader* requireLoader(GameNumber gameNumber, const char* caller);
    // How many entries were built for the number, the ignored ones included: exactly 1 for
    // each scene of a complete game.
    static int getRegistrationCount(GameNumber gameNumber);

    GameNumber getGameNumber() const { return gameNumber; }
    const CreateSceneSelector& getCreateSceneSelector() const { return createScene; }
    const AsyncLoadSceneSelector& getAsyncLoadSceneSelector() const { return asyncLoadScene; }

private:
    GameNumber gameNumber;
    CreateSceneSelector createScene;
    AsyncLoadSceneSelector asyncLoadScene;
};
