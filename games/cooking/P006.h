#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"

class KXSkeletonAnimation;
class KXSprite;
class KXTouchEvent;
class StarProgressBar;

namespace pl {
class FiniteTimeAction;
}

// The first cookie step (number 6), from the main map: after the opening dialogue the bowl,
// the flour, the milk and an egg slide in; the child drags each onto the bowl, where it pours
// with its own animation. With all three in, the first star lights, the scene flashes white
// and a blender with a switch takes the bowl's place; a tap on the switch runs it and leads on
// to the shaping step (15). Engine thread only.
class P006 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p006_cookie.json";
    enum : int { TAG_TIP_REPEAT = 6001 };
    // Item user tags.
    enum : int { FLOUR = 1, MILK = 2, EGG = 3 };

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void beginAnimition();
    // A random item left bounces and the finger drags it once to the bowl.
    void cookieTip();
    void stopCookieTip();
    bool onCookieTouchBegin(pl::Node* node, KXTouchEvent* event);
    bool onCookieTouchMoving(pl::Node* node, KXTouchEvent* event);
    void onCookieTouchEnd(pl::Node* node, KXTouchEvent* event);
    void cookieInbownAnimation(pl::Node* item);
    void finishAnimation(pl::Node* item);
    // With every item poured: the star, the white flash and the blender.
    void changeMixStep();
    void blenderEvent();
    void onClickOff(pl::Node* node, KXTouchEvent* event);

    StarProgressBar* getStarProgress() const { return starProgress; }
    int getPourCount() const { return pourCount; }
    // The items still to pour (the bowl too while it comes in).
    const KXRefList<pl::Node>& getItems() const { return items; }
    KXSprite* getBlenderSwitch() const { return blenderSwitch; }

protected:
    P006() = default;

private:
    void initCookie();
    void enableItems(bool on);
    void repeatTips(float interval);
    pl::Node* shadowOf(pl::Node* item) const;
    // The bowl sprite's world place in the item's parent's space.
    pl::Vec2 bowlPointFor(pl::Node* item) const;
    // Raises the contents sprite over those poured before it; counts the pour.
    void raiseContents(KXSprite* contents);
    void contentsAreIn();
    void flourAnimation();
    void milkAnimation();
    void eggAnimation();
    // The item's way out of the screen, then its removal and the next step.
    pl::FiniteTimeAction* leaveAndFinish(pl::Node* item, const char* shadow);
    float duration(KXSkeletonAnimation* skeleton, const char* animation) const;

    // Layout nodes; the list holds one more reference on each item left.
    StarProgressBar* starProgress = nullptr;
    KXLayer* bowlLayer = nullptr;
    KXLayer* flourLayer = nullptr;
    KXLayer* eggLayer = nullptr;
    KXSkeletonAnimation* milkSkeleton = nullptr;
    KXSkeletonAnimation* egg = nullptr;
    KXSkeletonAnimation* blender = nullptr;
    KXSprite* blenderSwitch = nullptr;
    KXRefList<pl::Node> items;
    int pourCount = 0;
    bool built = false;
};
