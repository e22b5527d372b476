/*
 * Runs scene 6, where flour, milk and an egg are dragged into a bowl, a blender is switched on and
 * the scene changes to 15. `init` parks the pieces out of view, and once the opening talk is over
 * they slide in and the hints begin. The list `items` steers the rest: it holds what is still to
 * be poured, and hints, touch and progress all follow it. A dragged item that overlaps the bowl
 * starts its pouring animation, which ends in `finishAnimation`, where the item leaves the list.
 * When the list is empty, `changeMixStep` swaps the bowl for the blender.
 */
#include "games/cooking/P006.h"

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
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/CookingSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"

PLoader p006Loader(GameNumber(6), P006::createSceneNode, P006::asyncLoadSceneResource);

namespace {

const int PARTICLE_Z = 200;
const float ENTRY_GAP = 0.5f;
const float SLIDE_SECONDS = 0.5f;
const float FIRST_TIPS_INTERVAL = 8.2f;
const float LATER_TIPS_INTERVAL = 5;
const float STARS_TO_SCENE_CHANGE = 3;
const pl::Vec2 BLENDER_PLACE(675.12f, 118.84f);

void fadeTo(pl::Node* node, float seconds, bool in) {
    if (node) {
        // The cast gives both branches one pointer type; `FadeIn*` and `FadeOut*` would not
        // combine in a conditional expression.
        node->runAction(in ? static_cast<pl::Action*>(pl::FadeIn::create(seconds))
                           : pl::FadeOut::create(seconds));
    }
}

} // namespace

// --- Registry

pl::Node* P006::createSceneNode(void* data) {
    return finishSceneNode(new P006(), data);
}

void P006::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    PBase::preloadNPCTalkingSkeletonResource(GameNumber(6));
}

GameNumber P006::getGameNumber() const {
    return GameNumber(6);
}

// --- Building

bool P006::init() {
    if (!PBase::init()) {
        return false;
    }
    starProgress = CookingSteps::initStarsAndLayout(this, LAYOUT_FILE);
    if (!starProgress) {
        return false;
    }
    bowlLayer = sceneLayout->getSubLayer("bownlayer");
    flourLayer = sceneLayout->getSubLayer("flourlayer");
    eggLayer = sceneLayout->getSubLayer("egglayer");
    milkSkeleton = sceneLayout->getSubSkeleton("milk");
    egg = sceneLayout->getSubSkeleton("egg");
    blender = sceneLayout->getSubSkeleton("blender");
    // Later steps use these pointers without testing them, so a layout that lacks one has to stop
    // here.
    if (!GAMES_CHECK(bowlLayer && flourLayer && eggLayer && milkSkeleton && egg && blender &&
                         sceneLayout->getSubNode("shadowlayer"),
                     "%s lacks a node of the mixing", LAYOUT_FILE)) {
        return false;
    }
    initCookie();
    // Set last, so that after a failed init `onEnterTransitionDidFinish` does not start the
    // entrance on missing nodes.
    built = true;
    return true;
}

void P006::initCookie() {
    // The shadows start invisible; `beginAnimition` fades each one in when its item has arrived.
    for (pl::Node* shadow : sceneLayout->getSubNode("shadowlayer")->getChildren()) {
        shadow->setOpacity(0);
    }
    pl::Rect visible = visibleRect;
    pl::Vec2 left = sceneLayout->convertToNodeSpace(pl::Vec2(visible.getMinX(), 0));
    pl::Vec2 right = sceneLayout->convertToNodeSpace(pl::Vec2(visible.getMaxX(), 0));
    for (KXBase* base :
         std::initializer_list<KXBase*>{bowlLayer, flourLayer, milkSkeleton, eggLayer}) {
        // The places must be saved before the shifts below. The entrance slides each piece back to
        // its saved place, so saving later would leave them outside the view.
        base->saveCurrentProperties();
    }
    bowlLayer->setPositionX(left.x - 600);
    flourLayer->setPositionX(right.x + 100);
    eggLayer->setPositionX(right.x + 100);
    milkSkeleton->setPositionX(right.x + 200);

    // The order matters, because the loop below uses each tag as an index into this list: flour,
    // milk and egg must stand at FLOUR, MILK and EGG. It also pairs the items with the children of
    // the shadow layer during the entrance. The bowl takes part in the entrance alone and gets no
    // touch handlers.
    items.pushBack(bowlLayer);
    items.pushBack(flourLayer);
    items.pushBack(milkSkeleton);
    items.pushBack(egg);
    for (int tag = FLOUR; tag <= EGG; ++tag) {
        KXBase* item = KXBase::convertToKXBase(items.at(std::size_t(tag)));
        // `cookieInbownAnimation` reads this tag back to choose the pouring animation.
        item->setUserTag(float(tag));
        item->noClickMoveEffect();
        item->setMoveAble(true);
        // Touch stays off until the last piece has slid in; otherwise a drag could start while the
        // entrance is still moving the item.
        item->setEnabled(false, true);
        item->setOnTouchAble([this](pl::Node* node, KXTouchEvent* event) {
            return onCookieTouchBegin(node, event);
        });
        item->setOnWillMoveTo([this](pl::Node* node, KXTouchEvent* event) {
            return onCookieTouchMoving(node, event);
        });
        item->setOnTouchEnded(
            [this](pl::Node* node, KXTouchEvent* event) { onCookieTouchEnd(node, event); });
    }
}

void P006::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!built) {
        return;
    }
    showNpcTalking([this] {
        CookingSteps::showButtonsAndStars(this, starProgress);
        beginAnimition();
    });
}

// --- Entrance and hints

void P006::beginAnimition() {
    // Shadows are matched to items by index, so the children of the shadow layer must follow the
    // order bowl, flour, milk, egg. An item beyond the end of that list gets a null shadow, which
    // `fadeTo` skips.
    const auto& shadows = sceneLayout->getSubNode("shadowlayer")->getChildren();
    for (std::size_t i = 0; i < items.size(); ++i) {
        pl::Node* item = items.at(i);
        // The egg arrives by moving its layer, since it is the layer that was parked outside and
        // had its place saved for this.
        pl::Node* mover = item == egg ? eggLayer : item;
        pl::Node* shadow = i < shadows.size() ? shadows.at(i) : nullptr;
        bool last = i + 1 == items.size();
        // Starts are staggered by half a second: the four pieces set off at 0.5, 1.0, 1.5 and 2.0
        // s, and as each slide takes 0.5 s the last one lands at 2.5 s. All slides are equally
        // long, so the last to start is also the last to finish, and its callback can open the
        // game.
        mover->runAction(pl::Sequence::create(
            pl::DelayTime::create(float(i + 1) * ENTRY_GAP),
            pl::Spawn::create(pl::EaseBackOut::create(pl::MoveTo::create(
                                  SLIDE_SECONDS, CookingSteps::savedPositionOf(mover))),
                              pl::CallFunc::create([] { Common::sound.play("Common:003"); })),
            pl::CallFunc::create([this, shadow, last] {
                fadeTo(shadow, SLIDE_SECONDS, true);
                if (!last) {
                    return;
                }
                // Drops the bowl, which stands first. From here on the list holds ingredients
                // alone, so the bowl is never picked for a hint and an empty list means that
                // everything is poured.
                items.erase(0);
                enableItems(true);
                // The first hint is given directly because `repeatTips` waits a full interval
                // before its own first one.
                cookieTip();
                repeatTips(FIRST_TIPS_INTERVAL);
            })));
    }
    HVUtils::playVoice("P006:005", 0, 0);
}

void P006::enableItems(bool on) {
    for (pl::Node* item : items) {
        if (KXBase* base = KXBase::convertToKXBase(item)) {
            base->setEnabled(on, true);
        }
    }
}

void P006::repeatTips(float interval) {
    // Removes the earlier repeat, so that calling this again changes the interval and does not add
    // a second series of hints.
    stopActionByTag(TAG_TIP_REPEAT);
    auto* repeat = pl::RepeatForever::create(pl::Sequence::create(
        pl::DelayTime::create(interval), pl::CallFunc::create([this] { cookieTip(); })));
    repeat->setTag(TAG_TIP_REPEAT);
    runAction(repeat);
}

void P006::cookieTip() {
    if (items.empty()) {
        return;
    }
    // Picks at random among what is still unpoured; the empty case has returned above, so there is
    // something to index.
    pl::Node* item = items.at(std::size_t(KXUtils::randomInt(int(items.size()))));
    HVActionHelper::playBounceAction(item, 1, true);
    // The finger starts at the item's position; for the milk that point is shifted 12 left and 70
    // up.
    pl::Vec2 start =
        CookingSteps::worldOf(item) + (item == milkSkeleton ? pl::Vec2(-12, 70) : pl::Vec2());
    pl::Node* bowl = sceneLayout->getSubNode("bowl");
    HVTipHelper::playFingerDragTip(sceneLayout, sceneLayout->convertToNodeSpace(start),
                                   sceneLayout->convertToNodeSpace(CookingSteps::worldOf(bowl)), 0,
                                   1, nullptr, 1.25f);
}

void P006::stopCookieTip() {
    // With an empty list this returns before stopping the repeating hint, which is why
    // `changeMixStep` stops that action by tag itself.
    if (items.empty()) {
        return;
    }
    stopActionByTag(TAG_TIP_REPEAT);
    for (pl::Node* item : items) {
        item->stopActionByTag(HVActionHelper::TAG_BOUNCE);
    }
    HVTipHelper::stopFingerDragTip(sceneLayout);
}

// --- Dragging

pl::Node* P006::shadowOf(pl::Node* item) const {
    // The egg has no entry and gives null, so its shadow stays while it is dragged and goes when
    // `eggAnimation` removes it.
    const char* name = item == flourLayer     ? "flourshadow"
                       : item == milkSkeleton ? "milkshadow"
                                              : nullptr;
    return name ? sceneLayout->getSubNode(name) : nullptr;
}

bool P006::onCookieTouchBegin(pl::Node* node, KXTouchEvent* event) {
    stopCookieTip();
    // The dragged item gets an order one above that of the layout's last child. The order counts
    // among the item's own siblings, so the egg is raised within its own parent.
    int top = sceneLayout->getChildren().empty()
                  ? 0
                  : sceneLayout->getChildren().back()->getLocalZOrder();
    node->getParent()->reorderChild(node, top + 1);
    // An action still running on the node, such as the hint's bounce, would work against the move
    // to the finger.
    node->stopAllActions();
    // Without a touch in the event the item's own place is used, and the move below then leads
    // nowhere.
    pl::Vec2 finger =
        event && event->touch ? event->touch->getLocation() : CookingSteps::worldOf(node);
    node->runAction(
        pl::Spawn::create(pl::MoveTo::create(0.15f, node->getParent()->convertToNodeSpace(finger)),
                          pl::CallFunc::create([] { Common::sound.play("Common:005"); })));
    fadeTo(shadowOf(node), 0.2f, false);
    return true;
}

bool P006::onCookieTouchMoving(pl::Node* node, KXTouchEvent* event) {
    stopCookieTip();
    KXBase* item = KXBase::convertToKXBase(node);
    // Overlapping the bowl is enough; the item pours while the finger is still down and needs no
    // drop. The test compares world rectangles because the two nodes may have different parents.
    if (item && item->getContentRectInWorld().intersectsRect(bowlLayer->getContentRectInWorld())) {
        // The touch is given up before the pouring starts, since from then on the animation moves
        // the node. Returning false refuses the finger's move as well.
        item->cancelThisTouch(event ? event->touch : nullptr);
        cookieInbownAnimation(node);
        return false;
    }
    return true;
}

void P006::onCookieTouchEnd(pl::Node* node, KXTouchEvent*) {
    pl::Node* shadow = shadowOf(node);
    // A drop short of the bowl flies home in half a second. The shadow and the repeating hint,
    // stopped by the drag, come back when the item has landed.
    HVActionHelper::restoreNodeToSavedProperty(node, 0.5f, [this, shadow] {
        fadeTo(shadow, 0.2f, true);
        repeatTips(LATER_TIPS_INTERVAL);
    });
}

// --- Pouring

void P006::cookieInbownAnimation(pl::Node* item) {
    // Locks all the ingredients, so that one pouring runs at a time; `finishAnimation` unlocks
    // those that are left.
    enableItems(false);
    switch (int(KXBase::convertToKXBase(item)->getUserTag())) {
    case FLOUR:
        flourAnimation();
        break;
    case MILK:
        milkAnimation();
        break;
    default:
        eggAnimation();
        break;
    }
}

pl::Vec2 P006::bowlPointFor(pl::Node* item) const {
    // A move action works in the space of the node's parent, so the bowl's world place is
    // converted there. The callers add their own offset to hold the item above the bowl.
    return item->getParent()->convertToNodeSpace(
        CookingSteps::worldOf(sceneLayout->getSubNode("bowl")));
}

float P006::duration(KXSkeletonAnimation* skeleton, const char* animation) const {
    return SkeletonDuration::of(skeleton, animation);
}

void P006::raiseContents(KXSprite* contents) {
    KXSprite* first = sceneLayout->getSubSprite("flour_b");
    // Each pouring gets the next higher order, so later contents cover earlier ones whichever
    // ingredient comes first. If the saved order is 10 and the count is 0, the first contents get
    // 10 and the next 11. The saved order serves as the base because the current order of
    // `flour_b` changes when the flour itself is poured.
    contents->getParent()->reorderChild(contents, first->getSavedZOrder() + pourCount);
    ++pourCount;
}

void P006::contentsAreIn() {
    if (pl::ParticleSystem* magic =
            HVUtils::playParticle("particles/magic.plist", sceneLayout, PARTICLE_Z)) {
        magic->setPosition(sceneLayout->convertToNodeSpace(CookingSteps::worldOf(bowlLayer)));
    }
    // `raiseContents` has already counted this pouring. Counting from 0, the first two play this
    // sound and the third does not; `changeMixStep` follows that one with a sound of its own.
    if (pourCount <= 2) {
        Common::sound.play("Common:014");
    }
}

pl::FiniteTimeAction* P006::leaveAndFinish(pl::Node* item, const char* shadow) {
    // The reference keeps the item alive after it leaves its parent, until `finishAnimation` has
    // looked it up in the list. `shadow` is captured as a bare pointer, so callers must pass a
    // string that outlives the action, as the literals used here do.
    pl::RefPtr<pl::Node> kept(item);
    float across = visibleRect.getMinX() + visibleRect.size.width;
    return pl::Sequence::create(
        pl::CallFunc::create([this, shadow] {
            if (pl::Node* node = sceneLayout->getSubNode(shadow)) {
                node->removeFromParent();
            }
        }),
        pl::EaseBackIn::create(pl::MoveBy::create(SLIDE_SECONDS, pl::Vec2(across, 0))),
        pl::CallFunc::create([this, kept] {
            kept->removeFromParent();
            finishAnimation(kept);
        }));
}

void P006::flourAnimation() {
    KXSprite* flour = sceneLayout->getSubSprite("flour");
    KXSkeletonAnimation* pour = sceneLayout->getSubSkeleton("flour_s");
    KXSprite* contents = sceneLayout->getSubSprite("flour_b");
    float pouring = duration(pour, "aniPour");
    // Ends the short move to the finger begun at the touch, which might still be running and would
    // compete with the move to the bowl.
    flourLayer->stopAllActions();
    // The parts run side by side and must agree in time. With a pouring of 2 s the layer reaches
    // the bowl at 0.5 s, the sprite is tilted at 1.0 s, and the stream and the fade-in run until
    // 3.0 s. The layer waits 2.5 s from its arrival, which also ends at 3.0 s, then turns until
    // 3.5 s and is gone at 4.0 s.
    flourLayer->runAction(pl::Sequence::create(
        pl::MoveTo::create(SLIDE_SECONDS, bowlPointFor(flourLayer) + pl::Vec2(100, 180)),
        pl::CallFunc::create([this, flour, pour, contents, pouring] {
            flour->runAction(
                pl::Sequence::create(pl::RotateTo::create(0.5f, -45), pl::CallFunc::create([pour] {
                                         pour->setVisible(true);
                                         pour->playAnimation("aniPour", false);
                                         Common::sound.play("P006:006");
                                     })));
            raiseContents(contents);
            // The wait matches the tilt, so the contents grow while the stream runs. Opacity goes
            // to 0 before the node is shown, otherwise it would flash up at full strength first.
            contents->runAction(pl::Sequence::create(
                pl::DelayTime::create(0.5f), pl::FadeTo::create(0, 0), pl::Show::create(),
                pl::FadeIn::create(pouring), pl::CallFunc::create([this, pour] {
                    pour->setVisible(false);
                    contentsAreIn();
                })));
        }),
        pl::DelayTime::create(pouring + 0.5f), pl::RotateTo::create(0.5f, 45),
        leaveAndFinish(flourLayer, "flourshadow")));
}

void P006::milkAnimation() {
    KXSprite* contents = sceneLayout->getSubSprite("milk_b");
    float pouring = duration(milkSkeleton, "aniMilk");
    milkSkeleton->stopAllActions();
    // There is no separate tilt here, so the wait is just the animation's length: with 1.5 s the
    // milk arrives at 0.5 s, pours until 2.0 s and is gone at 2.5 s.
    milkSkeleton->runAction(pl::Sequence::create(
        pl::MoveTo::create(SLIDE_SECONDS, bowlPointFor(milkSkeleton) + pl::Vec2(130, 170)),
        pl::CallFunc::create([this, contents, pouring] {
            milkSkeleton->playAnimation("aniMilk", false);
            Common::sound.play("P006:009");
            raiseContents(contents);
            contents->setOpacity(0);
            contents->setVisible(true);
            contents->runAction(pl::Sequence::create(
                pl::FadeIn::create(pouring), pl::CallFunc::create([this] { contentsAreIn(); })));
        }),
        pl::DelayTime::create(pouring), leaveAndFinish(milkSkeleton, "milkshadow")));
}

void P006::eggAnimation() {
    KXSprite* contents = sceneLayout->getSubSprite("egg_b");
    float cracking = duration(egg, "aniEgg");
    pl::RefPtr<pl::Node> kept(egg);
    egg->stopAllActions();
    egg->runAction(pl::Sequence::create(
        pl::MoveTo::create(SLIDE_SECONDS, bowlPointFor(egg) + pl::Vec2(2.64f, 353.5f)),
        pl::CallFunc::create([this, contents, cracking] {
            // Moving the egg into the bowl's layer frees its own layer to slide away without it.
            // The order one below the contents is read before `raiseContents` changes that order.
            HVUtils::reorderNodeToOtherParent(egg, bowlLayer, contents->getLocalZOrder() - 1);
            egg->playAnimation("aniEgg", false);
            Common::sound.play("P006:007");
            Common::sound.play("P006:008");
            raiseContents(contents);
            // These contents appear at once when the cracking ends, instead of fading in during it
            // as the flour and milk do.
            contents->runAction(
                pl::Sequence::create(pl::DelayTime::create(cracking), pl::Show::create(),
                                     pl::CallFunc::create([this] { contentsAreIn(); })));
        }),
        pl::DelayTime::create(cracking), pl::FadeOut::create(0.3f), pl::CallFunc::create([this] {
            if (pl::Node* shadow = sceneLayout->getSubNode("eggshadow")) {
                shadow->removeFromParent();
            }
            // The target is 100 beyond the right edge of the view: an area from 0 that is 1000
            // wide gives 1100. This is a world x, so it is converted to the layout's space, while
            // y stays at the saved height.
            float away = visibleRect.getMinX() + visibleRect.size.width + 100;
            eggLayer->runAction(pl::Sequence::create(
                pl::EaseBackIn::create(pl::MoveTo::create(
                    SLIDE_SECONDS, pl::Vec2(sceneLayout->convertToNodeSpace(pl::Vec2(away, 0)).x,
                                            CookingSteps::savedPositionOf(eggLayer).y))),
                pl::RemoveSelf::create()));
        }),
        pl::DelayTime::create(SLIDE_SECONDS), pl::CallFunc::create([this, kept] {
            kept->removeFromParent();
            finishAnimation(kept);
        })));
}

void P006::finishAnimation(pl::Node* item) {
    // The item must leave the list first; the calls below would otherwise enable it again and
    // could choose it for a hint.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items.at(i) == item) {
            items.erase(i);
            break;
        }
    }
    enableItems(true);
    stopCookieTip();
    repeatTips(LATER_TIPS_INTERVAL);
    // Comes last because after the final item it has to stop the repeating hint that the line
    // above has just started.
    changeMixStep();
}

// --- Blender

void P006::changeMixStep() {
    if (!items.empty()) {
        return;
    }
    starProgress->lightStar(true, true);
    stopActionByTag(TAG_TIP_REPEAT);
    HVUtils::playParticle("particles/complete.plist", this, PARTICLE_Z);
    Common::sound.play("Common:015");
    // The first callback swaps the bowl for the blender, the second brings the blender to life.
    // The blender is left at opacity 0 in between, and `blenderEvent` fades it in.
    HVUtils::changeScene(
        [this] {
            bowlLayer->removeFromParent();
            if (pl::Node* shadows = sceneLayout->getSubNode("shadowlayer")) {
                shadows->removeFromParent();
            }
            blender->setPosition(BLENDER_PLACE);
            blender->setOpacity(0);
        },
        [this] { blenderEvent(); }, 0.5f);
}

void P006::blenderEvent() {
    blenderSwitch = KXSprite::create("game/03_minigame/p006/off.png", true);
    if (!GAMES_CHECK(blenderSwitch, "no blender switch")) {
        return;
    }
    blenderSwitch->setName("blender_switch");
    sceneLayout->addChild(blenderSwitch, blender->getLocalZOrder() + 1);
    // Bound to the bone, the switch follows the blender's animation instead of needing moves of
    // its own.
    blender->bindNodeToBone(blenderSwitch, "anniu", pl::Vec2(), false, 0, false, 1);
    // Taps are refused until `askForSwitch` enables the switch, 1.8 s later: the fade of 1 s plus
    // the pause of 0.8 s.
    blenderSwitch->setEnabled(false, false);
    blenderSwitch->noClickMoveEffect();
    blenderSwitch->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { onClickOff(node, event); });
    blenderSwitch->setOpacity(0);
    blenderSwitch->runAction(pl::FadeIn::create(1));

    blender->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::FadeIn::create(1), pl::CallFunc::create([this] {
                              if (pl::ParticleSystem* shine = HVUtils::playParticle(
                                      "particles/deco008.plist", sceneLayout, PARTICLE_Z)) {
                                  shine->setPosition(blender->getPosition() + pl::Vec2(50, 250));
                              }
                              Common::sound.play("Common:014");
                          })),
        pl::DelayTime::create(0.8f), pl::CallFunc::create([this] {
            CookingSteps::askForSwitch(
                this, blenderSwitch,
                sceneLayout->convertToNodeSpace(blender->getBoneWorldPosition("anniu")));
        })));
}

void P006::onClickOff(pl::Node*, KXTouchEvent*) {
    // Runs first because it disables the switch; a second tap would start the animations and the
    // scene change again.
    CookingSteps::stopAskingForSwitch(this, blenderSwitch);
    Common::sound.play("Common:024");
    HVUtils::replaceSpritePic(blenderSwitch, "game/03_minigame/p006/on.png");

    float closing = duration(blender, "aniClose");
    float working = duration(blender, "aniWork");
    blender->playAnimation("aniClose", false);
    Common::sound.play("P006:010");
    // The working animation is delayed by the length of the closing one, and the sound below waits
    // just as long, so picture and sound change together.
    blender->addAnimation("aniWork", false, 0, closing);
    blenderSwitch->runAction(
        pl::Sequence::create(pl::DelayTime::create(closing),
                             pl::CallFunc::create([] { Common::sound.play("P006:011"); })));
    // The stars come at 110/163, about two thirds, of both animations together. With 1 s of
    // closing and 2.26 s of working, 3.26 s in all, they appear at 2.2 s and the scene changes at
    // 5.2 s.
    float toStars = (closing + working) * 110.0f / 163.0f;
    runAction(pl::Sequence::create(
        pl::DelayTime::create(toStars), pl::CallFunc::create([this] {
            HVUtils::playParticle("particles/yellowstar.plist", this, PARTICLE_Z);
            Common::sound.stop("P006:011");
            Common::sound.play("Common:015");
            // The change below is on its way: the back key must not start another.
            OVToolbar::setBackKeyEnabled(false);
        }),
        pl::DelayTime::create(STARS_TO_SCENE_CHANGE),
        pl::CallFunc::create([] { Loading::gotoScene(GameNumber(15), nullptr); })));
    HVUtils::playParticle("particles/click.plist", blenderSwitch, PARTICLE_Z);
}

// --- Snapshot

void P006::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Hides both star displays before the snapshot is taken; `onSnapshotClosed` shows them again.
    CookingSteps::setVisible({starProgress, starBar}, false);
}

void P006::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    CookingSteps::setVisible({starProgress, starBar}, true);
}
