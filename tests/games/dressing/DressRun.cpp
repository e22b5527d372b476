#include "tests/games/dressing/DressRun.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/VScrollLayer.h"
#include "core/flow/Loading.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/engine/Director.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/ParticleSystem.h"

#include <cmath>
#include <cstdio>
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

} // namespace

DressLayer* DressRun::enterScene(int number, const std::function<void()>& beforeEntry) {
    RunnerOptions options;
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (!runner->start() || !runner->waitForScene(13, 5)) {
        return nullptr;
    }
    // Today's gift had and every medal announced: the map lets the child tap a room at once.
    DataManager::setCurrentGiftDate();
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
    if (beforeEntry) {
        beforeEntry();
    }
    return enterAgain(number);
}

DressLayer* DressRun::enterAgain(int number) {
    if (runner->sceneNumber() != 14) {
        Loading::gotoScene(GameNumber(14), nullptr);
        if (!runner->waitForScene(14, 10)) {
            return nullptr;
        }
    }
    // The map takes taps once its entry has run.
    runner->wait(2);
    char room[8];
    std::snprintf(room, sizeof room, "p%03d", number);
    if (!runner->tap(room)) {
        return nullptr;
    }
    bool loading = false;
    if (!runner->waitUntil(
            "the dress-up scene " + std::to_string(number), [this, &loading, number] {
                loading = loading || dynamic_cast<Loading*>(runningContent()) != nullptr;
                return loading && scene() && runner->sceneNumber() == number;
            })) {
        return nullptr;
    }
    // The entry transition ends and the scene's own entry begins.
    runner->wait(0.2);
    return scene();
}

DressLayer* DressRun::scene() const {
    return dynamic_cast<DressLayer*>(runningContent());
}

void DressRun::TearDown() {
    if (runner) {
        logExpectations.verify(runner->log());
    }
    runner.reset();
}

pl::Vec2 DressRun::centreOf(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

void DressRun::tapNode(pl::Node* node) {
    ASSERT_NE(node, nullptr);
    runner->tap(centreOf(node));
}

void DressRun::chooseMode(bool challenge) {
    // Both icons take touches once the challenge icon has landed and shaken.
    runner->wait(3.2);
    tapNode(scene()->getSceneLayout()->getSubNode(challenge ? "chanllege_mode" : "free_mode"));
    // The mode layer fades, the character comes in and the menu slides in.
    runner->wait(3.5);
}

void DressRun::openCategory(const std::string& category) {
    ScrollDoubleLayer* menu = scene()->scrollMenu;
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

KXSprite* DressRun::itemIcon(const std::string& itemCategory, int number) const {
    for (KXScrollItem* widget : scene()->scrollMenu->itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        auto* icon = dynamic_cast<KXSprite*>(frame->getChildByName(ScrollBaseLayer::ITEM_ICON));
        if (icon && icon->getUserString() == itemCategory && int(icon->getUserTag()) == number) {
            return icon;
        }
    }
    return nullptr;
}

// The part of the list a child sees, in world space.
pl::Rect DressRun::shownPartOf(KXScrollLayer* column) {
    pl::Rect area = column->getTouchRect();
    pl::Vec2 low = column->getParent()->convertToWorldSpace(area.origin);
    pl::Vec2 high =
        column->getParent()->convertToWorldSpace(pl::Vec2(area.getMaxX(), area.getMaxY()));
    return pl::Rect(low, pl::Size(high.x - low.x, high.y - low.y));
}

// A finger drags the list up or down, as a child looks for a piece further along.
void DressRun::scrollIntoView(pl::Node* node, KXScrollLayer* column) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        pl::Rect shown = shownPartOf(column);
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

void DressRun::tapItem(const std::string& itemCategory, int number) {
    KXSprite* icon = itemIcon(itemCategory, number);
    ASSERT_NE(icon, nullptr) << itemCategory << " " << number << " is not in the open category";
    scrollIntoView(icon, scene()->scrollMenu->itemColumn);
    tapNode(icon);
    // Beyond the once-a-second effect throttle of a category.
    runner->wait(1.1);
}

void DressRun::dragItemTo(const std::string& itemCategory, int number, const pl::Vec2& to) {
    KXSprite* icon = itemIcon(itemCategory, number);
    ASSERT_NE(icon, nullptr) << itemCategory << " " << number << " is not in the open category";
    scrollIntoView(icon, scene()->scrollMenu->itemColumn);
    runner->drag(centreOf(icon), to, 0.8);
    runner->wait(0.6);
}

Model* DressRun::judgeOf(DressLayer* dress) {
    pl::Node* place = dress->getSceneLayout()->getSubNode("npc");
    for (pl::Node* child : place->getParent()->getChildren()) {
        auto* model = dynamic_cast<Model*>(child);
        if (model && model != dress->dressModel &&
            std::fabs(model->getPositionX() - place->getPositionX()) < 1) {
            return model;
        }
    }
    return nullptr;
}

bool DressRun::waitForStarDialog(int stars) {
    std::string shown = "aniStars0" + std::to_string(stars);
    return runner->waitUntil(
        "the star dialog with " + std::to_string(stars) + " stars",
        [shown] {
            bool found = false;
            eachNode(runningContent(), [&found, &shown](pl::Node* node) {
                auto* star = dynamic_cast<KXSkeletonAnimation*>(node);
                found = found ||
                        (star && star->getName() == "star" && KXUtils::isVisibleInParent(star) &&
                         star->getAnimationName(0) == shown);
            });
            return found;
        },
        15);
}

void DressRun::expectReturnToMap(int room, int stars) {
    int before = DataManager::getTotalStars();
    ASSERT_TRUE(runner->waitForScene(14, 10)) << "back on the main map";
    EXPECT_TRUE(runner->waitUntil(
        "the stars of room " + std::to_string(room),
        [before, stars] { return DataManager::getTotalStars() == before + stars; }, 10));
}

int DressRun::particlesPlaying(const std::string& file) const {
    int count = 0;
    eachNode(runningContent(), [&count, &file](pl::Node* node) {
        count += dynamic_cast<pl::ParticleSystem*>(node) && node->getName() == file ? 1 : 0;
    });
    return count;
}

bool DressRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/dressing_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}

void DressRun::saveOutfit(const std::string& modelKey, const pl::ValueMap& outfit) const {
    ASSERT_TRUE(pl::PropertyList::writeFile(pl::Value(outfit), runner->writableFolder() + "dress_" +
                                                                   modelKey + ".plist"));
}

pl::ValueMap DressRun::savedOutfit(const std::string& modelKey) const {
    pl::Value saved =
        pl::PropertyList::readFile(runner->writableFolder() + "dress_" + modelKey + ".plist");
    return saved.getType() == pl::Value::Type::MAP ? saved.asValueMap() : pl::ValueMap();
}
