#pragma once

#include "games/play/spa/SpaScene.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;
class b2World;
class KXSkeletonAnimation;
class KXSprite;
struct KXTouchEvent;

namespace pl {
class Node;
} // namespace pl

// The foot spa, game 9: after the opening dialogue the bath slides in, a bare foot comes down
// and three plates of flowers come in. The child empties each plate's flowers into the water,
// pours oil from a bottle into the bowl and water over the foot with a ladle; the foot gets wet
// and the drying step (game 21) follows. No star is earned here.
//
// The bath also carries a water simulation (floating bodies stirred by a finger on the water)
// that no step of the scene starts: `initBox2d`, `initWaterForce` and `createFlowerBody` make
// it, and the per-frame update steps it once a world exists. Engine thread only.
class P009 : public SpaScene {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p009_spa.json";
    static constexpr int PLATE_COUNT = 3;
    // Design units: how close a drop must come to count as poured.
    static constexpr float FLOWER_POUR_DISTANCE = 150;
    static constexpr float OIL_POUR_DISTANCE = 130;
    static constexpr float LADLE_POUR_ACROSS = 80;
    static constexpr float LADLE_POUR_BELOW = 20;
    // Milliseconds without a reaction after which the foot plays one by itself.
    static constexpr std::int64_t IDLE_REACTION_MS = 30000;
    // Screen points per physics metre.
    static constexpr float POINTS_PER_METRE = 32;
    // The fastest a floating body drifts, metres per second.
    static constexpr float MAX_DRIFT_SPEED = 4;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    // Steps the water simulation when one was made.
    void update(float dt) override;

    void initScene() override;
    bool initStep() override;
    void enterStep() override;
    void initLeg();
    void initPlateFlowers();
    // The flowers layer "<plate's name>_flowers" of a plate, or null.
    pl::Node* getPlateFlowers(pl::Node* plate) const;
    bool plateTouchAble(pl::Node* node, KXTouchEvent* event);
    bool plateWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void plateTouchEnded(pl::Node* node, KXTouchEvent* event);
    void showFlowerTip(float unused);
    void cancelFlowerTip();
    void showOil();
    void showOilTip(float unused);
    void cancelOilTip();
    void showLadle();
    bool ladleTouchAble(pl::Node* node, KXTouchEvent* event);
    bool ladleWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void ladleTouchEnded(pl::Node* node, KXTouchEvent* event);
    void showLadleTip(float unused);
    void cancelLadleTip();

    // --- The water simulation
    void initBox2d();
    void initWaterForce();
    void createFlowerBody(KXSprite* sprite);

    // --- What the child sees, for tests
    bool arePlatesTouchable() const { return platesTouchable; }
    int getPlatesLeft() const { return platesLeft; }
    b2World* getWorld() const { return world.get(); }
    b2Body* getWaterBody() const { return waterBody; }
    float getWaterForce() const { return waterForce; }

protected:
    P009();
    ~P009() override;

private:
    void onDialogueEnded();
    void bringPlatesIn();
    void pourFlowers(KXSprite* plate, pl::Node* flowers);
    void sendFlowersBack(pl::Node* plate, pl::Node* flowers);
    void pourOil(KXSkeletonAnimation* oil);
    void pourLadle(KXSkeletonAnimation* ladle);
    void wetFoot();
    // The node's position converted into the parent of `into`.
    static pl::Vec2 placeIn(pl::Node* node, pl::Node* into);
    void playMagicAt(pl::Node* node);
    void driftBody(b2Body* body);

    bool platesTouchable = false;
    int platesLeft = PLATE_COUNT;
    std::unique_ptr<b2World> world;
    // Owned by the world.
    b2Body* waterBody = nullptr;
    float waterForce = 1;
};
