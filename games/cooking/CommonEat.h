#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"

#include <string>

class KXSprite;
class KXTouchEvent;
class Model;
class ScrollLayer;

// The shared meal (number 17) that ends both cooking activities: the child seats two guests or
// pets from the menu beside the mascot and feeds the three of them the food just made, served
// again each time all three plates are eaten. The next button comes in after the first feeding
// and ends the activity with the stars earned where the food was made, credited to that room.
//
// The scene that made the food writes its picture into the writable folder ("cookie.png" or
// "corn.png"), calls `setFromScene` and changes to 17. The picture is read afresh at each
// serving; without it the meal serves a packaged picture. Engine thread only.
class CommonEat : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/common_eat.json";
    static constexpr const char* MENU_CATEGORY = "common_eat";
    // The written pictures, in the writable folder, and the packaged ones served without them.
    static constexpr const char* COOKIE_FILE = "cookie.png";
    static constexpr const char* CORN_FILE = "corn.png";
    static constexpr const char* PACKAGED_COOKIE = "game/03_minigame/p006/cookie.png";
    static constexpr const char* PACKAGED_CORN = "game/03_minigame/eat/popcorn.png";
    static constexpr int SEATS = 2;
    static constexpr int FOODS = 3;
    // A drop sits on a seat whose layer is nearer than this in world x.
    static constexpr float SEAT_REACH = 200;
    // A food dropped nearer than this to a mouth is eaten.
    static constexpr float MOUTH_REACH = 100;
    enum : int { TAG_FOOD_TIP = 3321 };

    // The hand-over from the scene that made the food: 6 serves cookies, any other number
    // popcorn; the stars go to `from`'s room. Kept for the process, 6 and 3 until set.
    static void setFromScene(GameNumber from, int stars);
    static GameNumber fromGame() { return s_fromGame; }
    static int fromStars() { return s_fromStars; }

    static pl::Node* createSceneNode(void* data);
    // Preloads the layout and the mascot's skeleton.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    GameNumber getStarGameNumber() const override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // Seat 1 or 2 of the menu item's character; an occupant goes back to the menu.
    void sitTo(KXSprite* item, int seat);
    void roleItemClicked(KXSprite* item, KXTouchEvent* event);
    void roleItemDragout(KXSprite* item, KXTouchEvent* event);
    // The menu's finger hint to the first free seat; none when both are taken.
    void startDragTip();
    // Three foods onto the places, 0.7 s apart.
    void generateFoods();
    void addFoodIntoPlate(KXSprite* place);
    void feedModel(Model* model, KXSprite* food);
    // The finger from a food to its eater after `delay`, until the first feeding.
    void showFoodTip(float delay);
    void showFoodTip();
    void cancelFoodTip();

    // The mascot first, then the seated characters in the order they sat.
    const KXRefList<Model>& getSeatedModels() const { return seatedModels; }
    Model* getPosy() const { return posyModel; }
    ScrollLayer* getRoleScroll() const { return roleScroll; }
    // The character on the seat, or null.
    Model* seatedAt(int seat) const;
    int getFoodsLeft() const { return foodsLeft; }
    bool isFoodTouchable() const { return foodTouchable; }
    bool getHasFed() const { return hasFed; }

protected:
    CommonEat() = default;

private:
    static GameNumber s_fromGame;
    static int s_fromStars;

    bool initPosy();
    void addModelAnimation(Model* model);
    KXLayer* seatLayer(int seat) const;
    void sendBackToMenu(Model* occupant);
    void flyBackToMenu(KXSprite* item, pl::Node* dragNode);
    // The picture to serve and whether it is the written popcorn.
    std::string foodPicture(bool& writtenCorn) const;
    void attachTouchEvent(KXSprite* food);
    bool foodTouchAble(pl::Node* node, KXTouchEvent* event);
    void foodTouchEnded(pl::Node* node, KXTouchEvent* event);
    Model* eaterOf(int place) const;

    // The mascot, the menu and the foods are children of the scene or its layout; the list
    // holds one more reference on each model in it.
    Model* posyModel = nullptr;
    KXRefList<Model> seatedModels;
    ScrollLayer* roleScroll = nullptr;
    int lastSeat = 2;
    bool foodTouchable = false;
    int foodsLeft = 0;
    bool hasFed = false;
    bool built = false;
};
