/*
 * Runs a medal room: finished medals not yet received are handed out one after another, and the
 * others can be looked at in a dialog. DataManager holds each medal's finished and received marks,
 * and the scene reads them again at each step instead of keeping copies. After the entry lock
 * orderReceiveBonus starts a timed round, in which each icon flies either to the star bar or to
 * the mascot, records its medal on landing and calls refreshState. The overlay catches touches
 * during a round, and handingOut keeps a second round from starting.
 */
#include "core/hubs/P012.h"

#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/hubs/ScreenPlaces.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/render/Label.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"

#include <cstdio>

// A global object, so its constructor runs before main and passes on the game number with the two
// functions for building and preloading the scene.
PLoader p012Loader(GameNumber(12), P012::createSceneNode, P012::asyncLoadSceneResource);

namespace {

struct Medal {
    const char* name;
    // Seconds kept for its hand-out before the next one starts.
    float reserved;
    // Paid into the star bar; 0 for a medal that dresses the mascot.
    int stars;
    const char* category;
    int item;
};

// In hand-out order.
const Medal MEDALS[] = {{"hair", 7, 0, "posy_hair", 12},
                        {"crown", 7, 0, "common_crown", 5},
                        {"dress", 7, 0, "common_dress", 7},
                        {"photo", 4, 10, "", 0},
                        {"star", 4, 15, "", 0}};

const char* const MASCOT_SKELETON = "game/skeleton/p001/posy";
const int MASCOT_DIALOG_Z = 10;
const int MEDAL_DIALOG_Z = 1;
const int OVERLAY_Z = 1;
// Before every node of the scene, which all take touches in scene-graph order.
const int OVERLAY_TOUCH_PRIORITY = -1;
const std::uint8_t OVERLAY_DARKNESS = 153;
const int FLYING_ICON_Z = 1000;
const int PARTICLE_Z = 200;
const float ENTRY_LOCK_SECONDS = 1.5f;
const float BUTTONS_DELAY = 0.5f;
const float BOUNCE_DELAY = 0.5f;

const Medal* medalNamed(const std::string& name) {
    for (const Medal& medal : MEDALS) {
        if (name == medal.name) {
            return &medal;
        }
    }
    return nullptr;
}

bool isDue(const AchievementInfo& info) {
    return info.finished && !info.received;
}

// `pattern` must hold exactly one %s, which takes the medal's name: "%s_big" with "crown" gives
// "crown_big". Results over 95 characters are cut; the longest used here has 36.
std::string medalFile(const char* pattern, const std::string& name) {
    char file[96];
    std::snprintf(file, sizeof file, pattern, name.c_str());
    return file;
}

// A hidden sprite does not count even when the point lies within its rectangle; closeMedal relies
// on this for a frame that showMedal has hidden.
bool showsPoint(KXSprite* sprite, const pl::Vec2& world) {
    return sprite && KXUtils::isVisibleInParent(sprite) &&
           sprite->getContentRectInWorld().containsPoint(world);
}

} // namespace

// --- Registry

pl::Node* P012::createSceneNode(void* data) {
    return finishSceneNode(new P012(), data);
}

// Both requests pass no callback, so nothing here waits for them; the names must stay the ones the
// scene loads.
void P012::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    std::string skeleton = MASCOT_SKELETON;
    KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        (skeleton + ".json").c_str(), (skeleton + ".atlas").c_str(), nullptr, nullptr);
}

GameNumber P012::getGameNumber() const {
    return GameNumber(12);
}

// --- Building

bool P012::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    if (!sceneLayout || !initMascot() || !initMedalDialog()) {
        return false;
    }
    starBar = StarBar::create(this, 1);
    if (!CORE_CHECK(starBar, "no star bar")) {
        return false;
    }
    initAchievements();
    // Set last, so onEnterTransitionDidFinish can tell a complete scene from one whose init gave
    // up before the star bar existed.
    built = true;
    return true;
}

bool P012::initMascot() {
    posy = Model::create(sceneLayout->getSubNode("posy"), "posy", true);
    if (!posy) {
        return false;
    }
    posy->setVisible(false);
    posy->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    posy->setPosition(windowCentre());
    // Taken out without cleanup, because the model goes straight on into the dialog created next.
    posy->removeFromParentAndCleanup(false);
    posyDialog = OVModalDialog::create(posy, false);
    if (!posyDialog) {
        return false;
    }
    addChild(posyDialog, MASCOT_DIALOG_Z);
    return true;
}

bool P012::initMedalDialog() {
    KXLayer* content = sceneLayout->getSubLayer("medal_show");
    if (!CORE_CHECK(content, "no \"medal_show\" in %s", LAYOUT_FILE)) {
        return false;
    }
    sceneLayout->setSubNodeOnClick(
        "medal_close_layer",
        [this](pl::Node* node, KXTouchEvent* touch) { closeMedal(node, touch); }, 0, 0, true);
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    content->setPosition(windowCentre());
    content->removeFromParentAndCleanup(false);
    medalDialog = OVModalDialog::create(content, false);
    if (!medalDialog) {
        return false;
    }
    addChild(medalDialog, MEDAL_DIALOG_Z);
    sceneLayout->setSubNodeOnClick(
        "cancel",
        [this](pl::Node*, KXTouchEvent*) {
            medalDialog->close(-1);
            Common::sound.play("Common:close");
        },
        1, 0, true);
    getTip = sceneLayout->getSubSprite("get_tip");
    return true;
}

KXSprite* P012::medalNode(const char* pattern, const std::string& name) const {
    return sceneLayout->getSubSprite(medalFile(pattern, name).c_str());
}

void P012::initAchievements() {
    for (const Medal& medal : MEDALS) {
        KXSprite* big = medalNode("%s_big", medal.name);
        if (!big) {
            CORE_LOG(pl::LOG_WARN, "no medal %s_big in %s", medal.name, LAYOUT_FILE);
            continue;
        }
        // The click handler gets only the node, so the sprite carries its medal's name;
        // refreshState does the same for the icon that receiveBonus gets.
        big->setUserString(medal.name);
        refreshState(medal.name, false);
        // A due medal stays grey and cannot be clicked until its hand-out ends, when refreshState
        // with `animate` set undoes both. An unfinished medal is grey too but can be clicked to
        // show its tip.
        if (isDue(DataManager::getAchievementInfo(medal.name))) {
            big->setEnabled(false, false);
            HVUtils::setNodeGrayEffect(big, true);
        }
        big->noClickMoveEffect();
        big->setOnClick(
            [this](pl::Node* node, KXTouchEvent* touch) { medalIconClicked(node, touch); });
    }
}

void P012::refreshState(const std::string& name, bool animate) {
    // Read afresh, so after a hand-out this must run once the medal is marked as received;
    // otherwise the icon and frame would be shown again.
    AchievementInfo info = DataManager::getAchievementInfo(name);
    KXSprite* icon = medalNode("%s_icon", name);
    KXSprite* frame = medalNode("frame_%s", name);
    KXSprite* big = medalNode("%s_big", name);
    if (icon) {
        icon->setUserString(name);
    }
    if (!info.finished) {
        HVUtils::setNodeGrayEffect(big, true);
        return;
    }
    for (KXSprite* sprite : {icon, frame}) {
        if (sprite) {
            sprite->setVisible(!info.received);
        }
    }
    if (!animate || !big) {
        return;
    }
    HVUtils::setNodeGrayEffect(big, false);
    big->setEnabled(true, false);
    big->runActionDelay(BOUNCE_DELAY, [big] { HVActionHelper::playBounceAction(big, 1, false); });
    HVUtils::playParticle("magic002.plist", big, PARTICLE_Z);
    HVUtils::playParticle("magic.plist", big, PARTICLE_Z);
    Common::sound.play("Common:012");
}

void P012::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!built) {
        return;
    }
    showCommonButton(homeButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    starBar->show(true, BUTTONS_DELAY);
    // The scene takes no touches for 1.5 seconds, while the buttons and the star bar come in, and
    // the first round starts only after the unlock.
    setEnabled(false, true);
    HVUtils::delayExecuteWithNode(this, ENTRY_LOCK_SECONDS, [this] {
        setEnabled(true, true);
        orderReceiveBonus();
    });
}

// --- Hand-outs

void P012::orderReceiveBonus() {
    if (!overlay) {
        overlay = KXLayer::create();
        overlay->setClickAble(true);
        overlay->noClickMoveEffect();
        // Transparent but active, the overlay takes touches across the whole window ahead of the
        // scene's nodes. Its opacity only darkens the view, so endHandOuts must disable it to give
        // touches back.
        overlay->setTouchPriority(OVERLAY_TOUCH_PRIORITY);
        pl::Size window = pl::Director::getInstance().getWinSize();
        overlay->setCustomizeTouchRect(pl::Rect(0, 0, window.width, window.height), false);
        overlay->addChild(pl::LayerColor::create(pl::Color4B(0, 0, 0, OVERLAY_DARKNESS),
                                                 window.width, window.height));
        overlay->setOpacity(0);
        addChild(overlay, OVERLAY_Z);
    }
    overlay->setEnabled(true, false);
    handingOut = true;
    float start = 0;
    for (const Medal& medal : MEDALS) {
        KXSprite* icon = medalNode("%s_icon", medal.name);
        if (!icon || !isDue(DataManager::getAchievementInfo(medal.name))) {
            continue;
        }
        // Each icon waits for the time reserved by the due medals before it. With crown and photo
        // due, crown starts at 0, photo at 7, and the round ends at 11 seconds; with all five due
        // it ends at 29.
        icon->runActionDelay(start, [this, icon] { receiveBonus(icon); });
        // The reserved time must exceed the hand-out's own steps, which add up to 2.3 seconds for
        // stars and 5.4 for an outfit, or two hand-outs would overlap on the same overlay and
        // mascot.
        start += medal.reserved;
    }
    if (start > 0) {
        HVUtils::delayExecuteWithNode(overlay, start, [this] { endHandOuts(); });
    } else {
        endHandOuts();
    }
}

void P012::endHandOuts() {
    overlay->setEnabled(false, false);
    handingOut = false;
}

void P012::receiveBonus(KXSprite* icon) {
    // Set by refreshState in initAchievements; a name not in MEDALS ends here with nothing
    // recorded.
    const std::string name = icon->getUserString();
    const Medal* medal = medalNamed(name);
    if (!medal) {
        CORE_LOG(pl::LOG_WARN, "no medal \"%s\"", name.c_str());
        return;
    }
    Common::sound.play("Common:popup");
    if (medal->stars > 0) {
        handOutStars(icon, name, medal->stars);
    } else {
        handOutOutfit(icon, name);
    }
}

void P012::handOutStars(KXSprite* icon, const std::string& name, int stars) {
    HVUtils::reorderNodeToOtherParent(icon, this, FLYING_ICON_Z);
    KXSprite* star = starBar->getStarIcon();
    pl::Vec2 starPlace = convertToNodeSpace(star ? star->getPositionWorld() : windowCentre());
    // The icon was moved under the scene first, since both goals are in the scene's space. The
    // fades run on the overlay through TargetedAction but keep their place in the icon's sequence,
    // so the flight starts only when the view is dark.
    icon->runAction(pl::Sequence::create(
        pl::TargetedAction::create(overlay, pl::FadeTo::create(0.3f, 255)),
        pl::Spawn::create(pl::MoveTo::create(0.3f, convertToNodeSpace(windowCentre())),
                          pl::ScaleTo::create(0.3f, 1)),
        pl::DelayTime::create(1), pl::CallFunc::create([] { Common::sound.play("Common:004"); }),
        pl::Spawn::create(pl::MoveTo::create(0.3f, starPlace), pl::ScaleTo::create(0.3f, 0.3f)),
        pl::CallFunc::create([this, name, stars, star] {
            // Recorded on landing, not at the start: if the scene goes before this step, the medal
            // is still due and is handed out on the next visit.
            DataManager::setAchievementReceiveed(name);
            DataManager::addStars(stars, true);
            Common::sound.play("Common:007");
            HVUtils::playParticle("icon.plist", star, PARTICLE_Z);
        }),
        pl::TargetedAction::create(overlay, pl::FadeTo::create(0.2f, 0)), pl::FadeOut::create(0.2f),
        pl::CallFunc::create([this, name] { refreshState(name, true); })));
}

void P012::handOutOutfit(KXSprite* icon, const std::string& name) {
    posyDialog->show(OVModalDialogAnimationTypeEase);
    HVUtils::playParticle("wingchange002.plist", posy, 0);
    Common::sound.play("Common:056");
    pl::Node* rect = sceneLayout->getSubNode(medalFile("%s_rect", name).c_str());
    pl::Vec2 landing = rect ? worldCentreOf(rect) : windowCentre();
    const Medal* medal = medalNamed(name);
    // The icon stays in the layout for the first second and changes parent before the move, whose
    // goal is in the scene's space. The plain `medal` pointer stays valid because it points into
    // the constant table, and receiveBonus has already found the name there.
    icon->runAction(pl::Sequence::create(
        pl::DelayTime::create(1), pl::CallFunc::create([this, icon] {
            HVUtils::reorderNodeToOtherParent(icon, this, FLYING_ICON_Z);
        }),
        pl::DelayTime::create(0.5f),
        pl::Spawn::create(pl::MoveTo::create(0.3f, convertToNodeSpace(landing)),
                          pl::ScaleTo::create(0.3f, 0.5f)),
        pl::FadeOut::create(0.2f), pl::CallFunc::create([this, name, medal, landing] {
            Common::sound.play("P012:001");
            posy->changeDressUp(medal->category, medal->item, false);
            const char* particle = name == "dress" ? "magic003.plist" : "head.plist";
            if (pl::ParticleSystem* shine = HVUtils::playParticle(particle, this, PARTICLE_Z)) {
                shine->setPosition(convertToNodeSpace(landing));
            }
            DataManager::setAchievementReceiveed(name);
        }),
        pl::DelayTime::create(3), pl::CallFunc::create([this] { posyDialog->close(-1); }),
        pl::TargetedAction::create(overlay, pl::FadeTo::create(0.2f, 0)), pl::FadeOut::create(0.2f),
        pl::CallFunc::create([this, name] { refreshState(name, true); })));
}

// --- Looking at a medal

void P012::medalIconClicked(pl::Node* node, KXTouchEvent* touch) {
    KXBase* big = KXBase::convertToKXBase(node);
    if (!big) {
        return;
    }
    AchievementInfo info = DataManager::getAchievementInfo(big->getUserString());
    // A due medal belongs to the running round, so a click on it is ignored; unfinished and
    // received ones open the dialog.
    if (!isDue(info)) {
        showMedal(node, touch);
    }
}

void P012::showMedal(pl::Node* node, KXTouchEvent*) {
    if (medalDialog->isShowing()) {
        return;
    }
    const std::string name = KXBase::convertToKXBase(node)->getUserString();
    AchievementInfo info = DataManager::getAchievementInfo(name);
    Common::sound.play("P012:002");
    HVUtils::replaceSpritePic(getTip, medalFile("game/03_minigame/p012/%s_tips.png", name).c_str());
    // A received medal is shown alone, without tip, cancel button or frame; an unfinished one gets
    // all three, plus its progress unless it is "photo".
    for (const char* part : {"get_tip", "cancel", "bgframe"}) {
        if (pl::Node* shown = sceneLayout->getSubNode(part)) {
            shown->setVisible(!info.received);
        }
    }
    if (pl::Label* progress = sceneLayout->getSubLabel("star_number")) {
        progress->setString(info.progress);
        progress->setVisible(!info.received && name != "photo");
    }
    if (KXSprite* medal = sceneLayout->getSubSprite("medal")) {
        HVUtils::replaceSpritePic(medal,
                                  medalFile("game/03_minigame/p012/%s_big.png", name).c_str());
        medal->restoreSavedPosition(0);
    }
    medalDialog->show(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:popup");
}

void P012::closeMedal(pl::Node*, KXTouchEvent* touch) {
    if (touch && touch->touch) {
        pl::Vec2 at = touch->touch->getLocation();
        // A tap on the frame or the medal keeps the dialog open and a tap elsewhere closes it. For
        // a received medal the frame is hidden, so only the medal itself holds the dialog open.
        if (showsPoint(sceneLayout->getSubSprite("bgframe"), at) ||
            showsPoint(sceneLayout->getSubSprite("medal"), at)) {
            return;
        }
    }
    medalDialog->close(-1);
    Common::sound.play("Common:close");
}

// --- Snapshot

void P012::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (starBar) {
        // Hidden until onSnapshotClosed, so that the bar stays out of the picture.
        starBar->setVisible(false);
    }
}

void P012::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (starBar) {
        starBar->setVisible(true);
    }
    // Looks for medals that have become due since the last round. No overlay means the first round
    // is still to come from the entry timer, and a running round must not be restarted, since its
    // medals stay due until they land.
    if (overlay && !handingOut) {
        orderReceiveBonus();
    }
}
