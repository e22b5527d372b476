/*
 * Starts the game in a temporary folder, travels from the main map into a numbered room and works
 * the item menu there. enterScene has to come first, because it creates both the folder and the
 * runner that the other helpers use. The folder outlives each runner, so a second enterScene in a
 * test finds what the first one saved. TearDown removes it at the end.
 */
#include "tests/games/dressing/DecoratingRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/flow/PBase.h"
#include "core/progress/MainEvents.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "tests/support/NodeLookup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using node_lookup::runningContent;

void DecoratingRun::TearDown() {
    // The base class checks the log and destroys the runner first, so the folder goes only after
    // the game that used it.
    DressingRun::TearDown();
    if (!folder.empty()) {
        std::filesystem::remove_all(folder);
    }
}

PBase* DecoratingRun::enterScene(int number, const std::function<void()>& beforeEntry) {
    // newRunner discards the old runner together with its log, so a restart has to check that log
    // here. On the first start there is no runner and nothing happens.
    verifyLog();
    if (folder.empty()) {
        // mkdtemp replaces the X characters in place, so it needs a writable array rather than a
        // string literal.
        char pattern[] = "/tmp/decorating-test-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    RunnerOptions options;
    options.folder = folder;
    newRunner(options);
    if (!runner->start()) {
        return nullptr;
    }
    runner->step();
    if (beforeEntry) {
        beforeEntry();
    }
    if (!comeInFromTheMap(number) || !scene()) {
        return nullptr;
    }
    skipDialogue();
    return scene();
}

bool DecoratingRun::comeInFromTheMap(int number) {
    quietenTheMap();
    pl::UserDefault::getInstance().flush();
    Loading::gotoScene(GameNumber(14), nullptr);
    if (!runner->waitForScene(14)) {
        return false;
    }
    runner->wait(1.5);
    char room[8];
    // Room nodes are named with three padded digits: 5 becomes "p005".
    std::snprintf(room, sizeof(room), "p%03d", number);
    return runner->tap(room) && runner->waitForScene(number);
}

void DecoratingRun::skipDialogue() {
    NpcTalking* dialogue = nullptr;
    // Each poll searches again and stores its result through the reference, so the tap below uses
    // the node that passed the test. On a timeout enterScene still returns the scene.
    if (!runner->waitUntil("the opening dialogue", [this, &dialogue] {
            dialogue = node_lookup::findFirstOf<NpcTalking>(scene());
            return dialogue && dialogue->skipButton && dialogue->skipButton->isEnabled() &&
                   dialogue->skipButton->isVisible();
        })) {
        return;
    }
    tapNode(dialogue->skipButton);
    // The dialogue fades, the buttons fly in and the menu slides in.
    runner->wait(2.5);
}

PBase* DecoratingRun::scene() const {
    return dynamic_cast<PBase*>(runningContent());
}

void DecoratingRun::tapItem(ScrollBaseLayer* menu, const std::string& category, int number) {
    touchItem(menu, category, number);
    runner->wait(1.0);
}

bool DecoratingRun::isItemSelected(ScrollBaseLayer* menu, const std::string& category, int number) {
    KXSprite* icon = itemIcon(menu, category, number);
    // Selection is a state of the frame around the icon, so an item that is not listed counts as
    // unselected.
    KXBase* frame = icon ? KXBase::convertToKXBase(icon->getParent()) : nullptr;
    return frame && frame->isSelected();
}

void DecoratingRun::dragItemTo(ScrollBaseLayer* menu, const std::string& category, int number,
                               const pl::Vec2& to) {
    dropItem(menu, category, number, to);
    runner->wait(1.0);
}

std::vector<pl::JavaCall> DecoratingRun::callsWithCode(int code) const {
    std::vector<pl::JavaCall> found;
    for (const pl::JavaCall& call : runner->javaCalls()) {
        if (call.code == code) {
            found.push_back(call);
        }
    }
    return found;
}

std::string DecoratingRun::devicePhoto(int width, int height) {
    std::string path = folder + "/camera_photo.png";
    // Four bytes per pixel, so 2 by 3 needs 24. Widening before the multiplication keeps large
    // sizes from overflowing int.
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 120;
        pixels[i + 1] = 40;
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    auto* image = new pl::Image();
    image->initWithRawData(pixels.data(), width, height);
    image->saveToFile(path);
    image->release();
    return path;
}

int DecoratingRun::waitForStarDialog(double limit) {
    PBase* shown = scene();
    if (!shown || !runner->waitUntil(
                      "the star dialog", [shown] { return shown->isStarDialogShown(); }, limit)) {
        return -1;
    }
    return MainEvents::getStarEvent().stars;
}

bool DecoratingRun::waitForMainMap(double limit) {
    return runner->waitForScene(14, limit);
}
