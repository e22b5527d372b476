#pragma once

#include "platform/base/Geometry.h"

#include <SDL2/SDL.h>

#include <utility>
#include <vector>

class GameRunner;

// Plays the game in the runner's window until the window closes or the game asks to end, one
// frame per frame interval of real time. The mouse is one finger; holding Ctrl as the button
// goes down adds a second finger mirrored through the window's centre, for pinching and turning.
// Escape and Backspace are the back key, F1 and the Menu key the menu key. Minimising the window
// or losing the focus sends the background step; getting it back the foreground step.
class WindowLoop {
public:
    WindowLoop(GameRunner& runner, int width, int height);
    void run();

private:
    void handle(const SDL_Event& event);
    void handleWindow(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);
    // The fingers down for the mouse at (x, y) in window pixels.
    std::vector<std::pair<int, pl::Vec2>> fingersAt(int x, int y) const;

    GameRunner& runner;
    int width;
    int height;
    bool mouseDown = false;
    bool twoFingers = false;
    bool closed = false;
};
