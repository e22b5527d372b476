#pragma once

#include "core/flow/PBase.h"
#include "platform/base/RefPtr.h"

#include <vector>

class CornSprite;
class KXSprite;
class OVModalDialog;
class StarProgressBar;
namespace pl {
class EventListenerTouchOneByOne;
class MotionStreak;
class ProgressTimer;
class Touch;
} // namespace pl

// Popcorn, third step: kernels are thrown up from the bottom, one from each side every 1.5 s,
// and the child slices them with a finger that leaves a light streak. A sliced kernel splits in
// two and fills the bar by 10; one kernel in five is a bomb that explodes when touched and takes
// 20 off. Past 99 the step lights the second star and moves on to the cup. A how-to dialog opens
// the step. Engine thread only.
class P007Popcorn003 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p007_popcorn003.json";
    static constexpr int PROGRESS_PER_KERNEL = 10;
    static constexpr int PROGRESS_PER_BOMB = 20;
    // The seconds of a throw cycle, and when in it the right-hand kernel goes up.
    static constexpr float CYCLE_SECONDS = 1.5f;
    static constexpr float RIGHT_THROW_AT = 0.8f;
    // A kernel below this height is out of the game.
    static constexpr float GONE_BELOW = -50;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumber(19); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    void vmBackClicked() override;
    // The throw schedule.
    void update(float dt) override;

    bool touchBegan(pl::Touch* touch, pl::Event* event) override;
    // Slices every kernel under the finger.
    void touchMoved(pl::Touch* touch, pl::Event* event) override;
    void touchEnded(pl::Touch* touch, pl::Event* event) override;
    void touchCancelled(pl::Touch* touch, pl::Event* event) override;

    // --- What the child sees, for tests

    const std::vector<pl::RefPtr<CornSprite>>& getCorns() const { return corns; }
    int getProgress() const { return progress; }
    pl::ProgressTimer* getProgressTimer() const { return progressTimer; }
    pl::MotionStreak* getMotionStreak() const { return motionStreak; }
    OVModalDialog* getHintDialog() const { return hintDialog; }
    bool isHintOpen() const { return hintOpen; }
    bool isPlaying() const { return playing; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }

protected:
    P007Popcorn003() = default;

private:
    bool initAllTool();
    bool initDialogTip();
    void initDialogTouchEvent();
    void initMotionStreak();
    bool initProgress();
    void showDialogTip();
    void closeDialogTip();
    void startGame();
    void initSceneTouch();
    void throwCornLeft();
    void throwCornRight();
    // A kernel from x0 thrown over the screen's middle to the mirrored place below the bottom.
    void throwCorn(float startX);
    void checkRemove();
    void explodeBomb(CornSprite* bomb);
    void sliceKernel(CornSprite* kernel);
    void decomposeCorn(CornSprite* kernel);
    void showProgress();
    void endGame();

    std::vector<pl::RefPtr<CornSprite>> corns;
    float cycleTime = 0;
    OVModalDialog* hintDialog = nullptr;
    bool hintOpen = true;
    pl::MotionStreak* motionStreak = nullptr;
    pl::ProgressTimer* progressTimer = nullptr;
    int progress = 0;
    StarProgressBar* starProgressBar = nullptr;

    KXSprite* closeButton = nullptr;
    KXLayer* progressLayer = nullptr;
    pl::EventListenerTouchOneByOne* touchListener = nullptr;
    bool playing = false;
    bool ended = false;
};
