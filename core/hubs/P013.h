#pragma once

#include "core/flow/PBase.h"

class KXSkeletonAnimation;
class KXSprite;
class OVToolbar;
class P014;
namespace pl {
class LayerColor;
}

// The welcome scene (13), the first scene after the splash and the one the main map's back key
// and home item return to: the logo and a play button over the title layout, the info and music
// toolbar, the for-parents button, the Java side's more-games and sign-in buttons.
//
// The play button starts a four-frame intro with voices; from 2.8 s after the tap the child can
// skip it. The scene holds a complete main map from its start, hidden under its own layers; when
// the intro ends or is skipped it fades its layers away and hands over to that map in place,
// once, whatever the moment of the skip: the map's entry step runs, the welcome's own layers and
// back key go, and from then on the map's back key and menu decide, as on a map entered through
// the loading scene. The running scene's number stays 13.
//
// Engine thread only.
class P013 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p013_welcome.json";
    static constexpr const char* INTRO_FILE = "game/json/anime.json";
    // The intro frame once the intro ended or was skipped.
    static constexpr int INTRO_OVER = 5;
    enum : int {
        MAP_Z = 0,
        WELCOME_LAYER_Z = 10,
        INTRO_Z = 20,
        COVER_Z = 30,
        TOOLBAR_Z = 10,
        SKIP_Z = 1000,
        HAND_OVER_PARTICLE_Z = 200
    };
    enum : int { TAG_INFO = 126, TAG_PARENTS = 131, TAG_MUSIC = 3102 };

    static pl::Node* createSceneNode(void* data);
    // The title layout and everything the embedded map loads, in the background.
    static void asyncLoadSceneResource();

    bool init() override;
    GameNumber getGameNumber() const override;

    void initWelcomeScene();
    void initToolbar();
    void initIntroAnimation();
    void initMainScene();
    void playClicked(pl::Node* node, KXTouchEvent* event);
    // Starts the current intro frame: its voice, its time on screen, then the fade to the next
    // frame or, after the last, the end of the intro.
    void playIntroAnimation();
    // `node` is the skip sprite when the child pressed it, null when the intro ran to its end.
    // Only the first call of a scene does anything.
    void skipIntroAnimation(pl::Node* node, KXTouchEvent* event);
    void onToolbarClick(pl::Node* node, KXTouchEvent* event);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    P014* getMainScene() const { return mainScene; }
    // 0 before the play button, then the number of the frame after the one shown, 5 from the
    // last frame on.
    int getIntroFrame() const { return introFrame; }
    bool isIntroEnded() const { return introEnded; }
    bool isHandedOver() const { return handedOver; }
    // Null once the scene has handed over.
    KXSprite* getSkipSprite() const { return skipSprite; }
    OVToolbar* getToolbar() const { return toolbar; }
    KXLayerJson* getIntroLayout() const { return introLayout; }
    KXSkeletonAnimation* getPlayButton() const { return playButton; }

protected:
    P013() = default;

private:
    void showTitle();
    // Intro frame `frame` alone on screen.
    void showIntroFrame(int frame);
    // The welcome's layers and the Java side's more-games button out of sight.
    void hideWelcome();
    // The hidden map shown, still locked.
    void revealMap();
    void playHandOverParticles();
    void fadeOutMapLight();
    void handOver(bool skipped);

    KXSprite* wordSprite = nullptr;
    OVToolbar* toolbar = nullptr;
    KXLayer* welcomeLayer = nullptr;
    KXLayerJson* introLayout = nullptr;
    KXSprite* skipSprite = nullptr;
    pl::LayerColor* blackCover = nullptr;
    int introStartCount = 0;
    P014* mainScene = nullptr;
    KXSkeletonAnimation* playButton = nullptr;
    int introFrame = 0;
    bool introEnded = false;
    bool handedOver = false;
};
