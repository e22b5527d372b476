#pragma once

#include "core/flow/PBase.h"

class KXSkeletonAnimation;
class KXSprite;
class StarProgressBar;
namespace pl {
class TrackEntry;
}

// Popcorn, second step: the machine and its pull handle slide in from the right; the child
// drags the handle into the machine's socket, the lid opens, the handle pulls, the lid closes,
// and the switch starts the machine, after which the step moves on to the slicing. No star here:
// the bar shows the peeling's one. Engine thread only.
class P007Popcorn002 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p007_popcorn002.json";
    // Action tag of the repeated switch voice on the scene.
    static constexpr int TAG_SWITCH_VOICE = 61231;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumber(18); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- What the child sees, for tests

    KXSkeletonAnimation* getMachine() const { return machine; }
    KXSkeletonAnimation* getPull() const { return pull; }
    KXSprite* getSwitch() const { return switchButton; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }

protected:
    P007Popcorn002() = default;

private:
    bool initMachineAndPull();
    void showMachineAndPull();
    void showFingerTip();
    bool onPullTouchAble(KXTouchEvent* event);
    bool onPullWillMoveTo(KXTouchEvent* event);
    void onPullTouchEnded();
    void pullIntoMachine();
    void showSwitchPrompt();
    void onSwitchPressed();
    void openCornMachine();
    void closeCornMachine();
    // The machine's work animation; its track time at the start.
    float workCornMachine();
    void endGame();

    KXSkeletonAnimation* machine = nullptr;
    KXSkeletonAnimation* pull = nullptr;
    KXLayer* machineRect = nullptr;
    bool pullInside = false;
    StarProgressBar* starProgressBar = nullptr;
    // Owned by the handle's animation state; compared with its current entry before use.
    pl::TrackEntry* pullTrack = nullptr;
    KXSkeletonAnimation* pullInSocket = nullptr;
    KXSprite* switchButton = nullptr;
};
