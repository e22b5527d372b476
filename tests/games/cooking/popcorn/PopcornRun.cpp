#include "tests/games/cooking/popcorn/PopcornRun.h"

#include "core/components/NpcTalking.h"
#include "core/flow/Loading.h"
#include "core/flow/PBase.h"
#include "core/flow/PLoader.h"
#include "framework/widgets/KXButton.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

#include <filesystem>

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

void PopcornRun::TearDown() {
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

PBase* PopcornRun::runningScene() {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    if (!running || running->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<PBase*>(running->getChildren().front());
}

PBase* PopcornRun::startScene(int number) {
    RunnerOptions options;
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    for (int hub : {13, 14}) {
        if (!PLoader::getLoader(GameNumber(hub))) {
            allowLog("no scene is registered for game " + std::to_string(hub));
        }
    }
    if (!runner->start()) {
        return nullptr;
    }
    runner->step();
    Loading::gotoScene(GameNumber(number), nullptr);
    return runner->waitForScene(number) ? runningScene() : nullptr;
}

bool PopcornRun::skipDialogue() {
    NpcTalking* dialogue = nullptr;
    if (!runner->waitUntil("the opening dialogue", [&dialogue] {
            PBase* scene = runningScene();
            dialogue = scene ? dialogueIn(scene) : nullptr;
            return dialogue && dialogue->skipButton && dialogue->skipButton->isEnabled() &&
                   dialogue->skipButton->isVisible();
        })) {
        return false;
    }
    runner->tap(centreInWorld(dialogue->skipButton));
    return true;
}

bool PopcornRun::waitForChangeTo(int number, double limit) {
    // A step that is not built yet is asked for in vain.
    if (!PLoader::getLoader(GameNumber(number))) {
        std::string refusal = "no scene is registered for game " + std::to_string(number);
        allowLog(refusal);
        return runner->waitForLog(refusal, limit);
    }
    return runner->waitUntil(
               "the loading scene for " + std::to_string(number),
               [number] {
                   pl::Scene* running = pl::Director::getInstance().getRunningScene();
                   auto* loading = running && !running->getChildren().empty()
                                       ? dynamic_cast<Loading*>(running->getChildren().front())
                                       : nullptr;
                   return loading && int(loading->getNextNumber()) == number;
               },
               limit) &&
           runner->waitForScene(number, limit);
}

pl::Vec2 PopcornRun::centreInWorld(pl::Node* node) {
    pl::Rect box = node->getBoundingBox();
    pl::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

bool PopcornRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/cooking_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
