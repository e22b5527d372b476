/*
 * Plays a dress-up scene from game start to the stars it earns, and reads or writes the outfit
 * file of a character. enterScene starts the runner, and enterAgain does the trip from map to
 * room, for the first visit as well as a return. The menu helpers look up the running scene at
 * each call and pass its menu to the base class. They dereference that scene unchecked, so they
 * need an entry that returned non-null.
 */
#include "tests/games/dressing/DressRun.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/flow/Loading.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/PropertyList.h"
#include "tests/support/NodeLookup.h"

#include <cmath>
#include <cstdio>
#include <functional>

using node_lookup::eachNode;
using node_lookup::runningContent;

DressLayer* DressRun::enterScene(int number, const std::function<void()>& beforeEntry) {
    newRunner();
    // The game comes to scene 13 by itself after starting. The map flags and the caller's setup
    // are then in place before scene 14 is requested.
    if (!runner->start() || !runner->waitForScene(13, 5)) {
        return nullptr;
    }
    quietenTheMap();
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
    // The flag stays set once the loading scene has been seen, so the room counts only when it was
    // reached through it. Polls that see map, loading, room give false, false, true.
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

void DressRun::chooseMode(bool challenge) {
    // Both icons take touches once the challenge icon has landed and shaken.
    runner->wait(3.2);
    // The spelling of the first name is the lookup key in the layout, so it must match the node
    // there.
    tapNode(scene()->getSceneLayout()->getSubNode(challenge ? "chanllege_mode" : "free_mode"));
    // The mode layer fades, the character comes in and the menu slides in.
    runner->wait(3.5);
}

void DressRun::openCategory(const std::string& category) {
    DressingRun::openCategory(scene()->scrollMenu, category);
}

KXSprite* DressRun::itemIcon(const std::string& itemCategory, int number) const {
    return DressingRun::itemIcon(scene()->scrollMenu, itemCategory, number);
}

void DressRun::tapItem(const std::string& itemCategory, int number) {
    touchItem(scene()->scrollMenu, itemCategory, number);
    // Beyond the once-a-second effect throttle of a category.
    runner->wait(1.1);
}

void DressRun::dragItemTo(const std::string& itemCategory, int number, const pl::Vec2& to) {
    dropItem(scene()->scrollMenu, itemCategory, number, to);
    runner->wait(0.6);
}

Model* DressRun::judgeOf(DressLayer* dress) {
    pl::Node* place = dress->getSceneLayout()->getSubNode("npc");
    // The judge is found by elimination: a model beside the "npc" node that is not the one being
    // dressed and stands less than 1 unit from it horizontally. One still 40 units away gives
    // null.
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
                // Or-ing keeps an earlier match when later nodes do not fit.
                found = found ||
                        (star && star->getName() == "star" && KXUtils::isVisibleInParent(star) &&
                         star->getAnimationName(0) == shown);
            });
            return found;
        },
        15);
}

void DressRun::expectReturnToMap(int room, int stars) {
    // The total has to be read before the map adds the stars, so call this while the star dialog
    // still shows. With 10 stars before and 3 earned, the wait ends at exactly 13.
    int before = DataManager::getTotalStars();
    ASSERT_TRUE(runner->waitForScene(14, 10)) << "back on the main map";
    EXPECT_TRUE(runner->waitUntil(
        "the stars of room " + std::to_string(room),
        [before, stars] { return DataManager::getTotalStars() == before + stars; }, 10));
}

void DressRun::saveOutfit(const std::string& modelKey, const pl::ValueMap& outfit) const {
    // The name is appended without a separator, so the folder string has to end in one. The key
    // "posy" gives dress_posy.plist. A runner must exist, which makes beforeEntry the place to
    // prepare an outfit.
    ASSERT_TRUE(pl::PropertyList::writeFile(pl::Value(outfit), runner->writableFolder() + "dress_" +
                                                                   modelKey + ".plist"));
}

pl::ValueMap DressRun::savedOutfit(const std::string& modelKey) const {
    pl::Value saved =
        pl::PropertyList::readFile(runner->writableFolder() + "dress_" + modelKey + ".plist");
    // Anything other than a map, such as the result for an absent file, becomes an empty map, so
    // callers can look up keys without a check.
    return saved.getType() == pl::Value::Type::MAP ? saved.asValueMap() : pl::ValueMap();
}
