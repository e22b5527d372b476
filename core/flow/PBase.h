#pragma once

#include "core/flow/GameNumber.h"
#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AdsBannerBackground;
class KXButton;
class KXLayerJson;
class NoOperationWatch;
class OVPopupMenu;
class OVSnapshotLayer;
class OVToolbar;
class StarBar;

// Set (non-zero) in a debug build: no opening dialogue runs and the activity starts at once. 0 in
// this build.
extern int DEBUG_NO_NPC_TALKING;

// How `PBase::showCommonButton` brings a button in.
enum _eButtonActionType {
    // At its place at once, at the end of the delay.
    eButtonActionTypeJump = 0,
    // From above the screen, turning a full circle, in 0.5 s.
    eButtonActionTypeFlyIn = 1,
    // Fading in at its place in 0.5 s.
    eButtonActionTypeFadeIn = 2
};

// The base of every scene of the registry: the window and visible geometry, the top and bottom
// UI layers, the scene's layout, the common buttons (home, back, next, camera) with their enter
// and leave animations, the back key, the main map's popup menu, the banner background, the
// snapshot with its sharing buttons, the music of the scene's number, the star dialog that ends
// an activity, the idle callback, the opening dialogue, and the last game left.
//
// A scene class derives from it, builds itself in `init` after `PBase::init` (its layout first,
// with `initSceneJson`), overrides `getGameNumber` (and `getStarGameNumber` when its stars
// belong to another room) and the hooks it needs (`nextButtonClicked`, `backButtonClicked`,
// `onSnapshotBefore` and `onSnapshotClosed` calling these first), and has in its own source
// file a create-node function built on `finishSceneNode`, a resource function that only starts
// background loads, and one registry entry:
//
//     pl::Node* P005::createSceneNode(void* data) { return finishSceneNode(new P005(), data); }
//     void P005::asyncLoadSceneResource() {
//         KXLayerJsonPreload::getInstance()->asyncPreload("game/json/p005_room.json", nullptr, {});
//         PBase::preloadNPCTalkingSkeletonResource(GameNumber(5));
//     }
//     PLoader p005Entry(GameNumber(5), &P005::createSceneNode, &P005::asyncLoadSceneResource);
//
// Locking the scene with `setEnabled(false, true)` and unlocking it with `setEnabled(true, true)`
// gives touches back only to the nodes the lock took them from; nodes that were off before the
// lock, or that were made during it, keep their own state. Sounds play through the game's
// sound controller. Engine thread only.
class PBase : public KXLayer {
public:
    enum : int {
        // Local z of the UI layers, the banner background and the star dialog in the scene.
        UI_LAYER_Z = 1000,
        BANNER_Z = 8000,
        STAR_DIALOG_Z = 8000,
        SNAPSHOT_Z = 9000,
        // Local z of the common buttons in the top UI layer.
        BUTTON_Z = 100
    };
    enum : int {
        // The enter, leave and sideways moves of the common buttons.
        TAG_BUTTON_ACTION = 32146,
        TAG_REPEAT_VOICE = 3332,
        TAG_BANNER_REFRESH = 2547,
        TAG_BANNER_MOVE = 2548
    };
    // User strings of the common buttons: out of the screen or in.
    static constexpr const char* BUTTON_HIDDEN = "btn_hide";
    static constexpr const char* BUTTON_SHOWN = "btn_visible";

    // The end of every scene's create-node function: keeps `data` as the scene data, hands the
    // scene to the release pool, runs its `init` and returns it whatever `init` answered (a
    // failed init is logged).
    static pl::Node* finishSceneNode(PBase* scene, void* data);

    ~PBase() override;

    bool init() override;

    // The scene's number; every scene returns its own (14 here).
    virtual GameNumber getGameNumber() const;
    // The number whose room receives the scene's stars.
    virtual GameNumber getStarGameNumber() const;
    // Loads the layout as the scene layout at the window's centre, z 0. A layout that does not
    // load leaves none, with a log line.
    virtual void initSceneJson(const char* path);
    // The same layout placed the same way, neither added nor kept; null when it does not load.
    KXLayerJson* initJson(const char* path);
    // The main map's popup menu, parked 250 to the right of its place.
    virtual void initPopupMenu();
    virtual void onPopupMenuClick(pl::Node* node, KXTouchEvent* event);
    virtual void nextButtonClicked(pl::Node* node, KXTouchEvent* event) {}
    virtual void backButtonClicked(pl::Node* node, KXTouchEvent* event) {}
    virtual void vmBackClicked();
    virtual void cameraButtonClicked(pl::Node* node, KXTouchEvent* event);
    // Scenes extend these two to hide and show their own displays around a snapshot.
    virtual void onSnapshotBefore();
    virtual void onSnapshotClosed();
    virtual void showSnapshot();
    virtual void onSnapshotClick(pl::Node* node, KXTouchEvent* event);
    // The answer of a Java-side message box: 115 with an answer beginning with "Y" starts the
    // contest e-mail.
    virtual void messageAlterButtonDone(int code, const char* answer);

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The scene lock: see the class comment.
    void setEnabled(bool on, bool recursive) override;

    // --- Common buttons

    pl::Vec2 getButtonPosition(bool left, int index) const;
    // A button of the top UI layer, at home at that place and parked just above the screen;
    // null with a log line when the picture does not load.
    KXButton* createButton(const char* file, bool left, int index);
    // Each does nothing for a null button.
    void showCommonButton(KXButton* button, float delay, _eButtonActionType type);
    void hideCommonButton(KXButton* button, float delay, bool animated);
    void horizontalMoveCameraButton(bool nextShown, bool animated, float delay);
    // The welcome scene's for-parents button, made on first use.
    void showForParents();

    // --- The last game left: the star number of the scene that exited last, 13 at start.
    GameNumber getLastGame() const { return s_lastGame; }
    static GameNumber sGetLastGame() { return s_lastGame; }

    // --- Services

    // Ends the activity: the star dialog with 1 to 3 stars, the star event for the main map
    // posted at once, and the main map delay + stars x 0.7 + 5 s later. The scene's touch and
    // its back key stay off from now on.
    void showStarDialog(int stars, float delay);
    bool isStarDialogShown() const { return starDialogShown; }
    // Calls `callback` every `seconds` while the child touches nothing that reacts; an empty
    // callback stops it.
    void setNoOperationCallback(float seconds, std::function<void()> callback);
    // The opening dialogue over the scene layout; then the banner and `callback`.
    void showNpcTalking(std::function<void()> callback);
    // Loads the skeletons of the mascot and of the guest of the game's dialogue in the
    // background.
    static void preloadNPCTalkingSkeletonResource(GameNumber gameNumber);

    void initSnapshot();
    void refreshSnapshotUI(bool show);
    // Hides the finger and arrow hints under the node, or gives them back their visibility.
    static void refreshTipUI(pl::Node* node, bool show);
    void showContestDialog();
    void showContest();
    void showInfoDialog();
    void showCrowdDialog();

    // Dragging a copy of a layout node; see DragItemCopy.
    pl::Node* touchAbleWithDragItem(KXBase* base, KXTouchEvent* event, float scale,
                                    const pl::Vec2& offset);
    pl::Node* touchMoveWithDragItem(KXBase* base, KXTouchEvent* event);
    void touchEndedWithDragItem(KXBase* base, float unused, std::function<void()> callback);
    void setSceneJsonNodeShadowIsVisible(pl::Node* node, bool visible);

    // Plays the voice after `delay` and then every `interval` seconds until turned off.
    void setIsRepeatTipVoice(const std::string& key, bool on, float delay, float interval);

    void initAdsBanner();
    void refreshAdBanner(float duration);

    KXLayerJson* getSceneLayout() const { return sceneLayout; }

    // --- The frame, for the scenes
    void* data = nullptr;
    pl::Size winSize;
    pl::Size visibleSize;
    pl::Rect visibleRect;
    pl::Vec2 visibleOrigin;
    // Only the scenes that make one (the main map) have it.
    StarBar* starBar = nullptr;
    // Full-size, at z 1000; the common buttons and the popup menu are in the top one.
    KXLayer* topUILayer = nullptr;
    KXLayer* bottomUILayer = nullptr;
    KXLayerJson* sceneLayout = nullptr;
    OVPopupMenu* popupMenu = nullptr;
    OVSnapshotLayer* snapshotLayer = nullptr;
    AdsBannerBackground* bannerBackground = nullptr;
    KXButton* homeButton = nullptr;
    KXButton* cameraButton = nullptr;
    KXButton* forParentsButton = nullptr;
    KXButton* nextButton = nullptr;
    KXButton* backButton = nullptr;
    // The toolbar without buttons through which the back key reaches the scene.
    OVToolbar* backKeyNode = nullptr;

protected:
    PBase();

private:
    static GameNumber s_lastGame;
    static const bool s_lastGameReset;

    void initBackKey();
    void initCommonButtons();
    void addPopupMenuItems();
    void onHomeClicked(pl::Node* node, KXTouchEvent* event);
    // Locks the scene and changes to the number through the loading scene, `delay` s later.
    void leaveFor(GameNumber number, float delay);
    void playBackgroundMusic();
    void placeCameraHome(bool nextShown);
    void returnToMapAfterStars(float seconds);
    bool isLockedUnder(pl::Node* node) const;

    std::unique_ptr<NoOperationWatch> noOperationWatch;
    bool starDialogShown = false;
    // The visibility of the home, camera, next and back buttons while a snapshot shows.
    std::vector<bool> buttonsVisibleBeforeSnapshot;
    bool sceneLocked = false;
    // The nodes the scene lock took touches from, given back when it is lifted.
    std::vector<pl::RefPtr<pl::Node>> lockedNodes;
};
