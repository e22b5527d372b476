/*
 * Runs a find-the-differences game on two pictures against a clock. init loads the stored level's
 * layout, checks it, and leaves DIFFERENCE_COUNT random pairs different while the rest are made
 * alike. startGame then opens the touches and starts the clock. A tap goes through onClickPic and
 * onCollisonPic to onAddTime or onDecreaseTime; a hint ends in the same onAddTime, so both kinds
 * of find move clock and stars alike. An area's tag is its number, and its user tag turns 1 once
 * it is found. gameOver ends the round, either on time or on the last star.
 */
#include "games/play/difference/P004.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProgressTimer.h"

#include <algorithm>
#include <cstdio>

PLoader p004Entry(GameNumber(4), P004::createSceneNode, P004::asyncLoadSceneResource);

namespace {

const GameNumber MAIN_MAP = GameNumber(14);
const char* const CLOCK_TICK = "p004_time";
// A piece that shows this picture marks the side on which the object is absent; makePairAlike
// looks for it.
const char* const EMPTY_PIECE = "base/none.png";
// The time bar loses its 100 % over the 60 ticks; a find gives ten seconds back, a miss takes
// five.
constexpr float BAR_PER_TICK = 1.6666666f;
// Ten ticks of the bar are 16.67 % and five are 8.33 %, which matches the seconds given and taken.
constexpr float BAR_PER_FIND = 16.666666f;
constexpr float BAR_PER_MISS = 8.333333f;
// The same ten and five seconds on the hand: 360 degrees in 60 ticks make 6 degrees a second, so
// 60 and 30 degrees. Bar and hand values must be changed together.
constexpr float HAND_PER_FIND = 60;
constexpr float HAND_PER_MISS = 30;
constexpr float FULL_TURN = 360;
// The hand's angle from which every tick sounds: the last ten seconds.
constexpr float LAST_SECONDS_ANGLE = 300;
constexpr int PARTICLE_Z = 200;
// Action tag of a mark's float, so a new one replaces the running one.
constexpr int TAG_MARK = 4101;

std::string threeDigits(int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%03d", number);
    return name;
}

std::string numbered(const char* prefix, int number) {
    return prefix + std::to_string(number);
}

void playSound(const char* key) {
    Common::sound.play(key);
}

} // namespace

pl::Node* P004::createSceneNode(void* data) {
    return finishSceneNode(new P004(), data);
}

// Reads the same stored level as init does later, so the layout loaded ahead is the one the scene
// asks for.
void P004::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(levelLayoutFile(getStoredLevel()).c_str(),
                                                    nullptr, nullptr);
    preloadNPCTalkingSkeletonResource(GameNumber(4));
}

int P004::getStoredLevel() {
    int stored = pl::UserDefault::getInstance().getIntegerForKey(LEVEL_KEY, 1);
    // A stored number outside 1 to LEVEL_COUNT, for example after the count shrank, starts again
    // at level 1.
    return stored >= 1 && stored <= LEVEL_COUNT ? stored : 1;
}

std::string P004::levelLayoutFile(int level) {
    // Level 7 gives "game/json/p004_different007.json".
    return "game/json/p004_different" + threeDigits(level) + ".json";
}

bool P004::init() {
    if (!PBase::init()) {
        return false;
    }
    level = getStoredLevel();
    initSceneJson(levelLayoutFile(level).c_str());
    // The steps below fetch nodes by name and use them without null checks, so they may run only
    // on a level that passed.
    levelPlayable = checkLevel();
    if (!levelPlayable) {
        return false;
    }
    initTouchlayer();
    initProgress();
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    return starProgressBar != nullptr;
}

// Looks up in advance the nodes that the rest of the game takes for granted. A node newly used
// elsewhere in this class should be added here too.
bool P004::checkLevel() const {
    if (!sceneLayout) {
        return false;
    }
    KXLayerJson* layout = sceneLayout;
    KXLayer* touchLayer = layout->getSubLayer("touchlayer");
    if (!GAMES_CHECK(touchLayer, "level %d has no touchlayer", level)) {
        return false;
    }
    // The touch layer holds one area per side: with 8 pairs, areas 1 to 8 are one side and 9 to 16
    // the other, and area n belongs with n + 8.
    int pairs = int(touchLayer->getChildrenCount()) / 2;
    if (!GAMES_CHECK(pairs >= DIFFERENCE_COUNT, "level %d has %d pairs, fewer than %d", level,
                     pairs, DIFFERENCE_COUNT)) {
        return false;
    }
    bool whole = layout->getSubLayer("circlelayer") && layout->getSubLayer("starlayer") &&
                 layout->getSubSprite("bg_0") && layout->getSubSprite("leftpic") &&
                 layout->getSubSprite("rightpic") && layout->getSubSprite("hint") &&
                 layout->getSubParticle("hintp") && layout->getSubSprite("bar") &&
                 layout->getSubLayer("timebar") && layout->getSubSprite("addlogo") &&
                 layout->getSubSprite("decreaselogo");
    pl::Node* hand = layout->getSubNode("zhen");
    // The hand's parent is cast to KXSprite without a check when the clock is set up, so its type
    // is proved here.
    whole = whole && hand && dynamic_cast<KXSprite*>(hand->getParent());
    // The loops stop at the first missing node, since `whole` is part of their condition.
    for (int n = 1; whole && n <= 2 * pairs; ++n) {
        whole = layout->getSubLayer(numbered("touch", n).c_str()) &&
                layout->getSubSprite(threeDigits(n).c_str()) &&
                layout->getSubSprite(numbered("circle", n).c_str());
    }
    for (int f = 1; whole && f <= DIFFERENCE_COUNT; ++f) {
        whole = layout->getSubSprite(("star" + threeDigits(f)).c_str()) &&
                layout->getSubSprite(("star" + threeDigits(f) + "_s").c_str());
    }
    return GAMES_CHECK(whole, "level %d lacks nodes the game uses", level);
}

// --- Creation

void P004::initTouchlayer() {
    initClockFace();
    initDifferenceAreas();
    initMarks();
    initPictureTouchLayer();
    initHintButton();
    initWrongMark();
}

void P004::initClockFace() {
    clockHand = sceneLayout->getSubNode("zhen");
    auto* clockFace = static_cast<KXSprite*>(clockHand->getParent());
    clockFace->setScale(3.0f);
    pl::Vec2 screenCentre = visibleOrigin + pl::Vec2(visibleSize.width, visibleSize.height) * 0.5f;
    // The centre is known in screen coordinates, but a position counts in the parent's space, so
    // it is converted first.
    clockFace->setPosition(clockFace->getParent()->convertToNodeSpace(screenCentre));
    // Lifted for the big entrance only; startGame puts the saved order back when the clock has
    // landed.
    clockFace->setLocalZOrder(topZ() + 1);
    clockFace->setVisible(false);
}

void P004::initDifferenceAreas() {
    KXLayer* touchLayer = sceneLayout->getSubLayer("touchlayer");
    pairCount = int(touchLayer->getChildrenCount()) / 2;
    int tag = 1;
    for (pl::Node* child : touchLayer->getChildren()) {
        if (auto* area = dynamic_cast<KXLayer*>(child)) {
            // The tag is the child's place in the layer, while areaNamed searches by name. Finds
            // and hints mix the two, so child 3 has to be "touch3".
            area->setTag(tag);
            area->setUserTag(0);
            differenceAreas.emplace_back(area);
        }
        // Counted for children that are no KXLayer as well, so the later tags still match their
        // places.
        ++tag;
    }
    // The shuffled order picks the differences: its first DIFFERENCE_COUNT pairs stay as drawn,
    // the ones after them are evened out.
    std::vector<int> order = HVUtils::getShuffleVector(1, pairCount);
    for (std::size_t j = DIFFERENCE_COUNT; j < order.size(); ++j) {
        makePairAlike(order[j]);
    }
}

// The circles of found differences hidden, the stars of the count above the screen.
void P004::initMarks() {
    KXLayerJson* layout = sceneLayout;
    for (pl::Node* circle : layout->getSubLayer("circlelayer")->getChildren()) {
        circle->setOpacity(0);
        circle->setVisible(false);
    }
    KXLayer* starLayer = layout->getSubLayer("starlayer");
    HVUtils::setNodeOutScreen(starLayer, eDirectionTop);
    for (pl::Node* star : starLayer->getChildren()) {
        const char* name = layout->getSubKeyByNode(star);
        std::string key = name ? name : "";
        // Keys that end in "_s" are the lit stars; they start at 0.8 so that onAddStar can make
        // them swell.
        if (key.size() > 2 && key.compare(key.size() - 2, 2, "_s") == 0) {
            star->setScale(0.8f);
        }
    }
}

void P004::initPictureTouchLayer() {
    KXSprite* pictures = sceneLayout->getSubSprite("bg_0");
    pictureTouchLayer = KXLayer::create();
    pictureTouchLayer->setContentSize(pictures->getContentSize());
    pictureTouchLayer->setIgnoreAnchorPointForPosition(false);
    pictureTouchLayer->setAnchorPoint(pl::Vec2(0, 0));
    pictureTouchLayer->setPosition(pictures->getPosition());
    sceneLayout->addChild(pictureTouchLayer, topZ() + 1);
    pictureTouchLayer->noClickMoveEffect();
    pictureTouchLayer->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { onClickPic(node, event); });
    // Closed to touches until the clock has landed in startGame, or the child could score before
    // the time runs.
    pictureTouchLayer->setEnabled(false, true);
}

void P004::initHintButton() {
    hintButton = sceneLayout->getSubSprite("hint");
    HVUtils::setNodeOutScreen(hintButton, eDirectionTop);
    hintButton->setRotation(360);
    hintButton->noClickMoveEffect();
    hintButton->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { onClickHint(node, event); });
    hintButton->setEnabled(false, true);
}

void P004::initWrongMark() {
    pl::Node* addLogo = sceneLayout->getSubSprite("addlogo");
    wrongMark = KXSprite::create("game/03_minigame/p004/wrong.png", true);
    if (wrongMark) {
        // One step below the time logo, so the logo stays readable where the two overlap.
        addLogo->getParent()->addChild(wrongMark, addLogo->getLocalZOrder() - 1);
        wrongMark->setScale(0.7f);
        wrongMark->setOpacity(0);
        // Saved after the scaling, because onDecreaseTime returns to this saved 0.7 before every
        // new showing.
        wrongMark->saveCurrentProperties();
        wrongMark->setVisible(false);
    }
}

// A pair that is not one of the game's differences shows the same on both sides: an object
// present on one side only is hidden, else one side (at random) takes the other's picture.
void P004::makePairAlike(int pair) {
    int partner = pair + pairCount;
    // Both sides leave the list, so a tap there counts as a miss and hintRandIndex cannot choose
    // the pair.
    differenceAreas.erase(std::remove_if(differenceAreas.begin(), differenceAreas.end(),
                                         [pair, partner](const pl::RefPtr<KXLayer>& area) {
                                             return area->getTag() == pair ||
                                                    area->getTag() == partner;
                                         }),
                          differenceAreas.end());
    KXSprite* left = sceneLayout->getSubSprite(threeDigits(pair).c_str());
    KXSprite* right = sceneLayout->getSubSprite(threeDigits(partner).c_str());
    if (left->getSpriteFileName() == EMPTY_PIECE) {
        right->setVisible(false);
    } else if (right->getSpriteFileName() == EMPTY_PIECE) {
        left->setVisible(false);
    } else if (KXUtils::randomInt(2) == 1) {
        HVUtils::replaceSpritePic(right, left->getSpriteFileName().c_str());
    } else {
        HVUtils::replaceSpritePic(left, right->getSpriteFileName().c_str());
    }
}

void P004::initProgress() {
    KXSprite* bar = sceneLayout->getSubSprite("bar");
    // The sprite itself is hidden: it only lends its picture, place and order to the timer that
    // shows in its stead.
    bar->setVisible(false);
    timeBar = pl::ProgressTimer::create(bar);
    if (!timeBar) {
        return;
    }
    timeBar->setType(pl::ProgressTimer::Type::BAR);
    timeBar->setAnchorPoint(pl::Vec2(0, 0));
    timeBar->setPosition(bar->getPosition());
    // A vertical bar fixed at its bottom edge.
    timeBar->setBarChangeRate(pl::Vec2(0, 1));
    timeBar->setMidpoint(pl::Vec2(1, 0));
    timeBar->setPercentage(100);
    sceneLayout->getSubLayer("timebar")->addChild(timeBar, bar->getLocalZOrder());
}

// --- Entry, exit and snapshot

void P004::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!levelPlayable) {
        GAMES_LOG(pl::LOG_WARN, "level %d cannot be played; back to the main map", level);
        Loading::gotoScene(MAIN_MAP, nullptr);
        return;
    }
    // The round starts from the talk's callback, not at once.
    showNpcTalking([this] { startGame(); });
}

void P004::startGame() {
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    HVActionHelper::moveRotateInAction(sceneLayout->getSubLayer("starlayer"), 0.5f, 0.5f);
    HVActionHelper::moveRotateInAction(hintButton, 0.5f, 0.5f);
    starProgressBar->show(true, 1.0f, false);

    auto* clockFace = static_cast<KXSprite*>(clockHand->getParent());
    clockFace->setVisible(true);
    // The clock waits 0.2 seconds, then shrinks into its saved place in 0.5 while making three
    // full turns (1080 degrees), so it ends upright. Touches open and time starts in the last
    // step, together.
    clockFace->runAction(pl::Sequence::create(
        pl::DelayTime::create(0.2f),
        pl::Spawn::create(pl::MoveTo::create(0.5f, clockFace->getSavedPosition()),
                          pl::ScaleTo::create(0.5f, clockFace->getSavedScale()),
                          pl::RotateBy::create(0.5f, -1080)),
        pl::CallFunc::create([this, clockFace] {
            playSound("Common:052");
            clockFace->restoreSavedZOrder();
            pictureTouchLayer->setEnabled(true, true);
            hintButton->setEnabled(true, true);
            startClock(0);
        })));
    HVUtils::playVoice("P004:005", 0, 0);
    setNoOperationCallback(15, [] { HVUtils::playVoice("P004:006", 0, 0); });
}

void P004::onExit() {
    PBase::onExit();
    pl::UserDefault& store = pl::UserDefault::getInstance();
    // The next level is stored on every exit, whether or not the round was won, so a level that
    // cannot be played is passed over next time. After LEVEL_COUNT comes 1.
    store.setIntegerForKey(LEVEL_KEY, level + 1 > LEVEL_COUNT ? 1 : level + 1);
    store.flush();
}

void P004::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (starProgressBar) {
        starProgressBar->setVisible(false);
    }
    // The clock stops for the snapshot, but clockRunning stays true: that is how onSnapshotClosed
    // knows to start it again.
    unschedule(CLOCK_TICK);
}

void P004::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (starProgressBar) {
        starProgressBar->setVisible(true);
    }
    // Before the clock has first started, or after the end, closing a snapshot must not set it
    // going.
    if (clockRunning && !gameEnded) {
        startClock(0);
    }
}

// --- The clock

void P004::startClock(float delay) {
    clockRunning = true;
    // The key lets the finds, misses, snapshots and gameOver stop this very timer.
    schedule([this](float dt) { time(dt); }, 1.0f, pl::Scheduler::REPEAT_FOREVER, delay,
             CLOCK_TICK);
}

void P004::time(float) {
    timeBar->setPercentage(timeBar->getPercentage() - BAR_PER_TICK);
    clockHand->setRotation(clockHand->getRotation() + DEGREES_PER_SECOND);
    float turned = clockHand->getRotation();
    // The hand, not the bar, decides the end: the bar's steps are rounded and may leave a trace
    // above zero.
    if (turned >= FULL_TURN) {
        clockHand->setRotation(0);
        gameOver(true);
    } else if (turned >= LAST_SECONDS_ANGLE) {
        playSound("Common:026");
    }
}

// A find or a miss restarts the second.
void P004::onTimeData(bool found) {
    if (gameEnded) {
        return;
    }
    // Stopped and started again below, so the next tick comes a whole second after this tap.
    unschedule(CLOCK_TICK);
    float turned = clockHand->getRotation();
    if (found) {
        // A hand at 90 degrees goes back to 30; one at 40 stops at 0, since a find cannot give
        // more than the full time.
        clockHand->setRotation(std::max(0.0f, turned - HAND_PER_FIND));
        timeBar->setPercentage(std::min(100.0f, timeBar->getPercentage() + BAR_PER_FIND));
    } else {
        // A hand at 340 stops at 360. The miss does not end the round itself; the next tick passes
        // the full turn and does.
        clockHand->setRotation(std::min(FULL_TURN, turned + HAND_PER_MISS));
        timeBar->setPercentage(std::max(0.0f, timeBar->getPercentage() - BAR_PER_MISS));
    }
    startClock(0);
}

// --- Taps on the pictures

void P004::onClickPic(pl::Node*, KXTouchEvent* event) {
    if (gameEnded || !event || !event->touch) {
        return;
    }
    pl::Vec2 location = event->touch->getLocation();
    // A tap on the frame around the two pictures is ignored and costs no time.
    if (sceneLayout->getSubSprite("leftpic")->getContentRectInWorld().containsPoint(location) ||
        sceneLayout->getSubSprite("rightpic")->getContentRectInWorld().containsPoint(location)) {
        onCollisonPic(true, event->touch);
    }
}

void P004::onCollisonPic(bool, pl::Touch* touch) {
    pl::Vec2 location = touch->getLocation();
    KXLayer* hit = nullptr;
    for (const pl::RefPtr<KXLayer>& area : differenceAreas) {
        // The place is tested first, so canClick is asked here only for a tap inside an area. A
        // miss asks below under the same key, which puts hits and misses under one shared limit.
        if (area->getContentRectInWorld().containsPoint(location) &&
            HVUtils::canClick("clickpic", 1000)) {
            hit = area.get();
            break;
        }
    }
    if (!hit) {
        if (HVUtils::canClick("clickpic", 1000)) {
            onDecreaseTime(touch);
        }
        return;
    }
    // A second tap on a found difference neither gives nor takes time.
    if (hit->getUserTag() == 1) {
        return;
    }
    // The hint on its way finds this one.
    if (hintTarget != 0 &&
        (hit->getTag() == hintTarget || hit->getTag() == hintTarget + pairCount)) {
        return;
    }
    onAddTime(hit);
}

void P004::onAddTime(KXLayer* area) {
    if (gameEnded || !area) {
        return;
    }
    int n = area->getTag();
    // With 8 pairs, area 3 has partner 11 and area 11 has partner 3.
    int m = n > pairCount ? n - pairCount : n + pairCount;
    // Both sides are marked, otherwise a tap on the other picture would score the same difference
    // again.
    area->setUserTag(1);
    if (KXLayer* partner = areaNamed(m)) {
        partner->setUserTag(1);
    }
    for (int number : {n, m}) {
        pl::Node* circle = circleNamed(number);
        circle->setVisible(true);
        circle->runAction(
            pl::Sequence::create(pl::DelayTime::create(0.5f), pl::FadeTo::create(0.3f, 255)));
        KXUtils::playParticle("particles/magic.plist", sceneLayout, PARTICLE_Z, true, false,
                              inLayout(circle), 1, 0);
    }
    playSound("P004:010");
    HVUtils::playVoice("P004:008", 0, 0);
    // The logo rises from the side that was tapped; for a hint that is the lower-numbered side.
    pl::Node* circle = circleNamed(n);
    floatMark(sceneLayout->getSubSprite("addlogo"),
              circle->getParent()->convertToWorldSpace(circle->getPosition()), 0.2f);
    // Time comes before the star: the last star calls gameOver, after which onTimeData does
    // nothing. In this order gameOver also stops the clock that onTimeData has just restarted.
    onTimeData(true);
    onAddStar();
}

void P004::onDecreaseTime(pl::Touch* touch) {
    if (gameEnded) {
        return;
    }
    pl::Vec2 location = touch->getLocation();
    if (wrongMark) {
        // A fade still running from the last miss would go on shrinking the mark and hide it too
        // early.
        wrongMark->stopActionByTag(TAG_MARK);
        wrongMark->setScale(wrongMark->getSavedScale());
        wrongMark->setOpacity(255);
        wrongMark->setVisible(true);
        wrongMark->setPosition(wrongMark->getParent()->convertToNodeSpace(location));
        pl::Action* fade = pl::Sequence::create(
            pl::Spawn::create(pl::ScaleTo::create(0.5f, 0.5f), pl::FadeTo::create(0.5f, 100)),
            pl::Hide::create());
        fade->setTag(TAG_MARK);
        wrongMark->runAction(fade);
    }
    floatMark(sceneLayout->getSubSprite("decreaselogo"), location, 0.5f);
    onTimeData(false);
    playSound("P004:009");
}

void P004::floatMark(pl::Node* mark, const pl::Vec2& at, float delay) {
    mark->stopActionByTag(TAG_MARK);
    // Worked out now and copied into the action, because `at` is a reference that need not live
    // until the delay is over.
    pl::Vec2 place = mark->getParent()->convertToNodeSpace(at);
    pl::Action* floatUp = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::CallFunc::create([mark, place] {
            mark->setOpacity(255);
            mark->setPosition(place);
            mark->setVisible(true);
        }),
        pl::Spawn::create(pl::MoveBy::create(0.5f, pl::Vec2(0, 30)), pl::FadeTo::create(0.5f, 100)),
        pl::Hide::create());
    floatUp->setTag(TAG_MARK);
    mark->runAction(floatUp);
}

// --- Stars

void P004::onAddStar() {
    // Finds are counted from 1, so the third find lights "star003_s".
    int found = ++foundCount;
    if (found > DIFFERENCE_COUNT) {
        return;
    }
    KXSprite* dark = sceneLayout->getSubSprite(("star" + threeDigits(found)).c_str());
    KXSprite* lit = sceneLayout->getSubSprite(("star" + threeDigits(found) + "_s").c_str());
    lit->setVisible(true);
    // The lit star swells to full size, then turns three times while shrinking to the saved size
    // of the dark star it covers.
    lit->runAction(pl::Sequence::create(
        pl::ScaleTo::create(0.2f, 1.0f), pl::DelayTime::create(0.1f),
        pl::Spawn::create(pl::ScaleTo::create(0.3f, dark->getSavedScale()),
                          pl::RotateBy::create(0.3f, -1080)),
        pl::CallFunc::create([this, lit] {
            KXUtils::playParticle("particles/star.plist", sceneLayout, PARTICLE_Z, true, false,
                                  inLayout(lit), 1, 0);
            playSound("P004:012");
        })));
    // The progress bar's stars depend on the hints used so far: the first find earns one, the
    // fourth another if at most one hint was used, and the last find a third if there was none.
    if (found == 1 || (found == 4 && hintsUsed <= 1)) {
        starProgressBar->lightStar(true, true);
    }
    if (found == DIFFERENCE_COUNT) {
        gameOver(false);
        if (hintsUsed == 0) {
            starProgressBar->lightStar(true, true);
        }
    }
}

// --- Hints

void P004::onClickHint(pl::Node*, KXTouchEvent*) {
    if (gameEnded || hintsUsed >= HINT_COUNT || !HVUtils::canClick("clickhint", 1500)) {
        return;
    }
    // Zero means that no difference is left to show, and the hint is then not used up.
    int target = hintRandIndex();
    if (target == 0) {
        return;
    }
    // Keeps the count from before this hint for the picture's name: the first hint shows
    // "hint_2.png", the second "hint_3.png".
    int used = hintsUsed++;
    HVUtils::replaceSpritePic(
        hintButton, ("game/03_minigame/p004/hint_" + std::to_string(used + 2) + ".png").c_str());
    // Set before the flights start, since flyHintParticle reads it and onCollisonPic uses it to
    // ignore taps on this pair.
    hintTarget = target;
    flyHintParticle(circleNamed(target), true);
    // Only the first particle makes the find on arrival; onAddTime marks both sides, and a second
    // call would add time and a star twice.
    flyHintParticle(circleNamed(target + pairCount), false);
    if (hintsUsed == HINT_COUNT) {
        sceneLayout->getSubParticle("hintp")->stopSystem();
    }
    HVUtils::playVoice("P004:007", 0, 0);
    playSound("P004:011");
}

int P004::hintRandIndex() const {
    std::vector<int> unfound;
    for (const pl::RefPtr<KXLayer>& area : differenceAreas) {
        // Looks at the lower-numbered side alone, so each pair can be drawn once. Tags start at 1,
        // which leaves 0 free to mean none.
        if (area->getTag() <= pairCount && area->getUserTag() != 1) {
            unfound.push_back(area->getTag());
        }
    }
    return unfound.empty() ? 0 : unfound[std::size_t(KXUtils::randomInt(int(unfound.size())))];
}

void P004::flyHintParticle(pl::Node* circle, bool findsOnArrival) {
    pl::Vec2 start = inLayout(hintButton);
    pl::Vec2 goal = inLayout(circle);
    float angle = KXUtils::twoPointDegreeNormal(start, goal) - 180;
    pl::ParticleSystem* particle = KXUtils::playParticle("particles/iconfly.plist", sceneLayout,
                                                         topZ() + 1, true, false, start, 1, angle);
    if (!particle) {
        // Without a particle there is no arrival to wait for, so the hinted difference is found at
        // once.
        if (findsOnArrival) {
            onAddTime(areaNamed(hintTarget));
        }
        return;
    }
    // Copied, so that a later hint that changes hintTarget does not redirect a particle already in
    // flight.
    int target = hintTarget;
    particle->runAction(
        pl::Sequence::create(pl::MoveTo::create(1.0f, goal),
                             pl::CallFunc::create([this, particle, findsOnArrival, target] {
                                 particle->stopSystem();
                                 if (findsOnArrival) {
                                     onAddTime(areaNamed(target));
                                 }
                             })));
}

// --- The end

void P004::gameOver(bool timeUp) {
    // The clock and the last find can both lead here; the first to arrive settles the round.
    if (gameEnded) {
        return;
    }
    gameEnded = true;
    // Keeps onSnapshotClosed from restarting the clock of a finished round.
    clockRunning = false;
    setEnabled(false, true);
    hintButton->setEnabled(false, true);
    pictureTouchLayer->setEnabled(false, true);
    unschedule(CLOCK_TICK);

    KXSprite* picture = KXSprite::create("game/03_minigame/p004/timeup.png", true);
    if (picture) {
        // At scale 0 the picture cannot be seen; showTimeUp makes it grow, and on a win it stays
        // at 0.
        picture->setScale(0);
        pl::Vec2 screenCentre =
            visibleOrigin + pl::Vec2(visibleSize.width, visibleSize.height) * 0.5f;
        picture->setPosition(sceneLayout->convertToNodeSpace(screenCentre));
        sceneLayout->addChild(picture, topZ() + 1);
    }
    float dialogDelay = 1.5f;
    if (timeUp) {
        // Running out of time without a single find still earns one star.
        if (starProgressBar->getLitCount() == 0) {
            starProgressBar->lightStar(true, true);
        }
        showTimeUp(picture);
        // The picture takes 0.5 + 1.5 + 0.5 seconds to grow, stand and fade, so the dialog opens
        // as it disappears.
        dialogDelay = 2.5f;
    }
    // The stars are counted when the dialog shows: the fifth find lights its star after this.
    HVUtils::delayExecuteWithNode(this, dialogDelay,
                                  [this] { showStarDialog(starProgressBar->getLitCount(), 0); });
}

void P004::showTimeUp(KXSprite* picture) {
    if (!picture) {
        return;
    }
    picture->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::ScaleTo::create(0.5f, 1.0f), pl::RotateBy::create(0.5f, 1080)),
        pl::CallFunc::create([] { playSound("Common:025"); }), pl::DelayTime::create(1.5f),
        pl::FadeOut::create(0.5f), pl::RemoveSelf::create()));
}

// --- Lookups

KXLayer* P004::areaNamed(int number) const {
    return sceneLayout->getSubLayer(numbered("touch", number).c_str());
}

pl::Node* P004::circleNamed(int number) const {
    return sceneLayout->getSubSprite(numbered("circle", number).c_str());
}

pl::Vec2 P004::inLayout(pl::Node* node) const {
    // Goes by way of world coordinates because the node may hang under another parent than the
    // layout; the node must have a parent.
    return sceneLayout->convertToNodeSpace(
        node->getParent()->convertToWorldSpace(node->getPosition()));
}

int P004::topZ() const {
    // Starts at 0, so children with negative orders do not pull it below that. It is worked out on
    // each call: with a top of 5 a new node goes to 6, and the next one to 7.
    int top = 0;
    for (pl::Node* child : sceneLayout->getChildren()) {
        top = std::max(top, child->getLocalZOrder());
    }
    return top;
}
