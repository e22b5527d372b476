/*
 * Runs a timed game in which pets fly past carrying balloons marked with symbols, and drawing a
 * symbol pops the balloons that bear it. After the talk and the how-to-play panel, startGame sets
 * off one schedule for new pets and one for the clock. Shapes recognised by the touch layer arrive
 * at check, which pops balloons, brings down pets that have none left and scores them, until
 * update runs out of seconds and calls endGame. A flying pet is in both livePets and pets; once
 * brought down it stays in pets alone until letPetGo, so livePets holds the targets and pets holds
 * what a snapshot must freeze.
 */
#include "games/play/balloons/P008.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/GamesLog.h"
#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "games/play/balloons/P008TouchLayer.h"
#include "games/play/balloons/P008WriteGenerateJsonFiles.h"
#include "games/play/balloons/PetNpc.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/Label.h"

#include <algorithm>
#include <cstdio>

// A static object, so the game's creator and preloader are handed over during static
// initialisation.
PLoader p008Entry(GameNumber(8), &P008::createSceneNode, &P008::asyncLoadSceneResource);

namespace {

// Named keys let unscheduleGame stop the two schedules without touching others on the scene.
const char* const SPAWN_KEY = "P008.spawn";
const char* const TICK_KEY = "P008.tick";
const int LABEL_Z = 2000;
const int TIP_DIALOG_Z = 1001;
const int BLAST_PARTICLE_Z = 800;
const float START_DELAY = 0.5f;
const float BUTTONS_DELAY = 0.5f;
const float FINGER_SEGMENT_SECONDS = 0.3f;
const float IDLE_PROMPT_SECONDS = 10;
const float SPAWN_DROP = 50;
const float FLIGHT_STEP = 200;
const float AMPLITUDE_STEP = 50;
const float TIME_UP_SECONDS = 0.5f;
const float TIME_UP_TURN = 1080;
const float STAR_DIALOG_DELAY = 2;
const int RECORDING_FIRST_FILE = 6;

const std::vector<std::string> FIRST_PET_NAMES = {"penguin",    "pug",  "spottydog", "rabbit",
                                                  "chicken",    "fox",  "squirrel",  "cat",
                                                  "pomeranian", "sheep"};

// Shared by all scenes of this game: loadPetNpc rotates it in place through petNames, so a new
// scene carries on with the order the last one left.
std::vector<std::string> s_petNames = FIRST_PET_NAMES;
// The number of the recording tool's next template file.
int s_recordingFile = RECORDING_FIRST_FILE;

// The constant exists to make the registration run during static initialisation. It sits below the
// two variables that its reset puts back to their starting values.
const bool petNamesReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "balloon pet names", [] {
    s_petNames = FIRST_PET_NAMES;
    s_recordingFile = RECORDING_FIRST_FILE;
});

// The score rises by one at a time, so none of these values can be jumped over and each lights its
// star once.
bool isStarScore(int score) {
    return score == 1 || score == 3 || score == 7;
}

// A pet that is not in the list is ignored, which letPetGo relies on for pets that bringDown
// already took out of livePets.
void removeFrom(KXRefList<PetNpc>& list, PetNpc* pet) {
    auto found = std::find(list.begin(), list.end(), pet);
    if (found != list.end()) {
        list.erase(std::size_t(found - list.begin()));
    }
}

pl::Vec2 worldPositionOf(pl::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

} // namespace

// --- Creation

pl::Node* P008::createSceneNode(void* data) {
    return finishSceneNode(new P008(), data);
}

void P008::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, {});
    PBase::preloadNPCTalkingSkeletonResource(GameNumber(8));
}

std::vector<std::string>& P008::petNames() {
    return s_petNames;
}

// One shuffled order serves the whole game; loadPetNpc walks through it in a circle.
P008::P008() : symbols(HVUtils::getShuffleVector(1, SYMBOL_COUNT)) {}

P008::~P008() {
    livePets.clear();
    pets.clear();
    P008ReadParseJsonFile::destroyInstance();
    // The writer exists only if a shape was recorded, and asking for its instance just to destroy
    // it is avoided.
    if (writerMade) {
        P008WriteGenerateJsonFiles::destroyInstance();
    }
}

bool P008::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    // Failing here lets the rest of the class use sceneLayout and starProgressBar without null
    // checks. The remaining layout nodes are optional and are tested where used.
    if (!sceneLayout || !starProgressBar || !loadData()) {
        return false;
    }
    standardSymbols = sceneLayout->getSubSprite("standardSymbols");
    if (standardSymbols) {
        standardSymbols->setScale(1);
        standardSymbols->setVisible(false);
    }
    timeNode = sceneLayout->getSubNode("time");
    scoreNode = sceneLayout->getSubNode("score");
    for (pl::Node* node : {timeNode, scoreNode}) {
        if (node) {
            node->setLocalZOrder(LABEL_Z);
            node->setVisible(false);
        }
    }
    initTipDialog();
    initSpawnPositions();
    setLabel("seconds", std::to_string(GAME_SECONDS) + "s");
    setLabel("number", "0");
    return true;
}

// The panel is optional: when tipDialog stays null, showDialogTip starts the game directly.
void P008::initTipDialog() {
    KXLayer* tips = sceneLayout->getSubLayer("tips");
    if (!tips) {
        GAMES_LOG(pl::LOG_WARN, "no \"tips\" in %s; the game starts without them", LAYOUT_FILE);
        return;
    }
    tipDialog = OVModalDialog::create(tips, true);
    if (!tipDialog) {
        return;
    }
    // Both other ways of closing are off because the game starts from closeTipAndStart, which they
    // would bypass.
    tipDialog->setClickOutsideClose(false);
    tipDialog->setKeyEscapeClose(false);
    sceneLayout->addChild(tipDialog, TIP_DIALOG_Z);
    sceneLayout->setSubNodeOnClick(
        "cancle",
        [this](pl::Node*, KXTouchEvent*) {
            // The button and the timeout can both ask to close; the flag lets only the first
            // through, so the game starts once.
            if (dialogOpen) {
                closeTipAndStart();
            }
        },
        1, 0, true);
}

// Each of "pet01" to "pet03" that the layout has, else "pet02" in its place.
void P008::initSpawnPositions() {
    // With just "pet01" and "pet02" in the layout the list becomes pet01, pet02, pet02, so about
    // two pets in three start at pet02. With no usable node it stays empty and loadPetNpc makes no
    // pets.
    pl::Node* fallback = sceneLayout->getSubNode("pet02");
    for (int i = 1; i <= 3; ++i) {
        char name[8];
        std::snprintf(name, sizeof(name), "pet%02d", i);
        pl::Node* spawn = sceneLayout->getSubNode(name);
        if (!spawn) {
            spawn = fallback;
        }
        if (spawn) {
            spawnPositions.push_back(spawn->getPosition());
        }
    }
    if (spawnPositions.empty()) {
        GAMES_LOG(pl::LOG_WARN, "no spawn point \"pet02\" in %s; no pet comes", LAYOUT_FILE);
    }
}

void P008::setLabel(const char* name, const std::string& text) {
    if (pl::Label* label = sceneLayout->getSubLabel(name)) {
        label->setString(text);
    }
}

// --- Shape templates

bool P008::readGraphicsDataFile() {
    templateStore = P008ReadParseJsonFile::getInstance();
    int count = templateStore->readAllGraphicsFile();
    pl::engineLog("Number of GraphicsDataFile: %d", count);
    if (count == 0) {
        GAMES_LOG(pl::LOG_ERROR, "no shape template in %s", P008ReadParseJsonFile::TEMPLATE_FOLDER);
    }
    return count > 0;
}

// Writes a drawn path as a new template file, then moves the picture on to the next symbol to be
// drawn.
void P008::saveGraphicsDataFile(const FingerRecognizer::Path2D& points) {
    recordedPoints = points;
    P008WriteGenerateJsonFiles* writer = P008WriteGenerateJsonFiles::getInstance();
    writerMade = true;
    writer->setFileName(P008ReadParseJsonFile::templateFileName(s_recordingFile));
    writer->setP2dPath(points);
    writer->saveUserToFile();
    // Raised after use, so the next recording gets a file of its own, even in a later scene.
    ++s_recordingFile;
    // Cycles through 1 to SYMBOL_COUNT: if the count were 10, then 9 would lead to 10 and 10 back
    // to 1.
    standardSymbolsIndex = standardSymbolsIndex % SYMBOL_COUNT + 1;
    if (standardSymbols) {
        char picture[64];
        std::snprintf(picture, sizeof(picture), SYMBOL_PICTURE_FORMAT, standardSymbolsIndex);
        HVUtils::replaceSpritePic(standardSymbols, picture);
    }
}

// --- Entry and the how-to-play panel

void P008::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The buttons and the panel wait for the talk to end, as they are shown from its callback.
    showNpcTalking([this] {
        showCommonButton(homeButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
        showCommonButton(cameraButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
        showDialogTip();
    });
}

void P008::showDialogTip() {
    // Without a panel the game still gets its usual start delay.
    if (!tipDialog) {
        dialogOpen = false;
        HVUtils::delayExecuteWithNode(this, START_DELAY, [this] { startGame(); });
        return;
    }
    tipDialog->show(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:popup");
    runFingerTip();
    HVUtils::playVoice("P008:007", 0, 0);
    // Closes the panel by itself after TIP_SECONDS, unless the player has already done so.
    HVUtils::delayExecuteWithNode(this, TIP_SECONDS, [this] {
        if (dialogOpen) {
            closeTipAndStart();
        }
    });
}

void P008::runFingerTip() {
    KXSprite* finger = sceneLayout->getSubSprite("fingerTip");
    if (!finger) {
        return;
    }
    std::vector<KXRefList<pl::FiniteTimeAction>> curves =
        KXUtils::readBezierActionPlist(FINGER_PATH_FILE, FINGER_SEGMENT_SECONDS, false);
    // An empty result must be caught before the random pick, which would index into nothing.
    if (curves.empty()) {
        GAMES_LOG(pl::LOG_WARN, "no finger path in %s; the finger stays still", FINGER_PATH_FILE);
        return;
    }
    // One of the curves in the file is chosen at random, and the finger follows it twice.
    const KXRefList<pl::FiniteTimeAction>& moves =
        curves[std::size_t(KXUtils::randomInt(int(curves.size())))];
    if (moves.empty()) {
        return;
    }
    finger->runAction(pl::Repeat::create(pl::Sequence::create(moves.get()), 2));
}

void P008::closeTipAndStart() {
    // Cleared first, so the timeout or another tap finds the panel already dealt with.
    dialogOpen = false;
    // The delay belongs to the scene, not the panel, so it outlives the panel's closing.
    HVUtils::delayExecuteWithNode(this, START_DELAY, [this] { startGame(); });
    if (KXBase* cancle = sceneLayout->getSubBase("cancle")) {
        cancle->setEnabled(false, true);
    }
    tipDialog->close(-1);
    // The dialog removes itself once closed.
    tipDialog = nullptr;
    Common::sound.play("Common:close");
}

// --- The game

void P008::startGame() {
    // The snapshot hooks pause and resume the game only while this is set.
    gameRunning = true;
    starProgressBar->show(true, 1.0f, false);
    setNoOperationCallback(IDLE_PROMPT_SECONDS, [] { HVUtils::playVoice("P008:005", 0, 0); });
    // The first pet comes at once; the schedule's first delay is a full interval, so the second
    // follows one interval later.
    loadPetNpc(0);
    scheduleGame(SPAWN_INTERVAL);
    // The first callback receives the raw points and records them as a template; the second
    // receives the recognised symbol and pops balloons.
    touchLayer = P008TouchLayer::create(
        [this](const FingerRecognizer::Path2D& points) { saveGraphicsDataFile(points); },
        [this](const std::string& text) { check(text); });
    if (touchLayer) {
        addChild(touchLayer);
    }
    for (pl::Node* node : {timeNode, scoreNode}) {
        if (node) {
            node->setVisible(true);
        }
    }
}

// The first delay is separate from the interval so that a game resumed after a snapshot can finish
// the interval it was in.
void P008::scheduleGame(float firstSpawnDelay) {
    schedule([this](float elapsed) { loadPetNpc(elapsed); }, SPAWN_INTERVAL,
             pl::Scheduler::REPEAT_FOREVER, firstSpawnDelay, SPAWN_KEY);
    schedule([this](float elapsed) { update(elapsed); }, 1, TICK_KEY);
}

void P008::unscheduleGame() {
    unschedule(SPAWN_KEY);
    unschedule(TICK_KEY);
}

void P008::loadPetNpc(float) {
    // Reset even when no pet can be made, because the count measures time since the schedule last
    // fired.
    ticksSinceSpawn = 0;
    lastSpawnTime = KXUtils::millisecond();
    if (spawnPositions.empty()) {
        return;
    }
    std::vector<int> carried;
    // Each pet carries one to three balloons.
    for (int n = KXUtils::randomInt(3) + 1; n > 0; --n) {
        // Walking the shuffled list in a circle means a symbol comes back only after the others
        // have had their turn. The list must hold SYMBOL_COUNT entries for the cursor to stay in
        // range.
        carried.push_back(symbols[std::size_t(symbolCursor)]);
        symbolCursor = (symbolCursor + 1) % SYMBOL_COUNT;
    }
    std::vector<std::string>& names = petNames();
    std::string name = names.back();
    int index = KXUtils::randomInt(int(spawnPositions.size()));
    PetNpc* pet = PetNpc::create(sceneLayout, name, spawnPositions[std::size_t(index)], carried);
    // Moves the name just used to the front: from A, B, C the pet is C, the list becomes C, A, B,
    // and B is next. It happens before the null check, so a pet that cannot be made does not block
    // the names behind it.
    std::rotate(names.rbegin(), names.rbegin() + 1, names.rend());
    if (!pet) {
        return;
    }
    pet->setOnWalkedOff([this](PetNpc* gone) { letPetGo(gone); });
    livePets.pushBack(pet);
    pets.pushBack(pet);
    petNpcAction(pet, index);
}

// Sends the pet across the window on a wavy path and lets it go at the end if it is still flying.
void P008::petNpcAction(PetNpc* pet, int) {
    KXSkeletonAnimation* skeleton = pet->getPetSk();
    // The wave's height is 50, 100 or 150.
    float amplitude = AMPLITUDE_STEP * float(KXUtils::randomInt(3) + 1);
    pl::Vec2 start = skeleton->getPosition();
    // The spawn x counts from the window's left edge inside a layout that may be wider.
    start.x += (sceneLayout->getContentSize().width - winSize.width) * 0.5f;
    start.y -= SPAWN_DROP;
    skeleton->setPosition(start);
    std::vector<pl::Vec2> points;
    // Enough steps to pass the far edge: a window 960 wide gives 4 + 3 = 7, so the points run from
    // 0 to 1400 beyond the start.
    int last = int(winSize.width) / int(FLIGHT_STEP) + 3;
    for (int i = 0; i <= last; ++i) {
        // Offsets are relative to the start and swing below and above it in turn.
        points.emplace_back(FLIGHT_STEP * float(i), i % 2 == 0 ? -amplitude : amplitude);
    }
    auto* flight = pl::Sequence::create(pl::CardinalSplineBy::create(FLIGHT_SECONDS, points, 0),
                                        pl::CallFunc::create([this, pet] { letPetGo(pet); }));
    // The wrapper allows the flight to be sped up midway, and the tag lets check find it again.
    pl::Speed* speed = pl::Speed::create(flight, 1.0f);
    speed->setTag(FLIGHT_ACTION_TAG);
    skeleton->runAction(speed);
}

// Ends a pet's part in the game, whether its flight ran out or it walked off after landing.
void P008::letPetGo(PetNpc* pet) {
    // Its skeleton may be running the action that got here.
    pet->retain();
    pet->autorelease();
    // Both lists drop their references here; the autorelease above puts off the last release until
    // the pool is drained.
    removeFrom(livePets, pet);
    removeFrom(pets, pet);
}

// --- Popping

void P008::check(const std::string& text) {
    // A copy, because bringDown and popEverything take pets out of livePets during the loop.
    KXRefList<PetNpc> inAir = livePets;
    for (PetNpc* pet : inAir) {
        // Also a copy, because removePetBallon changes the pet's own list.
        KXRefList<PetBallon> carried = pet->getPetBallon();
        int popped = 0;
        float blastSeconds = 0;
        for (PetBallon* balloon : carried) {
            if (!balloon->bears(text)) {
                continue;
            }
            // Removed before the blast, so popEverything does not find this balloon again and
            // burst it twice.
            pet->removePetBallon(balloon);
            blastSeconds = balloon->blast(balloon->getPetBallonTag());
            ++popped;
            pl::Vec2 at = convertToNodeSpace(worldPositionOf(balloon->getPetBallonSk()));
            switch (balloon->getPetBallonType()) {
            case petNpcTypeGood:
                HVUtils::playVoice("P008:008", 0, 0);
                Common::sound.play("P008:014");
                KXUtils::playParticle("particles/angel.plist", this, BLAST_PARTICLE_Z, true, false,
                                      at, 1, 0);
                // This pet is still in livePets, so popEverything brings it down and scores it
                // with the others. Nothing is left in the air, hence the return.
                popEverything(balloon->getPetBallonTag());
                return;
            case petNpcTypeBad:
                HVUtils::playVoice("P008:009", 0, 0);
                Common::sound.play("P008:015");
                KXUtils::playParticle("particles/evil.plist", this, BLAST_PARTICLE_Z, true, false,
                                      at, 1, 0);
                // Speeds up the pets now in the air, this one included; pets made later start at
                // normal speed. The cast gives null for a pet with no flight action.
                for (PetNpc* flying : livePets) {
                    if (auto* flight = dynamic_cast<pl::Speed*>(
                            flying->getPetSk()->getActionByTag(FLIGHT_ACTION_TAG))) {
                        flight->setSpeed(FAST_FLIGHT_SPEED);
                    }
                }
                pet->setCheerOnLanding(false);
                break;
            default:
                Common::sound.play("P008:013");
                break;
            }
        }
        if (popped == 0) {
            continue;
        }
        // A pet falls only once its last balloon is gone. With one of three popped it flies on,
        // looks surprised, and the other two spread out again after the blast.
        if (pet->getPetBallon().empty()) {
            bringDown(pet);
        } else {
            swingRemainingBallons(pet, blastSeconds);
            pet->setPetNpcState(petNpcStateSurprised);
        }
    }
}

// Bursts what each flying pet still carries and brings them all down, for one point per pet. With
// a score of 2 and three pets in the air it passes 3, 4 and 5, so the star at 3 is lit on the way.
void P008::popEverything(int blastTag) {
    // Copied because bringDown shortens livePets.
    KXRefList<PetNpc> inAir = livePets;
    for (PetNpc* pet : inAir) {
        for (PetBallon* balloon : pet->getPetBallon()) {
            balloon->blast(blastTag);
        }
        pet->setCheerOnLanding(false);
        bringDown(pet);
    }
}

// Scores the pet and takes it out of reach of further shapes. It stays in pets, so a snapshot
// still freezes its fall.
void P008::bringDown(PetNpc* pet) {
    pet->setPetNpcState(petNpcStateFalling);
    removeFrom(livePets, pet);
    addScore();
}

// Once the blast is over, the balloons left share the pet again.
void P008::swingRemainingBallons(PetNpc* pet, float delay) {
    // The delay hangs on the pet's skeleton rather than on the scene. The balloons are counted
    // when it ends, so those popped meanwhile get no place, and an empty list does nothing.
    HVUtils::delayExecuteWithNode(pet->getPetSk(), delay, [pet] {
        const KXRefList<PetBallon>& left = pet->getPetBallon();
        int count = int(left.size());
        for (int i = 0; i < count; ++i) {
            left.at(std::size_t(i))->lean(PetNpc::ballonAngle(i, count));
        }
    });
}

void P008::addScore() {
    ++score;
    setLabel("number", std::to_string(score));
    if (isStarScore(score)) {
        starProgressBar->lightStar(true, true);
    }
}

// --- The clock and the end

void P008::update(float) {
    // Counts whole seconds since the last spawn, which onSnapshotClosed uses to work out the time
    // left to the next.
    ++ticksSinceSpawn;
    if (secondsLeft >= 1 && secondsLeft <= 10) {
        Common::sound.play("Common:026");
    }
    // Tested before the countdown, so "0s" stays up for one full second. Starting from 3, the
    // label shows 2, 1 and 0 on the first three ticks and the fourth ends the game.
    if (secondsLeft == 0) {
        endGame();
        return;
    }
    --secondsLeft;
    setLabel("seconds", std::to_string(secondsLeft) + "s");
}

void P008::endGame() {
    // Schedules stop first, so no pet or tick arrives during the ending.
    unscheduleGame();
    gameRunning = false;
    if (touchLayer) {
        touchLayer->closeCanvas();
        touchLayer->removeFromParent();
    }
    setEnabled(false, true);
    // The time may run out in the middle of a stroke, with the drawing sound still playing.
    Common::sound.stop(P008TouchLayer::DRAW_SOUND);
    showTimeUp();
    // A player who brought down no pet still gets one star.
    if (starProgressBar->getLitCount() == 0) {
        starProgressBar->lightStar(true, true);
    }
    Common::sound.play("Common:025");
}

void P008::showTimeUp() {
    KXSprite* picture = KXSprite::create(TIME_UP_PICTURE, true);
    if (!picture) {
        GAMES_LOG(pl::LOG_WARN, "no picture %s", TIME_UP_PICTURE);
    } else {
        // One above the highest child, so the picture covers the whole layout; the search starts
        // at 0, so negative orders do not lower it.
        int top = 0;
        for (pl::Node* child : sceneLayout->getChildren()) {
            top = std::max(top, child->getLocalZOrder());
        }
        picture->setPosition(sceneLayout->convertToNodeSpace(
            pl::Vec2(visibleRect.getMidX(), visibleRect.getMidY())));
        picture->setScale(0);
        sceneLayout->addChild(picture, top + 1);
        // Grows from nothing while turning 1080 degrees, three full turns, and so lands upright.
        picture->runAction(pl::Spawn::create(pl::ScaleTo::create(TIME_UP_SECONDS, 1),
                                             pl::RotateBy::create(TIME_UP_SECONDS, TIME_UP_TURN)));
    }
    // Keeps the picture alive for the delayed callback. When the picture is missing this is null
    // and the star dialog still opens.
    pl::RefPtr<KXSprite> shown(picture);
    HVUtils::delayExecuteWithNode(this, STAR_DIALOG_DELAY, [this, shown] {
        if (shown) {
            shown->setVisible(false);
        }
        showStarDialog(starProgressBar->getLitCount(), 0);
    });
}

// --- Snapshots

void P008::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Before the start and after the end there are no schedules to stop, so the hook leaves the
    // scene alone.
    if (!gameRunning) {
        return;
    }
    // Uses pets, not livePets, so that those falling or walking off freeze as well.
    for (PetNpc* pet : pets) {
        KXUtils::pauseNodeTree(pet->getPetSk());
    }
    starBar->hide(false);
    starProgressBar->hide(true);
    stopAllActions();
    unscheduleGame();
}

void P008::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (!gameRunning) {
        return;
    }
    for (PetNpc* pet : pets) {
        KXUtils::resumeNodeTree(pet->getPetSk());
    }
    starBar->show(true, 0);
    starProgressBar->show(true, 0, false);
    // Only the rest of the interval is waited for: with an interval of 5 and 2 ticks passed, the
    // next pet comes after 3 seconds. The tick count is kept, so a second snapshot in the same
    // interval still adds up.
    scheduleGame(SPAWN_INTERVAL - float(ticksSinceSpawn));
}

// --- Texts

void P008::split(std::string& text) {
    std::size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
        text.erase(0, slash + 1);
    }
}
