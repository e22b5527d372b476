/*
 * Builds and runs the common parts of a scene layer. init() measures the screen, makes two UI
 * layers, the snapshot layer, the back key and four common buttons, and picks a popup menu or an
 * ads banner by the game number. After that, taps, keys and timed actions drive it: buttons enter
 * and leave under one shared action tag, and leaving locks the scene before Loading takes over.
 * Hiding the UI for a snapshot and showing it again must come in pairs, as must locking and
 * unlocking. On exit the star game number is kept in s_lastGame, which outlives the scene.
 */
#include "core/flow/PBase.h"

#include "core/app/TestGameMenu.h"
#include "core/components/NpcTalking.h"
#include "core/flow/AdsBannerBackground.h"
#include "core/flow/Common.h"
#include "core/flow/CommonDialogs.h"
#include "core/flow/DragItemCopy.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/Loading.h"
#include "core/flow/NoOperationWatch.h"
#include "core/flow/PhotoSharing.h"
#include "core/flow/StarDialog.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVPopupMenu.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ModelConfig.h"
#include "tables/SoundTemplate.h"

#include <array>
#include <cstdio>

// Any value but 0 makes showNpcTalking skip the dialogue and run its callback at once.
int DEBUG_NO_NPC_TALKING = 0;

// Written by onExit with the leaving scene's star game number, so the next scene can read where
// the player came from. It is 13 until a first scene has exited.
GameNumber PBase::s_lastGame = GameNumber(13);
// The initialiser is what matters: it registers, during static initialisation, the callback that
// puts s_lastGame back to 13 on a GAME reset.
const bool PBase::s_lastGameReset =
    pl::ProcessReset::add(pl::ProcessReset::GAME, "last game", [] { s_lastGame = GameNumber(13); });

namespace {

const GameNumber WELCOME = GameNumber(13);
const GameNumber MAIN_MAP = GameNumber(14);

// From the screen's edges to a common button's centre, and between two buttons of one side.
const float BUTTON_MARGIN = 60;
const float BUTTON_STEP = 120;
const float BUTTON_SECONDS = 0.5f;
const float BUTTON_HIDE_SECONDS = 0.2f;
const float CAMERA_SHIFT_SECONDS = 0.3f;
const float LEAVE_DELAY = 0.2f;
const float CLEAN_UP_DELAY = 0.1f;
const float POPUP_MENU_PARK = 250;
const int POPUP_MENU_Z = 1000;
const int HINT_PARTICLE_Z = 200;
const int APP_ICON_MARGIN = 15;

// The popup menu and the snapshot layer share these tags, and each click handler switches on them.
// The handlers turn a null node into 0, so 0 must stay free.
enum PopupTag : int {
    TAG_MENU_EMAIL = 102,
    TAG_MENU_SHARE = 104,
    TAG_MENU_CAMERA = 109,
    TAG_MENU_PHOTOS = 110,
    TAG_MENU_RATE = 111,
    TAG_MENU_CROWN = 114,
    TAG_MENU_CONTEST = 115,
    TAG_MENU_MORE_GAMES = 125,
    TAG_MENU_MAIN = 3101,
    TAG_MENU_MUSIC = 3102,
    TAG_MENU_BACK = 3103,
    TAG_MENU_CLOSE = 3104,
    TAG_MENU_HOME = 3105
};

// Numbers without a case get BGM:003, so game 4 or 6 plays it and a newly added game has music
// without a change here.
const char* backgroundMusicKey(GameNumber number) {
    switch (int(number)) {
    case 1:
    case 2:
    case 9:
    case 21:
        return "BGM:001";
    case 3:
    case 5:
    case 11:
        return "BGM:002";
    case 7:
    case 8:
    case 10:
    case 18:
    case 19:
    case 20:
        return "BGM:004";
    case 13:
    case 14:
        return "BGM:005";
    default:
        return "BGM:003";
    }
}

// The state is a string on the button and not its visibility, because a button told to hide stays
// visible through its delay and fade but must count as hidden from the call on. A null button
// counts as not shown.
bool isButtonShown(const KXButton* button) {
    return button && button->getUserString() == PBase::BUTTON_SHOWN;
}

// The next button's hint particle, kept on the button while it comes and goes.
pl::ParticleSystem* hintOf(const KXButton* button) {
    if (!button || button->getChildrenCount() == 0) {
        return nullptr;
    }
    // Gives null for a button with no user object or one of another type, so callers can ask this
    // of each common button although only the next button gets a hint.
    return dynamic_cast<pl::ParticleSystem*>(button->getUserObject());
}

bool isChannel(const char* name) {
    return KXUtils::getPlatformStoreName() == name;
}

// The popup menu's items: scale 1, pressed like a key, no drag effect.
void styleMenuItem(KXButton* item, const char* file) {
    // A missing picture costs only its own item; the rest of the menu is still built.
    if (!item) {
        CORE_LOG(pl::LOG_WARN, "no menu item picture %s", file);
        return;
    }
    item->setClickAniType(KXButton::CLICK_PRESS);
    item->noClickMoveEffect();
}

} // namespace

// --- Creation

pl::Node* PBase::finishSceneNode(PBase* scene, void* data) {
    // Data is stored before init() so that a scene can read it while it sets itself up. A failed
    // init() is only logged: the caller still gets the autoreleased, half-built scene and not
    // null.
    scene->data = data;
    scene->autorelease();
    if (!scene->init()) {
        CORE_LOG(pl::LOG_ERROR, "scene %d did not initialise", int(scene->getGameNumber()));
    }
    return scene;
}

PBase::PBase() = default;

// Defaulted here, where NoOperationWatch is a complete type, because deleting it through the
// std::unique_ptr needs its definition.
PBase::~PBase() = default;

// The order matters: button places are worked out from the visible area, and both the buttons and
// the banner need the UI layers to exist.
bool PBase::init() {
    if (!KXLayer::init()) {
        return false;
    }
    KXUtils::randomize();
    pl::Director& director = pl::Director::getInstance();
    winSize = director.getWinSize();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    visibleRect = pl::Rect(visibleOrigin, visibleSize);

    topUILayer = KXLayer::create();
    bottomUILayer = KXLayer::create();
    if (!CORE_CHECK(topUILayer && bottomUILayer, "no UI layers")) {
        return false;
    }
    for (KXLayer* layer : {topUILayer, bottomUILayer}) {
        layer->saveCurrentPosition();
        addChild(layer, UI_LAYER_Z);
    }
    initSnapshot();
    // The number decides what the scene owns: 14 gets a popup menu, 13 gets neither, and the
    // others get a banner. Later code tests popupMenu and bannerBackground for null instead of
    // asking for the number again.
    GameNumber number = getGameNumber();
    if (number == MAIN_MAP) {
        initPopupMenu();
    } else if (number != WELCOME) {
        initAdsBanner();
    }
    initBackKey();
    initCommonButtons();
    return true;
}

// A scene that gives no number of its own is treated as the main map, with its popup menu, music
// and back key.
GameNumber PBase::getGameNumber() const {
    return MAIN_MAP;
}

// The number under which stars, finish counts and s_lastGame are kept. It is separate from
// getGameNumber(), which chooses music, dialogue and UI, so that one can differ from the other.
GameNumber PBase::getStarGameNumber() const {
    return getGameNumber();
}

void PBase::initSceneJson(const char* path) {
    sceneLayout = initJson(path);
    // A layout that fails to load leaves sceneLayout null and the scene carries on; showNpcTalking
    // and returnToMapAfterStars both have a path for that.
    if (sceneLayout) {
        addChild(sceneLayout, 0);
    }
}

KXLayerJson* PBase::initJson(const char* path) {
    KXLayerJson* layout = KXLayerJson::create(path);
    if (!layout) {
        CORE_LOG(pl::LOG_ERROR, "no layout %s", path ? path : "(null)");
        return nullptr;
    }
    // Without this the anchor set next would not count for the position, and the layout's corner,
    // not its middle, would land on the screen's centre.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    return layout;
}

// --- Back key and leaving

void PBase::initBackKey() {
    OVToolbar* key = OVToolbar::createBackKey([this] {
        // The star dialog's stars are on their way to the map; nothing may leave before them.
        if (starDialogShown) {
            return;
        }
        // Back climbs one level: a game goes to the map (14) and the map to the welcome scene
        // (13). The welcome scene has nothing above it, so the key is handed to the Java side.
        GameNumber number = getGameNumber();
        if (number == MAIN_MAP) {
            leaveFor(WELCOME, 0);
        } else if (number == WELCOME) {
            KXUtils::callaction_void(KXJavaAction::BACK_KEY, "");
            vmBackClicked();
        } else {
            leaveFor(MAIN_MAP, 0);
        }
    });
    if (key) {
        addChild(key);
    }
    backKeyNode = key;
}

void PBase::vmBackClicked() {
    pl::engineLog("clicked vm Back close dialog...");
}

// The lock comes first so that a second tap during the delay cannot start another departure.
// Nothing here unlocks the scene again, as it is about to be replaced. The delayed lambda captures
// only the number and so does not depend on this object.
void PBase::leaveFor(GameNumber number, float delay) {
    setEnabled(false, true);
    if (delay <= 0) {
        Loading::gotoScene(number, nullptr);
        return;
    }
    HVUtils::delayExecuteWithNode(this, delay, [number] { Loading::gotoScene(number, nullptr); });
}

// --- Scene lock

void PBase::setEnabled(bool on, bool recursive) {
    // A non-recursive call concerns this layer alone and leaves the lock and its list untouched.
    if (!recursive) {
        KXLayer::setEnabled(on, false);
        return;
    }
    if (!on) {
        // Only the nodes on at the lock are turned on again by the unlock. A scene inside this
        // one keeps its own list.
        std::vector<pl::Node*> pending(getChildren().begin(), getChildren().end());
        // Walks the tree with its own stack instead of recursion. The visiting order is of no
        // importance, since each listed node is later enabled by itself.
        while (!pending.empty()) {
            pl::Node* node = pending.back();
            pending.pop_back();
            KXBase* base = KXBase::convertToKXBase(node);
            if (!base) {
                continue;
            }
            // This has to be read before the recursive disable below, after which each node would
            // look disabled and the list would stay empty.
            if (base->isEnabled()) {
                // The list holds references, so a node removed during the lock stays alive until
                // the unlock has looked at it.
                lockedNodes.emplace_back(node);
            }
            if (!dynamic_cast<PBase*>(node)) {
                pending.insert(pending.end(), node->getChildren().begin(),
                               node->getChildren().end());
            }
        }
        // A flag and not a counter: one unlock ends any number of locks. A repeated lock, as when
        // leaveFor follows the star dialog, adds only nodes that are enabled at that moment.
        sceneLocked = true;
        KXLayer::setEnabled(false, true);
        return;
    }
    // With no lock to undo there is no list to go by, so everything below is enabled.
    if (!sceneLocked) {
        KXLayer::setEnabled(true, true);
        return;
    }
    // The flag and the list are cleared before any node is enabled, so a call back into this
    // method finds a finished unlock and cannot change the list being walked.
    sceneLocked = false;
    KXLayer::setEnabled(true, false);
    std::vector<pl::RefPtr<pl::Node>> unlocked;
    unlocked.swap(lockedNodes);
    for (const pl::RefPtr<pl::Node>& node : unlocked) {
        // A node taken out of the scene since the lock is left as it is.
        if (isLockedUnder(node.get())) {
            // Plain nodes are enabled alone because their children have entries of their own. With
            // a panel and button A on and button B off at the lock, the list holds the panel and
            // A, and B stays off. An inner scene is unlocked recursively so that it works through
            // its own list.
            bool isScene = dynamic_cast<PBase*>(node.get()) != nullptr;
            KXBase::convertToKXBase(node.get())->setEnabled(true, isScene);
        }
    }
}

// Climbs from the node's parent to the root. A detached node has no parent and gives false, and so
// does this scene itself.
bool PBase::isLockedUnder(pl::Node* node) const {
    for (pl::Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (parent == this) {
            return true;
        }
    }
    return false;
}

// --- Common buttons

pl::Vec2 PBase::getButtonPosition(bool left, int index) const {
    float y = visibleOrigin.y + visibleSize.height - BUTTON_MARGIN;
    // The left side has a single place; index is ignored there.
    if (left) {
        return pl::Vec2(visibleOrigin.x + BUTTON_MARGIN, y);
    }
    // Index counts from 1 at the right edge: index 1 lies 1 * 120 - 60 = 60 from the edge, index 2
    // lies 2 * 120 - 60 = 180 from it.
    return pl::Vec2(visibleOrigin.x + visibleSize.width - (index * BUTTON_STEP - BUTTON_MARGIN), y);
}

KXButton* PBase::createButton(const char* file, bool left, int index) {
    KXButton* button = KXButton::create(file);
    if (!button) {
        CORE_LOG(pl::LOG_WARN, "no button picture %s", file);
        return nullptr;
    }
    button->setClickAniType(KXButton::CLICK_SCALE);
    topUILayer->addChild(button, BUTTON_Z);
    button->setNormalAniType(KXButton::NORMAL_WOBBLE);
    button->setPosition(getButtonPosition(left, index));
    // Saved while the button stands at its home and before it is moved off the screen. The enter
    // actions read their target position, opacity and rotation from here.
    button->saveCurrentProperties();
    HVUtils::setNodeOutScreen(button, eDirectionTop);
    // Needed from the start: the first show looks at this string, and a hide before any show
    // returns early because of it.
    button->setUserString(BUTTON_HIDDEN);
    return button;
}

// Home and back share one place on the left, next and camera one on the right. The camera gives
// way when next is shown, while home and back do not move for each other. A button whose picture
// is missing stays null, which the show and hide methods accept.
void PBase::initCommonButtons() {
    if ((homeButton = createButton("button/home.png", true, 1))) {
        homeButton->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { onHomeClicked(node, event); });
    }
    if ((backButton = createButton("button/back.png", true, 1))) {
        backButton->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { backButtonClicked(node, event); });
    }
    if ((nextButton = createButton("button/next.png", false, 1))) {
        if (pl::ParticleSystem* hint =
                HVUtils::playParticle("particles/hint.plist", nextButton, HINT_PARTICLE_Z)) {
            // The particle has to survive its own end, because each show of the next button
            // restarts it and each hide stops it.
            hint->setAutoRemoveOnFinish(false);
            nextButton->setUserObject(hint);
        }
        nextButton->setVisible(false);
        nextButton->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { nextButtonClicked(node, event); });
    }
    if ((cameraButton = createButton("button/camera.png", false, 1))) {
        cameraButton->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { cameraButtonClicked(node, event); });
    }
}

void PBase::onHomeClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    leaveFor(MAIN_MAP, LEAVE_DELAY);
}

void PBase::cameraButtonClicked(pl::Node*, KXTouchEvent*) {
    if (HVUtils::canClick("click_camera", 1000)) {
        showSnapshot();
    }
}

// Changes only the saved position; the caller does the moving. The camera button must not be null,
// which both callers make sure of.
void PBase::placeCameraHome(bool nextShown) {
    cameraButton->setSavedPosition(getButtonPosition(false, nextShown ? 2 : 1));
}

void PBase::showCommonButton(KXButton* button, float delay, _eButtonActionType type) {
    if (!button) {
        return;
    }
    // Done ahead of the early return, so a button that counts as shown but was made invisible
    // comes back without entering a second time.
    button->setVisible(true);
    if (isButtonShown(button)) {
        return;
    }
    button->setUserString(BUTTON_SHOWN);
    // Drops a leave that is still waiting or fading; otherwise its final Hide would take the
    // button away again after it had entered.
    button->stopActionByTag(TAG_BUTTON_ACTION);
    if (button == cameraButton) {
        // Next may have come or gone while the camera was hidden, so the home is worked out anew.
        // The x is set at once to match the target of the move.
        placeCameraHome(isButtonShown(nextButton));
        button->setPositionX(button->getSavedPosition().x);
    }
    // Fade-in starts transparent at the home. The other types start opaque above the screen:
    // fly-in takes 0.5 s, and any further type takes 0 s, which puts the button in place as soon
    // as the delay ends.
    float duration = BUTTON_SECONDS;
    if (type == eButtonActionTypeFadeIn) {
        button->setOpacity(0);
        button->setRotation(0);
        button->setPosition(button->getSavedPosition());
    } else {
        button->setOpacity(255);
        // Looks the same as 0 but gives the spin its size: with a saved rotation of 0, RotateBy
        // gets 0 - (-360) = 360, one full turn. The difference is computed when the action is
        // built, so the rotation must be set before that.
        button->setRotation(-360);
        HVUtils::setNodeOutScreen(button, eDirectionTop);
        duration = type == eButtonActionTypeFlyIn ? BUTTON_SECONDS : 0;
    }
    // No taps while the button is flying; the last step of the action enables it again.
    button->setEnabled(false, true);
    pl::Action* enter = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::Show::create(),
        pl::Spawn::create(
            pl::MoveTo::create(duration, button->getSavedPosition()),
            pl::FadeTo::create(duration, button->getSavedOpacity()),
            pl::RotateBy::create(duration, button->getSavedRotation() - button->getRotation())),
        pl::CallFunc::create([button] {
            button->setRotation(0);
            button->setEnabled(true, true);
            if (pl::ParticleSystem* hint = hintOf(button)) {
                hint->resetSystem();
            }
        }));
    enter->setTag(TAG_BUTTON_ACTION);
    button->runAction(enter);
    // Next takes the camera's place, so a camera already shown slides from 60 to 180 from the
    // right edge. A camera shown later gets the right home by itself.
    if (button == nextButton && isButtonShown(cameraButton)) {
        horizontalMoveCameraButton(true, true, 0);
    }
}

void PBase::hideCommonButton(KXButton* button, float delay, bool animated) {
    if (!button || button->getUserString() == BUTTON_HIDDEN) {
        return;
    }
    // Marked at once, before the delay runs, so that a show during the delay does not take the
    // button for one already shown.
    button->setUserString(BUTTON_HIDDEN);
    button->stopActionByTag(TAG_BUTTON_ACTION);
    // Under the show's tag, so that a show during the delay cancels the hide.
    pl::Action* leave = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::CallFunc::create([button] {
            // Taps are cut off only when the delay is over; until then the button keeps working.
            button->setEnabled(false, true);
            if (pl::ParticleSystem* hint = hintOf(button)) {
                hint->stopSystem();
            }
        }),
        pl::FadeTo::create(animated ? BUTTON_HIDE_SECONDS : 0, 0), pl::Hide::create());
    leave->setTag(TAG_BUTTON_ACTION);
    button->runAction(leave);
    // The 0.2 s wait equals the fade of the next button, so after an undelayed hide the camera
    // moves into a place that is already empty.
    if (button == nextButton) {
        horizontalMoveCameraButton(false, true, BUTTON_HIDE_SECONDS);
    }
}

void PBase::horizontalMoveCameraButton(bool nextShown, bool animated, float delay) {
    if (!cameraButton) {
        return;
    }
    placeCameraHome(nextShown);
    // A camera on its way out keeps its leave; its next show starts from the new home.
    if (!isButtonShown(cameraButton)) {
        return;
    }
    // This may cut off the camera's enter halfway, or an earlier shift. The new action therefore
    // finishes position, opacity and rotation together, and turns to an absolute angle because the
    // current one can be anything.
    cameraButton->stopActionByTag(TAG_BUTTON_ACTION);
    float duration = animated ? CAMERA_SHIFT_SECONDS : 0;
    KXButton* camera = cameraButton;
    pl::Action* shift = pl::Sequence::create(
        pl::DelayTime::create(delay),
        pl::Spawn::create(pl::MoveTo::create(duration, camera->getSavedPosition()),
                          pl::FadeTo::create(duration, camera->getSavedOpacity()),
                          pl::RotateTo::create(duration, camera->getSavedRotation())),
        // The shift may have replaced the camera's own enter, which ends by enabling it.
        pl::CallFunc::create([camera] { camera->setEnabled(true, true); }));
    shift->setTag(TAG_BUTTON_ACTION);
    camera->runAction(shift);
}

void PBase::showForParents() {
    // Made on the first call and kept; later calls only run the entry again, which moves nothing
    // when the button is already in place.
    if (!forParentsButton) {
        forParentsButton = KXButton::create("button/forParents.png");
        if (!forParentsButton) {
            CORE_LOG(pl::LOG_WARN, "no button picture button/forParents.png");
            return;
        }
        forParentsButton->setClickAniType(KXButton::CLICK_SCALE);
        topUILayer->addChild(forParentsButton, BUTTON_Z);
        forParentsButton->setOnClick([](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:button");
            KXUtils::showForParentDialog(Common::getAppSetting("THIS_APP_ID").c_str(),
                                         Common::getAppSetting("FOR_PARENTS_URL").c_str());
        });
        // Half the width plus 15 keeps the left gap at 15 whatever the picture's size: a width of
        // 90 puts the centre at 45 + 15 = 60.
        forParentsButton->setPosition(visibleOrigin.x +
                                          forParentsButton->getContentSize().width / 2 + 15,
                                      visibleOrigin.y + visibleSize.height - BUTTON_MARGIN);
        forParentsButton->setNormalAniType(KXButton::NORMAL_WOBBLE);
        forParentsButton->saveCurrentProperties();
        HVUtils::setNodeOutScreen(forParentsButton, eDirectionTop);
    }
    // On this channel the button exists but stays invisible and transparent, and its entry is not
    // run.
    if (isChannel("AIYOUXI")) {
        forParentsButton->setVisible(false);
        forParentsButton->setOpacity(0);
        return;
    }
    forParentsButton->stopActionByTag(TAG_BUTTON_ACTION);
    pl::Action* enter = pl::Sequence::create(
        pl::DelayTime::create(BUTTON_SECONDS),
        pl::MoveTo::create(BUTTON_SECONDS, forParentsButton->getSavedPosition()));
    enter->setTag(TAG_BUTTON_ACTION);
    forParentsButton->runAction(enter);
}

// --- Popup menu of the main map

void PBase::initPopupMenu() {
    popupMenu = OVPopupMenu::create(
        [this](pl::Node* node, KXTouchEvent* event) { onPopupMenuClick(node, event); });
    if (!popupMenu) {
        CORE_LOG(pl::LOG_ERROR, "no popup menu");
        return;
    }
    popupMenu->setAutoCloseMenu(true);
    KXButton* main = popupMenu->setMainButton("button/menu.png", winSize.width - BUTTON_MARGIN,
                                              visibleOrigin.y + visibleSize.height - BUTTON_MARGIN,
                                              TAG_MENU_MAIN, 1, nullptr, nullptr, BUTTON_Z, 0);
    styleMenuItem(main, "button/menu.png");
    addPopupMenuItems();
    popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    // Saved before the shift, so the saved position is the menu's place on the screen while the
    // menu itself waits 250 to the right of it.
    popupMenu->saveCurrentPosition();
    topUILayer->addChild(popupMenu, POPUP_MENU_Z);
    popupMenu->setPositionX(popupMenu->getSavedPosition().x + POPUP_MENU_PARK);
}

// The home, music and camera items are added in each case; rate, crown and more games depend on
// the store channel, the build flag and the Java side. A left-out item needs no care in
// onPopupMenuClick, since its tag just does not arrive.
void PBase::addPopupMenuItems() {
    styleMenuItem(
        popupMenu->addHorizontalButton("button/home.png", TAG_MENU_HOME, 1, nullptr, nullptr, 0),
        "button/home.png");
    styleMenuItem(
        popupMenu->addVerticalButton("button/music_on.png", TAG_MENU_MUSIC, 1, nullptr, nullptr, 0),
        "button/music_on.png");
    styleMenuItem(
        popupMenu->addVerticalButton("button/camera.png", TAG_MENU_CAMERA, 1, nullptr, nullptr, 0),
        "button/camera.png");
    if (!isChannel("Tessaro_InTouch") && !isChannel("AIYOUXI")) {
        styleMenuItem(
            popupMenu->addVerticalButton("button/rate.png", TAG_MENU_RATE, 1, nullptr, nullptr, 0),
            "button/rate.png");
    }
    if (!g_isSpeAndorid) {
        styleMenuItem(popupMenu->addFixedHorizontalButton("button/crown.png", TAG_MENU_CROWN, 1,
                                                          nullptr, nullptr, 0),
                      "button/crown.png");
    }
    if (KXUtils::isMoreGameEnabled()) {
        styleMenuItem(popupMenu->addFixedVerticalButton("button/moregame.png", TAG_MENU_MORE_GAMES,
                                                        1, nullptr, nullptr, 0),
                      "button/moregame.png");
    }
}

void PBase::onPopupMenuClick(pl::Node* node, KXTouchEvent*) {
    switch (node ? node->getTag() : 0) {
    case TAG_MENU_CAMERA:
        // Keeps the common camera button from taking a second picture while this one is open;
        // onSnapshotClosed enables it again.
        if (cameraButton) {
            cameraButton->setEnabled(false, true);
        }
        showSnapshot();
        break;
    case TAG_MENU_RATE:
        showInfoDialog();
        break;
    case TAG_MENU_CROWN:
        KXUtils::showAwardDialog(Common::getAppSetting("THIS_APP_ID").c_str(),
                                 Common::getAppSetting("AWARD_PAGE_URL").c_str());
        break;
    case TAG_MENU_CONTEST: // no item of the menu has this tag
        showContestDialog();
        break;
    case TAG_MENU_MORE_GAMES:
        Common::sound.play("Common:button");
        if (DEBUG_APP) {
            TestGameMenu::show();
        } else {
            KXUtils::showMoreGameDialog(Common::getAppSetting("THIS_APP_ID").c_str(),
                                        Common::getAppSetting("MORE_APPS_SEARCH_URL").c_str());
        }
        break;
    case TAG_MENU_MAIN:
        Common::sound.play("Common:button");
        break;
    case TAG_MENU_BACK: // no item of the menu has this tag
        Common::sound.play("Common:button");
        Loading::gotoScene(MAIN_MAP, nullptr);
        break;
    case TAG_MENU_HOME:
        Common::sound.play("Common:button");
        leaveFor(WELCOME, LEAVE_DELAY);
        break;
    default: // the music item switches itself
        break;
    }
}

// --- Entry and exit

void PBase::playBackgroundMusic() {
    const char* key = backgroundMusicKey(getGameNumber());
    // The row's volume is read below without a null test, so a key missing from the table has to
    // stop here. The music that was playing is then left alone.
    if (!hasSoundKey(key)) {
        return;
    }
    SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
    std::string path = Common::sound.getSoundFilePath(key, row);
    KXUtils::playBackgroundMusic(path.c_str(), row->volume);
}

void PBase::onEnterTransitionDidFinish() {
    KXLayer::onEnterTransitionDidFinish();
    playBackgroundMusic();
    // Only games above 14 get their ads on entry. Games 1 to 12 have a banner too, but theirs come
    // from showNpcTalking once the dialogue is done.
    if (int(getGameNumber()) > int(MAIN_MAP) && bannerBackground) {
        Common::showAds(false);
    }
    HVUtils::delayExecuteWithNode(this, CLEAN_UP_DELAY, [] {
        KXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        pl::Director::getInstance().purgeCachedData();
    });
}

void PBase::onExit() {
    // The star number is stored, not the game number, so a scene that reports another game's stars
    // is remembered as that game.
    s_lastGame = getStarGameNumber();
    KXLayer::onExit();
    KXUtils::hideAds();
    HVTipHelper::clearFingerPinchTipsState();
}

// --- Star dialog

void PBase::showStarDialog(int stars, float delay) {
    // The flag is not cleared again in this class, so a scene gives its stars once; a second call
    // would count another finish and post another event. The back key checks the same flag.
    if (starDialogShown) {
        CORE_LOG(pl::LOG_WARN, "the star dialog shows already");
        return;
    }
    // Hands the idle watch an empty callback and a wait of 9000 s, two and a half hours, in place
    // of the activity's own prompt.
    setNoOperationCallback(9000, nullptr);
    setEnabled(false, true);
    GameNumber starGame = getStarGameNumber();
    int finished = DataManager::minigameFinish(starGame);
    if (StarDialog::isFinishCountReported(finished)) {
        char event[16];
        char value[16];
        // For the third finish of game 7 this gives "game_3" and "p007". The largest int makes
        // "game_2147483647", 15 characters, which with the closing zero just fills the buffer.
        std::snprintf(event, sizeof(event), "game_%i", finished);
        std::snprintf(value, sizeof(value), "p%03i", int(starGame));
        KXUtils::umengEvent1(event, value);
    }
    // The event, the dialog and the return time all use this clamped number, so the stars awarded
    // match the stars seen.
    int shown = StarDialog::clampStars(stars);
    // Posted now rather than when the stars appear: a back key or a scene change in between
    // cannot lose them.
    MainEvents::setStarEvent(EventAddStar{starGame, shown});
    starDialogShown = true;
    StarDialog::open(this, shown, delay);
    // Waits for the opening delay, then one span per star, then the time the full row stays: with
    // a delay of 1 and 3 stars, 1 + 3 * SECONDS_PER_STAR + SHOWN_SECONDS.
    returnToMapAfterStars(delay + shown * StarDialog::SECONDS_PER_STAR + StarDialog::SHOWN_SECONDS);
}

void PBase::returnToMapAfterStars(float seconds) {
    // The timer hangs on the layout if there is one and on the scene otherwise, so the return to
    // the map also works when the layout failed to load.
    pl::Node* timer = sceneLayout ? static_cast<pl::Node*>(sceneLayout) : this;
    HVUtils::delayExecuteWithNode(timer, seconds, [] { Loading::gotoScene(MAIN_MAP, nullptr); });
}

// --- Idle callback and opening dialogue

void PBase::setNoOperationCallback(float seconds, std::function<void()> callback) {
    // Made on first use, so scenes without an idle prompt have no watch; later calls set the same
    // one anew.
    if (!noOperationWatch) {
        noOperationWatch = std::make_unique<NoOperationWatch>(this);
    }
    noOperationWatch->setNoOperationCallback(seconds, std::move(callback));
}

void PBase::showNpcTalking(std::function<void()> callback) {
    // What follows the dialogue, in one place for all paths: skipped, failed to open, or handed to
    // NpcTalking. The banner's ads come before the caller's callback, and an empty callback is
    // allowed.
    std::function<void()> done = [this, callback] {
        if (bannerBackground) {
            Common::showAds(false);
        }
        if (callback) {
            callback();
        }
    };
    if (DEBUG_NO_NPC_TALKING || !sceneLayout) {
        done();
        return;
    }
    // Without a dialogue the activity starts at once rather than never.
    if (!NpcTalking::show(sceneLayout, getGameNumber(), done)) {
        done();
    }
}

void PBase::preloadNPCTalkingSkeletonResource(GameNumber gameNumber) {
    const AnimeTemplate* talk =
        ConfigDataTemplate<AnimeTemplate>::Tem(NpcTalking::getConfigKey(gameNumber));
    if (!talk) {
        CORE_LOG(pl::LOG_WARN, "no dialogue of game %d", int(gameNumber));
        return;
    }
    // The fixed character and the game's guest are loaded separately, so a missing row for one
    // does not keep the other from loading.
    for (const std::string& key : {std::string("posy"), talk->guestModel}) {
        const ModelConfig* model = ConfigDataTemplate<ModelConfig>::Tem(key);
        if (!model) {
            CORE_LOG(pl::LOG_WARN, "no character %s", key.c_str());
            continue;
        }
        // Only warms the cache: both callbacks are null, so nothing is told when the loading ends.
        KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
            (model->skeletonFile + ".json").c_str(), (model->skeletonFile + ".atlas").c_str(),
            nullptr, nullptr);
    }
}

// --- Snapshot

void PBase::initSnapshot() {
    if (snapshotLayer) {
        return;
    }
    snapshotLayer = OVSnapshotLayer::create(
        [this](pl::Node* node, KXTouchEvent* event) { onSnapshotClick(node, event); });
    if (!snapshotLayer) {
        CORE_LOG(pl::LOG_ERROR, "no snapshot layer");
        return;
    }
    snapshotLayer->addButton("button/snapshot/close.png", TAG_MENU_CLOSE, 1, 0, 0, nullptr, nullptr,
                             0);
    snapshotLayer->addButton("button/snapshot/contest.png", TAG_MENU_CONTEST,
                             TO_SCALE_WIDTH * 0.65f, 0, 0, "_", "selected", 0);
    snapshotLayer->addButton("button/snapshot/facebook.png", TAG_MENU_SHARE, TO_SCALE_HEIGHT * 0.8f,
                             0, 0, "_", "selected", 0);
    snapshotLayer->addButton("button/snapshot/email.png", TAG_MENU_EMAIL, TO_SCALE_HEIGHT * 0.7f, 0,
                             0, "_", "selected", 0);
    snapshotLayer->addButton("button/snapshot/photos.png", TAG_MENU_PHOTOS, TO_SCALE_HEIGHT * 0.7f,
                             0, 0, "_", "selected", 0);
    addChild(snapshotLayer, SNAPSHOT_Z);
}

void PBase::showSnapshot() {
    // Checked before the UI is hidden, since without the layer there would be no close button to
    // bring the UI back.
    if (!snapshotLayer) {
        CORE_LOG(pl::LOG_WARN, "no snapshot layer to show");
        return;
    }
    // Must come before the capture, so that buttons, hints and banner are not in the picture.
    onSnapshotBefore();
    Common::sound.play("Common:camera");
    // Stamped into the picture only: it leaves once the scene is captured.
    KXSprite* icon = KXSprite::create("appIcon.png", true);
    if (icon) {
        icon->setScale(TO_SCALE_HEIGHT);
        // Anchored at its lower right corner, so the margin of 15 to both edges holds at any
        // scale.
        icon->setAnchorPoint(pl::Vec2(1, 0));
        icon->setPosition(visibleRect.getMaxX() - APP_ICON_MARGIN,
                          visibleOrigin.y + APP_ICON_MARGIN);
        addChild(icon, SNAPSHOT_Z);
    }
    snapshotLayer->snapShow(this, pl::Rect(), true, true);
    if (pl::Sprite* picture = snapshotLayer->getSnapshotSprite()) {
        // The capture is drawn without blending, so any transparency left in it does not let the
        // live scene show through.
        picture->setBlendFunc(pl::BlendFunc::DISABLE);
        picture->setOpacityModifyRGB(true);
    }
    if (icon) {
        removeChild(icon, true);
    }
}

void PBase::onSnapshotClick(pl::Node* node, KXTouchEvent*) {
    switch (node ? node->getTag() : 0) {
    case TAG_MENU_EMAIL:
        Common::sound.play("Common:button");
        PhotoSharing::emailScreenshot();
        break;
    case TAG_MENU_SHARE:
        Common::sound.play("Common:button");
        PhotoSharing::shareScreenshot();
        break;
    case TAG_MENU_PHOTOS:
        if (HVUtils::canClick("photos", 2000)) {
            Common::sound.play("Common:button");
            PhotoSharing::saveScreenshotToAlbum();
        }
        break;
    case TAG_MENU_CONTEST:
        showContestDialog();
        break;
    case TAG_MENU_CLOSE:
        Common::sound.play("Common:close");
        onSnapshotClosed();
        break;
    default:
        break;
    }
}

// Fills the list of visible buttons that onSnapshotClosed reads back. An override that leaves out
// one half of the pair has to leave out the other.
void PBase::onSnapshotBefore() {
    refreshSnapshotUI(false);
}

void PBase::onSnapshotClosed() {
    refreshSnapshotUI(true);
    if (cameraButton) {
        cameraButton->setEnabled(true, true);
    }
    Common::showChartBoost(0, true, false);
}

void PBase::refreshSnapshotUI(bool show) {
    refreshTipUI(this, show);
    if (popupMenu) {
        popupMenu->setVisible(show);
    }
    if (bannerBackground) {
        bannerBackground->setVisible(show);
    }
    // The order here is the index into buttonsVisibleBeforeSnapshot, so hiding and showing must
    // use the same array.
    std::array<KXButton*, 4> buttons = {homeButton, cameraButton, nextButton, backButton};
    if (!show) {
        // Hide and show have to alternate: a second hide in a row would record the buttons as it
        // finds them, already invisible.
        buttonsVisibleBeforeSnapshot.clear();
        for (KXButton* button : buttons) {
            // Null buttons get an entry too, which keeps the indexes in step. Home and camera
            // visible, next null and back invisible give true, true, false, false.
            buttonsVisibleBeforeSnapshot.push_back(button && button->isVisible());
            if (button) {
                button->setVisible(false);
            }
        }
        KXUtils::hideAds();
    } else {
        // A show with no hide before it finds an empty list and leaves the buttons as they are.
        for (std::size_t i = 0; i < buttons.size() && i < buttonsVisibleBeforeSnapshot.size();
             ++i) {
            if (buttons[i]) {
                buttons[i]->setVisible(buttonsVisibleBeforeSnapshot[i]);
            }
        }
        if (bannerBackground) {
            Common::showAds(false);
        }
    }
    refreshAdBanner(0);
}

// Searches the whole tree below the node for finger and arrow pictures and the pinch tip, hides
// them for the capture and gives them back the visibility they had. A hint that was already hidden
// therefore stays hidden afterwards.
void PBase::refreshTipUI(pl::Node* node, bool show) {
    if (!node) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        const auto* sprite = dynamic_cast<const KXSprite*>(child);
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive to the end of this loop pass.
        const std::string& file = sprite ? sprite->getSpriteFileName() : std::string();
        // The slash makes the finger names match whole file names, while "arrow.png" also matches
        // any name that ends in it.
        bool isHint = (sprite && (KXUtils::endWith(file, "/finger_001.png") ||
                                  KXUtils::endWith(file, "/finger_002.png") ||
                                  KXUtils::endWith(file, "arrow.png"))) ||
                      (dynamic_cast<const KXSkeletonAnimation*>(child) &&
                       child->getName() == HVTipHelper::PINCH_TIP);
        if (KXBase* base = isHint ? KXBase::convertToKXBase(child) : nullptr) {
            if (show) {
                base->restoreSavedVisible();
            } else {
                base->saveCurrentVisible();
                child->setVisible(false);
            }
        }
        refreshTipUI(child, show);
    }
}

// --- Contest, info and crowd dialogs

void PBase::showContestDialog() {
    Common::sound.play("Common:button");
    // When it is this game's turn for the tip, the contest waits for the dialog's callback;
    // otherwise it starts directly.
    if (PhotoSharing::takeContestTipTurn(getGameNumber())) {
        CommonDialogs::showContestTip(this, [this] { showContest(); });
    } else {
        showContest();
    }
}

void PBase::showContest() {
    PhotoSharing::sendContestEmail(getGameNumber());
    // The achievement is given as soon as the email has been requested; no result of the sending
    // is awaited.
    DataManager::setAchievementFinished("photo");
}

void PBase::messageAlterButtonDone(int code, const char* answer) {
    // Only the first letter counts, so "Y" and "Yes" both agree. A null or empty answer, or one to
    // another question, does nothing.
    if (code == KXJavaAnswer::CONTEST_CODE && answer && answer[0] == 'Y') {
        showContest();
    }
}

void PBase::showInfoDialog() {
    CommonDialogs::showInfoDialog(this);
}

void PBase::showCrowdDialog() {
    CommonDialogs::showCrowdDialog(this);
}

// --- Drag functions

pl::Node* PBase::touchAbleWithDragItem(KXBase* base, KXTouchEvent* event, float scale,
                                       const pl::Vec2& offset) {
    return DragItemCopy::touchAble(this, sceneLayout, base, event, scale, offset);
}

pl::Node* PBase::touchMoveWithDragItem(KXBase* base, KXTouchEvent* event) {
    return DragItemCopy::touchMove(base, event);
}

// The unnamed float has no effect; it is not passed on.
void PBase::touchEndedWithDragItem(KXBase* base, float, std::function<void()> callback) {
    DragItemCopy::touchEnded(sceneLayout, base, std::move(callback));
}

void PBase::setSceneJsonNodeShadowIsVisible(pl::Node* node, bool visible) {
    DragItemCopy::setShadowVisible(sceneLayout, node, visible);
}

// --- Repeating voice

void PBase::setIsRepeatTipVoice(const std::string& key, bool on, float delay, float interval) {
    // Stops the earlier repetition both when switching off and before a new start, so a scene
    // repeats one voice at a time.
    stopActionByTag(TAG_REPEAT_VOICE);
    if (!on) {
        return;
    }
    // The delay concerns only this first playing. The interval also runs from this call and not
    // from the end of the delay: with delay 2 and interval 8 the voice is asked for at 2, 8, 16
    // and so on.
    HVUtils::playVoice(key, delay, 0);
    // The key is captured by value because the caller's string may be gone by the time the voice
    // repeats.
    pl::Action* repeat = pl::RepeatForever::create(
        pl::Sequence::create(pl::DelayTime::create(interval),
                             pl::CallFunc::create([key] { HVUtils::playVoice(key, 0, 0); })));
    repeat->setTag(TAG_REPEAT_VOICE);
    runAction(repeat);
}

// --- Banner background

void PBase::initAdsBanner() {
    // A second call keeps the banner that is already there, so it cannot end up with two.
    if (bannerBackground) {
        return;
    }
    bannerBackground = AdsBannerBackground::create(topUILayer, bottomUILayer, visibleRect);
    if (bannerBackground) {
        addChild(bannerBackground, BANNER_Z);
    }
}

void PBase::refreshAdBanner(float duration) {
    // Scenes without a banner, such as the map, pass through here too when a snapshot opens or
    // closes.
    if (bannerBackground) {
        bannerBackground->refreshAdBanner(duration);
    }
}
