/*
 * These tests feed made-up SDL events to the window loop and check what reaches the game. Each
 * test pushes its events first and then calls play(), which adds the closing of the window and
 * runs the loop until it takes that event. The test application notes touches, keys and background
 * changes in a journal shared by the whole process, which SetUp clears.
 */
#include "host/program/WindowLoop.h"

#include "host/runner/GameRunner.h"
#include "tests/host/runner/RunnerTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// The window at half the design size: a window pixel is two design units, y turned upwards.
constexpr int WIDTH = 682;
constexpr int HEIGHT = 384;

// CTest runs these under Xvfb (GameRunner.WindowUnderXvfb); without a display they are skipped.
class WindowLoopTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            // The skip leaves SetUp before a runner exists and the test body is not run; TearDown
            // then resets an empty pointer, which does nothing.
            GTEST_SKIP() << "no display; CTest runs this test under Xvfb";
        }
        RunnerOptions options;
        options.appInit = &RunnerTestApp::create;
        options.sceneNumber = &RunnerTestApp::sceneNumber;
        options.window = true;
        options.frameWidth = WIDTH;
        options.frameHeight = HEIGHT;
        runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(runner->start()) << runner->failure();
        // Opening the window causes events of its own. Pumping brings them into SDL's queue so
        // that the flush can drop them; the other way round they could turn up among the pushed
        // ones.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        RunnerTestApp::journal().clear();
    }
    void TearDown() override { runner.reset(); }

    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union, so the position has to go into the member that matches the type.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        push(event);
    }
    static void key(SDL_Keycode code) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        push(event);
    }
    static void window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        push(event);
    }
    // Plays what was pushed, then the close of the window, which ends the loop.
    void play() {
        // The quit event goes in last, since events behind it would not be played.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
        WindowLoop(*runner, WIDTH, HEIGHT).run();
    }

    std::unique_ptr<GameRunner> runner;
};

} // namespace

TEST_F(WindowLoopTest, TheMouseIsOneFingerInDesignUnits) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    mouse(SDL_MOUSEMOTION, 110, 90);
    mouse(SDL_MOUSEBUTTONUP, 110, 90);
    // No button is down any more, so this motion must leave no trace in the journal.
    mouse(SDL_MOUSEMOTION, 300, 300);
    play();
    // Window (100, 100) becomes (100 * 2, (384 - 100) * 2) = (200, 568).
    EXPECT_EQ(RunnerTestApp::journal(), (Journal{"began 0 (200.0, 568.0)", "moved 0 (220.0, 588.0)",
                                                 "ended 0 (220.0, 588.0)"}));
}

TEST_F(WindowLoopTest, CtrlAddsASecondFingerMirroredThroughTheCentre) {
    // Ctrl is held while the loop takes the press.
    SDL_SetModState(KMOD_LCTRL);
    // The window's centre (341, 192) is (682, 384) in design units. A finger at x 482 is 200 to
    // its left, so the second one starts 200 to its right, at 882; after the move they are 400
    // away on either side.
    mouse(SDL_MOUSEBUTTONDOWN, 241, 192);
    mouse(SDL_MOUSEMOTION, 141, 192);
    mouse(SDL_MOUSEBUTTONUP, 141, 192);
    play();
    // SDL keeps the modifier state for the whole process, so it would otherwise carry over into
    // later tests.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(
        RunnerTestApp::journal(),
        (Journal{"began 0 (482.0, 384.0)", "began 1 (882.0, 384.0)", "moved 0 (282.0, 384.0)",
                 "moved 1 (1082.0, 384.0)", "ended 1 (1082.0, 384.0)", "ended 0 (282.0, 384.0)"}));
}

TEST_F(WindowLoopTest, KeysAreTheBackAndMenuKeys) {
    // Escape and Backspace both arrive as key 6, F1 as key 18, and the letter is ignored. Only
    // presses are pushed, yet each gives a down and an up.
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_F1, SDLK_a}) {
        key(code);
    }
    play();
    EXPECT_EQ(RunnerTestApp::journal(), (Journal{"key 6 down", "key 6 up", "key 6 down", "key 6 up",
                                                 "key 18 down", "key 18 up"}));
}

TEST_F(WindowLoopTest, LeavingTheWindowSendsTheBackgroundStepAndComingBackTheForeground) {
    window(SDL_WINDOWEVENT_MINIMIZED);
    // The game is already in the background here, so losing the focus as well must not send a
    // second step: five window events give four entries.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    play();
    EXPECT_EQ(RunnerTestApp::journal(),
              (Journal{"background", "foreground", "background", "foreground"}));
}
