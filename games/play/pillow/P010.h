#pragma once

#include "core/flow/PBase.h"
#include "platform/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class KXScrollLayer;
class KXSprite;
class KXTouchEvent;
class NPC;
class StarProgressBar;

namespace pl {
class Label;
class Node;
class NodeGrid;
} // namespace pl

// The pillow fight, game 10. After the opening dialogue the child picks one of eight pillows
// from a sliding list (two cost 3 stars until bought); the pillow flies into the child's corner
// and a first guided throw at spot 3 starts 60 seconds on the clock. Pets and guests come up at
// four spots in turn; the child swipes the pillow up towards a spot to hit whoever waits there,
// while pets jump at the child and guests throw their pillows, and the screen shakes. Three,
// ten and fifteen hits light the stars; at time up the star dialog ends the game.
//
// The game's timers (the end, the last ten seconds' tick, the opponents' cycle) are schedules of
// one clock node of the scene, so a snapshot freezes the remaining time and the fight goes on to
// its end when the snapshot closes. Engine thread only.
class P010 : public PBase {
public:
    using DialogCallback = std::function<void(const std::string& key, const std::string& answer)>;

    // Seconds.
    static constexpr float GAME_SECONDS = 60;
    static constexpr float TICK_FROM_SECONDS = 50;
    static constexpr float NPC_CYCLE_SECONDS = 3.8f;
    // After a snapshot, the cycle waits this long when some opponent is waiting.
    static constexpr float NPC_RESTART_SECONDS = 3;
    static constexpr float REFRESH_PILLOW_SECONDS = 0.5f;
    static constexpr int PILLOW_COUNT = 8;
    static constexpr int PILLOW_PRICE = 3;
    // A pillow sprite's user tag: its badge.
    static constexpr int BADGE_NONE = 0;
    static constexpr int BADGE_STARS = 3;
    static constexpr const char* LAYOUT_FILE = "game/json/p010_pillow.json";
    static constexpr const char* BADGE_NODE = "state_node";
    static constexpr const char* BADGE_FONT = "fonts/Estrangelo Edessa.ttf";
    // The system font the badge falls back to without its TrueType font.
    static constexpr const char* BADGE_FALLBACK_FONT = "Arial";

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    // The characters of the spots, in order, and the guests' pillows (by pillow number).
    static const std::vector<std::string> petNames;
    static const std::vector<std::string> guestNames;
    static const std::map<std::string, std::string> skinAndPillowNameMap;

    GameNumber getGameNumber() const override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- The fight

    // Gives the next opponent (the tutorial one during the tutorial) a new character.
    void updateNpc(float unused);
    void startGame();
    // The child is hit: the screen shakes and the pillow rests for a while.
    void fullScreenShakyAction();
    void changeScore();
    void endGame();
    void setPlayerPillowName(const std::string& file);
    // The chosen pillow flies into the child's corner and the tutorial opponent comes up.
    void showArrowTip();

    // --- The pillow picker

    void loadSelectLayer();
    void loadPillowScrollView();
    void loadLeftButton();
    void loadRightButton();
    // The star-price badges of the pillows not bought yet; scheduled every 0.5 s.
    void refreshPillow(float unused);
    // The star-price dialog; its "sure" button, when it has one, calls back (key, "YES").
    void showDialog(const char* layout, const std::string& key, const DialogCallback& callback);
    void closeSelectLayer();
    void loadSelectedPillow();

    // --- What the child sees, for tests

    const std::vector<pl::RefPtr<NPC>>& getOpponents() const { return opponents; }
    NPC* getTutorialOpponent() const { return tutorialOpponent; }
    NPC* getOpponentAtSpot(int spot) const;
    int getHits() const { return hits; }
    bool isTutorial() const { return tutorial; }
    bool isGameRunning() const { return gameRunning; }
    bool isPillowEnabled() const { return pillowEnabled; }
    pl::NodeGrid* getFullScreenGrid() const { return fullScreenGrid; }
    pl::NodeGrid* getHitGrid() const { return hitGrid; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    KXSprite* getPlayerPillow() const { return playerPillow; }
    const std::string& getPlayerPillowName() const { return playerPillowName; }
    std::int64_t getLastNpcUpdateTime() const { return lastNpcUpdateTime; }

protected:
    P010() = default;
    ~P010() override;

private:
    // Every layout node the fight needs; false (and a log line naming it) when one is missing.
    bool findLayoutNodes();
    void loadUI();
    void loadOpponents();
    void onDialogueEnded();
    void playListHint();

    // Throwing
    void bindPlayerPillow();
    bool onPillowTouchAble(KXTouchEvent* event);
    void onPillowTouchEnded(KXTouchEvent* event);
    int swipeTarget(const pl::Vec2& end) const;
    void throwPlayerPillow(int target);
    void hitCheck(NPC* opponent, bool aimed);
    void returnPlayerPillow();
    void enablePlayerPillow();
    void shakeInHitGrid();
    void endHitGrid();
    void shakeLayout();
    void endLayoutShake();
    void startNpcCycle(float delay);
    void tickLastSeconds(float unused);
    void showTimeUp();

    // The picker
    void setUpPillowPicture(KXSprite* pillow, int number);
    void onPillowPicked(KXSprite* pillow);
    void buyPillow(const std::string& key);
    void showBadge(KXSprite* pillow);
    void dropBadge(KXSprite* pillow);
    static pl::Label* createBadgeLabel();
    void turnListPage(int step);

    KXLayer* selectLayer = nullptr;
    KXScrollLayer* pillowScrollView = nullptr;
    KXSprite* chosenItem = nullptr;
    KXSprite* leftButton = nullptr;
    KXSprite* rightButton = nullptr;
    KXSprite* playerPillow = nullptr;
    float listHintOffset = 0;
    std::string playerPillowName;
    // In the order of the cycle: the last one gets the next character.
    std::vector<pl::RefPtr<NPC>> opponents;
    pl::Node* clockHand = nullptr;
    // In the layout's space.
    pl::Vec2 touchStartPoint;
    std::int32_t hits = 0;
    pl::Label* scoreLabel = nullptr;
    StarProgressBar* starProgressBar = nullptr;
    KXSprite* hitFlash = nullptr;
    bool pillowEnabled = true;
    bool tutorial = true;
    NPC* tutorialOpponent = nullptr;
    // Children of the scene while they shake, none otherwise.
    pl::NodeGrid* fullScreenGrid = nullptr;
    pl::NodeGrid* hitGrid = nullptr;
    // KXUtils::millisecond of the last character change.
    std::int64_t lastNpcUpdateTime = 0;
    double restartDelay = 0;
    bool gameRunning = false;

    pl::Node* gameClock = nullptr;
    pl::Node* scorePanel = nullptr;
    pl::Node* clockNode = nullptr;
    pl::Node* arrowNewbie = nullptr;
    bool layoutComplete = false;
    bool starBarShown = false;
    bool progressBarShown = false;
};
