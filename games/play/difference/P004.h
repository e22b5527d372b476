#pragma once

#include "core/flow/PBase.h"
#include "platform/base/RefPtr.h"

#include <string>
#include <vector>

class KXSprite;
class StarProgressBar;
namespace pl {
class Node;
class ProgressTimer;
class Touch;
} // namespace pl

// Spot the difference: two pictures side by side, five differences to find against a
// 60-second clock. A find adds ten seconds, a tap on no difference takes five, up to three
// hints each find one for the child, and one to three stars reward the result. Five levels,
// one layout each; the level to play is kept in the store ("differentNum") and moves on by one
// each time the scene is left.
//
// A level's layout holds 2K touch areas "touch1" .. "touch2K" in "touchlayer", area n on the
// left picture pairing with area n + K on the right, the pieces "001" .. of the same numbers,
// and the circles "circle1" .. that mark a find; five pairs chosen at random are this game's
// differences and every other pair is made alike on both sides. Engine thread only.
class P004 : public PBase {
public:
    static constexpr const char* LEVEL_KEY = "differentNum";
    static constexpr int LEVEL_COUNT = 5;
    static constexpr int DIFFERENCE_COUNT = 5;
    static constexpr int HINT_COUNT = 3;
    // The clock hand turns a full circle in the game's 60 seconds.
    static constexpr float DEGREES_PER_SECOND = 6;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();
    // The stored level; a value outside 1 to LEVEL_COUNT counts as 1.
    static int getStoredLevel();
    // "game/json/p004_different" + the level as three digits + ".json".
    static std::string levelLayoutFile(int level);

    GameNumber getGameNumber() const override { return GameNumber(4); }
    GameNumber getStarGameNumber() const override { return GameNumber(4); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Stores the next level (after the fifth, the first) whichever way the scene is left.
    void onExit() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- Play (public for the hooks that call them)

    void onClickPic(pl::Node* node, KXTouchEvent* event);
    void onClickHint(pl::Node* node, KXTouchEvent* event);

    // --- What the child sees, for tests

    int getLevel() const { return level; }
    // K: the pairs of the level.
    int getPairCount() const { return pairCount; }
    // The touch areas of the five differences, both sides (tag n = "touch" + n, user tag 1 once
    // found).
    const std::vector<pl::RefPtr<KXLayer>>& getDifferenceAreas() const { return differenceAreas; }
    int getFoundCount() const { return foundCount; }
    int getHintsUsed() const { return hintsUsed; }
    int getHintTarget() const { return hintTarget; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    pl::ProgressTimer* getTimeBar() const { return timeBar; }
    pl::Node* getClockHand() const { return clockHand; }
    bool isGameOver() const { return gameEnded; }

protected:
    P004() = default;

private:
    // Whether the layout holds every node the game uses, with at least five pairs.
    bool checkLevel() const;
    void initTouchlayer();
    void initClockFace();
    void initDifferenceAreas();
    void initMarks();
    void initPictureTouchLayer();
    void initHintButton();
    void initWrongMark();
    void initProgress();
    void makePairAlike(int pair);
    void startGame();
    void startClock(float delay);
    void time(float dt);
    void onTimeData(bool found);
    void onCollisonPic(bool fromTouch, pl::Touch* touch);
    // A find: the area and its partner found, with time back and the star count.
    void onAddTime(KXLayer* area);
    // A miss at the touch: time lost.
    void onDecreaseTime(pl::Touch* touch);
    void onAddStar();
    // Tag of a left area of an unfound difference, at random; 0 when none is left.
    int hintRandIndex() const;
    void flyHintParticle(pl::Node* circle, bool findsOnArrival);
    void gameOver(bool timeUp);
    void showTimeUp(KXSprite* picture);

    KXLayer* areaNamed(int number) const;
    pl::Node* circleNamed(int number) const;
    pl::Vec2 inLayout(pl::Node* node) const;
    int topZ() const;
    // After `delay`, shows the mark at the world point `at`, moves it up 30 while fading to 100
    // over 0.5 s, and hides it.
    static void floatMark(pl::Node* mark, const pl::Vec2& at, float delay);

    int level = 1;
    int pairCount = 0;
    bool levelPlayable = false;
    // From the start of the tick until the end: a snapshot closing starts the tick again only
    // then.
    bool clockRunning = false;
    // Set once by `gameOver`: nothing that arrives later (a hint's find, a tick) changes the
    // game.
    bool gameEnded = false;

    StarProgressBar* starProgressBar = nullptr;
    std::vector<pl::RefPtr<KXLayer>> differenceAreas;
    KXLayer* pictureTouchLayer = nullptr;
    KXSprite* hintButton = nullptr;
    KXSprite* wrongMark = nullptr;
    pl::Node* clockHand = nullptr;
    int foundCount = 0;
    int hintsUsed = 0;
    int hintTarget = 0;
    pl::ProgressTimer* timeBar = nullptr;
};
