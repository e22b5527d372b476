#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"
#include "games/play/balloons/P008GeometricRecognizer.h"
#include "platform/base/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class KXSprite;
class OVModalDialog;
class P008ReadParseJsonFile;
class P008TouchLayer;
class PetNpc;
class StarProgressBar;
namespace pl {
class Label;
class Node;
} // namespace pl

// The pet-balloon game, scene 8: pets float across the sky carried by one to three balloons,
// each bearing a symbol. The child draws a symbol on the stroke layer and every balloon bearing
// it pops; a pet whose last balloon pops falls, walks off and counts one point. A good balloon
// brings every pet down at once, a bad one makes every pet in the air fly twice as fast. The game
// lasts GAME_SECONDS; stars light at 1, 3 and 7 points, and time up gives at least one.
//
// The scene owns every pet it makes, flying or falling, until the pet's flight or walk-off ends
// or the scene goes. Engine thread only.
class P008 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p008_pet.json";
    static constexpr const char* FINGER_PATH_FILE = "game/03_minigame/p008/008tips.plist";
    static constexpr const char* TIME_UP_PICTURE = "game/03_minigame/p004/timeup.png";
    static constexpr const char* SYMBOL_PICTURE_FORMAT = "game/03_minigame/p008/qiqiu/%03d.png";
    static constexpr int GAME_SECONDS = 60;
    static constexpr float SPAWN_INTERVAL = 5;
    static constexpr float FLIGHT_SECONDS = 25;
    static constexpr int FLIGHT_ACTION_TAG = 100;
    static constexpr float FAST_FLIGHT_SPEED = 2.0f;
    static constexpr int SYMBOL_COUNT = 14;
    // Seconds the how-to-play panel stays before the game starts by itself.
    static constexpr float TIP_SECONDS = 3.5f;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    ~P008() override;

    GameNumber getGameNumber() const override { return GameNumber(8); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // Reads the shape templates; false when there is none. `loadData` is the same.
    bool readGraphicsDataFile();
    bool loadData() { return readGraphicsDataFile(); }
    // The recording tool: writes the points as the next template file and shows the next
    // symbol to record.
    void saveGraphicsDataFile(const FingerRecognizer::Path2D& points);

    void showDialogTip();
    void startGame();
    void loadPetNpc(float elapsed);
    void petNpcAction(PetNpc* pet, int spawnIndex);
    // Pops every balloon that bears the stroke layer's text.
    void check(const std::string& text);
    // The one-second tick of the game clock.
    void update(float elapsed) override;
    void endGame();
    // Keeps what follows the last "/"; a text without one stays whole.
    static void split(std::string& text);

    // The pet names in turn: the next pet takes the last one.
    static std::vector<std::string>& petNames();

    // --- What the game shows
    const KXRefList<PetNpc>& getLivePets() const { return livePets; }
    const KXRefList<PetNpc>& getAllPets() const { return pets; }
    const std::vector<int>& getSymbols() const { return symbols; }
    const std::vector<pl::Vec2>& getSpawnPositions() const { return spawnPositions; }
    P008TouchLayer* getTouchLayer() const { return touchLayer; }
    OVModalDialog* getTipDialog() const { return tipDialog; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    int getScore() const { return score; }
    int getSecondsLeft() const { return secondsLeft; }
    bool isGameRunning() const { return gameRunning; }
    const FingerRecognizer::Path2D& getRecordedPoints() const { return recordedPoints; }

protected:
    P008();

private:
    void initTipDialog();
    void initSpawnPositions();
    void closeTipAndStart();
    void runFingerTip();
    void scheduleGame(float firstSpawnDelay);
    void unscheduleGame();
    // Blasts every balloon of every pet in the air and brings them all down.
    void popEverything(int blastTag);
    // The pet falls and scores.
    void bringDown(PetNpc* pet);
    void swingRemainingBallons(PetNpc* pet, float delay);
    void addScore();
    // The pet leaves every list; it is destroyed after this frame.
    void letPetGo(PetNpc* pet);
    void showTimeUp();
    void setLabel(const char* name, const std::string& text);

    P008ReadParseJsonFile* templateStore = nullptr;
    bool writerMade = false;
    pl::RefPtr<P008TouchLayer> touchLayer;
    FingerRecognizer::Path2D recordedPoints;
    OVModalDialog* tipDialog = nullptr;
    bool dialogOpen = true;
    // The pets in the air, in spawn order.
    KXRefList<PetNpc> livePets;
    // Every pet made that has not ended its flight or walk-off.
    KXRefList<PetNpc> pets;
    std::vector<pl::Vec2> spawnPositions;
    int symbolCursor = 0;
    std::vector<int> symbols;
    pl::Node* timeNode = nullptr;
    int secondsLeft = GAME_SECONDS;
    pl::Node* scoreNode = nullptr;
    StarProgressBar* starProgressBar = nullptr;
    KXSprite* standardSymbols = nullptr;
    int standardSymbolsIndex = 6;
    int score = 0;
    std::int64_t lastSpawnTime = 0;
    int ticksSinceSpawn = 0;
    bool gameRunning = false;
};
