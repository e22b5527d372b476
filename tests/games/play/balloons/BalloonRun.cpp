/*
 * Drives the pet-balloon game through a GameRunner that startRunner creates and TearDown destroys,
 * so helpers that touch the game work only in between. The two entries differ in their path:
 * enterGame jumps to the scene through the loading code, while enterFromMap taps its way through
 * the earlier scenes. enterAndPlay builds on the first and leaves a running game, to which strokes
 * are sent as touches spread over frames. The waiting helpers look up the scene afresh at each
 * try, because it can change between frames.
 */
#include "tests/games/play/balloons/BalloonRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/flow/StarDialog.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/play/balloons/P008TouchLayer.h"
#include "games/play/balloons/PetNpc.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"
#include "tests/games/play/balloons/ShapeStrokes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// The scene's first child is taken as its content; without a running scene or children the result
// is null.
pl::Node* runningContent() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

// Searches depth first, each child before what is below it, and returns the first match. The
// parent itself is not tested, and a null parent gives null, so callers can pass a scene that is
// not there.
template <typename T> T* findChildOfKind(pl::Node* parent) {
    if (!parent) {
        return nullptr;
    }
    for (pl::Node* child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* below = findChildOfKind<T>(child)) {
            return below;
        }
    }
    return nullptr;
}

// A key the table lacks gives an empty list.
std::vector<std::string> filesOf(const std::string& soundKey) {
    std::vector<std::string> files;
    if (hasSoundKey(soundKey)) {
        KXUtils::split(ConfigDataTemplate<SoundTemplate>::Tem(soundKey)->files, ":", files);
    }
    return files;
}

// The length is compared first, as subtracting the unsigned sizes would wrap for a text shorter
// than the end.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Pads to three digits: 7 becomes 007_s.
std::string symbolText(int id) {
    char text[16];
    std::snprintf(text, sizeof(text), "%03d_s", id);
    return text;
}

void BalloonRun::TearDown() {
    // The log belongs to the runner, so it is verified before the reset. A test that never made a
    // runner has nothing to verify.
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

// Null while another scene is showing, which the waits use to tell when the game has arrived.
P008* BalloonRun::scene() const {
    return dynamic_cast<P008*>(runningContent());
}

bool BalloonRun::startRunner() {
    RunnerOptions options;
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    // Set before start, so that a failure during the start is reported too.
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return runner->start();
}

P008* BalloonRun::enterGame() {
    if (!startRunner() || !runner->waitForScene(13, 4)) {
        return nullptr;
    }
    Loading::gotoScene(GameNumber(8), nullptr);
    if (!runner->waitUntil("the pet-balloon game", [this] { return scene() != nullptr; })) {
        return nullptr;
    }
    runner->wait(0.2);
    return scene();
}

P008* BalloonRun::enterFromMap() {
    if (!startRunner() || !runner->waitForScene(13, 4)) {
        return nullptr;
    }
    // The play button takes taps 1.5 s after the welcome scene shows, the intro's skip 2.8 s
    // after the play button.
    runner->wait(2);
    runner->tap("play");
    runner->wait(3);
    runner->tap("skip");
    if (!runner->waitForNode("bonus_layer", 6)) {
        return nullptr;
    }
    runner->wait(1.6);
    runner->drag("bonus_layer/bg", pl::Vec2(881.5f, 384), 0.4);
    runner->wait(6.4);
    // The yes button is only the sign that the prompt is up; the prompt is then declined with
    // cancel.
    if (!runner->waitForNode("yes", 3)) {
        return nullptr;
    }
    runner->wait(1);
    runner->tap("cancel");
    runner->wait(1);
    runner->tap("p008");
    if (!runner->waitForScene(8, 12)) {
        return nullptr;
    }
    runner->wait(0.2);
    return scene();
}

// The assertions end just this helper; enterAndPlay goes on after it to its own wait for the
// panel.
void BalloonRun::skipDialogue() {
    NpcTalking* talk = nullptr;
    // The dialogue is searched for anew at each try, since it may not exist yet, and talk keeps
    // the one found last.
    ASSERT_TRUE(runner->waitUntil("the dialogue's skip button", [&talk, this] {
        talk = findChildOfKind<NpcTalking>(scene());
        return talk && talk->skipButton && talk->skipButton->isEnabled() &&
               talk->skipButton->getOpacity() == 255;
    }));
    pl::Node* skip = talk->skipButton;
    // The button's position is relative to its parent, so it is converted to world coordinates for
    // the tap.
    runner->tap(skip->getParent()->convertToWorldSpace(skip->getPosition()));
    ASSERT_TRUE(runner->waitUntil("the end of the dialogue", [this] {
        return findChildOfKind<NpcTalking>(scene()) == nullptr;
    }));
}

P008* BalloonRun::enterAndPlay() {
    if (!enterGame()) {
        return nullptr;
    }
    skipDialogue();
    if (!runner->waitForNode("cancle")) {
        return nullptr;
    }
    // The panel's entry animation.
    runner->wait(0.6);
    runner->tap("cancle");
    if (!runner->waitUntil("the game's start", [this] { return scene()->isGameRunning(); })) {
        return nullptr;
    }
    // The panel fades out and goes.
    runner->wait(0.8);
    return scene();
}

void BalloonRun::drawStroke(const FingerRecognizer::Path2D& points, double seconds) {
    if (points.empty()) {
        return;
    }
    auto pixel = [](const FingerRecognizer::Point2D& point) {
        return pl::Vec2(float(point.x), float(point.y));
    };
    using Code = pl::EventTouch::Code;
    runner->sendTouchesPixels(Code::BEGAN, {{0, pixel(points.front())}});
    // At least one frame, so that a very short time still sends the moves below.
    int frames = std::max(1, int(std::lround(seconds / runner->frameInterval())));
    std::size_t sent = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        // Each frame sends the points up to its share of the stroke: 60 points over 30 frames go
        // two at a time, while 10 points over 30 frames leave the first two frames without a move.
        // Multiplying before dividing makes the last frame reach exactly the full count, so no
        // point is lost to rounding.
        std::size_t until = points.size() * std::size_t(frame) / std::size_t(frames);
        for (; sent < until; ++sent) {
            runner->sendTouchesPixels(Code::MOVED, {{0, pixel(points[sent])}});
        }
        runner->step();
    }
    runner->sendTouchesPixels(Code::ENDED, {{0, pixel(points.back())}});
    runner->step();
}

void BalloonRun::drawTemplate(int id) {
    drawStroke(ShapeStrokes::strokeOf(id, 60));
}

int BalloonRun::templateOf(const PetBallon* balloon) {
    // atoi stops at the first character that is no digit, so 007_s gives 7; a text without leading
    // digits gives 0.
    return std::atoi(balloon->getSymbolFileNameFirst().c_str());
}

bool BalloonRun::waitForPetsInAir(std::size_t count, double limit) {
    return runner->waitUntil(
        std::to_string(count) + " pets in the air",
        [this, count] { return scene()->getLivePets().size() >= count; }, limit);
}

void BalloonRun::spawnForSymbols(int symbols) {
    int used = 0;
    for (PetNpc* pet : scene()->getAllPets()) {
        used += int(pet->getSymbols().size());
    }
    while (used < symbols) {
        // The new pet is expected at the back of the list. The total can pass the wanted number:
        // with 9 used and 10 wanted, a pet with three symbols brings it to 12.
        scene()->loadPetNpc(0);
        used += int(scene()->getAllPets().get().back()->getSymbols().size());
    }
}

bool BalloonRun::waitForStarDialog(double limit) {
    return runner->waitUntil(
        "the star dialog", [this] { return scene() && scene()->isStarDialogShown(); }, limit);
}

int BalloonRun::soundCount(const std::string& soundKey) const {
    int count = 0;
    std::vector<std::string> files = filesOf(soundKey);
    for (const SoundPlayed& sound : runner->soundsPlayed()) {
        // Played files are matched by their ending, so the table's names may be shorter than the
        // paths played. An unknown key has no files and counts as 0.
        for (const std::string& file : files) {
            count += endsWith(sound.file, file) ? 1 : 0;
        }
    }
    return count;
}

bool BalloonRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/balloons_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
