/*
 * Drives the whole game for a test: a GameRunner steps it, and the fixture polls its state until a
 * condition holds or the wait fails. The helpers find the shown scene by casting the running
 * scene's first child, so a scene change shows up at the next poll. Sounds and Java calls are read
 * back from the runner's records and filtered by time. A runner must exist before the waiting,
 * tapping and reading helpers are used; startToWelcome() or java() makes it. endRun() checks the
 * log against the declared lines and drops the runner.
 */
#include "tests/core/hubs/StartUpRun.h"

#include "core/flow/Loading.h"
#include "core/hubs/P013.h"
#include "core/hubs/P014.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"

#include <filesystem>
#include <sstream>

namespace {

// Null when no scene runs or the scene is still empty; the dynamic_casts of the callers turn that
// into null as well, so a poll simply reads it as "not yet".
pl::Node* runningContent() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first: the sizes are unsigned, and the subtraction would wrap for a text
    // shorter than the end.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The code and the text of a Java event line: `method code "text"`.
bool parseJavaEvent(const std::string& line, int& code, std::string& text) {
    std::istringstream in(line);
    std::string method;
    if (!(in >> method >> code)) {
        return false;
    }
    std::size_t open = line.find('"');
    // Takes what lies between the first quote and the line's last character, which is taken to be
    // the closing quote. For `m 7 "ab"` the size is 8 and the quote is at 4, so 8 - 4 - 2 = 2
    // characters are kept: ab.
    text = open == std::string::npos ? "" : line.substr(open + 1, line.size() - open - 2);
    return true;
}

// The intro and the map run for minutes of game time: frames are not drawn, screenshots still
// are.
std::unique_ptr<GameRunner> undrawnRunner(const std::string& folder) {
    RunnerOptions options;
    options.folder = folder;
    options.drawFrames = false;
    return std::make_unique<GameRunner>(options);
}

} // namespace

void StartUpRun::TearDown() {
    endRun();
}

void StartUpRun::endRun() {
    // A runner that java() made but nobody started has no run to check. The log belongs to the
    // runner, so it is verified before the reset.
    if (runner && runner->isStarted()) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

pl::InProcessJavaSide& StartUpRun::java() {
    if (!runner) {
        runner = undrawnRunner("");
    }
    return runner->javaSide();
}

bool StartUpRun::startToWelcome(const std::string& folder) {
    if (runner && runner->isStarted()) {
        endRun();
    }
    // A runner prepared through java() and not yet started is kept when no folder is named, so the
    // answers set on it reach the launch. A folder is an option of the constructor and needs a new
    // runner.
    if (!runner || !folder.empty()) {
        runner = undrawnRunner(folder);
    }
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return runner->start() && runner->waitForScene(13, 5);
}

P013* StartUpRun::welcome() const {
    return dynamic_cast<P013*>(runningContent());
}

P014* StartUpRun::map() const {
    if (auto* shown = dynamic_cast<P014*>(runningContent())) {
        return shown;
    }
    P013* scene = welcome();
    return scene && scene->isHandedOver() ? scene->getMainScene() : nullptr;
}

double StartUpRun::tapPlay() {
    // The scene is looked up again at each poll, as it may not exist yet or may be replaced
    // between frames.
    bool ready = runner->waitUntil("the play button", [this] {
        P013* scene = welcome();
        return scene && scene->getPlayButton() && scene->getPlayButton()->isEnabled();
    });
    // -1 stands for both a wait that failed and a tap that failed. The clock is read after the
    // tap, so one frame is taken off to get the time of the lift.
    return ready && runner->tap("play") ? runner->seconds() - runner->frameInterval() : -1;
}

double StartUpRun::tapSkip() {
    bool ready = runner->waitUntil("the skip button", [this] {
        P013* scene = welcome();
        return scene && scene->getSkipSprite() && scene->getSkipSprite()->isEnabled();
    });
    return ready && runner->tap("skip") ? runner->seconds() - runner->frameInterval() : -1;
}

bool StartUpRun::waitForHandOver(double limit) {
    return runner->waitUntil(
        "the hand-over to the map", [this] { return welcome() && welcome()->isHandedOver(); },
        limit);
}

bool StartUpRun::waitForLoadingTo(int number, double limit) {
    // Remembers across polls that the loading scene was seen heading for this number. Without it,
    // a game already in that scene would pass at once, with no loading in between.
    bool loadingIt = false;
    return runner->waitUntil(
        "scene " + std::to_string(number) + " after the loading scene",
        [&loadingIt, number, this] {
            if (auto* loading = dynamic_cast<Loading*>(runningContent())) {
                loadingIt = int(loading->getNextNumber()) == number;
                return false;
            }
            return loadingIt && runner->sceneNumber() == number;
        },
        limit);
}

double StartUpRun::enterMapThroughLoading() {
    // Read before the request, so that an earlier start of the same sound is not taken for this
    // entry.
    double asked = runner->seconds();
    Loading::gotoScene(GameNumber(14), nullptr);
    if (!waitForLoadingTo(14)) {
        return -1;
    }
    // The entry step is recognised by the sound it starts.
    bool entered = runner->waitUntil(
        "the main map's entry step", [&] { return firstSoundStart("Common:060", asked) >= 0; }, 3);
    return entered ? firstSoundStart("Common:060", asked) : -1;
}

std::vector<double> StartUpRun::soundStarts(const std::string& soundKey, double since) const {
    std::vector<double> starts;
    const SoundTemplate* row =
        hasSoundKey(soundKey) ? ConfigDataTemplate<SoundTemplate>::Tem(soundKey) : nullptr;
    if (!row) {
        ADD_FAILURE() << "no sound key " << soundKey;
        return starts;
    }
    std::vector<std::string> files;
    std::istringstream list(row->files);
    for (std::string file; std::getline(list, file, ':');) {
        files.push_back(file);
    }
    for (const SoundPlayed& sound : runner->soundsPlayed()) {
        for (const std::string& file : files) {
            // The played file may carry a folder. The slash keeps whole names apart: "x/ding.mp3"
            // matches "ding.mp3", "x/bigding.mp3" does not.
            bool same = sound.file == file || endsWith(sound.file, "/" + file);
            // The small margin keeps a sound that started exactly at `since` in spite of
            // floating-point rounding.
            if (sound.seconds >= since - 1e-6 && same) {
                starts.push_back(sound.seconds);
            }
        }
    }
    return starts;
}

double StartUpRun::firstSoundStart(const std::string& soundKey, double since) const {
    std::vector<double> starts = soundStarts(soundKey, since);
    return starts.empty() ? -1 : starts.front();
}

std::vector<StartUpRun::JavaEvent> StartUpRun::javaCalls(int code, double since) const {
    std::vector<JavaEvent> calls;
    for (const RunEvent& event : runner->record().events()) {
        int eventCode = 0;
        std::string text;
        // Java events whose line has no method and number are passed over, not reported.
        if (event.kind == RunEvent::Kind::Java && event.seconds >= since - 1e-6 &&
            parseJavaEvent(event.text, eventCode, text) && eventCode == code) {
            calls.push_back({event.seconds, text});
        }
    }
    return calls;
}

bool StartUpRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
