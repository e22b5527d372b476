/*
 * Runs the shaping and baking step of the cookie game as a chain of timed actions and touch
 * callbacks. After the scene transition the cooker and pan slide in, and a tap on the switch melts
 * the butter and brings up the mould menu. Moulds are laid on the pan's outlines by tap or drag,
 * then the bowl is dragged over each outline to pour dough, and the last pour starts the baking.
 * Outlines go from EMPTY to MOULDED to POURED in their user tags, while one counter, fillCount,
 * counts first the moulds and then the pours. The baked cookies are left in a static list that
 * outlives the scene, which then changes to number 16.
 */
#include "games/cooking/P006_002.h"

#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXTouchEvent.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/CookingSteps.h"
#include "games/cooking/P006_003.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProgressTimer.h"
#include "platform/skeleton/Skeleton.h"

#include <cstdlib>
#include <string>
#include <vector>

PLoader p006_002Loader(GameNumber(15), P006_002::createSceneNode, P006_002::asyncLoadSceneResource);

// Holds its own reference on each cookie, so the sprites stay alive when the outlines that parent
// them are destroyed with this scene.
KXRefList<KXSprite> P006_003::s_VecCookie;

namespace {

// The constant exists only so that the reset is registered during static initialisation. The list
// has static storage, so without a reset the sprites would stay referenced across a process reset.
const bool cookiesReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "baked cookies",
                                                [] { P006_003::s_VecCookie.clear(); });

// Set once the finger has shown a mould going onto the pan; for the life of the process.
bool s_mouldTipShown = false;

const int PARTICLE_Z = 200;
const float SLIDE_SECONDS = 0.5f;
const float MOVE_SECONDS = 0.3f;
// Shared by the cookies' fade and the progress bar, so that both end at the same moment; change it
// here rather than in one of them.
const float BAKE_SECONDS = 5;
const float STARS_TO_SCENE_CHANGE = 3;
const char* const OUTLINE_PREFIX = "xuxian_";

// A node that is not a KXBase has no user tag and yields -1.
int tagOf(pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(node);
    return base ? int(base->getUserTag()) : -1;
}

// The mould picture's path with "muju" replaced: "cookie/before" for the dough, "cookie" for
// the baked cookie.
std::string derivedPicture(KXSprite* outline, const char* kind) {
    // Works from the outline's current picture, which placeMould swaps for the chosen mould's. The
    // dough and the cookie therefore follow the last mould laid on that outline.
    return KXUtils::replace(outline->getSpriteFileName().c_str(), "muju", kind);
}

} // namespace

// --- Registry

pl::Node* P006_002::createSceneNode(void* data) {
    return finishSceneNode(new P006_002(), data);
}

// Preloads the same LAYOUT_FILE that init() later builds the scene from.
void P006_002::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

P006_002::P006_002() {
    // Each new run of the step starts with no cookies, so those of an earlier run are not mixed
    // with the ones baked now.
    P006_003::s_VecCookie.clear();
}

P006_002::~P006_002() = default;

GameNumber P006_002::getGameNumber() const {
    return GameNumber(15);
}

// --- Building

bool P006_002::init() {
    if (!PBase::init()) {
        return false;
    }
    starProgress = CookingSteps::initStarsAndLayout(this, LAYOUT_FILE);
    if (!starProgress) {
        return false;
    }
    // One star was already earned in the step before, so it is set at the start; the baking adds
    // the next with lightStar.
    starProgress->lightToStar(1, false, false);
    pan = sceneLayout->getSubSprite("guo");
    cooker = sceneLayout->getSubSprite("diancilu");
    cookerSwitch = sceneLayout->getSubSprite("switch");
    cookerShadow = sceneLayout->getSubSprite("diancilushadow");
    bowl = sceneLayout->getSubSkeleton("bowl");
    bakeBarLayer = sceneLayout->getSubLayer("cookiebar");
    // Later callbacks use these nodes without testing them, so a layout that lacks one has to fail
    // here.
    if (!GAMES_CHECK(pan && cooker && cookerSwitch && cookerShadow && bowl && bakeBarLayer &&
                         sceneLayout->getSubSprite("bar") && sceneLayout->getSubNode("touchpoint"),
                     "%s lacks a node of the shaping", LAYOUT_FILE)) {
        return false;
    }
    initCookie();
    initScroll();
    // The count must match exactly: random picks index the list up to OUTLINES - 1, and both the
    // next button and the baking wait for OUTLINES fills.
    if (!mouldScroll || outlines.size() != std::size_t(OUTLINES)) {
        GAMES_LOG(pl::LOG_ERROR, "%s: %d outlines and %s menu", LAYOUT_FILE, int(outlines.size()),
                  mouldScroll ? "a" : "no");
        return false;
    }
    // Set last, so that onEnterTransitionDidFinish starts nothing on a scene that was only partly
    // built.
    built = true;
    return true;
}

// Turns an outline's name into a tag counted from zero: "xuxian_3" gives 2. A name without the
// prefix at its very start gives -1, and so does a number outside 1 to OUTLINES; text that is no
// number reads as 0 and is refused the same way.
int P006_002::outlineTag(const std::string& name) {
    if (name.rfind(OUTLINE_PREFIX, 0) != 0) {
        return -1;
    }
    int number = std::atoi(name.c_str() + std::char_traits<char>::length(OUTLINE_PREFIX));
    return number >= 1 && number <= OUTLINES ? number - 1 : -1;
}

void P006_002::initCookie() {
    // The home places must be saved before the lines below move these nodes off the screen; the
    // slides in and the bowl's returns all aim at the saved positions.
    for (KXBase* base : std::initializer_list<KXBase*>{pan, cooker, bowl}) {
        base->saveCurrentProperties();
    }
    // With a centred anchor this puts the top edge at y 0: a pan 400 high goes to -200, just below
    // its parent's origin.
    pan->setPositionY(-pan->getBoundingBox().size.height / 2);
    // All children are hidden, but only sprites with a valid outline name enter the list. The list
    // follows the order of the children, so an outline's index need not equal its tag.
    for (pl::Node* child : pan->getChildren()) {
        child->setVisible(false);
        const char* key = sceneLayout->getSubKeyByNode(child);
        int tag = outlineTag(key ? key : child->getName());
        auto* outline = dynamic_cast<KXSprite*>(child);
        if (tag >= 0 && outline) {
            outline->setUserTag(EMPTY);
            outline->setTag(tag);
            outlines.pushBack(outline);
        }
    }
    cooker->setPositionY(-cooker->getBoundingBox().size.height / 2);
    cookerSwitch->setEnabled(false, false);
    cookerSwitch->noClickMoveEffect();
    cookerSwitch->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { onClickSwitch(node, event); });
    cookerShadow->setOpacity(0);
    if (pl::Node* butter = sceneLayout->getSubNode("oil")) {
        butter->setVisible(false);
    }
    // The screen edge is converted into the layout's space because the layout may be scaled or
    // shifted against the screen. The extra 300 keeps the bowl's body out of view, not just its
    // anchor point.
    float right = sceneLayout->convertToNodeSpace(pl::Vec2(visibleRect.getMaxX(), 0)).x;
    bowl->setPositionX(right + 300);

    // The layout's bar only serves as a pattern: it is hidden, and a progress timer with its
    // picture takes over its position and z order.
    KXSprite* bar = sceneLayout->getSubSprite("bar");
    bar->setVisible(false);
    bakeBarLayer->setOpacity(0);
    KXSprite* picture = KXSprite::create(bar->getSpriteFileName().c_str(), true);
    bakeBar = picture ? pl::ProgressTimer::create(picture) : nullptr;
    if (bakeBar) {
        bakeBar->setType(pl::ProgressTimer::Type::BAR);
        // Only the height changes, and the midpoint's y of 0 fixes the bottom edge, so the bar
        // grows upwards: at 40 percent the lower 40 percent of the picture shows.
        bakeBar->setBarChangeRate(pl::Vec2(0, 1));
        bakeBar->setMidpoint(pl::Vec2(1, 0));
        bakeBar->setPercentage(0);
        bakeBar->setPosition(bar->getPosition());
        bakeBarLayer->addChild(bakeBar, bar->getLocalZOrder());
    }
}

// A tap on a menu item lays its mould on an outline chosen at random, while a drag lays it on the
// outline it is dropped on. If no menu comes back, init() fails.
void P006_002::initScroll() {
    mouldScroll = CookingSteps::createMenu(
        this, MENU_CATEGORY, [this] { stopCookieTip(); },
        [this](KXSprite* item, KXTouchEvent* event) { onCookieClickEnd(item, event); },
        [this](KXSprite* item, KXTouchEvent* event) { onCookieDragEnd(item, event); });
}

void P006_002::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!built) {
        return;
    }
    CookingSteps::showButtonsAndStars(this, starProgress);
    beginAnimition();
}

// --- Cooker and oil

void P006_002::beginAnimition() {
    // Builds one slide to the node's saved place, with its sound at the start. It returns a new
    // action on each call, because one action cannot run on two nodes.
    auto slideHome = [](pl::Node* node) {
        return pl::Sequence::create(pl::CallFunc::create([] { Common::sound.play("Common:003"); }),
                                    pl::EaseBackOut::create(pl::MoveTo::create(
                                        SLIDE_SECONDS, CookingSteps::savedPositionOf(node))));
    };
    cooker->runAction(pl::Sequence::create(pl::DelayTime::create(0.5f), slideHome(cooker)));
    cookerShadow->runAction(
        pl::Sequence::create(pl::DelayTime::create(0.5f), pl::FadeIn::create(SLIDE_SECONDS)));
    float butterdrop = sceneLayout->getAnimationDuration("butterdrop");
    // The cooker moves from 0.5 to 1.0 seconds and the pan from 1.5 to 2.0, so the pan lands on a
    // cooker already in place. The switch is asked for half a second after the butter has dropped:
    // with a drop of 1 second, at 3.5 seconds.
    pan->runAction(pl::Sequence::create(
        pl::DelayTime::create(1.5f), slideHome(pan), pl::CallFunc::create([this] {
            sceneLayout->getSubNode("oil")->setVisible(true);
            sceneLayout->playAnimation("butterdrop", true, false, nullptr, nullptr);
            Common::sound.play("Common:023");
        }),
        pl::DelayTime::create(butterdrop + 0.5f), pl::CallFunc::create([this] {
            CookingSteps::askForSwitch(this, cookerSwitch, cookerSwitch->getPosition());
        })));
}

void P006_002::onClickSwitch(pl::Node*, KXTouchEvent*) {
    CookingSteps::stopAskingForSwitch(this, cookerSwitch);
    HVUtils::replaceSpritePic(cookerSwitch, "game/03_minigame/p006/diancilu_on.png");
    HVUtils::playParticle("particles/click.plist", cookerSwitch, PARTICLE_Z);
    // The 4 is the number of names that follow; change both together.
    HVUtils::setIsShowLayerJsonNodes(sceneLayout, true, 4, "oil002", "oil003", "oil004", "oil005");
    Common::sound.play("Common:024");
    Common::sound.play("P006:016");

    std::vector<pl::FiniteTimeAction*> chain;
    // The timelines play one after another, each followed by a delay of its own length. The last
    // delay is cut to 85 percent, so the menu comes in before the last spread has ended: lengths
    // of 1, 1, 1 and 2 seconds bring it after 4.7.
    const char* timelines[] = {"oil", "oil002", "oil003", "oil004"};
    for (const char* timeline : timelines) {
        float length = sceneLayout->getAnimationDuration(timeline);
        // This compares pointers, which works because timeline is a copy of an element of the same
        // array.
        bool last = timeline == timelines[3];
        // The pointer is captured by value and refers to a string literal, so it stays valid after
        // the local array is gone.
        chain.push_back(pl::CallFunc::create([this, timeline] {
            sceneLayout->playAnimation(timeline, true, false, nullptr, nullptr);
        }));
        chain.push_back(pl::DelayTime::create(last ? 0.85f * length : length));
    }
    chain.push_back(pl::CallFunc::create([this] {
        Common::sound.stop("P006:016");
        pl::Node* spread = sceneLayout->getSubNode("oil005");
        KXUtils::playParticle("particles/magic.plist", pan, 0, true, false,
                              spread ? spread->getPosition() : pl::Vec2(), 1, 0);
        Common::sound.play("Common:014");
        mouldScroll->show(true, 1.0f);
        HVActionHelper::playScrollBarDemoAction(mouldScroll->itemColumn, 1.7f, "muju_scroll");
        playCookieTip(1.7f);
        HVUtils::playVoice("P006:015", 1.7f, 0);
    }));
    sceneLayout->getSubNode("oil002")->runAction(pl::Sequence::create(chain));
}

// --- Moulds

void P006_002::playCookieTip(float delay) {
    int k = KXUtils::randomInt(OUTLINES) + 1;
    KXSprite* target = outlines.at(std::size_t(k - 1));
    // The dragging finger is shown once per process, but the outlines blink on each call.
    if (!s_mouldTipShown && target) {
        CookingSteps::playMenuDragTip(this, mouldScroll, target, delay + 1);
        s_mouldTipShown = true;
    }
    for (KXSprite* outline : outlines) {
        auto* blink = pl::Sequence::create(pl::DelayTime::create(delay),
                                           pl::RepeatForever::create(pl::Blink::create(2, 4)));
        // The tag must be built the same way here and in stopCookieTip, or the blinking could not
        // be stopped.
        blink->setTag(TAG_BLINK + outline->getTag() + 1);
        outline->runAction(blink);
    }
}

// Besides stopping the tips, this makes the outlines visible for good. They start hidden, and a
// blink can be cut off in its hidden phase, so visibility has to be set explicitly.
void P006_002::stopCookieTip() {
    HVTipHelper::stopFingerDragTip(this);
    for (KXSprite* outline : outlines) {
        outline->stopActionByTag(TAG_BLINK + outline->getTag() + 1);
        outline->setVisible(true);
    }
}

// Does not count the mould itself: callers must update fillCount first, since the check for the
// next button at the end reads it. On an outline that already has a mould, the picture is simply
// replaced.
void P006_002::placeMould(KXSprite* outline, KXSprite* item) {
    HVUtils::replaceSpritePic(outline, mouldScroll->getItemConfig(item).pictureFile.c_str());
    outline->setUserTag(MOULDED);
    HVUtils::playParticle("particles/icon.plist", outline, PARTICLE_Z);
    Common::sound.play("Common:014");
    showNextWhenFilled();
}

void P006_002::showNextWhenFilled() {
    // Tests for equality, so taps that carry the count beyond OUTLINES do not show the button
    // again.
    if (fillCount == OUTLINES) {
        showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
    }
}

void P006_002::onCookieDragEnd(KXSprite* item, KXTouchEvent*) {
    pl::Node* dragNode = CookingSteps::dragNodeOf(item);
    if (!dragNode) {
        return;
    }
    KXSprite* target = nullptr;
    // The dragged node's position decides, not its area. Where outlines overlap, the first in the
    // list wins.
    for (KXSprite* outline : outlines) {
        if (outline->getContentRectInWorld().containsPoint(CookingSteps::worldOf(dragNode))) {
            target = outline;
            break;
        }
    }
    if (!target) {
        CookingSteps::returnToMenu(mouldScroll, dragNode, item);
        return;
    }
    // The reference keeps the menu item alive until the callback has used it, after the 0.3 second
    // flight.
    pl::RefPtr<KXSprite> icon(item);
    dragNode->runAction(pl::Sequence::create(
        pl::Spawn::create(
            pl::MoveTo::create(MOVE_SECONDS, dragNode->getParent()->convertToNodeSpace(
                                                 CookingSteps::worldOf(target))),
            pl::FadeTo::create(0.2f, 50)),
        pl::Hide::create(), pl::CallFunc::create([this, icon, target] {
            // The tag is read on landing, not on release, because another mould may have filled
            // the outline during the flight; that outline then counts once. The count has to come
            // before placeMould, which changes the tag and reads the count.
            if (tagOf(target) == EMPTY) {
                ++fillCount;
            }
            mouldScroll->resumeScroll(icon);
            placeMould(target, icon);
        })));
}

void P006_002::onCookieClickEnd(KXSprite* item, KXTouchEvent*) {
    // Counted before the outline is chosen, as randCircle expects the count to include this tap.
    ++fillCount;
    KXSprite* outline = outlines.at(std::size_t(KXUtils::randomInt(OUTLINES)));
    placeMould(randCircle(outline), item);
}

// Until the six are filled, an empty outline chosen evenly (the first pick stands when it is
// empty); then any outline.
KXSprite* P006_002::randCircle(KXSprite* outline) {
    // The count already includes the current tap. With OUTLINES at six, the sixth tap comes with a
    // count of 6 and is still led to the one empty outline; the seventh comes with 7 and may
    // replace any mould.
    if (tagOf(outline) != MOULDED || fillCount > OUTLINES) {
        return outline;
    }
    std::vector<KXSprite*> empty;
    for (KXSprite* candidate : outlines) {
        if (tagOf(candidate) != MOULDED) {
            empty.push_back(candidate);
        }
    }
    return empty.empty() ? outline : empty[std::size_t(KXUtils::randomInt(int(empty.size())))];
}

void P006_002::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    hideCommonButton(nextButton, 0, true);
    mouldScroll->setEnabled(false, true);
    mouldScroll->hide(true, true, 0);
    Common::sound.play("Common:button");
    // The delay gives the menu time to slide out before it is removed.
    HVUtils::delayExecuteWithNode(this, 1.1f, [this] {
        initbowl();
        mouldScroll->removeFromParent();
        // The snapshot handlers go on passing this pointer after the menu has gone, so it must not
        // be left dangling.
        mouldScroll = nullptr;
        // From here on the counter stands for pours, and pourInto finds the last one by it.
        fillCount = 0;
    });
}

// --- Dough

void P006_002::initbowl() {
    bowl->noClickMoveEffect();
    bowl->setMoveAble(true);
    // The bowl takes no touches until hoverBowl enables it at the end of its slide; a drag begun
    // earlier would compete with the slide for its position.
    bowl->setEnabled(false, true);
    bowl->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return onBowlTouchBegin(node, event); });
    bowl->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return onBowlTouchMoving(node, event); });
    bowl->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { onBowlTouchEnd(node, event); });
    bowl->runAction(pl::Sequence::create(
        pl::Spawn::create(
            pl::EaseBackOut::create(pl::MoveTo::create(SLIDE_SECONDS, bowl->getSavedPosition())),
            pl::CallFunc::create([] { Common::sound.play("Common:003"); })),
        pl::CallFunc::create([this] { hoverBowl(); })));
    KXSprite* target = outlines.at(std::size_t(KXUtils::randomInt(OUTLINES)));
    // The finger starts from the saved position, because the bowl itself is still off the screen
    // at this moment.
    HVTipHelper::playFingerDragTip(sceneLayout, bowl->getSavedPosition() + pl::Vec2(0, 100),
                                   sceneLayout->convertToNodeSpace(CookingSteps::worldOf(target)),
                                   0.5f, -2, nullptr, 1.3f);
}

// The single place where the bowl is enabled: it is reached after the first slide in, after each
// pour but the last, and after a drag that met no outline.
void P006_002::hoverBowl() {
    HVActionHelper::playSuspenAction(bowl);
    bowl->setEnabled(true, true);
}

bool P006_002::onBowlTouchBegin(pl::Node*, KXTouchEvent*) {
    HVTipHelper::stopFingerDragTip(sceneLayout);
    // Blocks a second touch until the bowl is home again. The hover is stopped as well, since it
    // would move the bowl against the finger.
    bowl->setEnabled(false, true);
    bowl->stopActionByTag(TAG_BOWL_HOVER);
    Common::sound.play("Common:005");
    return true;
}

bool P006_002::onBowlTouchMoving(pl::Node*, KXTouchEvent* event) {
    auto* spot = KXBase::convertToKXBase(sceneLayout->getSubNode("touchpoint"));
    // The area of the "touchpoint" node decides which outline is reached, not the whole outline of
    // the bowl.
    pl::Rect reach = spot->getContentRectInWorld();
    for (KXSprite* outline : outlines) {
        if (tagOf(outline) != POURED && outline->getContentRectInWorld().intersectsRect(reach)) {
            // Tagged before the pour starts, so an outline gets its dough only once. The touch is
            // then cancelled and the move refused, which leaves the bowl's position to the actions
            // of pourInto.
            outline->setUserTag(POURED);
            bowl->cancelThisTouch(event ? event->touch : nullptr);
            pourInto(outline);
            return false;
        }
    }
    return true;
}

void P006_002::pourInto(KXSprite* outline) {
    pl::Node* point =
        sceneLayout->getSubNode(KXUtils::stringAddInt("bowlpoint_", outline->getTag(), 1).c_str());
    // The point is converted into the space of the bowl's parent, as MoveTo works there. Without a
    // point for this outline the bowl pours where it stands.
    pl::Vec2 target = point ? bowl->getParent()->convertToNodeSpace(CookingSteps::worldOf(point))
                            : bowl->getPosition();
    float pulling = SkeletonDuration::of(bowl, "aniPull");
    // Worked out now, before mujuChangeAnimation raises the count: with six outlines, a count of 5
    // marks the last pour.
    bool last = fillCount + 1 == OUTLINES;
    std::vector<pl::FiniteTimeAction*> steps;
    steps.push_back(pl::MoveTo::create(MOVE_SECONDS, target));
    steps.push_back(pl::CallFunc::create([this, outline, pulling] {
        bowl->playAnimation("aniPull", false);
        // The dough is given the length of the pouring animation, so it is fully visible just as
        // the pour ends.
        mujuChangeAnimation(outline, pulling);
        Common::sound.play("P006:012");
    }));
    steps.push_back(pl::DelayTime::create(pulling));
    steps.push_back(pl::MoveTo::create(MOVE_SECONDS, bowl->getSavedPosition()));
    // After the sixth pour the bowl leaves at once: touched on its way out, it would come back.
    steps.push_back(pl::CallFunc::create([this, last] {
        bowl->getSkeleton().setToSetupPose();
        if (last) {
            onFinishMujuAnimation();
        } else {
            hoverBowl();
        }
    }));
    bowl->runAction(pl::Sequence::create(steps));
}

void P006_002::onBowlTouchEnd(pl::Node*, KXTouchEvent*) {
    // A drag released without reaching an outline brings the bowl home; it can be touched again
    // only after the 0.3 second move.
    bowl->runAction(pl::Sequence::create(pl::MoveTo::create(MOVE_SECONDS, bowl->getSavedPosition()),
                                         pl::CallFunc::create([this] { hoverBowl(); })));
}

void P006_002::mujuChangeAnimation(KXSprite* outline, float duration) {
    // Counted even if the dough picture is missing, so the step can still reach its last pour.
    ++fillCount;
    KXSprite* dough = KXSprite::create(derivedPicture(outline, "cookie/before").c_str(), true);
    if (!GAMES_CHECK(dough, "no dough for %s", outline->getSpriteFileName().c_str())) {
        return;
    }
    pl::Size size = outline->getContentSize();
    // A child's position is measured from its parent's lower left corner, so half the size centres
    // the dough on the outline.
    dough->setPosition(size.width / 2, size.height / 2);
    dough->setOpacity(0);
    outline->addChild(dough);
    dough->runAction(
        pl::Sequence::create(pl::FadeIn::create(duration), pl::CallFunc::create([dough] {
                                 HVUtils::playParticle("particles/icon.plist", dough, PARTICLE_Z);
                                 Common::sound.play("Common:014");
                                 Common::sound.stop("P006:012");
                             })));
}

// --- Baking

void P006_002::onFinishMujuAnimation() {
    // The bowl is not enabled again after the last pour, so it cannot be dragged while it leaves.
    bowl->stopAllActions();
    float right = sceneLayout->convertToNodeSpace(pl::Vec2(visibleRect.getMaxX(), 0)).x;
    // The move is relative, so it clears the right edge from any home place with x above zero:
    // from 400 with the edge at 1000, the bowl ends at 1700.
    bowl->runAction(pl::Sequence::create(
        pl::EaseBackOut::create(pl::MoveBy::create(SLIDE_SECONDS, pl::Vec2(right + 300, 0))),
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this] {
            for (KXSprite* outline : outlines) {
                KXSprite* cookie =
                    KXSprite::create(derivedPicture(outline, "cookie").c_str(), true);
                if (!GAMES_CHECK(cookie, "no cookie for %s",
                                 outline->getSpriteFileName().c_str())) {
                    // An outline without a cookie picture is skipped, so the list may hold fewer
                    // than OUTLINES cookies.
                    continue;
                }
                pl::Size size = outline->getContentSize();
                cookie->setPosition(size.width / 2, size.height / 2);
                cookie->setOpacity(0);
                // Read before the cookie is added, so it cannot be the cookie itself. It is
                // removed only once the cookie is opaque, which avoids a gap in the picture; the
                // reference keeps it valid until then.
                pl::RefPtr<pl::Node> dough(
                    outline->getChildren().empty() ? nullptr : outline->getChildren().front());
                outline->addChild(cookie);
                cookie->runAction(pl::Sequence::create(pl::FadeIn::create(BAKE_SECONDS),
                                                       pl::CallFunc::create([dough] {
                                                           if (dough) {
                                                               dough->removeFromParent();
                                                           }
                                                       })));
                P006_003::s_VecCookie.pushBack(cookie);
            }
            if (pl::Node* butter = sceneLayout->getSubNode("oil")) {
                butter->runAction(
                    pl::Sequence::create(pl::FadeOut::create(3.5f), pl::RemoveSelf::create()));
            }
            bakeBarLayer->runAction(pl::FadeIn::create(0.2f));
            if (bakeBar) {
                // The bar leads the end of the step: the star lights after 5 seconds of baking,
                // and the scene changes 3 seconds later, at 8.
                bakeBar->runAction(pl::Sequence::create(
                    pl::ProgressTo::create(BAKE_SECONDS, 100), pl::CallFunc::create([this] {
                        Common::sound.stop("P006:017");
                        starProgress->lightStar(true, true);
                        HVUtils::playParticle("particles/yellowstar.plist", this, PARTICLE_Z);
                        Common::sound.play("Common:015");
                        // The change below is on its way: the back key must not start another.
                        OVToolbar::setBackKeyEnabled(false);
                    }),
                    pl::DelayTime::create(STARS_TO_SCENE_CHANGE), pl::CallFunc::create([this] {
                        setEnabled(false, true);
                        Loading::gotoScene(GameNumber(16), nullptr);
                    })));
            }
            Common::sound.play("P006:017");
            HVUtils::playVoice("P006:014", 0, 0);
            bowl->removeFromParent();
            bowl = nullptr;
        })));
}

// --- Snapshot

void P006_002::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // The list must match the one in onSnapshotClosed, or a node hidden for the picture would stay
    // hidden afterwards.
    CookingSteps::setVisible({mouldScroll, starProgress, starBar}, false);
}

void P006_002::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    CookingSteps::setVisible({mouldScroll, starProgress, starBar}, true);
}
