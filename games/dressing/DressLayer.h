#pragma once

#include "core/components/ScrollBaseLayer.h"
#include "core/flow/PBase.h"

#include <string>

class KXSkeletonAnimation;
class KXSprite;
class Model;
class ScrollDoubleLayer;

// The common frame of the two dress-up scenes, the mascot's (game 1) and the guests' (game 2):
// a mode choice, then a character dressed from a two-column side menu by tap or by drop. In the
// challenge a thought bubble shows one of four themes; the next button ends it, the outfit is
// scored against the theme, a judge walks in under a spotlight and the star dialog gives one to
// three stars. Free mode never ends by itself.
//
// The frame supplies the menu's item lists itself (as its delegate). Every change of the outfit
// is saved at once, so leaving the scene keeps it. What differs between the games is chosen by
// the number given to `init`. Engine thread only.
class DressLayer : public PBase, public ScrollBaseLayerDelegate {
public:
    enum : int { TAG_THEME_BUBBLE = 3334 };
    static constexpr int THEME_COUNT = 4;
    static constexpr const char* THEMES[THEME_COUNT] = {"animal", "black", "candy", "princess"};
    // The guests the guests' scene dresses, in the order its entries step through them.
    static constexpr int GUEST_COUNT = 4;
    static constexpr const char* GUESTS[GUEST_COUNT] = {"fguest_a", "fguest_b", "fguest_c", "wren"};

    using PBase::init;
    // Builds the frame for game 1 or 2; false when the scene base, its layout or the character
    // cannot be made.
    virtual bool init(GameNumber game);
    // The widgets of a menu category: the lists of both prefixes of the game, interleaved.
    KXRefList<KXScrollItem> getScrollItems(ScrollBaseLayer* menu,
                                           const std::string& category) override;
    // Runs once, right after the mode choice; the guests' scene puts its guest icons here.
    virtual void showModelsUI() {}
    // Ends a challenge: the menu leaves, and the score follows 1.5 s later.
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    // Brings the mode icons in; the scenes call it when their entry transition has finished.
    void showModeSelectUI();

    void initDefaultModel();
    void initScrollMenu();
    void initModeSelect();
    void initTip();
    // The start of dressing: the character, the menu, the idle prompt.
    void showModel();
    // The menu marks follow the dressed character's outfit (never the mascot's own pieces).
    void refreshScrollSelectState();
    // Dresses and saves; a repeat of the character's last change does nothing.
    void changeDress(const std::string& category, int index);
    // The effects of a change; at most once a second per category.
    void playParticle(const std::string& category);
    void playPosyDressupAnimation(const std::string& category);
    void playGuestDressupAnimation(const std::string& category);
    // Tap reactions at once and idle-time animations after `delay` (every 13 s), with the tap
    // voice of the game.
    void setModelAutoEnable(Model* model, bool enable, float delay);
    // The character becomes the dressed one; the previous one is hidden and silenced.
    void setP002SelectedModel(Model* model);
    // The particle layers of the grade (all three for grade 0).
    void setGradeParticleIsVisible(bool visible, int grade);
    void setModelIdleParticleIsVisible(bool visible);
    // The outfit's score against the theme, then the grade's judge sequence and the stars.
    void caculateScore();
    void playNPCRemarkAnimation(Model* judge, int grade);
    void playActorRemarkAnimation(Model* model, int grade);
    void noOperationCallback();

    void freeModeClicked(pl::Node* node, KXTouchEvent* event);
    void chanllegeModeClicked(pl::Node* node, KXTouchEvent* event);
    // Opens the theme bubble; null for the bubble that opens by itself.
    void tipClicked(pl::Node* node, KXTouchEvent* event);
    void dressItemClicked(KXSprite* item, KXTouchEvent* event);
    void dressItemDragEnd(KXSprite* item, KXTouchEvent* event);

    // The grade of a theme score: 1 below 2, 3 above 3, else 2.
    static int gradeOfScore(int score);
    // The outfit's theme score; entries without an item row count nothing.
    int themeScore() const;
    // The category's drop point in world space.
    pl::Vec2 dropPointOf(const std::string& category) const;

    // Set by the next button; from then on the idle prompt says nothing.
    bool challengeEnded = false;
    // A child of the scene.
    ScrollDoubleLayer* scrollMenu = nullptr;
    // The character being dressed: the mascot, or the current guest.
    Model* dressModel = nullptr;
    bool isChallengeMode = false;
    // Index into THEMES.
    int themeIndex = 0;
    // 1 or 2.
    int dressGame = 1;
    // Null until the challenge starts.
    KXSprite* hintIcon = nullptr;
    // Null until the theme bubble first opens.
    KXSkeletonAnimation* ideaBubble = nullptr;
    KXSprite* themePicture = nullptr;

    // The number of the guest the guests' scene showed last (-1 before its first entry); it
    // lives for the process.
    static int s_guestTurn;

protected:
    DressLayer() = default;

    // The menu, the star bar and the hint icon, around a snapshot.
    void setDressDisplaysVisible(bool visible);

private:
    bool isMascotGame() const { return dressGame == 1; }
    std::string themeVoice() const;
    // The theme bubble beside the dressed character, with the theme's picture in it; false when
    // its skeleton does not load.
    bool createIdeaBubble();
    void bounceHintIcon();
    // The tap voice and idle prompt of the guests' scene for the dressed guest.
    std::string guestVoice(const Model* model) const;
    void chooseMode(pl::Node* icon, bool challenge);
    void startChosenMode(bool challenge);
    void playPathEffect();
    void playEffectParticle(const char* file, const pl::Vec2& world);
    void addSpotlight();
    Model* createJudge(int grade);
    void runJudgeSequence(Model* judge, int grade);

    bool modeChosen = false;
};
