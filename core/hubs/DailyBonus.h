#pragma once

#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <string>

class KXLayerJson;
class KXSprite;
class OVModalDialog;
class StarBar;
namespace pl {
class ParticleSystem;
}

// The daily gift wheel the main map offers at most once per calendar day: seven gifts (four
// dress-up items and three bundles of stars), each won once. The child turns the wheel and lets
// go; it spins five turns in that direction and stops on the gift drawn when it was built, which
// then flies to the star bar (stars) or to the map's first room (an item, unlocked in the
// menus).
//
//     if (DailyBonus* wheel = DailyBonus::showInNode(scene, starBar)) {
//         wheel->setClosingCallback([scene] { /* the wheel has gone */ });
//     }
//
// The gift is saved (day count, date, stars or item) the moment the hand-out starts, before the
// wheel can go. From the release of the wheel until it has gone, neither the back key nor a tap
// closes it. Engine thread only.
class DailyBonus : public KXLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/dailybonus.json";
    static constexpr int Z_ORDER = 10000;
    static constexpr int GIFT_COUNT = 7;

    // The day number of today's gift (gifts received + 1), or 0 when none is due: all seven
    // received, or already one today. A device date set before the stored one is stored as the
    // last date, so that the next day counts again.
    static int getGiftDay();
    // A gift drawn at random among those not won yet, its number (1 to 7) through `number` when
    // given; "" (number 0) when all are won.
    static std::string getGiftName(int* number);
    // A gift is due today and one is left to win.
    static bool isDailyBonusEnable();
    // The wheel added to `parent` at Z_ORDER when a gift is due and left, else null. Star gifts
    // fly to `starBar`'s star; item gifts to the centre of the node named "p001" under `parent`
    // (the map's first room), the window centre without one.
    static DailyBonus* showInNode(pl::Node* parent, StarBar* starBar);
    // The whole-degree rotation, modulo 360, at which the wheel shows gift `number` (1 to 7)
    // under the arrow.
    static int getStopRotation(int number);

    virtual bool init(StarBar* starBar);

    // The gifts won already drawn grey and faded.
    void refreshGiftState();
    void initTouchEvent();
    void receiveGift();

    // Called once the wheel has gone, just before it leaves its parent.
    void setClosingCallback(std::function<void()> callback) {
        closingCallback = std::move(callback);
    }
    const std::string& getGiftKey() const { return giftKey; }
    int getGiftNumber() const { return giftNumber; }
    OVModalDialog* getDialog() const { return dialog; }
    KXSprite* getWheel() const;

    void onEnterTransitionDidFinish() override;

protected:
    friend class pl::Creation;
    DailyBonus() = default;
    // Drops the engine's cached data that nothing uses any more.
    ~DailyBonus() override;

private:
    enum class Stage { Turnable, Spinning, HandingOut };

    KXSprite* giftPicture() const;
    bool beginTurn(KXTouchEvent* event);
    void turnWith(KXTouchEvent* event);
    void letGo();
    void stopSpin(pl::ParticleSystem* spinParticle);
    void handOutStars(KXSprite* picture);
    void handOutItem(KXSprite* picture);
    void showStarsArrived();
    void onBackKey();
    void onDialogClosed();
    void leave();
    // The point in `node`'s parent's space where the world point lies.
    static pl::Vec2 inParentOf(pl::Node* node, const pl::Vec2& world);

    KXLayerJson* layout = nullptr;
    std::function<void()> closingCallback;
    // The layout's wrapper; a child of the wheel layer.
    OVModalDialog* dialog = nullptr;
    // The scene's; the scene outlives the wheel it holds.
    StarBar* starBar = nullptr;
    pl::Vec2 wheelCentre;
    pl::Vec2 lastTouch;
    std::string giftKey;
    int giftNumber = 0;
    bool turnedClockwise = true;
    Stage stage = Stage::Turnable;
    // The sparkle trailing the drawn gift's picture.
    pl::RefPtr<pl::ParticleSystem> pictureTrail;
    // A star gift's arrival at the star bar has been shown.
    bool starsArrived = false;
};
