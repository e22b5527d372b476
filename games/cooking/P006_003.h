#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"
#include "framework/nodes/KXSprite.h"

#include <string>
#include <vector>

class DecorationLayer;
class KXTouchEvent;
class ScrollLayer;
class StarProgressBar;

// The third cookie step (number 16): the six baked cookies lie on a dish and the child puts
// sprinkles and sweets on them from the menu (a tap puts one at a random spot of the cookies,
// a drag where it is dropped, the first item takes the newest off again). Three different
// decorations light the third star. The next button draws the dish at half size into
// "cookie.png" in the writable folder, hands the lit stars to the shared meal and goes there
// (17) 3 s later. Engine thread only.
class P006_003 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p006_cookie003.json";
    static constexpr const char* MENU_CATEGORY = "p006_deco";
    static constexpr const char* RENDER_FILE = "cookie.png";
    static constexpr int COOKIES = 6;
    // Distinct decorations that light the third star.
    static constexpr int STAR_ITEMS = 3;

    // The six cookies baked in the shaping step, in outline order; that step empties the list
    // when it starts and fills it when the baking starts. Lives for the process.
    static KXRefList<KXSprite> s_VecCookie;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void onDecoClickEnd(KXSprite* item, KXTouchEvent* event);
    void onDecoDragEnd(KXSprite* item, KXTouchEvent* event);
    void addStars(KXSprite* item);
    // Draws the dish at half size, without shadows or decorations flying away, into the
    // writable folder's "cookie.png" (written when the queued drawing runs); its full path.
    std::string saveCookieRender();

    StarProgressBar* getStarProgress() const { return starProgress; }
    ScrollLayer* getDecoScroll() const { return decoScroll; }
    DecorationLayer* getCookieLayer() const { return cookieLayer; }
    const std::vector<int>& getUsedItems() const { return usedItems; }

protected:
    P006_003() = default;

private:
    void initCookie();
    void initCookieScroll();
    static std::string decorationPicture(int item);
    // The sparkle and the sound of a sticker just placed.
    void celebrate(pl::Node* sticker);
    void showNextWhenDecorated();
    void setShadowsVisible(bool visible);

    StarProgressBar* starProgress = nullptr;
    ScrollLayer* decoScroll = nullptr;
    DecorationLayer* cookieLayer = nullptr;
    bool starGiven = false;
    std::vector<int> usedItems;
    bool built = false;
};
