#pragma once

#include "core/flow/PBase.h"
#include "core/helpers/HVUtils.h"

#include <cstdint>
#include <vector>

class KXSkeletonAnimation;
class KXSprite;

// What both steps of the foot spa are: a scene around the foot ("leg" of its layout) with the
// water drops on its bones, which reacts to taps and, after a while without one, by itself.
// Leaving the scene writes the foot's atlas page, which both steps and later visits share, back
// as loaded. Engine thread only.
class SpaScene : public PBase {
public:
    // The layout (`initScene`), then the step's own set-up (`initStep`).
    bool init() override;
    // Without a foot only the home button comes; else the step's entry (`enterStep`).
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The foot's next reaction, only while it stands idle.
    void playLegAnimation();
    void repeatPlayLegAnimation(float unused);

    // --- What the child sees, for tests
    KXSkeletonAnimation* getLeg() const { return leg; }
    const std::vector<KXSprite*>& getDrops() const { return drops; }

protected:
    // `reactionTurn` is the step's own and goes round for the whole process; after
    // `idleReactionMs` milliseconds without a reaction the foot plays one by itself;
    // `reactionSound` (or null) follows each reaction after 0.3 s.
    SpaScene(int& reactionTurn, std::int64_t idleReactionMs, const char* reactionSound);

    virtual void initScene() = 0;
    // False fails the scene's init.
    virtual bool initStep() = 0;
    virtual void enterStep() = 0;

    // The layout's foot, tappable and parked off screen on that side, with its drops at that
    // opacity; false (and no foot) with a log line when the layout has none.
    bool initFoot(_eDirection from, int dropOpacity);
    // From now on, a check every 2 s for a reaction by itself.
    void startIdleReactions();

    KXSkeletonAnimation* leg = nullptr;
    // Children of the leg; not retained here.
    std::vector<KXSprite*> drops;

private:
    // The step's reactions in turn.
    int& turn;
    std::int64_t idleReactionMs;
    const char* reactionSound;
    // KXUtils::millisecond of the foot's last reaction.
    std::int64_t lastLegAnimation = 0;
};
