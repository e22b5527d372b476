#pragma once

#include "host/runner/FolderWatch.h"
#include "host/runner/RunRecord.h"
#include "platform/base/Geometry.h"
#include "platform/base/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Event.h"
#include "platform/java/InProcessJavaSide.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pl {
class Node;
}

// The number of the scene the child sees: that of the outermost shown scene base (`PBase`) in
// the running scene; 0 while none shows (the splash, the loading scene, a transition).
int shownGameNumber();

// How a runner starts the game.
struct RunnerOptions {
    // The app-init entry: the game's. A test that runs an application of its own puts its maker
    // here.
    std::function<void()> appInit = &createApplication;
    // Reads the number of the scene being shown (0 when none); the scene waits use it. A test
    // application of scenes without numbers gives its own.
    std::function<int()> sceneNumber = &shownGameNumber;
    // The writable folder ("writable/") and the temporary folder ("temp/") are made in it. Empty:
    // a fresh folder under /tmp, removed when the runner ends.
    std::string folder;
    // The generated asset pack; empty: the pack of the build the runner was built in.
    std::string assetRoot;
    // The window's (or the headless frame's) size in pixels.
    int frameWidth = 1363;
    int frameHeight = 768;
    // An SDL2 window instead of the headless frame.
    bool window = false;
    // Headless only: false runs the frames without drawing them, many times faster on the
    // software renderer, for long scene tests; each screenshot still draws the screen as it
    // stands. Work that waits for a drawn frame (a render texture's queued save) then waits for
    // the next screenshot.
    bool drawFrames = true;
    std::string windowTitle = "Posy's Party Night";
    // The frozen clock's start, microseconds since the epoch (a Tuesday, 14 November 2023,
    // 22:13:20 UTC).
    std::int64_t clockStart = 1'700'000'000'000'000LL;
    // How long a wait of the runner goes on, in game seconds, before it fails.
    double waitLimit = 30;
};

// Runs the game on Linux the way the activity's native glue runs it on a device, one stepped frame
// at a time, and records what a child would notice. Every scene test drives the game through it.
//
//     GameRunner runner;                        // the game, headless, on the generated pack
//     runner.setFailureHandler([](const std::string& why) { ADD_FAILURE() << why; });
//     ASSERT_TRUE(runner.start());              // app-init, context attributes, view, launch
//     ASSERT_TRUE(runner.waitForScene(13));     // frames run until the welcome scene shows
//     ASSERT_TRUE(runner.tap("play"));          // a finger on the node's centre, and off again
//     runner.wait(1.5);                         // 90 frames at 1/60 s
//     EXPECT_TRUE(runner.heardSound("Common:button1"));
//     runner.screenshot("welcome.png");
//
// Time: the process clock is frozen at the start and moves only with the frames (and with the
// time spent in the background), so two runs of the same steps give the same frames, the same
// record and byte-identical screenshots. Before each frame the runner waits for the layout
// preloader's workers and the texture decoder, so background loads finish on the same frame
// whatever the machine's speed.
//
// Failures: every call that can fail (a node that is not shown, a wait that runs out, a missing
// pack) returns false, keeps the message in `failure()` and hands it to the failure handler: a
// scene test's fixture turns it into a test failure, the host prints it with the script's line.
//
// Coordinates are design units with y up, as the game's nodes use them; the `...Pixels` forms
// take window pixels with y down, as the window reports them, and convert them as the glue does.
//
// One runner at a time per process. `start` and the end of the runner run the process reset
// (pl::ProcessReset), so each runner starts the game as a fresh process would, with an empty
// store and writable folder (or the folder it is given, to play a relaunch); it leaves the
// clock on the system time and the log uncaptured when it ends. Engine thread only.
class GameRunner {
public:
    explicit GameRunner(RunnerOptions options = {});
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // --- Start and the lifecycle steps

    // Starts the game as the glue does: the app-init entry, the context attributes, the view,
    // the launch step. Set the Java side's answers (`javaSide()`) before, when the launch needs
    // them. False when the pack is missing, no application was made or the launch failed.
    bool start();
    bool isStarted() const { return started; }
    // The background step, and the foreground step, as the glue sends them.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground; }
    // The background step, `seconds` of game time away (no frames, as the view is paused), the
    // foreground step.
    void background(double seconds);
    // The application the app-init entry made; null before the start.
    pl::Application* application() const;

    // --- Frames

    // The game's frame interval (the director's; the game sets 1/60 s).
    float frameInterval() const;
    // Runs frames of the frame interval. In the background, or while the game has stopped its
    // render loop, no frame runs and only the clock moves on.
    void step(int frames = 1);
    // Frames for that many seconds of game time (at least one frame for a positive time).
    void wait(double seconds);
    // Game seconds since the start.
    double seconds() const;
    // Frames run since the start.
    long long frames() const { return frameCount; }

    // --- Touches and keys, sent to the event dispatcher as the glue sends them

    // One finger; `finger` is the pointer id.
    void touchDown(const pl::Vec2& at, int finger = 0);
    void touchMove(const pl::Vec2& to, int finger = 0);
    void touchUp(const pl::Vec2& at, int finger = 0);
    void touchCancel(const pl::Vec2& at, int finger = 0);
    // Several fingers in one event; points in window pixels, y down.
    void sendTouchesPixels(pl::EventTouch::Code code,
                           const std::vector<std::pair<int, pl::Vec2>>& pixels);
    // Down, one frame, up, one frame.
    void tap(const pl::Vec2& at);
    // A finger from one point to the other over `seconds` (a move every frame), then up.
    void drag(const pl::Vec2& from, const pl::Vec2& to, double seconds = 0.5);
    // Two fingers about `centre`, one each side, from `fromDistance` apart to `toDistance` apart
    // while the pair turns by `degrees` (clockwise, as node rotations count), over `seconds`;
    // the second finger goes down after the first and comes up before it, as on a device.
    void pinch(const pl::Vec2& centre, float fromDistance, float toDistance, float degrees = 0,
               double seconds = 0.5);
    // The same at the centre of the front-most shown node of that path (see NodeSearch); false
    // when none is shown.
    bool tap(const std::string& node);
    bool drag(const std::string& fromNode, const pl::Vec2& to, double seconds = 0.5);
    bool drag(const std::string& fromNode, const std::string& toNode, double seconds = 0.5);
    bool drag(const pl::Vec2& from, const std::string& toNode, double seconds = 0.5);
    // A press and a release of the back or the menu key, then one frame.
    void keyBack();
    void keyMenu();
    // A press and a release, and no frame.
    void pressKey(pl::KeyCode code);

    // --- Looking at the running scene

    // The front-most shown node of the path ("name" or "parent/name"), or null.
    pl::Node* findNode(const std::string& path) const;
    // Shown or not.
    pl::Node* findAnyNode(const std::string& path) const;
    // The node's centre in design units; false when no such node is shown.
    bool centreOf(const std::string& path, pl::Vec2& centre);
    // The number of the scene being shown, 0 when none.
    int sceneNumber() const;

    // --- Waits: frames run until the condition holds; false after `limit` game seconds
    // (the options' wait limit when negative), with a message naming what was awaited.

    bool waitForScene(int number, double limit = -1);
    bool waitForNode(const std::string& path, double limit = -1);
    // A log line whose text contains `text`, captured since the start (or since a test last
    // cleared the capture); the lines found count as examined, as `LogCapture::containsPart`.
    bool waitForLog(const std::string& text, double limit = -1);
    bool waitUntil(const std::string& what, const std::function<bool()>& done, double limit = -1);

    // --- What happened

    // The timeline of scenes, sounds, Java-side calls, files, log lines and the runner's steps.
    const RunRecord& record() const { return runRecord; }
    // The game's log lines since the start, cleared or not.
    std::vector<pl::LogEntry> log() const;
    const std::vector<pl::JavaCall>& javaCalls() const { return java.calls(); }
    const std::vector<SoundPlayed>& soundsPlayed() const { return runRecord.sounds(); }
    const std::vector<FileWritten>& filesWritten() const { return runRecord.files(); }
    // True when a sound or music file started whose path is `file` or ends in "/" + `file`
    // ("sound/Common_014.mp3" or "Common_014.mp3"), at `since` game seconds or later (at any
    // time by default).
    bool heard(const std::string& file, double since = -1) const;
    // True when one of the files of the sound table's row `soundKey` ("Common:014") started, at
    // `since` game seconds or later.
    bool heardSound(const std::string& soundKey, double since = -1) const;
    // The in-process Java side: its recorded calls, and the answers it gives. It names the
    // run's temporary folder when asked for the temporary folder (action 40), unless the caller
    // sets another answer.
    pl::InProcessJavaSide& javaSide() { return java; }
    // The folders the game writes to; each ends with "/".
    std::string writableFolder() const;
    std::string temporaryFolder() const;

    // The screen as it is now, written as a PNG; false and a failure when it cannot be.
    bool screenshot(const std::string& path);

    // --- Failures

    const std::string& failure() const { return lastFailure; }
    // Called with each failure's message. By default the message goes to standard error.
    void setFailureHandler(std::function<void(const std::string&)> handler);
    // Told of each event as it is recorded (the host echoes them while a window is open).
    void setEventListener(std::function<void(const RunEvent&)> listener);

private:
    bool fail(const std::string& message);
    bool openView(const std::string& title);
    void noteContextAttributes(const pl::ContextAttributes& wanted);
    void setUpProcess();
    void tearDownProcess();
    void runOneFrame(float dt);
    void collect();
    void note(RunEvent::Kind kind, std::string text);
    void dispatchTouch(pl::EventTouch::Code code, int finger, const pl::Vec2& at);
    void pressAndRelease(const pl::Vec2& at);
    void slide(const pl::Vec2& from, const pl::Vec2& to, double seconds);
    double limitOr(double limit) const;
    std::string describeScene() const;
    std::string javaCallText(const pl::JavaCall& call) const;

    RunnerOptions options;
    std::string folder;
    bool ownsFolder = false;
    bool started = false;
    bool inBackground = false;
    long long frameCount = 0;
    pl::InProcessJavaSide java;
    RunRecord runRecord;
    std::unique_ptr<FolderWatch> folderWatch;
    std::size_t logSeen = 0;
    std::size_t javaSeen = 0;
    int lastScene = 0;
    std::string lastFailure;
    std::function<void(const std::string&)> failureHandler;
};
