#include "tests/games/dressing/DecoratingRun.h"

#include "core/components/NpcTalking.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/VScrollLayer.h"
#include "core/flow/Loading.h"
#include "core/flow/PBase.h"
#include "core/flow/PLoader.h"
#include "core/progress/DataManager.h"
#include "core/progress/MainEvents.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

pl::Node* runningContent() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

void eachNode(pl::Node* node, const std::function<void(pl::Node*)>& visit) {
    visit(node);
    for (pl::Node* child : node->getChildren()) {
        eachNode(child, visit);
    }
}

NpcTalking* dialogueIn(pl::Node* node) {
    NpcTalking* found = nullptr;
    eachNode(node,
             [&found](pl::Node* each) { found = found ? found : dynamic_cast<NpcTalking*>(each); });
    return found;
}

} // namespace

void DecoratingRun::TearDown() {
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
    if (!folder.empty()) {
        std::filesystem::remove_all(folder);
    }
}

PBase* DecoratingRun::enterScene(int number, const std::function<void()>& beforeEntry) {
    if (runner) {
        logExpectations.verify(runner->log());
        runner.reset();
    }
    if (folder.empty()) {
        char pattern[] = "/tmp/decorating-test-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    RunnerOptions options;
    options.folder = folder;
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    for (int hub : {13, 14}) {
        if (!PLoader::getLoader(GameNumber(hub))) {
            // Until the hub scenes are part of the game the splash and the star dialog ask for
            // them.
            allowLog("no scene is registered for game " + std::to_string(hub));
        }
    }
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
    if (!PLoader::getLoader(GameNumber(14))) {
        // Until the main map is part of the game the loading scene is asked for the room.
        Loading::gotoScene(GameNumber(number), nullptr);
        return runner->waitForScene(number);
    }
    // Today's gift had and every medal announced: the map takes taps at once.
    DataManager::setCurrentGiftDate();
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
    pl::UserDefault::getInstance().flush();
    Loading::gotoScene(GameNumber(14), nullptr);
    if (!runner->waitForScene(14)) {
        return false;
    }
    runner->wait(1.5);
    char room[8];
    std::snprintf(room, sizeof(room), "p%03d", number);
    return runner->tap(room) && runner->waitForScene(number);
}

void DecoratingRun::skipDialogue() {
    NpcTalking* dialogue = nullptr;
    if (!runner->waitUntil("the opening dialogue", [this, &dialogue] {
            dialogue = dialogueIn(scene());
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

pl::Vec2 DecoratingRun::centreOf(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

void DecoratingRun::tapNode(pl::Node* node) {
    ASSERT_NE(node, nullptr);
    runner->tap(centreOf(node));
}

void DecoratingRun::openCategory(ScrollDoubleLayer* menu, const std::string& category) {
    for (int i = 0; i < menu->categoryColumn->getItemCount(); ++i) {
        pl::Node* frame = menu->categoryColumn->getItem(i)->getContentNode();
        auto* icon = dynamic_cast<KXSprite*>(frame->getChildren().front());
        if (icon && icon->getUserString() == category) {
            scrollIntoView(icon, menu->categoryColumn);
            tapNode(icon);
            // The items swap in and run their scroll demonstration once per run.
            runner->wait(2.7);
            return;
        }
    }
    ADD_FAILURE() << "no category " << category << " in the menu";
}

KXSprite* DecoratingRun::itemIcon(ScrollBaseLayer* menu, const std::string& category, int number) {
    for (KXScrollItem* widget : menu->itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        auto* icon = dynamic_cast<KXSprite*>(frame->getChildByName(ScrollBaseLayer::ITEM_ICON));
        if (icon && icon->getUserString() == category && int(icon->getUserTag()) == number) {
            return icon;
        }
    }
    return nullptr;
}

// A finger drags the list up or down, as a child looks for an item further along.
void DecoratingRun::scrollIntoView(pl::Node* node, KXScrollLayer* column) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        pl::Rect area = column->getTouchRect();
        pl::Vec2 low = column->getParent()->convertToWorldSpace(area.origin);
        pl::Vec2 high =
            column->getParent()->convertToWorldSpace(pl::Vec2(area.getMaxX(), area.getMaxY()));
        pl::Rect shown(low, pl::Size(high.x - low.x, high.y - low.y));
        float y = centreOf(node).y;
        float margin = node->getContentSize().height / 2;
        if (y > shown.getMinY() + margin && y < shown.getMaxY() - margin) {
            return;
        }
        float way = y < shown.getMidY() ? 1.0f : -1.0f;
        runner->drag(pl::Vec2(shown.getMidX(), shown.getMidY() - way * 120),
                     pl::Vec2(shown.getMidX(), shown.getMidY() + way * 120), 0.8);
        runner->wait(1.2);
    }
    ADD_FAILURE() << "the list does not bring " << node->getName() << " into view";
}

void DecoratingRun::tapItem(ScrollBaseLayer* menu, const std::string& category, int number) {
    KXSprite* icon = itemIcon(menu, category, number);
    ASSERT_NE(icon, nullptr) << category << " " << number << " is not in the open category";
    scrollIntoView(icon, menu->itemColumn);
    tapNode(icon);
    runner->wait(1.0);
}

bool DecoratingRun::isItemSelected(ScrollBaseLayer* menu, const std::string& category, int number) {
    KXSprite* icon = itemIcon(menu, category, number);
    KXBase* frame = icon ? KXBase::convertToKXBase(icon->getParent()) : nullptr;
    return frame && frame->isSelected();
}

void DecoratingRun::dragItemTo(ScrollBaseLayer* menu, const std::string& category, int number,
                               const pl::Vec2& to) {
    KXSprite* icon = itemIcon(menu, category, number);
    ASSERT_NE(icon, nullptr) << category << " " << number << " is not in the open category";
    scrollIntoView(icon, menu->itemColumn);
    runner->drag(centreOf(icon), to, 0.8);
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
    if (!PLoader::getLoader(GameNumber(14))) {
        return runner->waitForLog("no scene is registered for game 14", limit);
    }
    return runner->waitForScene(14, limit);
}

int DecoratingRun::particlesPlaying(const std::string& file) const {
    int count = 0;
    eachNode(runningContent(), [&count, &file](pl::Node* node) {
        auto* system = dynamic_cast<pl::ParticleSystem*>(node);
        count += system && system->getName() == file ? 1 : 0;
    });
    return count;
}

bool DecoratingRun::screenshot(const std::string& name) {
    std::string shots = std::string(GAME_BINARY_DIR) + "/dressing_screens";
    std::filesystem::create_directories(shots);
    return runner->screenshot(shots + "/" + name + ".png");
}
