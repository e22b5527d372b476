/*
 * Brings the mascot and the guests into the room, gives a newcomer a place to stand and keeps
 * characters in bounds while they are dragged. addModel places a character, adds its voice,
 * animations and touch hooks, then enters it in roomModels. That list is the shared state:
 * placement measures distances to its members, and the menu lookups and removeModel search it by
 * modelKey. During a drag setModelMoveTo works out the new position and moveTouchArea clamps it.
 */
#include "games/dressing/P005.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/flow/Common.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

const int MODEL_Z = 100;
const float MODEL_SCALE = 0.7f;
const int COLUMNS = 9;
// Columns tried from the middle outwards.
const int COLUMN_ORDER[COLUMNS] = {5, 4, 6, 3, 7, 2, 8, 1, 9};

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The guest's line when it comes in or is tapped; none for the animals and the mascot.
const char* guestVoice(const std::string& key) {
    if (startsWith(key, "fguest")) {
        return "P005:007";
    }
    if (key == "wren") {
        return "P005:008";
    }
    if (startsWith(key, "mguest")) {
        return "P005:009";
    }
    return nullptr;
}

// The bounding box is in the parent's space, so its middle goes through the parent to the world.
// The node must have a parent.
pl::Vec2 worldCentreOf(pl::Node* node) {
    pl::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(pl::Vec2(box.getMidX(), box.getMidY()));
}

} // namespace

void P005::initModel() {
    posyModel = Model::create(sceneLayout->getSubNode("posy"), "posy", true);
    if (!posyModel) {
        return;
    }
    posyModel->setScale(MODEL_SCALE);
    posyModel->setLocalZOrder(MODEL_Z);
    roomModels.pushBack(posyModel);
    // Even hidden, the mascot is in roomModels, so placeInFreeColumn counts it as taking up room.
    posyModel->setVisible(false);
    addModelTouchEvent(posyModel);
    // Half the height is the right offset only because addModelTouchEvent has just moved the
    // anchor to the centre. With a banner 100 high and a box of 300, the centre goes to 250 and
    // the lower edge rests on the banner.
    float bottom = Common::getAdsSize().height + 0.5f * posyModel->getBoundingBox().size.height;
    pl::Node* space = posyModel->getParent();
    posyModel->setPositionY(space->convertToNodeSpace(pl::Vec2(0, bottom)).y);
}

void P005::addModel(Model* model) {
    if (!model) {
        return;
    }
    model->stopAllActions();
    model->setOpacity(255);
    model->setScale(MODEL_SCALE);
    // Only a character without a parent gets a column. placeInFreeColumn has to run before the
    // pushBack below, or the newcomer would measure the distance to itself.
    if (model->getParent()) {
        HVUtils::reorderNodeToOtherParent(model, sceneLayout, MODEL_Z);
    } else {
        sceneLayout->addChild(model, MODEL_Z);
        placeInFreeColumn(model);
    }
    if (const char* voice = guestVoice(model->modelKey)) {
        HVUtils::playVoice(voice, 0, 0);
    }
    addModelAnimation(model);
    addModelTouchEvent(model);
    roomModels.pushBack(model);
    pl::Size size = model->getContentSize();
    if (KXSkeletonAnimation* hint = HVTipHelper::playFingerPinchTip(
            GameNumber(5), model, pl::Vec2(size.width, size.height), 0)) {
        hint->setScale(1);
    }
}

// Takes the first column whose centre is at least a column's width less 10 from every character,
// else the one with the widest gap. In a window 1280 wide a column is 120. With the mascot at 540,
// column 5 has a clearance of 0, while column 4 at 420 has 120, which passes the limit of 110.
void P005::placeInFreeColumn(Model* model) {
    float column = (winSize.width - 200) / COLUMNS;
    float chosenX = 0;
    float widest = -1;
    bool found = false;
    for (int k : COLUMN_ORDER) {
        float centre = (float(k) - 0.5f) * column;
        float clearance = 1000;
        for (Model* other : roomModels) {
            clearance = std::min(clearance, std::fabs(centre - worldCentreOf(other).x));
        }
        if (clearance >= column - 10) {
            chosenX = centre;
            found = true;
            break;
        }
        if (clearance > widest) {
            widest = clearance;
            chosenX = centre;
        }
    }
    if (!found && widest <= 0) {
        chosenX = winSize.width / 2;
    }
    float x = sceneLayout->convertToNodeSpace(pl::Vec2(chosenX, 0)).x;
    float y = sceneLayout->convertToNodeSpace(pl::Vec2(0, Common::getAdsSize().height)).y;
    model->setPosition(x, y);
}

void P005::addModelAnimation(Model* model) {
    model->setAutoAnimationFromConfig();
    model->setAutoAnimationEnable(true, 6, 10);
    model->setClickAnimationFromConfig();
    model->setClickAnimationEnable(true, 0);
    model->clickParticleName = "particles/love.plist";
    HVUtils::playParticle(model->isAnimal() ? "particles/pets.plist" : "particles/character.plist",
                          model, 0);
    Common::sound.play("Common:014");
    if (model == posyModel) {
        model->clickVoiceKey = "P005:006";
    } else if (model->isAnimal()) {
        model->clickVoiceKey = "Common:028";
    } else if (const char* voice = guestVoice(model->modelKey)) {
        model->clickVoiceKey = voice;
    }
}

void P005::addModelTouchEvent(Model* model) {
    HVUtils::setNodeNewAnchorPoint(model, pl::Vec2(0.5f, 0.5f));
    model->setLocalZOrder(MODEL_Z);
    model->setMoveEffect(false);
    model->setMoveAble(true);
    model->setZoomAble(true, true);
    model->setRotateAble(true, true);
    model->setOnTouchAble([](pl::Node* node, KXTouchEvent*) {
        node->setLocalZOrder(MODEL_Z);
        return true;
    });
    model->setOnWillMoveTo(
        [this, model](pl::Node*, KXTouchEvent* event) { return setModelMoveTo(model, event); });
    model->setOnTouchEnded([model](pl::Node*, KXTouchEvent*) {
        // Whatever two-finger gesture was half done ends with the listeners; new ones follow.
        model->touchesEnded({}, nullptr);
        model->removeTouchEventListener();
        model->autoAddTouchEventListener();
    });
}

// Places the model itself and returns false on every path. The finger's step is added in the
// parent's space, but the clamp works in the layout's, hence the conversions through world space.
bool P005::setModelMoveTo(Model* model, KXTouchEvent* event) {
    if (!event) {
        return false;
    }
    pl::Node* space = model->getParent();
    pl::Vec2 world = space->convertToWorldSpace(model->getPosition() + event->deltaFromLast);
    pl::Vec2 inRoom = moveTouchArea(sceneLayout->convertToNodeSpace(world), model);
    model->setPosition(space->convertToNodeSpace(sceneLayout->convertToWorldSpace(inRoom)));
    return false;
}

// The margins are shares of the character's height. For one 200 high above a banner of 100, a
// guest's position may go down to 70 and an animal's only to 120. The lower limit is applied last,
// so it wins if the two ever cross.
pl::Vec2 P005::moveTouchArea(const pl::Vec2& point, Model* model) const {
    float height = model->getBoundingBox().size.height;
    bool animal = model->isAnimal();
    float below = animal ? -0.1f : 0.15f;
    float above = animal ? -0.1f : 0.25f;
    float banner = Common::getAdsSize().height;
    auto layoutY = [this](float worldY) {
        return sceneLayout->convertToNodeSpace(pl::Vec2(0, worldY)).y;
    };
    pl::Vec2 clamped = point;
    clamped.y = std::min(clamped.y, winSize.height + layoutY(above * height));
    clamped.y = std::max(clamped.y, layoutY(banner - below * height));
    float left = sceneLayout->convertToNodeSpace(pl::Vec2::ZERO).x;
    clamped.x = std::min(clamped.x, left + winSize.width);
    clamped.x = std::max(clamped.x, left);
    return clamped;
}

bool P005::isModelInScene(KXSprite* item) const {
    return getModel(scrollMenu->getItemConfig(item).modelKey) != nullptr;
}

Model* P005::getModel(const std::string& key) const {
    for (Model* model : roomModels) {
        if (model->modelKey == key) {
            return model;
        }
    }
    return nullptr;
}

void P005::removeModel(KXSprite* item) {
    Model* model = getModel(scrollMenu->getItemConfig(item).modelKey);
    if (!model) {
        return;
    }
    // Keeps the model alive through both removals, since the list and the parent may hold the last
    // references to it.
    pl::RefPtr<Model> kept(model);
    const auto& list = roomModels.get();
    roomModels.erase(std::size_t(std::find(list.begin(), list.end(), model) - list.begin()));
    model->removeFromParent();
}
