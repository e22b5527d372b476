/*
 * Drives the game one frame at a time on a frozen clock and writes what happens into a run record.
 * start() prepares the process, runs the app-init entry, opens the view and launches; after that
 * gestures and waits are built from step(), which goes through runOneFrame(). After a frame, an
 * input or a lifecycle step, collect() carries the new log lines, Java calls, files and scene into
 * the record, with cursors that remember how far it got. Failures go through fail(), which keeps
 * the message and returns false.
 */
#include "host/runner/GameRunner.h"

#include "core/flow/Common.h"
#include "core/flow/PBase.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/utils/KXJavaActions.h"
#include "host/runner/NodeSearch.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextureCache.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// start() takes the presence of this file in the asset root as the sign that a pack was built
// there.
const char* const PACK_MARKER = ".pack_manifest";
// Names listed in a failure message at most, so a big layout keeps it readable.
const std::size_t NAMES_IN_MESSAGE = 40;

pl::Director& director() {
    return pl::Director::getInstance();
}

std::string decimal(double value) {
    char text[32];
    // %g drops trailing zeros, so a limit of 30 reads "30" and 0.5 reads "0.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string point(const pl::Vec2& at) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", at.x, at.y);
    return text;
}

std::string makeFreshFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal. On failure the result is an empty string, which start() reports.
    char pattern[] = "/tmp/game-run-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "";
}

// Searches depth first and tests a node before its children, so a scene base nested in another is
// not reached. A hidden node rules out its whole subtree.
const PBase* outermostShownScene(const pl::Node* node) {
    if (!node->isVisible()) {
        return nullptr;
    }
    if (const auto* scene = dynamic_cast<const PBase*>(node)) {
        return scene;
    }
    for (const pl::Node* child : node->getChildren()) {
        if (const PBase* found = outermostShownScene(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

int shownGameNumber() {
    const pl::Scene* running = director().getRunningScene();
    const PBase* scene = running ? outermostShownScene(running) : nullptr;
    return scene ? int(scene->getGameNumber()) : 0;
}

GameRunner::GameRunner(RunnerOptions chosen) : options(std::move(chosen)) {
    if (options.assetRoot.empty()) {
        options.assetRoot = GAME_RUNNER_ASSET_ROOT;
    }
    // A device's Java side names a temporary folder of the app's; the run's is its own.
    java.setAnswerFunction(KXJavaAction::TEMPORARY_FOLDER, [](const std::string&) {
        // Read when the question comes, not when the answer is registered: setUpProcess() sets the
        // temporary path later than this constructor runs.
        return std::optional<std::string>(pl::FileUtils::getInstance().getTemporaryPath());
    });
}

// A runner that never got as far as setUpProcess() leaves the process-wide state alone. The folder
// goes only after the teardown, and only when the runner made it; one named in the options stays,
// so that a later run can use its files.
GameRunner::~GameRunner() {
    if (started) {
        tearDownProcess();
    }
    if (ownsFolder) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// --- Start and the lifecycle steps

bool GameRunner::start() {
    if (started) {
        return fail("the game runs already");
    }
    // These checks come before setUpProcess(), so a failure here changes no process state and
    // start() may be called again.
    if (!fs::exists(fs::path(options.assetRoot) / PACK_MARKER)) {
        return fail("no asset pack in " + options.assetRoot +
                    ": build it with `cmake --build <build folder> --target asset_pack` "
                    "(scripts/run builds it)");
    }
    if (!options.appInit) {
        return fail("no app-init entry to start the game with");
    }
    folder = options.folder.empty() ? makeFreshFolder() : options.folder;
    ownsFolder = options.folder.empty();
    if (folder.empty() || !pl::FileUtils::createDirectories(folder)) {
        return fail("cannot make the folder " + folder);
    }
    setUpProcess();
    // Set before the app-init entry runs, so the destructor tears the process down even when a
    // later step fails, and application() and sceneNumber() already answer during the launch. It
    // also means that isStarted() stays true after a failed launch and that a second start() is
    // refused.
    started = true;

    note(RunEvent::Kind::Step, "app-init");
    options.appInit();
    collect();
    pl::Application* app = pl::Application::getCurrent();
    if (!app) {
        return fail("the app-init entry made no application");
    }
    noteContextAttributes(app->contextAttributes());
    if (!director().openView(options.windowTitle)) {
        return fail("no GL view could be opened (" +
                    std::string(options.window ? "a window" : "headless") + ")");
    }
    note(RunEvent::Kind::Step, "launch");
    if (!app->launch()) {
        // Collected before the failure is reported, so the record already holds the log lines of
        // the failed launch when the handler runs.
        collect();
        return fail("the launch step failed");
    }
    collect();
    return true;
}

void GameRunner::noteContextAttributes(const pl::ContextAttributes& wanted) {
    std::string bits;
    for (int each :
         {wanted.red, wanted.green, wanted.blue, wanted.alpha, wanted.depth, wanted.stencil}) {
        bits += " " + std::to_string(each);
    }
    note(RunEvent::Kind::Step, "context attributes" + bits);
    // Default-constructed attributes stand for what the context provides. A difference is only
    // logged; the start goes on with the context as it is.
    if (!(wanted == pl::ContextAttributes())) {
        pl::logPrint(pl::LOG_WARN, "host",
                     "the GL context has 8-bit colour, a 24-bit depth and an 8-bit stencil "
                     "buffer, not what the game asked for");
    }
}

// The process as fresh, then as the glue sets it up before the app-init entry.
void GameRunner::setUpProcess() {
    // The final 0 keeps a value that is already in the environment, which is how a caller chooses
    // another renderer or sound driver. The variables have to be in place before the GL context
    // and the audio device are opened.
    if (!options.window) {
        // Mesa's software rasteriser everywhere, so the pixels are the same on every machine;
        // and no sound device, so tests stay silent unless the caller chose one.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    pl::ProcessReset::runAll();
    // seconds() subtracts this same start, so times in the record begin at 0.
    pl::Clock::setFixed(options.clockStart);
    pl::LogCapture::start();
    // The cursors restart along with what they index: the log capture starts just above, and the
    // Java calls are cleared further down. A cursor left from before would skip the first entries.
    logSeen = 0;
    javaSeen = 0;
    lastScene = 0;
    frameCount = 0;
    inBackground = false;

    auto& files = pl::FileUtils::getInstance();
    files.setAssetRoot(options.assetRoot);
    files.setWritablePath(folder + "/writable");
    files.setTemporaryPath(folder + "/temp");
    pl::UserDefault::getInstance().reload();
    // Files already in a given folder count as seen and are not recorded. The watch covers the
    // parent of both folders, so recorded paths begin with "writable/" or "temp/".
    folderWatch = std::make_unique<FolderWatch>(folder);

    auto& engine = director();
    pl::Size frame(float(options.frameWidth), float(options.frameHeight));
    engine.setFrameSize(frame);
    engine.setDesignResolutionSize(frame);
    engine.setAnimationInterval(1.0f / 60);
    engine.setProjection(pl::Director::Projection::ThreeD);
    engine.setDisplayStats(true);
    // The opener holds a pointer to this runner, so tearDownProcess() has to take it away again
    // before the runner is gone.
    engine.setViewOpener([this](const std::string& title) { return openView(title); });

    java.clearCalls();
    java.install();
    pl::AudioPlayer::getInstance().setPlayListener([this](const pl::AudioPlayer::PlayStart& play) {
        // A sound is recorded at the moment it starts and does not wait for collect(). It can
        // therefore reach the record ahead of log lines written earlier in the same frame.
        runRecord.addSound({seconds(), play.file, play.music, play.loop});
    });
}

bool GameRunner::openView(const std::string& title) {
    pl::GLContext* context = pl::RenderSystem::getContext();
    // The two flags are equal exactly when the kinds differ: a headless context (true) while a
    // window is wanted (true), or a window's context (false) while a headless one is wanted
    // (false).
    if (context && context->isHeadless() == options.window) {
        // One context per process: an earlier runner's of the other kind goes.
        pl::RenderSystem::shutdown();
    }
    if (options.window) {
        return pl::RenderSystem::initWindow(title, options.frameWidth, options.frameHeight);
    }
    if (!pl::RenderSystem::initHeadless(options.frameWidth, options.frameHeight)) {
        return false;
    }
    // Only the director's own drawing is switched off. screenshot() calls the render system
    // directly and so does not depend on this drawer.
    if (!options.drawFrames) {
        director().setDrawer(nullptr);
    }
    return true;
}

void GameRunner::tearDownProcess() {
    pl::ProcessReset::runAll();
    auto& engine = director();
    engine.closeView();
    engine.setViewOpener(nullptr);
    // A headless context is left in place for a later runner's openView(); a window's is shut down
    // with its runner.
    if (options.window) {
        pl::RenderSystem::shutdown();
    }
    pl::LogCapture::stop();
    pl::Clock::useSystemClock();
    started = false;
}

pl::Application* GameRunner::application() const {
    return started ? pl::Application::getCurrent() : nullptr;
}

void GameRunner::enterBackground() {
    note(RunEvent::Kind::Step, "background");
    inBackground = true;
    if (pl::Application* app = application()) {
        app->enterBackground();
    }
    collect();
}

void GameRunner::enterForeground() {
    note(RunEvent::Kind::Step, "foreground");
    inBackground = false;
    if (pl::Application* app = application()) {
        app->enterForeground();
    }
    collect();
}

void GameRunner::background(double away) {
    enterBackground();
    // The time away passes in one jump between the two steps: 2.5 s moves the clock by 2,500,000
    // microseconds. With zero or a negative time both steps are still sent, and the clock stands
    // still.
    if (away > 0) {
        pl::Clock::advance(std::llround(away * 1e6));
    }
    enterForeground();
}

// --- Frames

float GameRunner::frameInterval() const {
    float interval = director().getAnimationInterval();
    // wait(), slide() and pinch() divide by this value, so an interval of zero or less must not
    // get through.
    return interval > 0 ? interval : 1.0f / 60;
}

void GameRunner::step(int count) {
    for (int i = 0; i < count; ++i) {
        // The interval is read again for each frame, so a change the game makes during one frame
        // applies to the next.
        runOneFrame(frameInterval());
    }
}

void GameRunner::wait(double away) {
    if (away <= 0) {
        return;
    }
    // Rounds to the nearest whole frame, and up to one when that gives none. At 1/60 s, 0.04 s is
    // 2.4 intervals and runs 2 frames, while 0.005 s is 0.3 of an interval and still runs 1.
    long long count = std::llround(away / frameInterval());
    step(int(count < 1 ? 1 : count));
}

void GameRunner::runOneFrame(float dt) {
    KXLayerJsonPreload::waitForWorkers();
    pl::TextureCache::getInstance().waitForAsyncDecodes();
    if (inBackground || director().isAnimationStopped()) {
        // The clock has to move even when no frame runs: waitUntil() measures its limit on it and
        // would loop forever in a paused game. The cast drops the fraction, so 1/60 s adds 16,666
        // microseconds.
        pl::Clock::advance(static_cast<std::int64_t>(double(dt) * 1e6));
    } else {
        director().runFrame(dt);
        ++frameCount;
    }
    collect();
}

double GameRunner::seconds() const {
    // Taken from the clock and not from the frame count, so time spent in the background is
    // included.
    return double(pl::Clock::nowMicroseconds() - options.clockStart) / 1e6;
}

// --- Touches and keys

void GameRunner::dispatchTouch(pl::EventTouch::Code code, int finger, const pl::Vec2& at) {
    director().getEventDispatcher()->dispatchTouches(code, {{finger, at}});
    collect();
}

void GameRunner::touchDown(const pl::Vec2& at, int finger) {
    dispatchTouch(pl::EventTouch::Code::BEGAN, finger, at);
}

void GameRunner::touchMove(const pl::Vec2& to, int finger) {
    dispatchTouch(pl::EventTouch::Code::MOVED, finger, to);
}

void GameRunner::touchUp(const pl::Vec2& at, int finger) {
    dispatchTouch(pl::EventTouch::Code::ENDED, finger, at);
}

void GameRunner::touchCancel(const pl::Vec2& at, int finger) {
    dispatchTouch(pl::EventTouch::Code::CANCELLED, finger, at);
}

void GameRunner::sendTouchesPixels(pl::EventTouch::Code code,
                                   const std::vector<std::pair<int, pl::Vec2>>& pixels) {
    std::vector<std::pair<int, pl::Vec2>> points;
    for (const auto& [finger, at] : pixels) {
        points.emplace_back(finger, director().convertFramePointToDesign(at));
    }
    director().getEventDispatcher()->dispatchTouches(code, points);
    collect();
}

void GameRunner::tap(const pl::Vec2& at) {
    // Noted before the touch is sent, so in the record the step stands ahead of its effects.
    note(RunEvent::Kind::Step, "tap " + point(at));
    pressAndRelease(at);
}

// Adds no note, because each public tap has already noted its own. The frame between press and
// release lets the game's per-frame work run while the finger is down; the second lets it react to
// the release.
void GameRunner::pressAndRelease(const pl::Vec2& at) {
    touchDown(at);
    step();
    touchUp(at);
    step();
}

void GameRunner::drag(const pl::Vec2& from, const pl::Vec2& to, double seconds) {
    note(RunEvent::Kind::Step, "drag " + point(from) + " to " + point(to));
    slide(from, to, seconds);
}

void GameRunner::slide(const pl::Vec2& from, const pl::Vec2& to, double seconds) {
    // One move for each frame, but at least two: 0.5 s at 1/60 s gives 30 moves, and 0 s gives one
    // halfway and one at the end. Going from x 100 to x 400 in 30 moves, the first lands on 110
    // and the last on 400. With the frame before the release and the one after it, the gesture
    // takes moves + 2 frames.
    int moves = std::max(2, int(std::llround(seconds / frameInterval())));
    touchDown(from);
    for (int i = 1; i <= moves; ++i) {
        step();
        touchMove(from + (to - from) * (float(i) / float(moves)));
    }
    step();
    touchUp(to);
    step();
}

void GameRunner::pinch(const pl::Vec2& centre, float fromDistance, float toDistance, float degrees,
                       double seconds) {
    note(RunEvent::Kind::Step, "pinch at " + point(centre) + " from " + decimal(fromDistance) +
                                   " to " + decimal(toDistance) + " turning " + decimal(degrees));
    // Finger 0 sits half the distance to the left of the centre at first, finger 1 opposite it.
    auto fingers = [&](float progress) {
        float half = (fromDistance + (toDistance - fromDistance) * progress) / 2;
        // Negated because angles grow anticlockwise when y points up, while `degrees` counts
        // clockwise. For 200 to 400 apart with a 90 degree turn, halfway gives half = 150 and an
        // angle of -45 degrees, so finger 0 is about 106 left of and 106 above the centre; at the
        // end it is 200 straight above.
        float radians = -degrees * progress * float(M_PI) / 180;
        pl::Vec2 offset(-half * std::cos(radians), -half * std::sin(radians));
        return std::vector<std::pair<int, pl::Vec2>>{{0, centre + offset}, {1, centre - offset}};
    };
    int moves = std::max(2, int(std::llround(seconds / frameInterval())));
    auto start = fingers(0);
    touchDown(start[0].second, 0);
    touchDown(start[1].second, 1);
    for (int i = 1; i <= moves; ++i) {
        step();
        // Both fingers travel in a single event, so a listener never gets one finger's new place
        // in an event of its own, with the other still to come.
        director().getEventDispatcher()->dispatchTouches(pl::EventTouch::Code::MOVED,
                                                         fingers(float(i) / float(moves)));
        collect();
    }
    step();
    auto end = fingers(1);
    touchUp(end[1].second, 1);
    touchUp(end[0].second, 0);
    step();
}

bool GameRunner::tap(const std::string& node) {
    pl::Vec2 at;
    // centreOf() has already reported the failure. The position is read once, before the press, so
    // a node that moves during the tap is not followed.
    if (!centreOf(node, at)) {
        return false;
    }
    note(RunEvent::Kind::Step, "tap " + node + " " + point(at));
    pressAndRelease(at);
    return true;
}

bool GameRunner::drag(const std::string& fromNode, const pl::Vec2& to, double seconds) {
    pl::Vec2 from;
    if (!centreOf(fromNode, from)) {
        return false;
    }
    note(RunEvent::Kind::Step, "drag " + fromNode + " " + point(from) + " to " + point(to));
    slide(from, to, seconds);
    return true;
}

bool GameRunner::drag(const std::string& fromNode, const std::string& toNode, double seconds) {
    pl::Vec2 from;
    pl::Vec2 to;
    // Both centres are read before the finger goes down, so a missing target leaves no
    // half-finished drag. The second node is not looked for when the first is missing, which keeps
    // it to one failure message.
    if (!centreOf(fromNode, from) || !centreOf(toNode, to)) {
        return false;
    }
    note(RunEvent::Kind::Step,
         "drag " + fromNode + " " + point(from) + " to " + toNode + " " + point(to));
    slide(from, to, seconds);
    return true;
}

bool GameRunner::drag(const pl::Vec2& from, const std::string& toNode, double seconds) {
    pl::Vec2 to;
    if (!centreOf(toNode, to)) {
        return false;
    }
    note(RunEvent::Kind::Step, "drag " + point(from) + " to " + toNode + " " + point(to));
    slide(from, to, seconds);
    return true;
}

void GameRunner::keyBack() {
    pressKey(pl::KeyCode::BACK);
    step();
}

void GameRunner::keyMenu() {
    pressKey(pl::KeyCode::MENU);
    step();
}

void GameRunner::pressKey(pl::KeyCode code) {
    note(RunEvent::Kind::Step, code == pl::KeyCode::BACK ? "key back" : "key menu");
    pl::EventDispatcher* events = director().getEventDispatcher();
    events->dispatchKey(int(code), true);
    events->dispatchKey(int(code), false);
    collect();
}

// --- Looking at the running scene

pl::Node* GameRunner::findNode(const std::string& path) const {
    return NodeSearch::findShown(path);
}

pl::Node* GameRunner::findAnyNode(const std::string& path) const {
    return NodeSearch::findAny(path);
}

bool GameRunner::centreOf(const std::string& path, pl::Vec2& centre) {
    pl::Node* node = findNode(path);
    if (!node) {
        // `centre` keeps its old value here. The list of shown nodes goes into the message so that
        // a misspelt path can be told from a wrong scene.
        return fail("no node \"" + path + "\" is shown; " + describeScene());
    }
    centre = NodeSearch::centreOf(node);
    return true;
}

int GameRunner::sceneNumber() const {
    // Before the start, or with an empty function in the options, the answer is 0, the same as for
    // a scene without a number.
    return started && options.sceneNumber ? options.sceneNumber() : 0;
}

std::string GameRunner::describeScene() const {
    std::string text = "the scene shown is ";
    text += sceneNumber() ? std::to_string(sceneNumber()) : std::string("unnumbered");
    std::vector<std::string> names = NodeSearch::shownNames();
    text += ", its shown nodes: ";
    // The list stops at the limit and the rest is only counted: 43 names give 40 of them and then
    // " and 3 more".
    for (std::size_t i = 0; i < names.size() && i < NAMES_IN_MESSAGE; ++i) {
        text += (i ? ", " : "") + names[i];
    }
    if (names.empty()) {
        text += "none";
    } else if (names.size() > NAMES_IN_MESSAGE) {
        text += " and " + std::to_string(names.size() - NAMES_IN_MESSAGE) + " more";
    }
    return text;
}

// --- Waits

double GameRunner::limitOr(double limit) const {
    // Any negative limit means the default. Zero is a real limit: waitUntil() then tests the
    // condition once and runs no frame.
    return limit < 0 ? options.waitLimit : limit;
}

bool GameRunner::waitUntil(const std::string& what, const std::function<bool()>& done,
                           double limit) {
    if (!started) {
        return fail("the game is not started; nothing to wait for");
    }
    double seconds = limitOr(limit);
    double until = this->seconds() + seconds;
    // The condition is tested before the deadline, so one that already holds costs no frame, and
    // one that comes true in the very last frame still counts as success.
    while (!done()) {
        if (this->seconds() >= until) {
            return fail("waited " + decimal(seconds) + " s for " + what + " in vain; " +
                        describeScene());
        }
        step();
    }
    return true;
}

bool GameRunner::waitForScene(int number, double limit) {
    return waitUntil(
        "scene " + std::to_string(number), [this, number] { return sceneNumber() == number; },
        limit);
}

bool GameRunner::waitForNode(const std::string& path, double limit) {
    return waitUntil(
        "the node \"" + path + "\"", [this, path] { return findNode(path); }, limit);
}

bool GameRunner::waitForLog(const std::string& text, double limit) {
    // Capturing `text` by reference is enough here, because the condition is called only while
    // waitUntil() runs. The other waits copy what they need.
    return waitUntil(
        "the log line \"" + text + "\"", [&text] { return pl::LogCapture::containsPart(text); },
        limit);
}

// --- What happened

void GameRunner::note(RunEvent::Kind kind, std::string text) {
    runRecord.add(kind, seconds(), std::move(text));
}

std::string GameRunner::javaCallText(const pl::JavaCall& call) const {
    std::string text = call.method + " " + std::to_string(call.code);
    // Tests whether there is an id, not its value, so the form is `method 40 #7 "text"` with one
    // and `method 40 "text"` without.
    if (call.requestId) {
        text += " #" + std::to_string(*call.requestId);
    }
    return text + " \"" + call.text + "\"";
}

// Everything picked up here gets the game time of this call and not of the moment it happened.
// Within one call the order is fixed: log lines, Java calls, files, then the scene.
void GameRunner::collect() {
    if (pl::LogCapture::count() < logSeen) {
        // A test cleared the captured lines; what came since is new.
        logSeen = 0;
    }
    for (const pl::LogEntry& entry : pl::LogCapture::entriesFrom(logSeen)) {
        note(RunEvent::Kind::Log, std::string(pl::logPriorityLetter(entry.priority)) + "/" +
                                      entry.tag + ": " + entry.text);
        ++logSeen;
    }
    const std::vector<pl::JavaCall>& calls = java.calls();
    for (; javaSeen < calls.size(); ++javaSeen) {
        note(RunEvent::Kind::Java, javaCallText(calls[javaSeen]));
    }
    // There is no watch before setUpProcess(), and a touch or a lifecycle step sent ahead of the
    // start gets here too.
    if (folderWatch) {
        for (const std::string& path : folderWatch->changes()) {
            runRecord.addFile({seconds(), path});
        }
    }
    int scene = sceneNumber();
    if (scene != 0 && scene != lastScene) {
        note(RunEvent::Kind::Scene,
             std::to_string(scene) + " " + Common::getGameName(GameNumber(scene)));
    }
    // Zero is stored although it is not noted, so a scene that returns after a gap is noted again:
    // 13, 0, 13 gives two scene events, while 13, 13 gives one.
    lastScene = scene;
}

std::vector<pl::LogEntry> GameRunner::log() const {
    return pl::LogCapture::history();
}

bool GameRunner::heard(const std::string& file, double since) const {
    for (const SoundPlayed& sound : runRecord.sounds()) {
        if (sound.seconds < since) {
            continue;
        }
        const std::string& played = sound.file;
        // The match has to begin at a path separator: "Common_014.mp3" matches
        // "sound/Common_014.mp3", but "014.mp3" does not. The size test comes first because the
        // later index would otherwise reach in front of the string.
        bool endsWith = played.size() > file.size() &&
                        played.compare(played.size() - file.size(), file.size(), file) == 0 &&
                        played[played.size() - file.size() - 1] == '/';
        if (played == file || endsWith) {
            return true;
        }
    }
    return false;
}

bool GameRunner::heardSound(const std::string& soundKey, double since) const {
    // The key is checked before the table is asked, so an unknown key simply counts as not heard.
    const SoundTemplate* row =
        hasSoundKey(soundKey) ? ConfigDataTemplate<SoundTemplate>::Tem(soundKey) : nullptr;
    if (!row) {
        return false;
    }
    std::size_t start = 0;
    // `files` holds names separated by colons, and one match is enough. An empty piece is skipped:
    // "a.mp3::b.mp3" tries a.mp3 and b.mp3. The last piece sets `start` to one past the size,
    // which ends the loop.
    while (start <= row->files.size()) {
        std::size_t end = row->files.find(':', start);
        if (end == std::string::npos) {
            end = row->files.size();
        }
        if (end > start && heard(row->files.substr(start, end - start), since)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string GameRunner::writableFolder() const {
    return pl::FileUtils::getInstance().getWritablePath();
}

std::string GameRunner::temporaryFolder() const {
    return pl::FileUtils::getInstance().getTemporaryPath();
}

bool GameRunner::screenshot(const std::string& path) {
    if (!pl::RenderSystem::isReady()) {
        return fail("no screen to take a screenshot of");
    }
    // Drawn afresh: a window's pixels are undefined once shown, and before the first frame there
    // is nothing drawn yet.
    pl::RenderSystem::renderScene(director().getRunningScene());
    if (!pl::RenderSystem::saveScreenshot(path)) {
        // Brings any lines logged by the failed attempt into the record before the failure is
        // reported.
        collect();
        return fail("the screenshot " + path + " cannot be written");
    }
    // Only the file name is recorded, so the record does not depend on the folder the picture goes
    // to.
    note(RunEvent::Kind::Step, "screenshot " + fs::path(path).filename().string());
    return true;
}

// --- Failures

bool GameRunner::fail(const std::string& message) {
    // Stored before the handler is called, so the handler can already read failure(). Later
    // successes do not clear it: it tells of the last failure, not of the last call.
    lastFailure = message;
    if (failureHandler) {
        failureHandler(message);
    } else {
        std::fprintf(stderr, "game runner: %s\n", message.c_str());
    }
    return false;
}

void GameRunner::setFailureHandler(std::function<void(const std::string&)> handler) {
    // An empty function brings back the default of printing to standard error.
    failureHandler = std::move(handler);
}

void GameRunner::setEventListener(std::function<void(const RunEvent&)> listener) {
    runRecord.setListener(std::move(listener));
}
