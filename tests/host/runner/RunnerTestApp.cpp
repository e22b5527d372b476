/*
 * Builds two small scenes of coloured squares and turns lifecycle calls, touches and keys into
 * text lines in one shared journal. launch() sets up the director and runs the first scene, whose
 * listeners are attached while it is built; from then on control arrives through their callbacks.
 * A tap on the red square schedules the change to the second scene. Each scene carries its number
 * as its tag, and sceneNumber() reads it back from whichever scene is running.
 */
#include "tests/host/runner/RunnerTestApp.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/java/JavaBridge.h"
#include "platform/render/Layer.h"

#include <cstdio>

namespace {

pl::Director& director() {
    return pl::Director::getInstance();
}

void write(const std::string& line) {
    RunnerTestApp::journal().push_back(line);
}

// Coordinates are rounded to one decimal, so touch 1 at (12.34, 5) moving reads "moved 1 (12.3,
// 5.0)". snprintf cuts the line off at 95 characters instead of overrunning the buffer.
std::string touchLine(const char* phase, const pl::Touch* touch) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d (%.1f, %.1f)", phase, touch->getID(),
                  touch->getLocation().x, touch->getLocation().y);
    return text;
}

pl::LayerColor* square(const char* name, const pl::Color4B& color, const pl::Vec2& at) {
    pl::LayerColor* layer = pl::LayerColor::create(color, 200, 200);
    layer->setName(name);
    layer->setPosition(at);
    return layer;
}

// Registers no listeners of its own, unlike the first scene.
pl::Scene* secondScene() {
    pl::Scene* scene = pl::Scene::create();
    scene->setTag(2);
    scene->addChild(square("green", pl::Color4B(40, 200, 60, 255), pl::Vec2(500, 300)));
    return scene;
}

void tappedRed(pl::Node* red) {
    pl::AudioPlayer::getInstance().play("sound/Common_001.mp3");
    pl::JavaBridge::callStaticVoid("kx/utils/KXUtils", "cpp_actionvoid", 5, "red");
    // The second scene is built inside the callback, so nothing has to hold it during the half
    // second of waiting.
    red->scheduleOnce([](float) { director().replaceScene(secondScene()); }, 0.5f, "next");
}

// Journals every touch; a finger on the red square drags it, and lifting it there taps it.
void listenToTouches(pl::Scene* scene, pl::Node* red) {
    auto* touches = pl::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [](const std::vector<pl::Touch*>& all, pl::Event*) {
        for (const pl::Touch* touch : all) {
            write(touchLine("began", touch));
        }
    };
    touches->onTouchesMoved = [red](const std::vector<pl::Touch*>& all, pl::Event*) {
        for (const pl::Touch* touch : all) {
            write(touchLine("moved", touch));
            // The test uses the finger's previous place because the square has not followed this
            // move yet. A fast finger that has already left the square therefore still pulls it
            // along. With two fingers on the square both deltas are added, the second tested
            // against the square as the first left it.
            if (red->getBoundingBox().containsPoint(touch->getPreviousLocation())) {
                red->setPosition(red->getPosition() + touch->getDelta());
            }
        }
    };
    touches->onTouchesEnded = [red](const std::vector<pl::Touch*>& all, pl::Event*) {
        for (const pl::Touch* touch : all) {
            write(touchLine("ended", touch));
            // Only the lifting point counts: the end of a drag is a tap too, and so is a touch
            // that began elsewhere.
            if (red->getBoundingBox().containsPoint(touch->getLocation())) {
                tappedRed(red);
            }
        }
    };
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
}

void listenToKeys(pl::Scene* scene) {
    auto* keys = pl::EventListenerKeyboard::create();
    keys->onKeyPressed = [](int code, pl::Event*) {
        write("key " + std::to_string(code) + " down");
    };
    keys->onKeyReleased = [](int code, pl::Event*) {
        write("key " + std::to_string(code) + " up");
        // The file is written on release, after the journal line; pressing the key alone leaves no
        // file.
        if (code == int(pl::KeyCode::MENU)) {
            pl::FileUtils::writeFileAtomically(
                pl::FileUtils::getInstance().getWritablePath() + "menu.txt", "menu");
        }
    };
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
}

pl::Scene* firstScene() {
    pl::Scene* scene = pl::Scene::create();
    scene->setTag(1);
    scene->addChild(pl::LayerColor::create(pl::Color4B(90, 90, 90, 255)));
    pl::LayerColor* red = square("red", pl::Color4B(220, 30, 30, 255), pl::Vec2(300, 300));
    scene->addChild(red);
    pl::Node* panel = pl::Node::create();
    panel->setName("panel");
    panel->setPosition(pl::Vec2(800, 100));
    // The position is relative to the panel: (800, 100) plus (100, 300) puts the blue square at
    // (900, 400) in the scene.
    panel->addChild(square("blue", pl::Color4B(30, 60, 220, 255), pl::Vec2(100, 300)));
    scene->addChild(panel);
    pl::Node* hidden = square("hidden", pl::Color4B(255, 255, 255, 255), pl::Vec2(0, 0));
    hidden->setVisible(false);
    scene->addChild(hidden);
    // The touch listener captures the red square, so the square has to exist by now.
    listenToTouches(scene, red);
    listenToKeys(scene);
    return scene;
}

} // namespace

std::vector<std::string>& RunnerTestApp::journal() {
    // Made on first use and kept until the process ends, so the lines outlive any one application
    // object.
    static std::vector<std::string> lines;
    return lines;
}

void RunnerTestApp::create() {
    // Lines of an earlier run must not mix with those of the new one.
    journal().clear();
    new RunnerTestApp();
}

int RunnerTestApp::sceneNumber() {
    pl::Scene* scene = director().getRunningScene();
    // 0 means that no scene is running, which is why the scenes' tags start at 1.
    return scene ? scene->getTag() : 0;
}

bool RunnerTestApp::launch() {
    write("launch");
    auto& engine = director();
    engine.setProjection(pl::Director::Projection::TwoD);
    engine.setDisplayStats(false);
    engine.setDesignResolutionSize(pl::Size(1363, 768));
    engine.setAnimationInterval(1.0f / 60);
    // Comes last, so that the first scene starts with the projection, design size and frame
    // interval already set.
    engine.runWithScene(firstScene());
    return true;
}

void RunnerTestApp::enterBackground() {
    write("background");
    director().stopAnimation();
}

void RunnerTestApp::enterForeground() {
    write("foreground");
    director().startAnimation();
}
