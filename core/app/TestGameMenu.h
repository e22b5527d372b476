#pragma once

#include "core/flow/GameNumber.h"
#include "framework/nodes/KXLayer.h"

namespace pl {
class Ref;
}

// Set (non-zero) in a debug build: the main map's more-games item opens the test menu. 0 in
// this build.
extern int DEBUG_APP;

// A debug jump menu: the scene names of the games 1 to 21 in four columns, each going straight
// to its scene through the loading scene, and a back item, in a modal dialog over the running
// scene. Engine thread only.
class TestGameMenu : public KXLayer {
public:
    static constexpr int FIRST_GAME = 1;
    static constexpr int LAST_GAME = 21;

    // Opens the menu over the running scene; nothing without one.
    static void show();
    bool init() override;

    void onMenuItemClick(pl::Ref* sender, GameNumber n);
    // Closes the dialog around the menu.
    void onMenuItemBackClick(pl::Ref* sender);

protected:
    friend class pl::Creation;
    TestGameMenu() = default;
};
