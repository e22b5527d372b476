#pragma once

#include "core/flow/PBase.h"

#include <string>

class DecorationLayer;
class KXSprite;
class ScrollDoubleLayer;
class ScrollLayer;
class StarProgressBar;

// Popcorn, last step: popcorn falls onto the plate; the child chooses a cup from a side menu,
// presses next and decorates with a second menu of candy (one topping), decorations and flags
// (stickers on the plate). The tenth decoration or flag choice lights the third star. The
// second press of next draws the plate into "corn.png" in the writable folder and hands over to
// the shared meal 3 s later, with the stars lit credited to the popcorn's room. Engine thread
// only.
class P007Popcorn004 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p007_popcorn004.json";
    static constexpr const char* PICTURE_FILE = "corn.png";
    static constexpr const char* CUP_CATEGORY = "p007_cup";
    static constexpr const char* CANDY_CATEGORY = "p007_candy";
    static constexpr const char* DECO_CATEGORY = "p007_deco";
    static constexpr const char* FLAG_CATEGORY = "p007_flag";
    // Decoration and flag choices that light the third star.
    static constexpr int CHOICES_FOR_STAR = 10;
    // The plate's size in its picture.
    static constexpr float PICTURE_SCALE = 0.56f;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    virtual std::string getIconName() const { return iconName; }
    virtual void setIconName(const std::string& name) { iconName = name; }

    GameNumber getGameNumber() const override { return GameNumber(20); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // The menus' hooks: a tap on an item, and the drop of a dragged one.
    void onItemClickEnd(KXSprite* item, KXTouchEvent* event);
    void onItemDragEnd(KXSprite* item, KXTouchEvent* event);

    // --- What the child sees, for tests

    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    ScrollDoubleLayer* getDecoScroll() const { return decoScroll; }
    ScrollLayer* getCupScroll() const { return cupScroll; }
    DecorationLayer* getPlateLayer() const { return plateLayer; }
    bool areMenusSwitched() const { return menusSwitched; }
    int getChoiceCount() const { return choiceCount; }

protected:
    P007Popcorn004() = default;

private:
    bool initScene();
    void initCandy();
    void initCup();
    void initCornboom();
    void initScrollMenu();
    void initAirTip();
    void hideAirTip();
    // Seconds until the last piece has landed.
    float playCornboomAction();
    void changeTool(KXSprite* item);
    void changeCandy(KXSprite* item);
    void changeCup(KXSprite* item);
    void changeDeco(KXSprite* item);
    void changeFlag(KXSprite* item);
    // A sticker of the item on the plate, at the drop or (for a tap) anywhere on the plate.
    void addSticker(KXSprite* item, const std::string& folder, bool isFlag);
    void showNextScene();
    void initDecoLayer();
    void initFlagLayer();
    void switchMenus();
    void finish();
    void saveCornRender();
    // The next of the three choice sparkles, at the node's place.
    void playChoiceParticle(pl::Node* at);
    void setOwnDisplaysVisible(bool visible);

    std::string iconName;
    StarProgressBar* starProgressBar = nullptr;
    ScrollDoubleLayer* decoScroll = nullptr;
    ScrollLayer* cupScroll = nullptr;
    KXSprite* cup = nullptr;
    KXSprite* cupFront = nullptr;
    KXSprite* cupShadow = nullptr;
    KXSprite* candy = nullptr;
    DecorationLayer* plateLayer = nullptr;
    DecorationLayer* flagLayer = nullptr;
    KXSprite* airTip = nullptr;
    KXSprite* tipIcon = nullptr;
    bool menusSwitched = false;
    bool flagHintPending = true;
    bool decoVoicePending = true;
    int choiceCount = 0;
    bool finishing = false;
};
