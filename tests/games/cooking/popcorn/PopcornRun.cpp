#include "tests/games/cooking/popcorn/PopcornRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/widgets/KXButton.h"

namespace {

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
        if (!PLoader::getLoader(GameNumber(hub))) {
            logExpectations.allow("no scene is registered for game " + std::to_string(hub));
        }
    }
}

PBase* PopcornRun::startScene(int number) {
    return startGame() && goTo(number) ? shown<PBase>() : nullptr;
}

bool PopcornRun::skipDialogue() {
    NpcTalking* dialogue = nullptr;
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
    return runner->waitUntil(
               "the loading scene for " + std::to_string(number),
               [number] {
                   auto* loading = shown<Loading>();
                   return loading && int(loading->getNextNumber()) == number;
               },
               limit) &&
           runner->waitForScene(number, limit);
}
