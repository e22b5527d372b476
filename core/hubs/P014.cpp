/*
 * Builds the main map and runs its visits: the entry step first, then taps on rooms, on the
 * mascot's suggestion or on the medal prompt, which all end in leaveForRoom. dealOnEnterFinish
 * picks one opening, earned stars before the gift wheel before a plain greeting, and each of them
 * goes on to the mascot and the medal check. Timed steps that must not be disturbed lock the scene
 * with setEnabled(false, true), and the last step of the chain unlocks it. A map embedded in the
 * welcome scene is built the same way but waits for P013 to start its entry.
 */
#include "core/hubs/P014.h"

#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/hubs/DailyBonus.h"
#include "core/progress/DataManager.h"
#include "core/progress/MainEvents.h"
#include "core/views/HVMapLayer.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVPopupMenu.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/ParticleSystem.h"

#include <array>
#include <cstdio>
#include <vector>

PLoader p014Entry(GameNumber(14), P014::createSceneNode, P014::asyncLoadSceneResource);

namespace {

// Set by P013 just before it creates its map, copied by init and cleared in onExit, so a map
// opened later on its own starts as a normal one.
bool s_isChangeFromWelcome = false;
// Which animated room picture the next refresh advances: 1 to 4, 0 before the first.
int s_contentImageTurn = 0;
// Both values outlive the scene objects, so a process reset has to put them back explicitly.
const bool mainMapReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "main map", [] {
    s_isChangeFromWelcome = false;
    s_contentImageTurn = 0;
});

const GameNumber ACHIEVEMENTS_ROOM = GameNumber(12);
const float POSY_PARKED_BELOW = 400;
const pl::Vec2 IDEA_BUBBLE_PLACE(91, 636);
const pl::Vec2 IDEA_ICON_PLACE(-82, 76);
const float IDEA_ICON_SCALE = 0.8f;
const float ROOM_PICTURE_SECONDS = 1.5f;
const float MENU_SECONDS = 0.5f;
const float LEAVE_DELAY = 1;
const float STAR_TOP_MARGIN = 60;

// The rooms the suggestion draws from. The first group leaves out the last game played.
const std::array<int, 5> ROOMS_BUT_THE_LAST = {1, 4, 5, 7, 10};
// Together the two groups hold the rooms 1 to 11. This one is added whole, so there is a candidate
// whatever was played last.
const std::array<int, 6> ROOMS_ALWAYS = {2, 3, 6, 8, 9, 11};
const char* const LEAVING_ANIMATIONS[] = {"aniWow", "aniNod", "aniLookup"};
const char* const OUTFIT_ANIMATIONS[] = {"aniWand", "aniSmile", "aniHair"};
// These names are used both to ask DataManager for a medal and, with "_tip" added, as keys of the
// stored prompt marks. A renamed medal would be prompted again.
const char* const MEDALS[] = {"hair", "crown", "dress", "photo", "star"};

// One picture on the map that changes by swapping its texture: the layout's sprite, the start of
// the file names, and how many files there are, numbered from 01.
struct RoomPicture {
    const char* sprite;
    const char* prefix;
    int frames;
};
const std::array<RoomPicture, 4> ROOM_PICTURES = {{{"p001_replace", "huanhzuang", 3},
                                                   {"p002_replace", "binke", 2},
                                                   {"p003_replace", "guilian", 2},
                                                   {"p011_replace", "xiangkuang", 2}}};

std::string roomName(GameNumber room) {
    char name[8];
    std::snprintf(name, sizeof(name), "p%03i", int(room));
    return name;
}

// Computed from the content size, so the result is the middle of the node whatever its anchor
// point is.
pl::Vec2 worldCentreOf(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

// A position is given in the parent's space, so the parent does the conversion. A node without a
// parent has its position returned unchanged.
pl::Vec2 worldPositionOf(pl::Node* node) {
    pl::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

} // namespace

// --- Creation

pl::Node* P014::createSceneNode(void* data) {
    return finishSceneNode(new P014(), data);
}

void P014::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

void P014::setIsChangeFromWelcome(bool fromWelcome) {
    s_isChangeFromWelcome = fromWelcome;
}

bool P014::isChangeFromWelcome() {
    return s_isChangeFromWelcome;
}

GameNumber P014::getGameNumber() const {
    return GameNumber(14);
}

bool P014::init() {
    // Copied before anything is built, because initBg and the entry step depend on it and the
    // static flag can change during the life of this map.
    embeddedInWelcome = s_isChangeFromWelcome;
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    // Without the layout the scene still comes up, but empty: no star bar, mascot or rooms. This
    // is why later methods check those pointers.
    if (!sceneLayout) {
        return true;
    }
    sceneLayout->playAllAnimation(false, true, nullptr, nullptr);
    starBar = StarBar::create(this, 0);
    initPosy();
    initBg();
    if (g_isSpeAndorid) {
        if (KXSprite* word = KXSprite::create("game/01_common/word.png", true)) {
            word->setPosition(winSize.width / 2,
                              visibleRect.getMinY() + word->getContentSize().height / 2 + 20);
            addChild(word, 99);
        }
    }
    return true;
}

// --- The mascot and its suggestion

void P014::initPosy() {
    posy = Model::create(sceneLayout->getSubNode("posy_skeleton"), "posy", true);
    if (!posy) {
        return;
    }
    // The place is saved first and the mascot then moved 400 below it; showPosy slides it back to
    // the saved position.
    posy->saveCurrentPosition();
    posy->setPositionY(posy->getPositionY() - POSY_PARKED_BELOW);
    suggestRoom();
    if (KXSkeletonAnimation* bubble = posy->getIdealBubble()) {
        bubble->setPosition(IDEA_BUBBLE_PLACE);
    }
    // The icon is not made here. fillIdeaBubble builds it on request from the room that
    // suggestRoom has stored on the mascot.
    posy->ideaBubbleFiller = [this](KXSkeletonAnimation* bubble) { fillIdeaBubble(bubble); };
}

void P014::suggestRoom() {
    std::vector<int> candidates;
    // After a visit to room 4 the first group gives 1, 5, 7 and 10, which makes 10 candidates with
    // the second group. If the last game is not in the first group, all 11 take part.
    for (int room : ROOMS_BUT_THE_LAST) {
        if (room != int(getLastGame())) {
            candidates.push_back(room);
        }
    }
    candidates.insert(candidates.end(), ROOMS_ALWAYS.begin(), ROOMS_ALWAYS.end());
    int room = candidates[std::size_t(KXUtils::randomInt(int(candidates.size())))];
    char icon[40];
    std::snprintf(icon, sizeof(icon), "game/02_main/icon/p%03i.png", room);
    // The mascot carries the suggestion: the room number in its tag, read back by
    // getSuggestedRoom, and the icon's path in its string, read by fillIdeaBubble. Both must be
    // set together, or the icon would lead to another room than it shows.
    posy->setUserTag(float(room));
    posy->setUserString(icon);
}

GameNumber P014::getSuggestedRoom() const {
    return posy ? GameNumber(int(posy->getUserTag())) : GameNumber(0);
}

void P014::fillIdeaBubble(pl::Node* picture) {
    // A picture that already has a child keeps it, so repeated calls do not stack icons on each
    // other.
    if (!picture || picture->getChildrenCount() > 0) {
        return;
    }
    KXSprite* icon = KXSprite::create(posy->getUserString().c_str(), true);
    if (!icon) {
        CORE_LOG(pl::LOG_WARN, "no room icon %s", posy->getUserString().c_str());
        return;
    }
    // Dividing by the parent's scale cancels it out, so the icon's height is drawn at 0.8 in the
    // bubble's surroundings: a parent at 0.5 gives the icon 1.6, and 1.6 * 0.5 = 0.8.
    float scale = picture->getScaleY();
    // Mirrored, as the mascot's bubble is.
    icon->setScale(-IDEA_ICON_SCALE / scale, IDEA_ICON_SCALE / scale);
    icon->setPosition(IDEA_ICON_PLACE);
    picture->addChild(icon);
    icon->saveCurrentProperties();
    icon->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { posyIdeaIconClicked(node, event); });
}

// --- The map

void P014::initBg() {
    // The light is only needed for the hand-over from the welcome scene, where P013 finds it by
    // this name and fades it out.
    if (!embeddedInWelcome) {
        sceneLayout->removeSubNode("bg_light", true);
    }
    mapLayer = HVMapLayer::create(visibleSize, sceneLayout->getSubNode("bg_layer"));
    if (mapLayer) {
        // The zoom values start 5 percent above the map layer's minimum and reach 1.3 times that:
        // a minimum of 0.8 gives 0.84 and 1.092.
        float cover = mapLayer->getMinZoom() * 1.05f;
        mapLayer->setZoomInfo(true, cover, 1.3f * cover, cover);
        mapLayer->setPosition(winSize.width / 2, winSize.height / 2);
        // One step below the layout, so that the layout is drawn over the map.
        addChild(mapLayer, sceneLayout->getLocalZOrder() - 1);
    }
    for (int n = 1; n <= ROOM_COUNT; ++n) {
        KXLayer* room = sceneLayout->getSubLayer(roomName(GameNumber(n)).c_str());
        if (!room) {
            continue;
        }
        // The tag is how sceneIconClicked learns which room was tapped, as all rooms share that
        // handler. A room the layout lacks has been skipped above.
        room->setUserTag(float(n));
        room->setCustomizeTouchRect(pl::Rect(pl::Vec2::ZERO, room->getContentSize()), true);
        room->noClickMoveEffect();
        room->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { sceneIconClicked(node, event); });
    }
}

pl::Node* P014::getRoomLayer(GameNumber room) const {
    return sceneLayout ? sceneLayout->getSubLayer(roomName(room).c_str()) : nullptr;
}

pl::Vec2 P014::roomCentreInWorld(GameNumber room) const {
    pl::Node* layer = getRoomLayer(room);
    // The screen centre stands in for a room without a layer, such as number 0, so star flights
    // still have a starting point.
    return layer ? worldCentreOf(layer) : pl::Vec2(winSize.width / 2, winSize.height / 2);
}

// --- Entry and exit

void P014::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // An embedded map is entered behind the title, where sounds, stars and gifts would be lost on
    // the player; P013::handOver calls the entry step once the map is in view.
    if (!embeddedInWelcome) {
        dealOnEnterFinish();
    }
}

void P014::onExit() {
    PBase::onExit();
    s_isChangeFromWelcome = false;
}

// Stars have priority over the gift: when both are due, only the stars fly on this entry and the
// wheel is not opened.
void P014::dealOnEnterFinish() {
    Common::sound.play("Common:060");
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    if (popupMenu) {
        popupMenu->runAction(
            pl::Sequence::create(pl::DelayTime::create(MENU_SECONDS),
                                 pl::MoveTo::create(MENU_SECONDS, popupMenu->getSavedPosition())));
    }
    bool giftDue = DailyBonus::isDailyBonusEnable();
    EventAddStar event = MainEvents::getStarEvent();
    if (event.stars >= 1) {
        setEnabled(false, true);
        // Stored now: the mailbox gave them up, and a back key within the second must not lose
        // them.
        int before = DataManager::getTotalStars();
        DataManager::addStars(event.stars, false);
        HVUtils::delayExecuteWithNode(this, 1, [this, event, before] {
            showPosy();
            flyStars(before, event.stars, event.game);
        });
    } else if (giftDue) {
        // Stays locked through the wait and the wheel; afterGiftWheel unlocks it.
        setEnabled(false, true);
        HVUtils::delayExecuteWithNode(this, 1.5f, [this] { openGiftWheel(); });
    } else {
        // Nothing is due, so the map stays open to taps. The mascot comes after 1 s and the medal
        // check 2 s later.
        HVUtils::delayExecuteWithNode(this, 1, [this] {
            showPosy();
            checkGetNewAchievement(2);
        });
    }
    // Each tick changes one of the four pictures, so a given picture changes every 6 s.
    schedule([this](float elapsed) { refreshContentImg(elapsed); }, ROOM_PICTURE_SECONDS,
             pl::Scheduler::REPEAT_FOREVER, ROOM_PICTURE_SECONDS, "refreshContentImg");
}

void P014::openGiftWheel() {
    DailyBonus* wheel = DailyBonus::showInNode(this, starBar);
    if (!wheel) {
        // No gift left after all: the map goes on as the wheel's end would take it.
        afterGiftWheel();
        return;
    }
    wheel->setClosingCallback([this] { afterGiftWheel(); });
}

void P014::afterGiftWheel() {
    setEnabled(true, true);
    showPosy();
    checkGetNewAchievement(2);
}

// After a slide of 0.3 s and a pause of 0.5 s the mascot reacts to a new outfit, if there is one.
// The ease has rate 1, which leaves the slide linear.
void P014::showPosy() {
    if (!posy) {
        return;
    }
    posy->runAction(pl::Sequence::create(
        pl::EaseIn::create(pl::MoveTo::create(0.3f, posy->getSavedPosition()), 1),
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this] { reactToOutfitChange(); })));
    posy->setAutoAnimationFromConfig();
    posy->setClickAnimationFromConfig();
    posy->setAutoAnimationEnable(true, 5, 15);
    posy->setClickAnimationEnable(true, 3);
    posy->autoVoiceKey = "Home:001";
    posy->clickVoiceKey = "Home:002";
}

void P014::reactToOutfitChange() {
    // The flag is cleared as soon as the reaction starts, so one change of outfit is answered
    // once. The idea bubble starts in either case.
    if (DataManager::isPosyDressChanged()) {
        posy->playSpecialAnimation(OUTFIT_ANIMATIONS[KXUtils::randomInt(3)], false);
        DataManager::setPosyDressIsChanged(false);
        HVUtils::playVoice("Home:003", 0, 0);
        Common::sound.play("Common:014");
        if (pl::ParticleSystem* magic = HVUtils::playParticle("magic.plist", posy, PARTICLE_Z)) {
            const pl::Size& size = posy->getContentSize();
            magic->setPosition(size.width / 2, size.height * 0.75f);
        }
    }
    posy->startPopIdeaBubble(0, true);
}

// --- Stars

void P014::addStar(int stars, GameNumber game) {
    // Read before addStars changes it, for the same count up as on entry.
    int before = DataManager::getTotalStars();
    DataManager::addStars(stars, false);
    flyStars(before, stars, game);
}

// Only shows the stars; the callers have stored them already. stars must be at least 1, since the
// last star's flight carries the unlocking and the medal check.
void P014::flyStars(int before, int stars, GameNumber game) {
    pl::Vec2 start = convertToNodeSpace(roomCentreInWorld(game));
    KXSprite* starIcon = starBar ? starBar->getStarIcon() : nullptr;
    // Only the icon's horizontal place is used. The height is fixed below the visible top, so the
    // aim does not depend on how high the icon is at this moment.
    float targetX = starIcon ? worldPositionOf(starIcon).x : winSize.width / 2;
    pl::Vec2 target =
        convertToNodeSpace(pl::Vec2(targetX, visibleRect.getMaxY() - STAR_TOP_MARGIN));
    for (int i = 0; i < stars; ++i) {
        KXSprite* star = KXSprite::create("game/01_common/ui/star.png", true);
        if (!star) {
            CORE_LOG(pl::LOG_WARN, "no star picture");
            continue;
        }
        star->setScale(0.5f);
        star->setOpacity(0);
        star->setVisible(false);
        star->setPosition(start);
        addChild(star, FLIGHT_Z);
        std::vector<pl::FiniteTimeAction*> flight = {
            pl::DelayTime::create(1 + 0.35f * i),
            pl::Show::create(),
            pl::Spawn::create(pl::FadeTo::create(0.15f, 255), pl::RotateBy::create(0.15f, 360)),
            pl::CallFunc::create([] { Common::sound.play("Common:004"); }),
            pl::Spawn::create(pl::MoveTo::create(0.2f, target), pl::ScaleTo::create(0.2f, 1)),
            pl::CallFunc::create([this, starIcon, count = before + i + 1] {
                if (starBar) {
                    starBar->refresh(count);
                }
                Common::sound.play("Common:007");
                if (starIcon) {
                    HVActionHelper::playBounceAction(starIcon, 1, false);
                    if (HVUtils::canClick("star_particle", 500)) {
                        HVUtils::playParticle("particles/unlockend.plist", starIcon, PARTICLE_Z);
                    }
                }
            }),
            pl::Hide::create()};
        // Only the last star ends the show. It unlocks the scene 0.7 s after hiding, and the medal
        // check follows 1 s later.
        if (i == stars - 1) {
            flight.push_back(pl::DelayTime::create(0.7f));
            flight.push_back(pl::CallFunc::create([this] {
                setEnabled(true, true);
                checkGetNewAchievement(1);
            }));
        }
        flight.push_back(pl::RemoveSelf::create());
        star->runAction(pl::Sequence::create(flight));
    }
}

// --- Medals

void P014::checkGetNewAchievement(float delay) {
    // The delay lets the stars or the mascot's arrival finish before a dialog covers them.
    HVUtils::delayExecuteWithNode(this, delay, [this] {
        pl::UserDefault& store = pl::UserDefault::getInstance();
        bool due = false;
        for (const char* medal : MEDALS) {
            AchievementInfo info = DataManager::getAchievementInfo(medal);
            std::string key = std::string(medal) + "_tip";
            // A medal counts if it is finished, not handed out yet and not prompted for before.
            // Several such medals are all marked but share one prompt.
            if (info.finished && !info.received && !store.getBoolForKey(key, false)) {
                store.setBoolForKey(key, true);
                // Written out at once, so that the mark survives if the app is closed right after
                // the prompt.
                store.flush();
                due = true;
            }
        }
        if (due) {
            showNewAchievementPrompt();
        }
    });
}

void P014::showNewAchievementPrompt() {
    KXLayerJson* layout = initJson(PROMPT_FILE);
    OVModalDialog* dialog = layout ? OVModalDialog::create(layout, true) : nullptr;
    if (!dialog) {
        CORE_LOG(pl::LOG_WARN, "no new-medal prompt");
        return;
    }
    addChild(dialog, PROMPT_Z);
    dialog->show(2);
    Common::sound.play("Common:popup");
    if (KXSprite* cancel = layout->getSubSprite("cancel")) {
        cancel->setOnClick([dialog](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:close");
            dialog->close(-1);
        });
    }
    if (KXSprite* yes = layout->getSubSprite("yes")) {
        // The handler receives only the tapped node, so the button carries the dialog it has to
        // close.
        yes->setUserData(dialog);
        yes->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { goAchievementClicked(node, event); });
    }
}

void P014::goAchievementClicked(pl::Node* node, KXTouchEvent*) {
    if (auto* dialog = static_cast<OVModalDialog*>(node->getUserData())) {
        dialog->close(-1);
    }
    // Locked until leaveForRoom runs 2.5 s later, so no other tap can start a second departure
    // meanwhile.
    setEnabled(false, true);
    Common::sound.play("Common:003");
    pl::Vec2 target = roomCentreInWorld(ACHIEVEMENTS_ROOM);
    pl::ParticleSystem* flying = playParticleAt("iconfly.plist", FLIGHT_Z, worldPositionOf(node));
    if (flying) {
        flying->setAutoRemoveOnFinish(false);
        flying->runAction(pl::MoveTo::create(1, convertToNodeSpace(target)));
    }
    // The delayed step uses the particle a second later, so a counted reference keeps it alive
    // until then. It is null if the particle could not be made.
    pl::RefPtr<pl::ParticleSystem> flyingHeld = flying;
    // Set to the same 1 s as the move above, so the burst and the sound come as the particle
    // reaches the room. The map is left 1.5 s after that.
    HVUtils::delayExecuteWithNode(this, 1, [this, target, flyingHeld] {
        Common::sound.play("Common:007");
        playParticleAt("room.plist", FLIGHT_Z, target);
        if (flyingHeld) {
            flyingHeld->stopSystem();
        }
    });
    HVUtils::delayExecuteWithNode(this, 2.5f, [this] { leaveForRoom(ACHIEVEMENTS_ROOM); });
}

// --- Taps that lead away

void P014::sceneIconClicked(pl::Node* node, KXTouchEvent*) {
    KXBase* room = KXBase::convertToKXBase(node);
    // A node that is not a KXBase gives number 0. The number is read now and passed by value, so
    // the delayed step does not need the node.
    GameNumber number = GameNumber(room ? int(room->getUserTag()) : 0);
    Common::sound.play("Common:014");
    playParticleAt("magic.plist", PARTICLE_Z, worldCentreOf(node));
    // Locked at once, because the map stays on screen for another second and a second tap would
    // ask for another room.
    setEnabled(false, true);
    playPosyLeaving();
    HVUtils::delayExecuteWithNode(this, LEAVE_DELAY, [this, number] { leaveForRoom(number); });
}

void P014::posyIdeaIconClicked(pl::Node* node, KXTouchEvent*) {
    setEnabled(false, true);
    HVActionHelper::playBounceAction(node, 1, false);
    HVUtils::playParticle("click.plist", node, PARTICLE_Z);
    Common::sound.play("Common:006");
    playPosyLeaving();
    GameNumber room = getSuggestedRoom();
    HVUtils::delayExecuteWithNode(this, LEAVE_DELAY, [this, room] { leaveForRoom(room); });
}

void P014::playPosyLeaving() {
    if (posy) {
        // The 3 here is the length of LEAVING_ANIMATIONS, as it is for OUTFIT_ANIMATIONS in
        // reactToOutfitChange; a longer list needs the number raised.
        posy->playSpecialAnimation(LEAVING_ANIMATIONS[KXUtils::randomInt(3)], false);
    }
}

void P014::leaveForRoom(GameNumber room) {
    Loading::gotoScene(room, nullptr);
    // If no loading has started, the player stays on this map, and without this the lock set by
    // the tap would remain.
    if (!Loading::s_isLoading) {
        setEnabled(true, true);
    }
}

// --- Animated room pictures

void P014::refreshContentImg(float) {
    // Runs 1, 2, 3, 4 and then 1 again. The turn is kept between maps, so a new map goes on with
    // the next picture instead of the first.
    s_contentImageTurn = s_contentImageTurn <= 3 ? s_contentImageTurn + 1 : 1;
    const RoomPicture& picture = ROOM_PICTURES[std::size_t(s_contentImageTurn - 1)];
    advanceRoomPicture(picture.sprite, picture.prefix, picture.frames);
}

void P014::advanceRoomPicture(const char* spriteName, const char* prefix, int frames) {
    KXSprite* sprite = sceneLayout ? sceneLayout->getSubSprite(spriteName) : nullptr;
    if (!sprite) {
        return;
    }
    // The sprite's tag remembers the frame it shows. Three frames run 1, 2, 3, 1, and a tag
    // outside the range starts again at 1.
    int frame = int(sprite->getUserTag()) + 1;
    if (frame < 1 || frame > frames) {
        frame = 1;
    }
    sprite->setUserTag(float(frame));
    char path[64];
    std::snprintf(path, sizeof(path), "game/02_main/donghua/%s_%02i.png", prefix, frame);
    sprite->loadSpriteTexture(path, false, true);
}

// --- Snapshot

void P014::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (starBar) {
        // Out of sight for as long as the snapshot is open; onSnapshotClosed shows it again.
        starBar->setVisible(false);
    }
}

void P014::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (starBar) {
        starBar->setVisible(true);
    }
}

// --- Helpers

pl::ParticleSystem* P014::playParticleAt(const char* name, int z, const pl::Vec2& world) {
    pl::ParticleSystem* particle = HVUtils::playParticle(name, this, z);
    if (particle) {
        particle->setPosition(convertToNodeSpace(world));
    }
    return particle;
}
