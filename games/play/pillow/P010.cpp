/*
 * Runs one swipe-and-hit round, from building the scene to the star dialog. Its stages hand over
 * through callbacks: the dialogue's end opens the pillow list, showArrowTip flies in the chosen
 * pillow and brings up one guided opponent, and the return of the first throw clears the tutorial
 * flag and calls startGame. From then on a schedule on gameClock repeats updateNpc, which takes
 * opponents in turn from a rotating list, while upward swipes become throws that hitCheck judges
 * on arrival. The flag pillowEnabled links throwing with being hit, and endGame stops the cycle
 * before the dialog.
 */
#include "games/play/pillow/P010.h"

#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollLayer.h"
#include "games/GamesLog.h"
#include "games/play/pillow/NPC.h"
#include "games/play/pillow/PillowPaths.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/render/Label.h"
#include "platform/render/NodeGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

PLoader p010Entry(GameNumber(10), P010::createSceneNode, P010::asyncLoadSceneResource);

// updateNpc draws from this list at random, so the same pet can come up twice running and the
// order of the names has no effect.
const std::vector<std::string> P010::petNames = {"penguin",    "pug",  "spottydog", "rabbit",
                                                 "chicken",    "fox",  "squirrel",  "cat",
                                                 "pomeranian", "sheep"};
const std::vector<std::string> P010::guestNames = {"wren",     "fguest_a", "fguest_b",
                                                   "fguest_c", "mguest_a", "mguest_b"};
// Each name in guestNames needs an entry here: updateNpc looks the pillow up with at(), which
// throws for a missing key. For example, fguest_b leads to game/03_minigame/p010/pillow/004.png.
const std::map<std::string, std::string> P010::skinAndPillowNameMap = {
    {"fguest_a", "002"}, {"fguest_b", "004"}, {"fguest_c", "006"},
    {"wren", "001"},     {"mguest_a", "001"}, {"mguest_b", "001"}};

namespace {

const GameNumber PILLOW_FIGHT = GameNumber(10);
const int SPOT_COUNT = 4;
// An odd spot, so by the rule in loadOpponents the guided first throw is aimed at a pet.
const int TUTORIAL_SPOT = 3;
const char* const FIRST_MODEL = "wren";
const char* const NPC_LAYER = "npcLayer";
const char* const OPPONENT_PILLOW = "game/03_minigame/p010/pillow/001.png";
const char* const TIME_UP_PICTURE = "game/03_minigame/p004/timeup.png";
const char* const SKELETON_PAIRS[] = {"game/skeleton/p003/fguest/fguest",
                                      "game/skeleton/p003/mguest/mguest",
                                      "game/skeleton/p003/wren/wren"};

// A character waits below and behind its spot before it first comes up.
const float SPOT_BACK_DISTANCE = 300;
const float SPOT_DROP = 150;
const float OPPONENT_PILLOW_ROTATION = 45;
const float OPPONENT_PILLOW_SCALE = 0.6f;
const int OPPONENT_PILLOW_Z = 999;

const float PLAYER_PILLOW_START_SCALE = 2;
const float PILLOW_FLY_IN_DELAY = 0.2f;
const float PILLOW_FLY_IN_SECONDS = 0.5f;
const float PILLOW_FLY_IN_TURN = 720;
const float FINGER_DRAG_LENGTH = 200;
const float REMINDER_SECONDS = 5;
const int BOUNCE_FOR_GOOD = 999999;
const int PILLOW_PARTICLE_Z = 100;

// The child's throw: seconds per curve segment, then the rest of the way back.
const float THROW_SEGMENT_SECONDS = 0.1f;
const float AFTER_HIT_SECONDS = 0.5f;
const float THROW_FADE_SECONDS = 0.3f;
const float RETURN_DROP = 350;
const float RETURN_SECONDS = 0.1f;
const float THROW_SHRINK_SECONDS = 0.4f;
const float THROW_SHRINK_SCALE = 0.576f;
const float CLEAN_PARTICLE_SCALE = 3;
// The swipe angles divide by this rather than by pi, as the game always has.
const float HALF_TURN_RADIANS = 3.14f;

const float HIT_GRID_SECONDS = 0.5f;
const float FULL_GRID_SECONDS = 2;
const int SHAKE_RANGE = 2;
const int HIT_GRID_Z = 1;
const float FLASH_START_SCALE = 0.1f;
const float FLASH_SHOWN_SECONDS = 1.8f;
const float FLASH_FADE_SECONDS = 0.3f;

const float IDLE_PROMPT_SECONDS = 6;
const float TIME_UP_SECONDS = 0.5f;
const float TIME_UP_TURN = 1080;
const float TIME_UP_SHOWN_SECONDS = 2;
const int SCORE_PARTICLE_Z = 100;

const char* const TICK_KEY = "p010_tick";
const char* const END_KEY = "p010_end";
const char* const CYCLE_KEY = "p010_npc_cycle";
const char* const REFRESH_KEY = "p010_refresh_pillow";

// The format must take exactly one int. "npc%03d" with 3 gives "npc003" and "npcPoint%02d" gives
// "npcPoint03"; a result longer than 31 characters would be cut off.
std::string numbered(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

// The engine's degrees as the fight measures them: atan2 over 3.14.
float swipeDegrees(const pl::Vec2& from, const pl::Vec2& to) {
    return std::atan2(to.y - from.y, to.x - from.x) / HALF_TURN_RADIANS * 180;
}

pl::ActionManager* actions() {
    return pl::Director::getInstance().getActionManager();
}

} // namespace

// --- Creation

pl::Node* P010::createSceneNode(void* data) {
    return finishSceneNode(new P010(), data);
}

// Static, so it can run before any scene exists. Each skeleton base path becomes a pair of files,
// for example wren.json and wren.atlas.
void P010::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    PBase::preloadNPCTalkingSkeletonResource(PILLOW_FIGHT);
    for (const char* base : SKELETON_PAIRS) {
        KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
            (std::string(base) + ".json").c_str(), (std::string(base) + ".atlas").c_str(), nullptr,
            nullptr);
    }
}

// Defined here because the header only forward-declares NPC, while destroying the list of
// RefPtr<NPC> needs the full class.
P010::~P010() = default;

GameNumber P010::getGameNumber() const {
    return PILLOW_FIGHT;
}

// The order matters: the layout nodes must be found before loadUI uses them, and layoutComplete is
// set last, so a return on the way leaves it false and onEnterTransitionDidFinish then offers only
// the home button.
bool P010::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    // A node of its own for the round's schedules, so that they can be paused and resumed together
    // without touching the scene's other schedules, such as the pillow refresh below.
    gameClock = pl::Node::create();
    addChild(gameClock);
    if (!findLayoutNodes()) {
        return false;
    }
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    loadUI();
    starBar = StarBar::create(this, 1);
    schedule([this](float dt) { refreshPillow(dt); }, REFRESH_PILLOW_SECONDS, REFRESH_KEY);
    layoutComplete = true;
    return true;
}

bool P010::findLayoutNodes() {
    if (!sceneLayout) {
        return false;
    }
    auto found = [](const void* node, const std::string& name) {
        return GAMES_CHECK(node != nullptr, "the pillow fight's layout has no %s", name.c_str());
    };
    KXLayerJson* layout = sceneLayout;
    // The single & is deliberate in effect: && would stop at the first missing node, whereas this
    // evaluates all the lookups, so one run logs every missing name and fills every pointer that
    // can be filled.
    bool complete = found(selectLayer = layout->getSubLayer("select"), "select") &
                    found(pillowScrollView = layout->getSubScrollLayer("pillowScrollView"),
                          "pillowScrollView") &
                    found(leftButton = layout->getSubSprite("left"), "left") &
                    found(rightButton = layout->getSubSprite("right"), "right") &
                    found(scoreLabel = layout->getSubLabel("number"), "number") &
                    found(hitFlash = layout->getSubSprite("Sprite_12"), "Sprite_12") &
                    found(playerPillow = layout->getSubSprite("playerPillow"), "playerPillow") &
                    found(clockNode = layout->getSubNode("clock"), "clock") &
                    found(clockHand = layout->getSubNode("zhen"), "zhen") &
                    found(arrowNewbie = layout->getSubNode("arrownewbie"), "arrownewbie");
    // Checking the placeholders and points here is what lets loadOpponents and swipeTarget use
    // them later without a null check.
    for (int spot = 1; spot <= SPOT_COUNT; ++spot) {
        std::string placeholder = numbered("npc%03d", spot);
        std::string point = numbered("npcPoint%02d", spot);
        complete &= found(layout->getSubSkeleton(placeholder.c_str()), placeholder) &
                    found(layout->getSubBase(point.c_str()), point);
    }
    if (complete) {
        scorePanel = scoreLabel->getParent();
    }
    return complete;
}

void P010::loadUI() {
    loadSelectLayer();
    scorePanel->setVisible(false);
    // With hits still 0 this writes the starting "0" and lights no star.
    changeScore();
    hitFlash->setVisible(false);
    playerPillow->setVisible(false);
    playerPillow->setPositionY(winSize.height * 0.5f);
    playerPillow->setScale(PLAYER_PILLOW_START_SCALE);
    clockNode->setVisible(false);
    arrowNewbie->setVisible(false);
    loadOpponents();
}

// Fills the list in spot order 1, 2, 3, 4, so spot 4 is at the back and is the first to get a
// character once the tutorial is over. A spot whose model can't be created is left out, so the
// list may be shorter than SPOT_COUNT, and tutorialOpponent stays null if that spot is the third.
void P010::loadOpponents() {
    for (int spot = 1; spot <= SPOT_COUNT; ++spot) {
        KXSkeletonAnimation* placeholder =
            sceneLayout->getSubSkeleton(numbered("npc%03d", spot).c_str());
        placeholder->setVisible(false);
        Model* model = Model::create(placeholder, FIRST_MODEL, true);
        if (!model) {
            GAMES_LOG(pl::LOG_ERROR, "spot %d has no character", spot);
            continue;
        }
        model->setVisible(false);
        float facing = KXUtils::degreeToRadian(placeholder->getRotation());
        // The waiting place follows the way the placeholder is turned. At rotation 0 the sine is 0
        // and the cosine 1, so the model sits 300 + 150 = 450 below the placeholder; at 90 degrees
        // it sits 300 to the left and 150 below.
        model->setPosition(placeholder->getPosition() -
                           pl::Vec2(std::sin(facing), std::cos(facing)) * SPOT_BACK_DISTANCE -
                           pl::Vec2(0, SPOT_DROP));
        // The name repeats under every placeholder, so it is found as the placeholder's child.
        if (pl::Node* npcLayer = placeholder->getChildByName(NPC_LAYER)) {
            HVUtils::reorderNodeToOtherParent(npcLayer, model);
        }
        KXSprite* pillow = nullptr;
        // Odd spots hold pets and even spots guests, for the whole game: updateNpc changes the
        // character but keeps the type. Only guests get a pillow, and it stays null if its picture
        // can't be loaded.
        NPCType type = spot % 2 == 1 ? NPCTypePet : NPCTypeGuest;
        if (type == NPCTypeGuest && (pillow = KXSprite::create(OPPONENT_PILLOW, true))) {
            pillow->setRotation(OPPONENT_PILLOW_ROTATION);
            pillow->setScale(OPPONENT_PILLOW_SCALE);
            pillow->setAnchorPoint(pl::Vec2(0, 0.5f));
            pillow->setPosition(-500, -500);
            pillow->setVisible(false);
            sceneLayout->addChild(pillow, OPPONENT_PILLOW_Z);
        }
        opponents.emplace_back(NPC::create(model, pillow, type, spot, this));
        if (spot == TUTORIAL_SPOT) {
            // A plain pointer, kept valid by the reference that the opponents list holds.
            tutorialOpponent = opponents.back().get();
        }
    }
}

// Searches by spot number because updateNpc keeps rotating the list, so an index says nothing
// about the spot. Returns null for a spot that got no character.
NPC* P010::getOpponentAtSpot(int spot) const {
    for (const pl::RefPtr<NPC>& npc : opponents) {
        if (npc->getSpot() == spot) {
            return npc.get();
        }
    }
    return nullptr;
}

// --- Entry

void P010::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!layoutComplete) {
        // Nothing to play: the child can still go home.
        showCommonButton(homeButton, 0, eButtonActionTypeFlyIn);
        return;
    }
    showNpcTalking([this] { onDialogueEnded(); });
}

void P010::onDialogueEnded() {
    pillowScrollView->setVisible(true);
    leftButton->setVisible(true);
    rightButton->setVisible(true);
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starBar) {
        starBar->show(true, 0.5f);
        // Remembered so that closing a snapshot brings the bar back only if it had been on show
        // before.
        starBarShown = true;
    }
    playListHint();
}

// --- The arrow step and the child's throws

void P010::setPlayerPillowName(const std::string& file) {
    playerPillowName = file;
}

// Starts two independent sequences on the pillow: the flight, which lands after 0.2 + 0.5 = 0.7 s
// and only then lets the child touch it, and a bounce that sets in at 5 s if no touch has stopped
// it. The tutorial flag is still set, so the updateNpc call at the end brings up the guided
// opponent.
void P010::showArrowTip() {
    if (starProgressBar) {
        starProgressBar->show(true, 1.0f, false);
        progressBarShown = true;
    }
    Common::sound.stop("P010:006");
    playerPillow->initWithFile(playerPillowName.c_str(), true);
    bindPlayerPillow();
    playerPillow->setEnabled(false, false);
    playerPillow->setVisible(true);
    playerPillow->runAction(pl::Sequence::create(
        pl::DelayTime::create(PILLOW_FLY_IN_DELAY),
        pl::Spawn::create(
            pl::MoveTo::create(PILLOW_FLY_IN_SECONDS, playerPillow->getSavedPosition()),
            pl::ScaleTo::create(PILLOW_FLY_IN_SECONDS, 1),
            // Two whole turns on the way: a turn "to" 720 degrees would take the short way, none.
            pl::RotateBy::create(PILLOW_FLY_IN_SECONDS,
                                 PILLOW_FLY_IN_TURN - playerPillow->getRotation())),
        pl::CallFunc::create([this] {
            HVActionHelper::playBreathAction(playerPillow, false);
            HVUtils::playVoice("P010:008", 0, 0);
            pl::Vec2 from = convertToNodeSpace(playerPillow->getPositionWorld());
            HVTipHelper::playFingerDragTip(
                this, from, from + pl::Vec2(0, FINGER_DRAG_LENGTH), 0, -2,
                [] { HVUtils::playVoice("P010:008", 0, 0); }, 0);
            playerPillow->setEnabled(true, false);
            HVUtils::delayExecuteWithNode(this, REMINDER_SECONDS,
                                          [] { HVUtils::playVoice("P010:010", 0, 0); });
        })));
    playerPillow->runAction(pl::Sequence::create(
        pl::DelayTime::create(REMINDER_SECONDS), pl::CallFunc::create([this] {
            HVActionHelper::playBounceAction(playerPillow, BOUNCE_FOR_GOOD, false);
        })));
    HVUtils::playParticle("particles/magic.plist", playerPillow, PILLOW_PARTICLE_Z);
    clockNode->setVisible(true);
    scorePanel->setVisible(true);
    updateNpc(0);
}

void P010::bindPlayerPillow() {
    playerPillow->setOnTouchAble(
        [this](pl::Node*, KXTouchEvent* event) { return onPillowTouchAble(event); });
    // Refuses each move of the drag; a throw is worked out from the start and end points of the
    // touch alone.
    playerPillow->setOnWillMoveTo([](pl::Node*, KXTouchEvent*) { return false; });
    playerPillow->setOnTouchEnded(
        [this](pl::Node*, KXTouchEvent* event) { onPillowTouchEnded(event); });
}

// Keeps the start point in the layout's space, the same space as the spot points that swipeTarget
// compares it with. Stopping all actions ends the breathing and the bounce, including a bounce
// still waiting for its 5 s, and they may stop at any size, hence the restored scale.
bool P010::onPillowTouchAble(KXTouchEvent* event) {
    touchStartPoint = sceneLayout->convertToNodeSpace(event->touch->getLocation());
    playerPillow->stopAllActions();
    playerPillow->restoreSavedScale(0);
    HVTipHelper::stopFingerDragTip(this);
    arrowNewbie->setVisible(false);
    Common::sound.play("Common:005");
    return true;
}

// The pillow is disabled first, so no second touch can begin during a throw; returnPlayerPillow
// enables it again. A swipe that ends level with its start or below it is no throw and gives the
// pillow back at once. During the tutorial the direction is ignored and the throw goes to the
// tutorial spot.
void P010::onPillowTouchEnded(KXTouchEvent* event) {
    playerPillow->setEnabled(false, false);
    if (event->deltaFromStartWorld.y <= 0) {
        HVActionHelper::playBreathAction(playerPillow, false);
        enablePlayerPillow();
        return;
    }
    Common::sound.play("P010:015");
    int target = swipeTarget(sceneLayout->convertToNodeSpace(event->touch->getLocation()));
    throwPlayerPillow(tutorial ? TUTORIAL_SPOT : target);
}

// Does nothing while the child is recovering from a hit. A throw that comes back in that time
// leaves the pillow disabled, and the end of the flash in fullScreenShakyAction enables it.
void P010::enablePlayerPillow() {
    if (pillowEnabled) {
        playerPillow->setEnabled(true, false);
    }
}

// Picks the spot whose direction from the touch start is closest to the swipe, among those on the
// swipe's side. With points at 120, 100, 80 and 60 degrees, a swipe to the right at 72 starts with
// spot 1 (difference 48), skips spot 2 as being on the left, takes spot 3 (8) and keeps it, since
// spot 4 is 12 away. The result is from 1 to 4 and stays 1 if no later spot is closer.
int P010::swipeTarget(const pl::Vec2& end) const {
    float swipe = swipeDegrees(touchStartPoint, end);
    bool rightwards = end.x - touchStartPoint.x >= 0;
    int target = 0;
    float best = 0;
    for (int spot = 1; spot <= SPOT_COUNT; ++spot) {
        KXBase* point = sceneLayout->getSubBase(numbered("npcPoint%02d", spot).c_str());
        float angle = swipeDegrees(touchStartPoint, point->getSavedPosition());
        float difference = std::fabs(angle - swipe);
        bool onSwipeSide = rightwards ? angle <= 90 : angle > 90;
        // The first spot is the first candidate; a swipe exactly at a point keeps that point.
        if (target == 0 || (onSwipeSide && difference < best)) {
            target = spot;
            best = difference;
        }
    }
    return target;
}

// Whether the throw is aimed is settled at release: only an opponent waiting at that moment gets
// the direct path, otherwise a "wrong" path is flown. After the curve the pillow takes 0.5 + 0.3 +
// 0.1 = 0.9 s to rest, fade and slide back. Without a curve there is no throw, so the pillow is
// freed at once and a tutorial goes on.
void P010::throwPlayerPillow(int target) {
    NPC* opponent = tutorial ? tutorialOpponent : getOpponentAtSpot(target);
    bool aimed = opponent && opponent->getNpcState() == NPCStateWait;
    pl::Sequence* curve = PillowPaths::randomCurve(PillowPaths::file(target, aimed ? "" : "wrong"),
                                                   THROW_SEGMENT_SECONDS);
    if (!curve) {
        HVActionHelper::playBreathAction(playerPillow, false);
        enablePlayerPillow();
        return;
    }
    pl::Vec2 home = playerPillow->getSavedPosition();
    playerPillow->runAction(pl::Sequence::create(
        pl::EaseSineIn::create(curve),
        pl::CallFunc::create([this, opponent, aimed] { hitCheck(opponent, aimed); }),
        pl::DelayTime::create(AFTER_HIT_SECONDS), pl::FadeOut::create(THROW_FADE_SECONDS),
        pl::CallFunc::create([this, home] {
            // The pillow is invisible after the fade, so the jump to 350 below its home isn't
            // seen; it then slides up from there.
            playerPillow->setPosition(home - pl::Vec2(0, RETURN_DROP));
            playerPillow->setOpacity(255);
            playerPillow->restoreSavedScale(0);
        }),
        pl::MoveTo::create(RETURN_SECONDS, home),
        pl::CallFunc::create([this] { returnPlayerPillow(); })));
    playerPillow->runAction(pl::ScaleTo::create(THROW_SHRINK_SECONDS, THROW_SHRINK_SCALE));
    KXUtils::playParticle("particles/clean.plist", playerPillow, -1, true, true, pl::Vec2::ZERO,
                          CLEAN_PARTICLE_SCALE, 0);
}

// Looks at the state again because it may have changed during the flight. A pet that has begun its
// attack can no longer be hit, while a guest still can. The shake comes before the test, so a miss
// shakes the pillow too, and a missing opponent counts as NPCStateNone and scores nothing.
void P010::hitCheck(NPC* opponent, bool aimed) {
    playerPillow->stopActionByTag(HVUtils::kTurnActionTag);
    shakeInHitGrid();
    NPCState state = opponent ? opponent->getNpcState() : NPCStateNone;
    bool canBeHit = state == NPCStateWait ||
                    (state == NPCStateAttack && opponent->getNpcType() == NPCTypeGuest);
    if (aimed && canBeHit) {
        opponent->setNpcState(NPCStateHit);
        ++hits;
        changeScore();
        Common::sound.play("P010:014");
        HVUtils::playVoice(tutorial ? "P010:009" : "P010:011", 0, 0);
    }
    // Clears what hangs on the pillow, such as the particles started with the throw, before it
    // fades and returns.
    playerPillow->removeAllChildren();
}

// Restores rotation, scale and position, so that small errors left by a throw can't add up over
// the round. It runs after a hit and a miss alike, so the first completed throw ends the tutorial
// either way.
void P010::returnPlayerPillow() {
    HVActionHelper::playBreathAction(playerPillow, false);
    enablePlayerPillow();
    playerPillow->restoreSavedRotation(0);
    playerPillow->restoreSavedScale(0);
    playerPillow->restoreSavedPosition(0);
    HVActionHelper::playBounceAction(playerPillow, BOUNCE_FOR_GOOD, false);
    if (tutorial) {
        // Must be cleared before startGame, which calls updateNpc at once; with the flag still
        // set, the guided opponent would be changed again instead of the next one in the cycle.
        tutorial = false;
        startGame();
    }
}

// --- Shaking

void P010::shakeInHitGrid() {
    if (!hitGrid) {
        hitGrid = pl::NodeGrid::create();
        addChild(hitGrid, HIT_GRID_Z);
    }
    HVUtils::reorderNodeToOtherParent(playerPillow, hitGrid);
    hitGrid->runAction(pl::Sequence::create(
        pl::ShakyTiles3D::create(HIT_GRID_SECONDS, pl::Size(1, 1), SHAKE_RANGE, false),
        pl::CallFunc::create([this] { endHitGrid(); })));
}

// Reached from the end of the shake and from onSnapshotBefore, hence the check for a grid that is
// already gone. The pillow moves back to the layout first, because removing the grid would take
// its children with it.
void P010::endHitGrid() {
    if (!hitGrid) {
        return;
    }
    if (playerPillow->getParent() == hitGrid) {
        HVUtils::reorderNodeToOtherParent(playerPillow, sceneLayout);
    }
    hitGrid->removeFromParentAndCleanup(true);
    hitGrid = nullptr;
}

void P010::shakeLayout() {
    if (!fullScreenGrid) {
        fullScreenGrid = pl::NodeGrid::create();
        // Takes the layout's own z order, so the shaking layout keeps its place among the scene's
        // other children.
        addChild(fullScreenGrid, sceneLayout->getLocalZOrder());
    }
    HVUtils::reorderNodeToOtherParent(sceneLayout, fullScreenGrid);
    fullScreenGrid->setVisible(true);
    fullScreenGrid->runAction(pl::Sequence::create(
        pl::ShakyTiles3D::create(FULL_GRID_SECONDS, pl::Size(1, 1), SHAKE_RANGE, false),
        pl::CallFunc::create([this] { endLayoutShake(); })));
}

// Called from the grid's own action, so the grid exists here. The parent is checked because a
// snapshot moves the layout out of the grid for a while.
void P010::endLayoutShake() {
    if (sceneLayout->getParent() == fullScreenGrid) {
        HVUtils::reorderNodeToOtherParent(sceneLayout, this);
    }
    fullScreenGrid->removeFromParentAndCleanup(true);
    fullScreenGrid = nullptr;
}

// The voice and the sound come before the check, so a second hit during the effect is heard but
// doesn't restart it. The pillow stays disabled for 1.8 + 0.3 = 2.1 s, slightly longer than the 2
// s shake.
void P010::fullScreenShakyAction() {
    HVUtils::playVoice("P010:013", 0, 0);
    Common::sound.play("P010:014");
    // One hit at a time: the flash's user tag is 1 while its effect runs.
    if (hitFlash->getUserTag() == 1) {
        return;
    }
    hitFlash->setUserTag(1);
    shakeLayout();
    hitFlash->setScale(FLASH_START_SCALE);
    hitFlash->setOpacity(255);
    playerPillow->setEnabled(false, false);
    pillowEnabled = false;
    hitFlash->setVisible(true);
    sceneLayout->playAnimation("gotu", false, false, nullptr, nullptr);
    hitFlash->runAction(pl::Sequence::create(pl::DelayTime::create(FLASH_SHOWN_SECONDS),
                                             pl::FadeOut::create(FLASH_FADE_SECONDS),
                                             pl::CallFunc::create([this] {
                                                 hitFlash->setUserTag(0);
                                                 pillowEnabled = true;
                                                 playerPillow->setEnabled(true, false);
                                             })));
    KXUtils::playParticle("particles/hit.plist", hitFlash, 0, true, true, pl::Vec2::ZERO, 1, 0);
}

// --- The timed part

void P010::changeScore() {
    scoreLabel->setString(std::to_string(hits));
    if (starProgressBar && (hits == 3 || hits == 10 || hits == 15)) {
        starProgressBar->lightStar(true, true);
    }
    KXUtils::playParticle("particles/click.plist", scorePanel, SCORE_PARTICLE_Z, true, false,
                          scoreLabel->getPosition(), 1, 0);
}

void P010::startGame() {
    gameRunning = true;
    setNoOperationCallback(IDLE_PROMPT_SECONDS, [] { HVUtils::playVoice("P010:012", 0, 0); });
    // One full turn in 60 s, which is 6 degrees a second.
    clockHand->runAction(pl::RotateBy::create(GAME_SECONDS, 360));
    // The repeat count is 60 - 50 - 1 = 9, so the first tick at 50 s and nine more fill the last
    // ten seconds, up to 59 s, before endGame at 60 s.
    gameClock->schedule([this](float dt) { tickLastSeconds(dt); }, 1,
                        unsigned(GAME_SECONDS - TICK_FROM_SECONDS) - 1, TICK_FROM_SECONDS,
                        TICK_KEY);
    gameClock->scheduleOnce([this](float) { endGame(); }, GAME_SECONDS, END_KEY);
    startNpcCycle(0);
}

void P010::tickLastSeconds(float) {
    Common::sound.play("Common:026");
}

// With no delay an opponent changes at once and the next one follows after 3.8 s. With a delay of
// 3, as after a snapshot, nothing changes now; the first change comes after 3 s and the later ones
// 3.8 s apart.
void P010::startNpcCycle(float delay) {
    if (delay <= 0) {
        updateNpc(0);
        delay = NPC_CYCLE_SECONDS;
    }
    gameClock->schedule([this](float dt) { updateNpc(dt); }, NPC_CYCLE_SECONDS,
                        pl::Scheduler::REPEAT_FOREVER, delay, CYCLE_KEY);
}

// Works on the back of the list and then rotates it, so the next call meets another spot. If the
// new character can't be created, it returns before the rotation, and the same spot gets another
// random draw at the next cycle.
void P010::updateNpc(float) {
    lastNpcUpdateTime = KXUtils::millisecond();
    NPC* npc = tutorial ? tutorialOpponent : (opponents.empty() ? nullptr : opponents.back().get());
    if (!npc) {
        return;
    }
    bool guest = npc->getNpcType() == NPCTypeGuest;
    const std::string& key =
        guest ? guestNames[std::size_t(KXUtils::randomInt(int(guestNames.size())))]
              : petNames[std::size_t(KXUtils::randomInt(int(petNames.size())))];
    Model* current = npc->getNpcModel();
    Model* next = Model::create(current, key, true);
    if (!next) {
        GAMES_LOG(pl::LOG_ERROR, "no character %s for spot %d", key.c_str(), npc->getSpot());
        return;
    }
    if (pl::Node* npcLayer = current->getChildByName(NPC_LAYER)) {
        // The layer and the saved position pass to the new model before it replaces the current
        // one, so the spot keeps both through each change of character.
        HVUtils::reorderNodeToOtherParent(npcLayer, next);
    }
    next->setSavedPosition(current->getSavedPosition());
    if (guest) {
        npc->setNpcPillow("game/03_minigame/p010/pillow/" + skinAndPillowNameMap.at(key) + ".png");
    }
    npc->setNpcModel(next);
    // The guided opponent skips the entering state and is ready to be hit straight away. Returning
    // here also leaves the list unrotated, so the timed part starts at its back.
    if (tutorial) {
        next->setUserTag(1);
        npc->setNpcState(NPCStateWait);
        return;
    }
    npc->setNpcState(NPCStateEnter);
    // The spots come in turn 4, 3, 2, 1, 4, ...
    std::rotate(opponents.rbegin(), opponents.rbegin() + 1, opponents.rend());
}

void P010::endGame() {
    gameClock->unschedule(TICK_KEY);
    gameClock->unschedule(CYCLE_KEY);
    // Over: a later snapshot's close starts nothing again.
    gameRunning = false;
    setEnabled(false, true);
    playerPillow->setVisible(false);
    showTimeUp();
    // Makes sure of at least one star even without three hits. It has to happen before the dialog,
    // which reads the count two seconds later.
    if (starProgressBar && starProgressBar->getLitCount() == 0) {
        starProgressBar->lightStar(true, true);
    }
    Common::sound.play("Common:025");
}

void P010::showTimeUp() {
    KXSprite* picture = KXSprite::create(TIME_UP_PICTURE, true);
    if (picture) {
        int top = 0;
        for (pl::Node* child : sceneLayout->getChildren()) {
            // Finds the highest z order in use, so the picture goes above it. With a guest's
            // pillow at 999 and nothing higher, the picture gets 1000.
            top = std::max(top, child->getLocalZOrder());
        }
        // The centre of the visible area is converted because the picture becomes a child of the
        // layout, whose space may differ from the screen's.
        picture->setPosition(sceneLayout->convertToNodeSpace(
            visibleRect.origin + pl::Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)));
        picture->setScale(0);
        sceneLayout->addChild(picture, top + 1);
        picture->runAction(pl::Spawn::create(pl::ScaleTo::create(TIME_UP_SECONDS, 1),
                                             pl::RotateBy::create(TIME_UP_SECONDS, TIME_UP_TURN)));
    }
    // Runs even when the picture couldn't be loaded, so the round still reaches its dialog;
    // without a progress bar the dialog gets one star.
    HVUtils::delayExecuteWithNode(this, TIME_UP_SHOWN_SECONDS, [this, picture] {
        if (picture) {
            picture->setVisible(false);
        }
        showStarDialog(starProgressBar ? starProgressBar->getLitCount() : 1, 0);
    });
}

// --- Snapshot

void P010::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (starBar) {
        starBar->hide(false);
    }
    if (starProgressBar) {
        starProgressBar->hide(true);
    }
    gameClock->unschedule(CYCLE_KEY);
    // The nodes leave the grids first: a node that enters its parent again is resumed.
    endHitGrid();
    if (fullScreenGrid) {
        HVUtils::reorderNodeToOtherParent(sceneLayout, this);
        fullScreenGrid->pause();
        fullScreenGrid->setVisible(false);
    }
    // Paused, not stopped: the scene's pending steps go on after the snapshot.
    actions()->pauseTarget(this);
    gameClock->pause();
    KXUtils::pauseNodeTree(clockHand);
    KXUtils::pauseNodeTree(playerPillow);
    for (const pl::RefPtr<NPC>& npc : opponents) {
        KXUtils::pauseNodeTree(npc->getNpcModel());
        KXUtils::pauseNodeTree(npc->getNpcPillow());
    }
}

// Undoes onSnapshotBefore, putting the layout back into a shake that was interrupted. The cycle
// restarts only during the timed part, not in the tutorial or after the end.
void P010::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (starBar && starBarShown) {
        starBar->show(true, 0);
    }
    if (starProgressBar && progressBarShown) {
        starProgressBar->show(true, 0, false);
    }
    actions()->resumeTarget(this);
    gameClock->resume();
    KXUtils::resumeNodeTree(clockHand);
    KXUtils::resumeNodeTree(playerPillow);
    bool someoneWaiting = false;
    for (const pl::RefPtr<NPC>& npc : opponents) {
        KXUtils::resumeNodeTree(npc->getNpcModel());
        KXUtils::resumeNodeTree(npc->getNpcPillow());
        someoneWaiting |= npc->getNpcState() == NPCStateWait;
    }
    if (fullScreenGrid) {
        fullScreenGrid->resume();
        fullScreenGrid->setVisible(true);
        HVUtils::reorderNodeToOtherParent(sceneLayout, fullScreenGrid);
    }
    if (gameRunning) {
        // An opponent still waiting gives the child 3 s before the next change; with nobody
        // waiting, 0 makes startNpcCycle bring someone up at once.
        restartDelay = someoneWaiting ? NPC_RESTART_SECONDS : 0;
        startNpcCycle(float(restartDelay));
    }
}
