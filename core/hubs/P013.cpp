/*
 * Takes the player from the title to a playable map through one chain of timed actions. init
 * builds the title, the intro and a hidden P014 side by side, so the switch needs no scene change.
 * A tap on play starts the intro, whose frames advance on actions of blackCover. A skip and the
 * natural end both go through skipIntroAnimation, which stops the cover, reveals the map and ends
 * in handOver. introFrame and introEnded record how far the chain has come. handOver must come
 * last, because it removes nodes the earlier steps work on.
 */
#include "core/hubs/P013.h"

#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "core/hubs/P014.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ModelConfig.h"

#include <algorithm>
#include <array>
#include <cstdio>

PLoader p013Entry(GameNumber(13), P013::createSceneNode, P013::asyncLoadSceneResource);

namespace {

struct IntroFrame {
    // Played 0.5 s after the frame starts; empty for none.
    const char* voice;
    // Time on screen before the fade to the next frame starts. The two fades come on top, so frame
    // 1 with 6 s lets frame 2 start its own count at 6 + 0.3 + 0.3 = 6.6 s.
    float seconds;
};
// Indexed by introFrame - 1. The limit 4 is also written out in playIntroAnimation and
// showIntroFrame, and INTRO_OVER is one more than it, so a frame added here needs those changed
// too. The whole run takes 23 s of frames plus three changes of 0.6 s, 24.8 s in all.
const std::array<IntroFrame, 4> INTRO_FRAMES = {
    {{"Title:Voice_001", 6}, {"", 3}, {"Title:Voice_002", 6.5f}, {"Title:Voice_003", 7.5f}}};
const float VOICE_DELAY = 0.5f;
const float COVER_FADE = 0.3f;
const float TOOLBAR_PARKED_BELOW = 80;
const float SKIP_MARGIN = 20;
const float SKIP_WAIT = 2.6f;
const float SKIP_FADE = 0.2f;
const float TITLE_DELAY = 1;
const float PLAY_ENABLE_DELAY = 0.5f;
const int PLAY_PARTICLE_Z = 200;
const char* const MAIN_SCENE_LIGHT = "bg_light";

bool isChannel(const char* name) {
    return KXUtils::getPlatformStoreName() == name;
}

// The idle loop is queued on the same track with the length of the opening as its delay, so it
// takes over when the opening has played. A null skeleton is ignored, which lets callers pass a
// failed lookup straight in.
void playOpeningThenIdle(KXSkeletonAnimation* skeleton) {
    if (!skeleton) {
        return;
    }
    skeleton->playAnimation("aniOpen", false, 0);
    skeleton->addAnimation("aniIdle", true, 0, SkeletonDuration::of(skeleton, "aniOpen"));
}

// Takes the pointer by reference so that the member is null as soon as its node is gone. Children
// leave with the node, but pointers to them held elsewhere are not cleared here; handOver does
// that itself.
template <typename T> void removeFromScene(T*& node) {
    if (node) {
        node->removeFromParent();
        node = nullptr;
    }
}

} // namespace

// --- Creation

pl::Node* P013::createSceneNode(void* data) {
    return finishSceneNode(new P013(), data);
}

void P013::asyncLoadSceneResource() {
    KXLayerJsonPreload* preloader = KXLayerJsonPreload::getInstance();
    preloader->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    // The embedded map is built with the scene.
    P014::asyncLoadSceneResource();
    // The map's own preload asks only for its layout, so the mascot's skeleton is added here. Both
    // file names come from one stem in the model table; with no "posy" row nothing is requested.
    if (const ModelConfig* posy = ConfigDataTemplate<ModelConfig>::Tem("posy")) {
        preloader->asyncPreloadSpine((posy->skeletonFile + ".json").c_str(),
                                     (posy->skeletonFile + ".atlas").c_str(), nullptr, nullptr);
    }
}

GameNumber P013::getGameNumber() const {
    return GameNumber(13);
}

bool P013::init() {
    if (!PBase::init()) {
        return false;
    }
    initWelcomeScene();
    initIntroAnimation();
    initMainScene();
    // The title background takes the scale the map's background has in this scene, so the two
    // match when one replaces the other. This needs both layouts and therefore comes after
    // initMainScene; if either picture is missing, the title keeps its own scale.
    KXSprite* titleBackground = sceneLayout ? sceneLayout->getSubSprite("bg_gray") : nullptr;
    KXLayerJson* mapLayout = mainScene ? mainScene->getSceneLayout() : nullptr;
    KXSprite* mapBackground = mapLayout ? mapLayout->getSubSprite("bg") : nullptr;
    if (titleBackground && mapBackground) {
        pl::Vec2 scale = mapBackground->getScaleInNode(this);
        titleBackground->setScale(scale.x, scale.y);
    }
    // Lies above the map, the welcome layer and the intro, and stays transparent until play is
    // tapped. Besides blacking out the changes it serves as the intro's clock: the frame timers
    // run on it, so stopping its actions stops the intro.
    blackCover = pl::LayerColor::create(pl::Color4B(0, 0, 0, 255), winSize.width, winSize.height);
    blackCover->setOpacity(0);
    addChild(blackCover, COVER_Z);
    if (g_isSpeAndorid) {
        // At 999 it is above the black cover too and stays readable through the blackouts. The
        // embedded map adds its own copy, which is why revealMap hides this one.
        if ((wordSprite = KXSprite::create("game/01_common/word.png", true))) {
            wordSprite->setPosition(winSize.width / 2, visibleRect.getMinY() +
                                                           wordSprite->getContentSize().height / 2 +
                                                           20);
            addChild(wordSprite, 999);
        }
    }
    return true;
}

void P013::initWelcomeScene() {
    welcomeLayer = KXLayer::create();
    welcomeLayer->setClickAble(true);
    welcomeLayer->noClickMoveEffect();
    addChild(welcomeLayer, WELCOME_LAYER_Z);
    if ((sceneLayout = initJson(LAYOUT_FILE))) {
        welcomeLayer->addChild(sceneLayout);
    }
    initToolbar();
    // The place is saved before the toolbar is moved down, because onEnterTransitionDidFinish
    // slides it back to the saved position.
    if (toolbar) {
        toolbar->saveCurrentPosition();
        toolbar->setPositionY(toolbar->getPositionY() - TOOLBAR_PARKED_BELOW);
    }
}

void P013::initToolbar() {
    toolbar = OVToolbar::create(
        [this](pl::Node* node, KXTouchEvent* event) { onToolbarClick(node, event); });
    if (!toolbar) {
        CORE_LOG(pl::LOG_ERROR, "no toolbar");
        return;
    }
    // On two store channels the info button is left out, so the TAG_INFO case of onToolbarClick is
    // not reached there.
    if (!isChannel("Tessaro_InTouch") && !isChannel("AIYOUXI")) {
        if (KXButton* info =
                toolbar->addButton("button/uiButton014.png", visibleOrigin.x + 20,
                                   visibleOrigin.y + 20, TAG_INFO, 1, nullptr, nullptr, 0, 0)) {
            info->setAnchorPoint(pl::Vec2(0, 0));
            const pl::Size& size = info->getContentSize();
            // The touch area is twice as wide as the picture and grows to the right only: a button
            // of 60 by 60 takes touches over 120 by 60 from its lower left corner.
            info->setCustomizeTouchRect(pl::Rect(0, 0, 2 * size.width, size.height), true);
        }
    }
    bool small = KXUtils::isSmallScreen();
    // Distance of the button's right edge from the visible right edge, since its anchor is set to
    // the lower right corner below.
    float musicX = visibleRect.getMaxX() - (small ? 160 : 115);
    float musicY = visibleOrigin.y + (small ? 20 : 25);
    if (KXButton* music = toolbar->addButton("base/none.png", musicX, musicY, TAG_MUSIC, 1, nullptr,
                                             nullptr, 0, 0)) {
        music->setAnchorPoint(pl::Vec2(1, 0));
    }
    toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    welcomeLayer->addChild(toolbar, TOOLBAR_Z);
}

// If the layout cannot be loaded, the intro still runs on the cover's timers with its voices, just
// without pictures and without a skip. If only the skip picture is missing, the intro can't be cut
// short but still ends by itself.
void P013::initIntroAnimation() {
    if (!(introLayout = initJson(INTRO_FILE))) {
        return;
    }
    addChild(introLayout, INTRO_Z);
    introLayout->setClickAble(true);
    introLayout->noClickMoveEffect();
    introLayout->setVisible(false);
    // Chosen while the layout is still hidden, so that playClicked only has to make it visible
    // behind the black cover.
    showIntroFrame(1);
    if (!(skipSprite = KXSprite::create("game/01_common/ui/skip.png", true))) {
        CORE_LOG(pl::LOG_WARN, "no skip picture");
        return;
    }
    // The corner is given in world coordinates and converted, because the skip picture is a child
    // of the intro layout.
    skipSprite->setPosition(introLayout->convertToNodeSpace(
        pl::Vec2(visibleRect.getMaxX() - SKIP_MARGIN, visibleRect.getMaxY() - SKIP_MARGIN)));
    skipSprite->setName("skip");
    introLayout->addChild(skipSprite, SKIP_Z);
    HVActionHelper::playBreathAction(skipSprite, false);
    // Transparent and disabled from the start; the timer in playClicked fades it in and enables
    // it.
    skipSprite->setOpacity(0);
    skipSprite->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { skipIntroAnimation(node, event); });
    skipSprite->setEnabled(false, false);
}

void P013::initMainScene() {
    // Must be set before the map is created: P014::init copies the flag. It makes the map keep its
    // "bg_light" node and leave its entry step to handOver instead of running it hidden behind the
    // title.
    P014::setIsChangeFromWelcome(true);
    mainScene = static_cast<P014*>(P014::createSceneNode(nullptr));
    addChild(mainScene, MAP_Z);
    mainScene->setVisible(false);
}

// --- Entry and exit

void P013::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    showForParents();
    if (toolbar) {
        // The toolbar arrives 1 s after the transition, after a wait of 0.5 s and a slide of 0.5
        // s, just as showTitle begins.
        toolbar->runAction(pl::Sequence::create(
            pl::DelayTime::create(0.5f), pl::MoveTo::create(0.5f, toolbar->getSavedPosition())));
    }
    KXUtils::showMoreGameButton(-1, -1, 74, 74, Common::getAppSetting("THIS_APP_ID").c_str(),
                                Common::getAppSetting("MORE_APPS_SEARCH_URL").c_str(), 0, '1');
    HVUtils::delayExecuteWithNode(this, TITLE_DELAY, [this] { showTitle(); });
    Common::showTessaroSignInButton();
}

void P013::onExit() {
    // The sign-in button belongs to the Java side and is not a node of this scene, so removing the
    // scene would not take it away.
    Common::hideTessaroSignInButton();
    PBase::onExit();
}

void P013::showTitle() {
    Common::sound.play("Common:Homepage");
    if (!sceneLayout) {
        return;
    }
    playOpeningThenIdle(sceneLayout->getSubSkeleton("logo"));
    if (!(playButton = sceneLayout->getSubSkeleton("play"))) {
        CORE_LOG(pl::LOG_WARN, "the title has no play button");
        return;
    }
    playButton->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { playClicked(node, event); });
    // Locked for the first half second, while the opening animation starts. The timer that unlocks
    // it is bound to the button itself.
    playButton->setEnabled(false, false);
    playOpeningThenIdle(playButton);
    HVUtils::delayExecuteWithNode(playButton, PLAY_ENABLE_DELAY, [this] {
        playButton->setEnabled(true, false);
        HVUtils::playParticle("button.plist", playButton, PLAY_PARTICLE_Z);
    });
}

void P013::onToolbarClick(pl::Node* node, KXTouchEvent*) {
    // A null node counts as tag 0 and falls through to the default case.
    switch (node ? node->getTag() : 0) {
    case TAG_INFO:
        showInfoDialog();
        break;
    case TAG_PARENTS: // no button of the toolbar has this tag
        Common::sound.play("Common:button");
        KXUtils::showForParentDialog(Common::getAppSetting("THIS_APP_ID").c_str(),
                                     Common::getAppSetting("FOR_PARENTS_URL").c_str());
        break;
    default: // the music button switches itself
        break;
    }
}

// --- The intro

void P013::playClicked(pl::Node*, KXTouchEvent*) {
    Common::hideTessaroSignInButton();
    Common::sound.play("Common:button1");
    // The number of starts is kept for the report in skipIntroAnimation, which sets the skips
    // against it.
    introStartCount = DataManager::playStartAnimation();
    float burst = 0;
    // Just behind the button, so the child sees it burst.
    if (pl::ParticleSystem* particle = HVUtils::playParticle("suo.plist", playButton->getParent(),
                                                             playButton->getLocalZOrder() - 1)) {
        particle->setPosition(playButton->getPosition());
        burst = particle->getDuration();
    }
    playButton->stopAllActions();
    // Disabled at once, because a second tap would put a second intro sequence on the cover beside
    // the first.
    playButton->setEnabled(false, false);
    playButton->runAction(
        pl::Spawn::create(pl::ScaleTo::create(1, 0), pl::RotateBy::create(1, 720)));
    // An endless or very short burst must not make the wait negative.
    float coverWait = std::max(0.0f, burst - COVER_FADE);
    // With a burst of 1 s the wait is 0.7 s, so the screen is fully black as the burst ends. The
    // welcome is exchanged for the intro while it is black, and frame 1 starts its time and voice
    // only when the cover is clear again.
    blackCover->runAction(
        pl::Sequence::create(pl::DelayTime::create(coverWait), pl::FadeTo::create(COVER_FADE, 255),
                             pl::CallFunc::create([this] {
                                 hideWelcome();
                                 if (introLayout) {
                                     introLayout->setVisible(true);
                                 }
                             }),
                             pl::FadeTo::create(COVER_FADE, 0), pl::CallFunc::create([this] {
                                 introFrame = 1;
                                 playIntroAnimation();
                             })));
    // Runs on the skip picture, not on the cover, so the wait counts from the tap and does not
    // depend on how long the burst lasts.
    if (skipSprite) {
        skipSprite->runAction(pl::Sequence::create(
            pl::DelayTime::create(SKIP_WAIT), pl::FadeIn::create(SKIP_FADE),
            pl::CallFunc::create([this] { skipSprite->setEnabled(true, false); })));
    }
}

void P013::playIntroAnimation() {
    // INTRO_OVER is outside this range, so a call that comes after the end does nothing.
    if (introFrame < 1 || introFrame > 4) {
        return;
    }
    const IntroFrame& frame = INTRO_FRAMES[std::size_t(introFrame - 1)];
    if (introFrame == 3 && introLayout) {
        introLayout->playAllAnimation(false, false, nullptr, nullptr);
    }
    if (frame.voice[0] != '\0') {
        Common::sound.play(frame.voice, 0, VOICE_DELAY, false, nullptr, 1.0f);
    }
    // Raised before the timers are set, so from here on introFrame names the frame to come, not
    // the one on screen.
    ++introFrame;
    if (introFrame > 4) {
        // On the cover, so that a skip, which stops the cover, also stops this end.
        HVUtils::delayExecuteWithNode(blackCover, frame.seconds,
                                      [this] { skipIntroAnimation(nullptr, nullptr); });
        return;
    }
    // A copy taken now, so the callback shows the frame this step was set up for, whatever
    // introFrame holds by then.
    int next = introFrame;
    blackCover->runAction(pl::Sequence::create(
        pl::DelayTime::create(frame.seconds), pl::FadeTo::create(COVER_FADE, 255),
        pl::CallFunc::create([this, next] { showIntroFrame(next); }),
        pl::FadeTo::create(COVER_FADE, 0), pl::CallFunc::create([this] { playIntroAnimation(); })));
}

// Shows the one of "001" to "004" that matches and hides the rest; a node the layout lacks is
// passed over. The layer "003cengcengceng" goes with frame 3.
void P013::showIntroFrame(int frame) {
    if (!introLayout) {
        return;
    }
    for (int n = 1; n <= 4; ++n) {
        char name[8];
        std::snprintf(name, sizeof(name), "%03i", n);
        if (pl::Node* sprite = introLayout->getSubNode(name)) {
            sprite->setVisible(n == frame);
        }
    }
    if (pl::Node* layer = introLayout->getSubNode("003cengcengceng")) {
        layer->setVisible(frame == 3);
    }
}

void P013::skipIntroAnimation(pl::Node* node, KXTouchEvent*) {
    // The frame count is 5 already during the last frame; the end comes once all the same.
    if (introEnded) {
        return;
    }
    introEnded = true;
    introFrame = INTRO_OVER;
    // Drops whatever fade, frame change or end timer is pending, which also leaves the cover free
    // for the closing sequence below.
    blackCover->stopAllActions();
    // Read before this skip is recorded and raised by hand afterwards, so the report includes it:
    // a third skip at the fifth start is sent as "3/5".
    int skips = DataManager::getSkipTimes();
    bool pressed = node != nullptr;
    if (pressed) {
        // Which voice is playing isn't tracked, so every voice of the table is stopped. At the
        // natural end the last voice is left to finish.
        for (const IntroFrame& frame : INTRO_FRAMES) {
            if (frame.voice[0] != '\0') {
                Common::sound.stop(frame.voice);
            }
        }
        Common::sound.play("Common:button1");
        DataManager::skipStartAnimation();
        ++skips;
    }
    char counts[32];
    std::snprintf(counts, sizeof(counts), "%i/%i", skips, introStartCount);
    KXUtils::umengEvent1("animation", counts);
    if (skipSprite) {
        skipSprite->setEnabled(false, false);
    }
    if (pressed) {
        // The map replaces the intro while the screen is black. With the fades and waits the
        // hand-over comes 2.9 s after the tap, the last second of it being the time the map's
        // light needs to fade.
        blackCover->runAction(pl::Sequence::create(
            pl::FadeTo::create(COVER_FADE, 255), pl::CallFunc::create([this] {
                // The cover's first step may not have come yet when the skip is early.
                hideWelcome();
                revealMap();
                if (introLayout) {
                    introLayout->setVisible(false);
                }
            }),
            pl::FadeTo::create(COVER_FADE, 0), pl::DelayTime::create(0.3f),
            pl::CallFunc::create([this] { playHandOverParticles(); }), pl::DelayTime::create(1),
            pl::CallFunc::create([this] { fadeOutMapLight(); }), pl::DelayTime::create(1),
            pl::CallFunc::create([this] { handOver(true); })));
        return;
    }
    playHandOverParticles();
    // The intro layout fades away over the map revealed beneath it, and the hand-over follows
    // after 1.8 s. Without a layout the cover, clear by now, only carries the timing.
    pl::Node* fading = introLayout ? static_cast<pl::Node*>(introLayout) : blackCover;
    fading->runAction(pl::Sequence::create(
        pl::CallFunc::create([this] { revealMap(); }), pl::FadeOut::create(0.5f),
        pl::DelayTime::create(0.3f), pl::CallFunc::create([this] { fadeOutMapLight(); }),
        pl::DelayTime::create(1), pl::CallFunc::create([this] { handOver(false); })));
}

// Can run twice, from the cover's first step and again from a skip, so it only hides. The nodes
// are removed in handOver.
void P013::hideWelcome() {
    if (topUILayer) {
        topUILayer->setVisible(false);
    }
    if (welcomeLayer) {
        welcomeLayer->setVisible(false);
    }
    KXUtils::hideMoreGameButton();
}

void P013::revealMap() {
    if (wordSprite) {
        wordSprite->setVisible(false);
    }
    // Locked before it is shown, so that a tap during the particles and the light's fade can't
    // open a room. handOver unlocks it.
    mainScene->setEnabled(false, true);
    mainScene->setVisible(true);
}

void P013::playHandOverParticles() {
    HVUtils::playParticle("begin.plist", this, HAND_OVER_PARTICLE_Z);
    HVUtils::playParticle("wingchange002.plist", this, HAND_OVER_PARTICLE_Z);
    Common::sound.play("Common:057");
}

void P013::fadeOutMapLight() {
    // The light exists only in a map built for the welcome; P014::initBg removes it otherwise. Its
    // fade of 1 s fits the wait of 1 s before handOver in both sequences.
    KXLayerJson* mapLayout = mainScene->getSceneLayout();
    if (pl::Node* light = mapLayout ? mapLayout->getSubNode(MAIN_SCENE_LIGHT) : nullptr) {
        light->runAction(pl::FadeOut::create(1));
    }
}

// --- The hand-over

void P013::handOver(bool skipped) {
    handedOver = true;
    Common::hideTessaroSignInButton();
    // Unlocking must come before the entry step: dealOnEnterFinish locks the map again when stars
    // or a gift are due, and the reverse order would undo that lock.
    mainScene->setEnabled(true, true);
    mainScene->dealOnEnterFinish();
    // One channel gets no interstitial here at all, another gets none after a skip.
    bool noInterstitial = isChannel("GOOGLE_PLAY") || (skipped && isChannel("Oppo"));
    if (!noInterstitial) {
        Common::showChartBoostOnPlayButton(true);
    }
    removeFromScene(welcomeLayer);
    removeFromScene(topUILayer);
    removeFromScene(introLayout);
    // The map's back key and menu decide from now on, as on a map entered normally.
    removeFromScene(backKeyNode);
    // They were in the top UI layer.
    homeButton = cameraButton = nextButton = backButton = forParentsButton = nullptr;
    // The toolbar, the title layout and the play button left with the welcome layer, the skip
    // picture with the intro layout. Cleared so that the getters return null instead of a removed
    // node.
    toolbar = nullptr;
    skipSprite = nullptr;
    sceneLayout = nullptr;
    playButton = nullptr;
    // Done after the layers are gone, so that pictures only they used can leave the caches.
    pl::Director::getInstance().purgeCachedData();
}
