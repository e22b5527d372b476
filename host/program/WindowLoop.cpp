/*
 * Runs the game in real time: each round drains the waiting SDL events, steps the runner once and
 * sleeps until the next frame is due. The handlers turn events into touches, keys and background
 * changes on the runner. `mouseDown` and `twoFingers` carry a gesture from press to release, and
 * `closed` tells the loop to stop.
 */
#include "host/program/WindowLoop.h"

#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"

#include <chrono>
#include <thread>

WindowLoop::WindowLoop(GameRunner& runner, int width, int height)
    : runner(runner), width(width), height(height) {}

void WindowLoop::run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    // Tested once per round, so a close event still lets the current round step one more frame.
    while (!closed && !pl::Director::getInstance().isEndRequested()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            handle(event);
        }
        runner.step();
        // Counts on from the last due time rather than from now, so small oversleeps do not add
        // up. An interval of 1/60 s adds 16666 microseconds.
        next += std::chrono::microseconds(std::int64_t(runner.frameInterval() * 1e6));
        Clock::time_point now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            // A late frame restarts the schedule; otherwise a stall of half a second would be
            // followed by some thirty frames without a pause.
            next = now;
        }
    }
}

std::vector<std::pair<int, pl::Vec2>> WindowLoop::fingersAt(int x, int y) const {
    // In a window of 1363 by 768, the mouse at (100, 200) puts finger 0 there and finger 1 at
    // (1263, 568).
    std::vector<std::pair<int, pl::Vec2>> fingers{{0, pl::Vec2(float(x), float(y))}};
    if (twoFingers) {
        fingers.push_back({1, pl::Vec2(float(width - x), float(height - y))});
    }
    return fingers;
}

void WindowLoop::handle(const SDL_Event& event) {
    using Code = pl::EventTouch::Code;
    switch (event.type) {
    case SDL_QUIT:
        closed = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindow(event.window);
        break;
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !mouseDown) {
            mouseDown = true;
            // Read only at the press and kept until the release, so letting go of Ctrl midway
            // cannot leave the second finger without its end.
            twoFingers = (SDL_GetModState() & KMOD_CTRL) != 0;
            // One pointer after the other, as a device reports them.
            for (const auto& finger : fingersAt(event.button.x, event.button.y)) {
                runner.sendTouchesPixels(Code::BEGAN, {finger});
            }
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown) {
            runner.sendTouchesPixels(Code::MOVED, fingersAt(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown) {
            auto fingers = fingersAt(event.button.x, event.button.y);
            // Lifts in the reverse order of the press: the mirrored finger first, the mouse's own
            // last.
            for (auto finger = fingers.rbegin(); finger != fingers.rend(); ++finger) {
                runner.sendTouchesPixels(Code::ENDED, {*finger});
            }
            mouseDown = false;
        }
        break;
    default:
        break;
    }
}

void WindowLoop::handleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Minimising can bring a focus loss as well; the test lets only the first of the two
        // events through. The way back below is guarded alike.
        if (!runner.isInBackground()) {
            runner.enterBackground();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (runner.isInBackground()) {
            runner.enterForeground();
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        closed = true;
        break;
    default:
        break;
    }
}

void WindowLoop::handleKey(const SDL_KeyboardEvent& event) {
    // A held key repeats its event; only the first one presses.
    if (event.repeat) {
        return;
    }
    switch (event.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        runner.pressKey(pl::KeyCode::BACK);
        break;
    case SDLK_F1:
    case SDLK_MENU:
    case SDLK_APPLICATION:
        runner.pressKey(pl::KeyCode::MENU);
        break;
    default:
        break;
    }
}
