/*
 * Carries the shared steps of the popcorn tests: getting a scene on screen, skipping its dialogue,
 * waiting for scene changes, and making the gestures. Most helpers look up the shown scene again
 * on each call instead of keeping it, so they act on whatever scene is current and expect the
 * right one to be up. Waits run frames through the runner until a condition holds or a limit
 * passes, and callers must check those that return a bool or a pointer.
 */
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include "core/components/NpcTalking.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/VScrollLayer.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "games/cooking/popcorn/P007Popcorn003.h"
#include "games/cooking/popcorn/P007Popcorn004.h"
#include "host/program/Script.h"
#include "host/program/ScriptPlayer.h"

#include <cstdio>
#include <filesystem>

namespace {

// Searches depth first, the node itself before its children, and returns the first dialogue met,
// or null when the tree has none.
NpcTalking* dialogueIn(pl::Node* node) {
    if (auto* talking = dynamic_cast<NpcTalking*>(node)) {
        return talking;
    }
    for (pl::Node* child : node->getChildren()) {
        if (NpcTalking* found = dialogueIn(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void PopcornRun::SetUp() {
    // While the game has no welcome scene or main map, the splash and the star dialog ask for
    // them in vain.
    for (int hub : {13, 14}) {
        // A line is allowed only while the scene is unregistered, so once a loader exists the same
        // message is no longer excused.
        if (!PLoader::getLoader(GameNumber(hub))) {
            logExpectations.allow("no scene is registered for game " + std::to_string(hub));
        }
    }
}

PBase* PopcornRun::startScene(int number) {
    // && binds tighter than ?:, so the scene is looked up only if the game started and the jump
    // worked; a failed start skips goTo altogether.
    return startGame() && goTo(number) ? shown<PBase>() : nullptr;
}

PBase* PopcornRun::startFromTheRoom() {
    if (!startGame()) {
        return nullptr;
    }
    Script road;
    if (!road.load(std::string(GAME_SOURCE_DIR) + "/host/walks/map.walk")) {
        ADD_FAILURE() << road.error();
        return nullptr;
    }
    std::string screens = std::string(GAME_BINARY_DIR) + "/games_screens/popcorn_road";
    // Creates missing parent folders too and does not fail when the folder is already there from
    // an earlier run.
    std::filesystem::create_directories(screens);
    ScriptPlayer player(*runner, screens);
    if (!player.play(road)) {
        ADD_FAILURE() << player.failure();
        return nullptr;
    }
    if (!runner->tap("p007") || !waitForChangeTo(7)) {
        return nullptr;
    }
    return shown<PBase>();
}

bool PopcornRun::skipDialogue() {
    NpcTalking* dialogue = nullptr;
    // The search starts afresh on each frame and overwrites `dialogue`, so after success the
    // pointer comes from the very frame in which the button was found enabled and visible.
    if (!runner->waitUntil("the opening dialogue", [&dialogue] {
            PBase* scene = shown<PBase>();
            dialogue = scene ? dialogueIn(scene) : nullptr;
            return dialogue && dialogue->skipButton && dialogue->skipButton->isEnabled() &&
                   dialogue->skipButton->isVisible();
        })) {
        return false;
    }
    tap(dialogue->skipButton);
    return true;
}

bool PopcornRun::waitForChangeTo(int number, double limit) {
    // A step that is not built yet is asked for in vain.
    if (!PLoader::getLoader(GameNumber(number))) {
        std::string refusal = "no scene is registered for game " + std::to_string(number);
        logExpectations.allow(refusal);
        return runner->waitForLog(refusal, limit);
    }
    // Seeing the loading scene with this number first proves that a change was started. The limit
    // applies to each of the two waits, so the default of 12 s can add up to 24.
    return runner->waitUntil(
               "the loading scene for " + std::to_string(number),
               [number] {
                   auto* loading = shown<Loading>();
                   return loading && int(loading->getNextNumber()) == number;
               },
               limit) &&
           runner->waitForScene(number, limit);
}

pl::Vec2 PopcornRun::layoutCentre(const std::string& name) {
    return centre(shown<PBase>()->getSceneLayout()->getSubNode(name.c_str()));
}

std::string PopcornRun::zoneName(int number) {
    char name[8];
    // Pads to three digits, 12 giving "012", the form in which the layout names its zones.
    std::snprintf(name, sizeof(name), "%03d", number);
    return name;
}

// Each of the three touch events gets a frame of its own, so the scene updates between them, and
// the path has one move however long it is.
void PopcornRun::stroke(const pl::Vec2& from, const pl::Vec2& to) {
    runner->touchDown(from);
    runner->step();
    runner->touchMove(to);
    runner->step();
    runner->touchUp(to);
    runner->step();
}

CornSprite* PopcornRun::waitForKernel(cornType kind) {
    CornSprite* found = nullptr;
    runner->waitUntil("a kernel", [kind, &found] {
        for (const auto& corn : shown<P007Popcorn003>()->getCorns()) {
            // Takes the first match in the list's order. Exploded bombs and kernels at a height of
            // 100 or less are passed over, so a kernel that is just entering or falling out is not
            // chosen.
            if (corn->getCornType() == kind && corn->getUserTag() != CornSprite::EXPLODED &&
                corn->getPositionY() > 100) {
                // The raw pointer keeps nothing alive; it is good only until the scene drops the
                // kernel from its list.
                found = corn.get();
                return true;
            }
        }
        return false;
    });
    return found;
}

void PopcornRun::sliceOver(CornSprite* corn) {
    pl::Rect box = corn->getBoundingBox();
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    // No frame runs between the three events, so the kernel cannot fly on from the place just
    // measured. The touch starts one unit to the left to give the move some length.
    runner->touchDown(middle + pl::Vec2(-1, 0));
    runner->touchMove(middle);
    runner->touchUp(middle);
}

KXSprite* PopcornRun::cupItem(int number) {
    // Numbers start at 1 and match the file names: item 2 sets cup/002.png.
    return shown<P007Popcorn004>()->getCupScroll()->getItemIconFramCache(number);
}

KXSprite* PopcornRun::decoItem(int number) {
    return shown<P007Popcorn004>()->getDecoScroll()->getItemIconFramCache(number);
}

void PopcornRun::openCategory(int index) {
    ScrollDoubleLayer* menu = shown<P007Popcorn004>()->getDecoScroll();
    // Categories count from 0, unlike the menu items, and the tap goes to the first child of the
    // entry's content node.
    pl::Node* frame = menu->categoryColumn->getItem(index)->getContentNode();
    tap(frame->getChildren().front());
    // The pause has to be seen first and its end after that. Waiting only for an unpaused column
    // would succeed at once, before the new items have begun their run.
    runner->waitUntil("the category's items",
                      [menu] { return menu->itemColumn->isScrollPaused(); });
    runner->waitUntil("the category's first items",
                      [menu] { return !menu->itemColumn->isScrollPaused(); });
}
