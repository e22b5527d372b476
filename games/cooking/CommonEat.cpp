/*
 * Plays a meal: characters are seated from a scrolling menu beside a mascot, and food is dragged
 * to their mouths. init builds the layout, mascot and menu, and onEnterTransitionDidFinish reveals
 * them; a tap or drop then leads to sitTo, which calls generateFoods once the seats are full. A
 * served food goes through foodTouchAble, foodTouchEnded and, near a mouth, feedModel, which
 * serves again when the plates are empty. seatedModels lists who can eat, each seat layer's user
 * ref holds its occupant, and foodTouchable gates picking food up.
 */
#include "games/cooking/CommonEat.h"

#include "core/components/Model.h"
#include "core/components/ScrollLayer.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/GamesLog.h"
#include "games/cooking/CookingSteps.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextureCache.h"

#include <cmath>
#include <string>

// Ties number 17 to the scene's factory and preloader; getGameNumber returns the same number, so
// the two must change together.
PLoader commonEatLoader(GameNumber(17), CommonEat::createSceneNode,
                        CommonEat::asyncLoadSceneResource);

GameNumber CommonEat::s_fromGame = GameNumber(6);
int CommonEat::s_fromStars = 3;

namespace {

const bool handOverReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "meal hand-over",
                                                 [] { CommonEat::setFromScene(GameNumber(6), 3); });

const GameNumber COOKIES = GameNumber(6);
const char* const MASCOT_SKELETON = "game/skeleton/p001/posy";
const char* const SIT_KEY = "sit";
const int SIT_THROTTLE_MS = 1000;
const int PARTICLE_Z = 200;
const int SEATED_PARTICLE_Z = 30;
const int HELD_FOOD_Z = 1000;
const float BUTTONS_DELAY = 0.5f;
const float SERVE_GAP = 0.7f;
const float MOVE_SECONDS = 0.3f;
const float MENU_RETURN_SECONDS = 0.3f;
const float TIP_DELAY = 1.0f;
const float FIRST_FOOD_TIP_DELAY = 2.5f;
const float WRITTEN_SCALE = 0.5f;
const float CORN_DROP = 80;
// In the food's own coordinates. foodTouchEnded measures from its centre, x = 161 + 250 / 2 = 286
// and y = 28 + 400 / 2 = 228, so changing the rectangle also moves the point that must reach a
// mouth.
const pl::Rect CORN_TOUCH_RECT(161, 28, 250, 400);

// The world position that food must reach: the skeleton's "zui" bone, or the model's own position
// when it has no skeleton.
pl::Vec2 mouthOf(Model* model) {
    return model->skeleton ? model->skeleton->getBoneWorldPosition("zui")
                           : CookingSteps::worldOf(model);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string eatingVoice(Model* model) {
    const std::string& key = model->modelKey;
    if (model->isAnimal()) {
        return "Common:029";
    }
    if (key == "posy") {
        return "Common:062";
    }
    if (key == "wren") {
        return "Common:063";
    }
    return startsWith(key, "fguest") ? "Common:064" : "Common:065";
}

std::string numbered(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

} // namespace

// --- Hand-over and registry

void CommonEat::setFromScene(GameNumber from, int stars) {
    // These are read when food is served and when the star dialog opens, not copied into the
    // scene, so they have to be set before the first serving.
    s_fromGame = from;
    s_fromStars = stars;
}

pl::Node* CommonEat::createSceneNode(void* data) {
    return finishSceneNode(new CommonEat(), data);
}

void CommonEat::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    std::string skeleton = MASCOT_SKELETON;
    KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        (skeleton + ".json").c_str(), (skeleton + ".atlas").c_str(), nullptr, nullptr);
}

GameNumber CommonEat::getGameNumber() const {
    return GameNumber(17);
}

GameNumber CommonEat::getStarGameNumber() const {
    return s_fromGame;
}

// --- Building

bool CommonEat::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    if (!sceneLayout || !initPosy()) {
        return false;
    }
    HVUtils::setIsShowLayerJsonNodes(sceneLayout, false, 3, "plate001", "plate002", "plate003");
    roleScroll = ScrollLayer::create(eDirectionRight, MENU_CATEGORY, this);
    if (!GAMES_CHECK(roleScroll, "no menu of \"%s\"", MENU_CATEGORY)) {
        return false;
    }
    roleScroll->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
        roleItemClicked(item, event);
    };
    roleScroll->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        roleItemDragout(item, event);
    };
    // Set last: onEnterTransitionDidFinish uses the mascot and the menu without null checks and
    // relies on this flag.
    built = true;
    return true;
}

bool CommonEat::initPosy() {
    posyModel = Model::create(sceneLayout->getSubNode("posy"), "posy", true);
    if (!posyModel) {
        return false;
    }
    posyModel->setOpacity(0);
    posyModel->setAutoAnimationFromConfig();
    posyModel->setAutoAnimationEnable(true, 6, 20);
    posyModel->setClickAnimationFromConfig();
    posyModel->setClickAnimationEnable(true, 0);
    posyModel->autoVoiceKey = "Common:048";
    posyModel->clickVoiceKey = "Common:048";
    // The mascot counts as seated from the start, which is why a full table is 1 + SEATS models.
    // Being first in the list, it is also the first one tested when food is dropped.
    seatedModels.pushBack(posyModel);
    return true;
}

void CommonEat::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!built) {
        return;
    }
    showCommonButton(homeButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    // Particles and sound start at 0.5 s and the fade ends at 1 s; only then does the menu appear,
    // with a hint towards the first seat's chair.
    posyModel->runAction(pl::Sequence::create(
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this] {
            HVUtils::playParticle("character.plist", posyModel, PARTICLE_Z);
            Common::sound.play("P001:009");
        }),
        pl::FadeIn::create(0.5f), pl::CallFunc::create([this] {
            roleScroll->showWithDragTip(
                nullptr, CookingSteps::worldOf(sceneLayout->getSubNode("chair001")), TIP_DELAY);
        })));
}

// --- Seating

KXLayer* CommonEat::seatLayer(int seat) const {
    return sceneLayout->getSubLayer(numbered("sit_layer%i", seat).c_str());
}

Model* CommonEat::seatedAt(int seat) const {
    KXLayer* layer = seatLayer(seat);
    return layer ? dynamic_cast<Model*>(layer->getUserRef()) : nullptr;
}

void CommonEat::roleItemClicked(KXSprite* item, KXTouchEvent*) {
    if (HVUtils::canClick(SIT_KEY, SIT_THROTTLE_MS)) {
        // Taps alternate from the last seat filled: after 2 comes 1, after anything else 2. A drop
        // on a seat counts too, since sitTo updates lastSeat. At a full table a tap therefore
        // replaces an occupant.
        sitTo(item, lastSeat == 2 ? 1 : 2);
    }
}

void CommonEat::roleItemDragout(KXSprite* item, KXTouchEvent*) {
    auto* dragNode = item ? dynamic_cast<pl::Node*>(item->getUserRef()) : nullptr;
    if (!dragNode) {
        return;
    }
    float x = CookingSteps::worldOf(dragNode).x;
    int seat = 0;
    // Only the horizontal distance counts, so the height of the drop does not matter. The loop
    // does not stop at the first match; if two seats are in reach, the higher number wins.
    for (int candidate = 1; candidate <= SEATS; ++candidate) {
        KXLayer* layer = seatLayer(candidate);
        if (layer && std::fabs(x - CookingSteps::worldOf(layer).x) < SEAT_REACH) {
            seat = candidate;
        }
    }
    // Taps and drops share the throttle key. A drop that comes too soon after a seating goes back
    // to the menu, like one that missed.
    if (seat > 0 && HVUtils::canClick(SIT_KEY, SIT_THROTTLE_MS)) {
        sitTo(item, seat);
        return;
    }
    startDragTip();
    flyBackToMenu(item, dragNode);
}

void CommonEat::flyBackToMenu(KXSprite* item, pl::Node* dragNode) {
    HVUtils::setNodeNewAnchorPoint(dragNode, pl::Vec2(0.5f, 0.5f));
    dragNode->stopActionByTag(ScrollBaseLayer::TAG_DRAG_NODE_APPEAR);
    pl::Vec2 home = dragNode->getParent()->convertToNodeSpace(CookingSteps::worldOf(item));
    // Keeps the menu item alive until the callback has read its category and number.
    pl::RefPtr<KXSprite> icon(item);
    dragNode->runAction(
        pl::Sequence::create(pl::Spawn::create(pl::MoveTo::create(MOVE_SECONDS, home),
                                               pl::ScaleTo::create(MOVE_SECONDS, 0)),
                             pl::CallFunc::create([this, icon] {
                                 std::string category = icon->getUserString();
                                 int number = int(icon->getUserTag());
                                 icon->setUserRef(nullptr);
                                 roleScroll->insertScrollItem(category, number);
                             }),
                             pl::RemoveSelf::create()));
}

void CommonEat::sitTo(KXSprite* item, int seat) {
    KXLayer* layer = seatLayer(seat);
    if (!item || !GAMES_CHECK(layer, "no seat layer %i", seat)) {
        return;
    }
    lastSeat = seat;
    // A dragged item already carries its character in the user ref; a tapped one has none, so it
    // is created here and put in the menu before moving to the seat.
    auto* dragNode = dynamic_cast<pl::Node*>(item->getUserRef());
    if (!dragNode) {
        dragNode = roleScroll->createDragoutNode(item);
        if (dragNode) {
            roleScroll->addChild(dragNode, ScrollBaseLayer::DRAG_NODE_Z);
        }
    }
    // Holds the character while the item's reference to it is cleared and while it changes
    // parents; without this it could be freed on the way.
    pl::RefPtr<Model> character(dynamic_cast<Model*>(dragNode));
    if (!GAMES_CHECK(character, "item %d of \"%s\" is no character", int(item->getUserTag()),
                     MENU_CATEGORY)) {
        return;
    }
    int number = int(item->getUserTag());
    roleScroll->removeScrollItem(MENU_CATEGORY, number, true, true);
    item->setUserRef(nullptr);
    roleScroll->itemColumn->resumeScroll();
    // Must come before the newcomer is recorded on the layer, because seatedAt would then return
    // the newcomer. It also takes the old occupant out of seatedModels, so the count below stays
    // right.
    if (Model* occupant = seatedAt(seat)) {
        sendBackToMenu(occupant);
    }

    std::string placeName =
        numbered("sit%i_", seat) + (character->isAnimal() ? std::string("pet") : "guest");
    pl::Node* place = sceneLayout->getSubNode(placeName.c_str());
    character->stopActionByTag(ScrollBaseLayer::TAG_DRAG_NODE_APPEAR);
    character->stopAllActions();
    // Stopping the actions may catch the appearance half way, so full opacity is set by hand.
    character->setOpacity(255);
    HVUtils::reorderNodeToOtherParent(character, layer, place ? place->getLocalZOrder() : -1);
    if (place) {
        character->setScale(place->getScaleX(), place->getScaleY());
        character->setPosition(layer->convertToNodeSpace(CookingSteps::worldOf(place)));
    }
    // Remembers the menu number, which sendBackToMenu needs to put the right item back.
    character->setUserTag(float(number));
    addModelAnimation(character);
    seatedModels.pushBack(character);
    layer->setUserRef(character);

    const char* particle =
        character->isAnimal() ? "particles/magic002.plist" : "particles/character.plist";
    if (pl::ParticleSystem* shine = HVUtils::playParticle(particle, character, 0)) {
        shine->setLocalZOrder(SEATED_PARTICLE_Z);
    }
    Common::sound.play("P001:009");
    // With 2 seats the table is full at 3 models. Food still to be eaten, as when an occupant is
    // swapped during the meal, prevents a second serving; a free seat brings the hint back
    // instead.
    if (seatedModels.size() == 1 + SEATS && foodsLeft < 1) {
        generateFoods();
    } else if (seatedModels.size() < 1 + SEATS) {
        startDragTip();
    }
}

void CommonEat::sendBackToMenu(Model* occupant) {
    for (std::size_t i = 0; i < seatedModels.size(); ++i) {
        if (seatedModels.at(i) == occupant) {
            seatedModels.erase(i);
            break;
        }
    }
    // The number is copied out because the occupant leaves the scene at once, while its menu item
    // returns only after 0.3 s.
    int number = int(occupant->getUserTag());
    roleScroll->itemColumn->pauseScroll();
    HVUtils::delayExecuteWithNode(roleScroll, MENU_RETURN_SECONDS, [this, number] {
        roleScroll->insertScrollItem(MENU_CATEGORY, number);
    });
    occupant->removeFromParent();
}

void CommonEat::addModelAnimation(Model* model) {
    model->setAutoAnimationFromConfig();
    model->setAutoAnimationEnable(true, 6, 25);
    model->setClickAnimationFromConfig();
    model->setClickAnimationEnable(true, 0);
    model->clickParticleName = "particles/love.plist";
    const std::string& key = model->modelKey;
    const char* voice = startsWith(key, "wren")     ? "Common:050"
                        : startsWith(key, "fguest") ? "Common:049"
                        : startsWith(key, "mguest") ? "Common:051"
                                                    : nullptr;
    // An animal without a matching prefix gets a voice for clicks only; a person without one gets
    // no voice key here.
    if (voice) {
        model->autoVoiceKey = voice;
        model->clickVoiceKey = voice;
    } else if (model->isAnimal()) {
        model->clickVoiceKey = "Common:028";
    }
}

void CommonEat::startDragTip() {
    const char* chairs[SEATS] = {"chair001", "chair003"};
    for (int seat = 1; seat <= SEATS; ++seat) {
        if (!seatedAt(seat)) {
            roleScroll->startDragTip(
                nullptr, CookingSteps::worldOf(sceneLayout->getSubNode(chairs[seat - 1])),
                TIP_DELAY);
            return;
        }
    }
}

// --- Serving

void CommonEat::generateFoods() {
    foodTouchable = false;
    for (int i = 0; i < FOODS; ++i) {
        KXSprite* place = sceneLayout->getSubSprite(numbered("food_%i", i + 1).c_str());
        if (!GAMES_CHECK(place, "no food place %i", i + 1)) {
            continue;
        }
        place->setUserTag(float(i + 1));
        bool last = i == FOODS - 1;
        // The places are served 0.7 s apart: at 0, 0.7, 1.4 s and so on.
        place->runAction(pl::Sequence::create(pl::DelayTime::create(float(i) * SERVE_GAP),
                                              pl::CallFunc::create([this, place, last] {
                                                  addFoodIntoPlate(place);
                                                  Common::sound.play("P003:015");
                                                  if (last) {
                                                      foodTouchable = true;
                                                  }
                                              })));
    }
    // Set at once, not as the plates fill, so that swapping a character during the serving does
    // not make sitTo start another.
    foodsLeft = FOODS;
    showFoodTip(FIRST_FOOD_TIP_DELAY);
}

std::string CommonEat::foodPicture(bool& writtenCorn) const {
    bool cookies = s_fromGame == COOKIES;
    std::string written =
        pl::FileUtils::getInstance().getWritablePath() + (cookies ? COOKIE_FILE : CORN_FILE);
    writtenCorn = false;
    if (pl::FileUtils::getInstance().isFileExist(written)) {
        // Only corn taken from the writable folder needs its own anchor, offset and touch
        // rectangle; packaged corn and both cookie pictures are placed by their centre.
        writtenCorn = !cookies;
        return written;
    }
    return cookies ? PACKAGED_COOKIE : PACKAGED_CORN;
}

void CommonEat::addFoodIntoPlate(KXSprite* place) {
    bool writtenCorn = false;
    std::string path = foodPicture(writtenCorn);
    bool written = path != PACKAGED_COOKIE && path != PACKAGED_CORN;
    if (written) {
        // The picture is written anew for every meal; a texture cached from an earlier one
        // would show the old food.
        pl::TextureCache::getInstance().removeTextureForKey(path);
    }
    KXSprite* food = KXSprite::create(path.c_str(), true);
    if (!GAMES_CHECK(food, "no food picture \"%s\"", path.c_str())) {
        return;
    }
    food->setName(numbered("served_food_%i", int(place->getUserTag())));
    food->setUserTag(place->getUserTag());
    food->setAnchorPoint(writtenCorn ? pl::Vec2(0.5f, 0) : pl::Vec2(0.5f, 0.5f));
    food->setScale(written ? WRITTEN_SCALE : 1);
    // Written corn is placed by its bottom centre: for a place at (400, 300) that point goes to
    // (400, 220). Other food is centred on the place.
    food->setPosition(place->getPosition() - pl::Vec2(0, writtenCorn ? CORN_DROP : 0));
    place->getParent()->addChild(food, place->getLocalZOrder());
    place->setVisible(s_fromGame == COOKIES);
    pl::Size size = food->getContentSize();
    food->setCustomizeTouchRect(
        writtenCorn ? CORN_TOUCH_RECT : pl::Rect(0, 0, size.width, size.height), true);
    attachTouchEvent(food);
    // Saved after position, scale and anchor are set, because a food that misses every mouth
    // returns to this state.
    food->saveCurrentProperties();
    if (pl::ParticleSystem* shine =
            HVUtils::playParticle("magic.plist", place->getParent(), PARTICLE_Z)) {
        shine->setPosition(place->getPosition());
    }
}

void CommonEat::attachTouchEvent(KXSprite* food) {
    food->setMoveAble(true);
    food->noClickMoveEffect();
    food->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return foodTouchAble(node, event); });
    food->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { foodTouchEnded(node, event); });
}

bool CommonEat::foodTouchAble(pl::Node* node, KXTouchEvent*) {
    if (!foodTouchable) {
        return false;
    }
    Common::sound.play("Common:006");
    // While this is false every food is turned down; feedModel or the end of the flight back sets
    // it again.
    foodTouchable = false;
    node->getParent()->reorderChild(node, HELD_FOOD_Z);
    node->runAction(pl::MoveBy::create(0.15f, pl::Vec2(-30, 30)));
    cancelFoodTip();
    return true;
}

void CommonEat::foodTouchEnded(pl::Node* node, KXTouchEvent*) {
    auto* food = dynamic_cast<KXSprite*>(node);
    if (!food) {
        return;
    }
    const pl::Rect& rect = food->getCustomizeTouchRect();
    // The middle of the touch rectangle is compared with the mouths, not the position of the
    // finger.
    pl::Vec2 point = food->convertToWorldSpace(pl::Vec2(rect.getMidX(), rect.getMidY()));
    for (Model* model : seatedModels) {
        // The first model in list order within reach gets the food. One that is still eating is
        // disabled and passed over, so the food goes to another in reach or flies back.
        if (mouthOf(model).distance(point) < MOUTH_REACH && model->isEnabled()) {
            feedModel(model, food);
            return;
        }
    }
    HVActionHelper::restoreNodeToSavedProperty(food, MOVE_SECONDS, [this] {
        foodTouchable = true;
        showFoodTip(TIP_DELAY);
    });
}

void CommonEat::feedModel(Model* model, KXSprite* food) {
    // Ends the hints for this scene: the delayed showFoodTip returns at once when this is set.
    hasFed = true;
    pl::Vec2 mouth = mouthOf(model);
    // The food flies for 0.3 s, waits 0.3 s and is counted at 0.6 s. RemoveSelf stays last, since
    // these actions run on the food itself and removing it earlier could end them before the
    // count.
    food->runAction(pl::Sequence::create(
        pl::Spawn::create(
            pl::ScaleTo::create(MOVE_SECONDS, 0),
            pl::MoveTo::create(MOVE_SECONDS, food->getParent()->convertToNodeSpace(mouth))),
        pl::DelayTime::create(MOVE_SECONDS), pl::CallFunc::create([this] {
            --foodsLeft;
            showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
            if (foodsLeft <= 0) {
                generateFoods();
            }
            foodTouchable = true;
        }),
        pl::RemoveSelf::create()));

    // Disabled from the start of the flight, so foodTouchEnded passes this model over until it has
    // finished: with a 2 s animation it is enabled again at 0.3 + 2 = 2.3 s. Others can be fed in
    // the meantime.
    model->setEnabled(false, true);
    float eating = SkeletonDuration::of(model->skeleton, "aniEat");
    model->runAction(pl::Sequence::create(
        pl::DelayTime::create(MOVE_SECONDS), pl::CallFunc::create([model] {
            model->playSpecialAnimation("aniEat", true);
            Common::sound.play(eatingVoice(model));
        }),
        pl::DelayTime::create(eating), pl::CallFunc::create([this, model, mouth] {
            model->setEnabled(true, true);
            if (pl::ParticleSystem* love =
                    HVUtils::playParticle("particles/love.plist", this, PARTICLE_Z)) {
                love->setPosition(convertToNodeSpace(mouth + pl::Vec2(50, 0)));
            }
        })));
}

// --- Food hint

Model* CommonEat::eaterOf(int place) const {
    // Place 2 belongs to the mascot, place 1 to seat 1 and any other to seat 2; null if that seat
    // is empty.
    return place == 2 ? posyModel : seatedAt(place == 1 ? 1 : 2);
}

void CommonEat::showFoodTip(float delay) {
    if (hasFed) {
        return;
    }
    // Replaces a hint still waiting, so that at most one is pending.
    stopActionByTag(TAG_FOOD_TIP);
    auto* later = pl::Sequence::create(pl::DelayTime::create(delay),
                                       pl::CallFunc::create([this] { showFoodTip(); }));
    later->setTag(TAG_FOOD_TIP);
    runAction(later);
}

void CommonEat::showFoodTip() {
    int place = KXUtils::randomInt(FOODS) + 1;
    pl::Node* food = sceneLayout->getSubNode(numbered("food_%i", place).c_str());
    Model* eater = eaterOf(place);
    if (!food || !eater) {
        return;
    }
    HVTipHelper::playFingerDragTip(this, convertToNodeSpace(CookingSteps::worldOf(food)),
                                   convertToNodeSpace(mouthOf(eater)), 0, -2, nullptr, 0);
}

void CommonEat::cancelFoodTip() {
    HVTipHelper::stopFingerDragTip(this);
}

// --- Ending and snapshot

void CommonEat::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:015");
    HVUtils::playParticle("complete.plist", this, PARTICLE_Z);
    showStarDialog(s_fromStars, 1.5f);
}

void CommonEat::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (roleScroll) {
        roleScroll->setVisible(false);
    }
}

void CommonEat::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (roleScroll) {
        roleScroll->setVisible(true);
    }
    if (nextButton) {
        // The button returns only if its user string marks it as shown; making it visible without
        // this test could reveal it before anyone has been fed.
        nextButton->setVisible(nextButton->getUserString() == BUTTON_SHOWN);
    }
}
