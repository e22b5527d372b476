#pragma once

#include "core/flow/PBase.h"
#include "platform/base/RefPtr.h"

#include <vector>

class KXSkeletonAnimation;
class KXSprite;
class StarProgressBar;
namespace pl {
class EventListenerTouchOneByOne;
class Touch;
} // namespace pl

// Popcorn, first step: a corn cob with five husk zones ("001" to "005", in peel order). A
// bouncing arrow points at the zone to peel next; a stroke that begins inside that zone peels it
// on its first move, one zone a stroke. After the fifth the step lights one star and moves on to
// the popcorn machine. Engine thread only.
class P007 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p007_popcorn.json";
    static constexpr int ZONE_COUNT = 5;
    // Action tag of the delayed peel sound on the cob: a new peel replaces a pending one.
    static constexpr int TAG_PEEL_SOUND = 500;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    ~P007() override;

    GameNumber getGameNumber() const override { return GameNumber(7); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // The scene's own finger, from the listener `initTouchEvent` adds.
    bool touchBegan(pl::Touch* touch, pl::Event* event) override;
    void touchMoved(pl::Touch* touch, pl::Event* event) override;
    void touchEnded(pl::Touch* touch, pl::Event* event) override;
    void touchCancelled(pl::Touch* touch, pl::Event* event) override;

    // An available test that no step calls: whether the pixel at (x, y) of the sprite's picture
    // (y from the bottom) is not fully transparent; false outside the sprite or for a picture
    // that does not load.
    static bool isPixelAlphaZero(KXSprite* sprite, int x, int y);

    // --- What the child sees, for tests

    KXSkeletonAnimation* getCorn() const { return cornSkeleton; }
    // Null once every zone is peeled.
    KXSprite* getArrow() const { return arrow; }
    int getZoneIndex() const { return zoneIndex; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }

protected:
    P007() = default;

private:
    void initObjects();
    void initCorn();
    void initArrow();
    void initTouchEvent();
    void startPeeling();
    void changeArrow();
    void endGame();

    KXSkeletonAnimation* cornSkeleton = nullptr;
    KXSprite* arrow = nullptr;
    std::vector<pl::RefPtr<KXLayer>> zones;
    int zoneIndex = 0;
    // The finger down began inside the zone to peel.
    bool touchCounts = false;
    // World point where the last finger came down.
    pl::Vec2 touchPoint;
    StarProgressBar* starProgressBar = nullptr;
    pl::EventListenerTouchOneByOne* touchListener = nullptr;
};
