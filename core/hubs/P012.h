#pragma once

#include "core/flow/PBase.h"

#include <string>

class KXSprite;
class Model;
class OVModalDialog;

// The achievements room (number 12), opened from the main map: five medals, "hair", "crown",
// "dress", "photo" and "star". A medal the saved progress reports finished but not received is
// handed out when the room opens, one after another in that order: the photo and star medals
// pay stars into the star bar, the hair, crown and dress medals show the mascot trying on the
// reward (for show, not saved). A tap on any other medal shows what it takes.
//
// While hand-outs run, a dark overlay takes every touch before anything else of the scene (the
// common buttons and the star bar included). Engine thread only.
class P012 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p012_achievement.json";

    static pl::Node* createSceneNode(void* data);
    // Preloads the layout and the mascot's skeleton.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override;
    bool init() override;

    void initAchievements();
    // Frame, icon and medal of `name` as its progress says; with `animate`, the medal of a
    // hand-out just ended comes alive in colour.
    void refreshState(const std::string& name, bool animate);
    // Hands out every medal finished and not received, each after the time the ones before it
    // take.
    void orderReceiveBonus();
    void receiveBonus(KXSprite* icon);
    void medalIconClicked(pl::Node* node, KXTouchEvent* touch);
    void showMedal(pl::Node* node, KXTouchEvent* touch);
    void closeMedal(pl::Node* node, KXTouchEvent* touch);

    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    // A medal finished while the snapshot was open (the photo medal after a contest entry) is
    // handed out at once, unless hand-outs are running.
    void onSnapshotClosed() override;

    bool isHandingOut() const { return handingOut; }
    KXLayer* getOverlay() const { return overlay; }
    Model* getMascot() const { return posy; }
    OVModalDialog* getMedalDialog() const { return medalDialog; }

protected:
    P012() = default;

private:
    bool initMascot();
    bool initMedalDialog();
    void handOutStars(KXSprite* icon, const std::string& name, int stars);
    void handOutOutfit(KXSprite* icon, const std::string& name);
    void endHandOuts();
    KXSprite* medalNode(const char* pattern, const std::string& name) const;

    // The mascot and its dialog, the medal dialog and the overlay are the scene's children.
    Model* posy = nullptr;
    OVModalDialog* posyDialog = nullptr;
    OVModalDialog* medalDialog = nullptr;
    KXSprite* getTip = nullptr;
    KXLayer* overlay = nullptr;
    bool handingOut = false;
    // The room was built whole; a room that was not shows its scene base only.
    bool built = false;
};
