#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pl {

// Puts the process-wide objects back as a fresh process has them: tests run it between tests,
// and a program that starts the game more than once in one process (the game runner) runs it
// between starts. Each singleton registers its own hook where it is made, in its own source file
// (`static const bool reset = ProcessReset::add(...)` at namespace scope or in `getInstance`),
// so a program resets exactly what it links and a new singleton joins without a list to edit.
// Engine thread for `runAll`; `add` is safe from any thread.
class ProcessReset {
public:
    // Hooks run stage by stage, within a stage in the order they were added; hooks of one stage
    // must not depend on each other.
    enum Stage {
        // The director's scenes, schedules, actions and listeners, so no node runs on.
        SCENES,
        // Background work, stopped before the state and caches it fills.
        WORKERS,
        // The game core's and the activities' process-wide state.
        GAME,
        // The framework's and the tables' state.
        SERVICES,
        // Textures, sprite frames, skeleton data and other caches of loaded files.
        CACHES,
        // The audio player, the Java side, the store and the file utilities.
        PLATFORM,
    };

    // Always true, so it can initialise a static.
    static bool add(Stage stage, const std::string& name, std::function<void()> hook);
    // Hooks added while it runs wait for the next run.
    static void runAll();
    // The registered hooks' names in the order they run.
    static std::vector<std::string> names();
};

} // namespace pl
