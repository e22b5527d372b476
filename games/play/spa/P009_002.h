#pragma once

#include "games/play/spa/SpaScene.h"

#include <cstdint>
#include <vector>

class KXLayer;
class KXSkeletonAnimation;
class KXSprite;
class ScrollDoubleLayer;
class StarProgressBar;
struct KXTouchEvent;

namespace pl {
class ParticleSystem;
} // namespace pl

// The foot spa's second step, game 21, whose stars go to the spa's room (game 9): the wet foot
// comes up and a towel slides in; rubbing the towel over the left and then the right part of
// the foot dries it drop by drop (the second star); then a side menu offers anklets and
// toenail polish, and more than two choices of each light the third star. The next button ends
// the activity with the star dialog. Engine thread only.
class P009_002 : public SpaScene {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p009_spa002.json";
    static constexpr int FULL_WETNESS = 255;
    // Each drag step over a wet part takes this much of its wetness; at DRY_WETNESS or less
    // the part is dry.
    static constexpr int WETNESS_STEP = 3;
    static constexpr int DRY_WETNESS = 19;
    // Drops 1 to 18 are on the left part, the rest on the right.
    static constexpr int LEFT_DROPS = 18;
    static constexpr std::int64_t IDLE_REACTION_MS = 11000;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    GameNumber getStarGameNumber() const override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void initScene() override;
    bool initStep() override;
    void enterStep() override;
    void initLeg();
    void initTowelTouch();
    bool towelTouchAble(pl::Node* node, KXTouchEvent* event);
    bool towelWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void towelTouchEnded(pl::Node* node, KXTouchEvent* event);
    void showTowelTip(float unused);
    void cancelTowelTip();
    void showNailUI();
    void dealNailItemClicked(KXSprite* item);
    void addDeco(KXSprite* item);
    // Polish `number` on every toenail; 0 leaves them bare.
    void changeToeNail(int number);

    // --- What the child sees, for tests
    int getLeftWetness() const { return leftWetness; }
    int getRightWetness() const { return rightWetness; }
    ScrollDoubleLayer* getNailScroll() const { return nailScroll; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    int getNailCount() const { return nailCount; }
    int getAnkletCount() const { return ankletCount; }

protected:
    P009_002();

private:
    // One drag step over a wet part: less wetness, the part's drops fade with it.
    void dryPart(KXLayer* part, int& wetness, std::size_t firstDrop, std::size_t endDrop);
    void finishDrying(KXSprite* towel, KXTouchEvent* event);
    pl::ParticleSystem* towelParticle() const;
    void playParticleAtBone(const char* particle, const char* bone);
    static bool isFrameSelected(KXSprite* item);

    // Dry when disabled.
    KXLayer* leftCenter = nullptr;
    KXLayer* rightCenter = nullptr;
    int leftWetness = FULL_WETNESS;
    int rightWetness = FULL_WETNESS;
    ScrollDoubleLayer* nailScroll = nullptr;
    StarProgressBar* starProgressBar = nullptr;
    int nailCount = 0;
    int ankletCount = 0;
    bool ankletVoicePending = true;
    bool menuShown = false;
};
