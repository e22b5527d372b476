/*
 * Holds the runner of a test and turns actions on nodes into touches at world positions. A menu
 * action finds the icon by category and number, drags the list until the icon shows, and only then
 * computes where to touch. Failures of the runner and of the lookups are recorded as test failures
 * without throwing, so callers still have to check results. The log lives in the runner, so it
 * must be verified before the runner is replaced or destroyed.
 */
#include "tests/games/dressing/DressingRun.h"

#include "core/components/ScrollDoubleLayer.h"
#include "core/components/VScrollLayer.h"
#include "core/progress/DataManager.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/NodeLookup.h"

#include <filesystem>

void DressingRun::TearDown() {
    verifyLog();
    runner.reset();
}

void DressingRun::verifyLog() {
    if (runner) {
        logExpectations.verify(runner->log());
    }
}

GameRunner& DressingRun::newRunner(RunnerOptions options) {
    // Assigning the new runner alone would construct it while the old one still existed. The
    // explicit reset ends the old game first.
    runner.reset();
    options.drawFrames = false;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return *runner;
}

void DressingRun::quietenTheMap() {
    DataManager::setCurrentGiftDate();
    // The keys set are "hair_tip", "crown_tip" and so on, one for each name in the list.
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
}

pl::Vec2 DressingRun::centreOf(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    // The point is in the node's own space: a node of 80 by 40 gives (40, 20) before conversion.
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

void DressingRun::tapNode(pl::Node* node) {
    // A fatal assertion in a helper leaves just the helper, so the calling test runs on unless it
    // checks for the failure.
    ASSERT_NE(node, nullptr);
    runner->tap(centreOf(node));
}

void DressingRun::openCategory(ScrollDoubleLayer* menu, const std::string& category) {
    for (int i = 0; i < menu->categoryColumn->getItemCount(); ++i) {
        pl::Node* frame = menu->categoryColumn->getItem(i)->getContentNode();
        // A category frame carries its icon as first child and must have at least one child,
        // whereas item icons are found by name in itemIcon.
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

KXSprite* DressingRun::itemIcon(ScrollBaseLayer* menu, const std::string& category, int number) {
    for (KXScrollItem* widget : menu->itemWidgets) {
        pl::Node* frame = widget->getContentNode();
        auto* icon = dynamic_cast<KXSprite*>(frame->getChildByName(ScrollBaseLayer::ITEM_ICON));
        if (icon && icon->getUserString() == category && int(icon->getUserTag()) == number) {
            return icon;
        }
    }
    return nullptr;
}

void DressingRun::touchItem(ScrollBaseLayer* menu, const std::string& category, int number) {
    KXSprite* icon = itemIcon(menu, category, number);
    ASSERT_NE(icon, nullptr) << category << " " << number << " is not in the open category";
    scrollIntoView(icon, menu->itemColumn);
    tapNode(icon);
}

void DressingRun::dropItem(ScrollBaseLayer* menu, const std::string& category, int number,
                           const pl::Vec2& to) {
    KXSprite* icon = itemIcon(menu, category, number);
    ASSERT_NE(icon, nullptr) << category << " " << number << " is not in the open category";
    scrollIntoView(icon, menu->itemColumn);
    // The centre is taken after scrolling, since the list has moved the icon.
    runner->drag(centreOf(icon), to, 0.8);
}

// The part of the list a child sees, in world space.
pl::Rect DressingRun::shownPartOf(KXScrollLayer* column) {
    // The touch rectangle is in the space of the column's parent, so the parent converts both
    // corners.
    pl::Rect area = column->getTouchRect();
    pl::Vec2 low = column->getParent()->convertToWorldSpace(area.origin);
    pl::Vec2 high =
        column->getParent()->convertToWorldSpace(pl::Vec2(area.getMaxX(), area.getMaxY()));
    return pl::Rect(low, pl::Size(high.x - low.x, high.y - low.y));
}

// A finger drags the list up or down, as a child looks for an item further along.
void DressingRun::scrollIntoView(pl::Node* node, KXScrollLayer* column) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        pl::Rect shown = shownPartOf(column);
        float y = centreOf(node).y;
        float margin = node->getContentSize().height / 2;
        // The full height of the node has to fit. With 100 to 500 shown and a height of 80, the
        // centre must lie between 140 and 460.
        if (y > shown.getMinY() + margin && y < shown.getMaxY() - margin) {
            return;
        }
        // For an item below the middle the finger moves up and pulls the list with it: with the
        // middle at 300 it goes from 180 to 420. Above the middle the direction is reversed.
        float way = y < shown.getMidY() ? 1.0f : -1.0f;
        runner->drag(pl::Vec2(shown.getMidX(), shown.getMidY() - way * 120),
                     pl::Vec2(shown.getMidX(), shown.getMidY() + way * 120), 0.8);
        // The list has to come to rest before the position is measured again.
        runner->wait(1.2);
    }
    ADD_FAILURE() << "the list does not bring " << node->getName() << " into view";
}

int DressingRun::particlesPlaying(const std::string& file) const {
    int count = 0;
    node_lookup::eachNode(node_lookup::runningContent(), [&count, &file](pl::Node* node) {
        count += dynamic_cast<pl::ParticleSystem*>(node) && node->getName() == file ? 1 : 0;
    });
    return count;
}

bool DressingRun::screenshot(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/dressing_screens";
    std::filesystem::create_directories(folder);
    return runner->screenshot(folder + "/" + name + ".png");
}
