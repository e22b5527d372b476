#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"

class KXSkeletonAnimation;
class KXSprite;
class KXTouchEvent;
class ScrollLayer;
class StarProgressBar;

namespace pl {
class ProgressTimer;
}

// The second cookie step (number 15): a cooker and a pan slide in and butter melts on it; a
// tap on the cooker's switch oils the pan and brings in a menu of moulds, which the child puts
// on the six outlines of the pan (drag or tap). The next button brings the dough bowl, poured
// over each mould; after the sixth the cookies bake for 5 s, the second star lights and the
// cookies go on to decorating (16) in `P006_003::s_VecCookie`. Engine thread only.
class P006_002 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p006_cookie002.json";
    static constexpr const char* MENU_CATEGORY = "p006_muju";
    static constexpr int OUTLINES = 6;
    enum : int { TAG_BLINK = 6200, TAG_BOWL_HOVER = 32139 };
    // Outline user tags.
    enum : int { EMPTY = 0, MOULDED = 1, POURED = 2 };

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    ~P006_002() override;
    GameNumber getGameNumber() const override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void beginAnimition();
    void onClickSwitch(pl::Node* node, KXTouchEvent* event);
    void playCookieTip(float delay);
    void stopCookieTip();
    bool onCookieTouchBegin(pl::Node* node, KXTouchEvent* event);
    void onCookieClickEnd(KXSprite* item, KXTouchEvent* event);
    void onCookieDragEnd(KXSprite* item, KXTouchEvent* event);
    void initbowl();
    bool onBowlTouchBegin(pl::Node* node, KXTouchEvent* event);
    bool onBowlTouchMoving(pl::Node* node, KXTouchEvent* event);
    void onBowlTouchEnd(pl::Node* node, KXTouchEvent* event);
    void mujuChangeAnimation(KXSprite* outline, float duration);
    void onFinishMujuAnimation();

    // The outlines in the pan's child order; an outline's tag names its pour point.
    const KXRefList<KXSprite>& getOutlines() const { return outlines; }
    int getFillCount() const { return fillCount; }
    ScrollLayer* getMouldScroll() const { return mouldScroll; }
    StarProgressBar* getStarProgress() const { return starProgress; }
    KXSkeletonAnimation* getBowl() const { return bowl; }
    pl::ProgressTimer* getBakeBar() const { return bakeBar; }

protected:
    P006_002();

private:
    void initCookie();
    void initScroll();
    // The tag of "xuxian_k" is k - 1; -1 for any other name.
    static int outlineTag(const std::string& name);
    void placeMould(KXSprite* outline, KXSprite* item);
    void showNextWhenFilled();
    KXSprite* randCircle(KXSprite* outline);
    void pourInto(KXSprite* outline);
    void hoverBowl();

    StarProgressBar* starProgress = nullptr;
    KXSprite* pan = nullptr;
    KXSprite* cooker = nullptr;
    KXSprite* cookerSwitch = nullptr;
    KXSprite* cookerShadow = nullptr;
    KXSkeletonAnimation* bowl = nullptr;
    KXLayer* bakeBarLayer = nullptr;
    ScrollLayer* mouldScroll = nullptr;
    KXRefList<KXSprite> outlines;
    int fillCount = 0;
    pl::ProgressTimer* bakeBar = nullptr;
    bool built = false;
};
