/*
 * Collects stateless helpers for scenes built on PBase: setting up stars and layout, converting
 * places, asking for a tap on a switch, and running a drag-out menu. Each call works on the scene
 * or node it is given, and what must last afterwards lives in tagged actions on the scene or in
 * callbacks stored on the menu. Calls come in pairs: `askForSwitch` is ended by
 * `stopAskingForSwitch`, and `createMenu` supplies the menu that `returnToMenu` and
 * `playMenuDragTip` work with.
 */
#include "games/cooking/CookingSteps.h"

#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PBase.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"

#include <utility>

namespace {

const float SWITCH_VOICE_INTERVAL = 6;
const float FINGER_TURN = -135;
const float BUTTONS_DELAY = 0.5f;
const float RETURN_SECONDS = 0.3f;
// The finger starts this far left of the menu's column, over its items.
const float TIP_LEFT_OF_MENU = 60;

} // namespace

StarProgressBar* CookingSteps::initStarsAndLayout(PBase* scene, const char* layout) {
    scene->starBar = StarBar::create(scene, 1);
    StarProgressBar* progress = StarProgressBar::create(scene, eDirectionLeft);
    scene->initSceneJson(layout);
    // `initSceneJson` returns nothing that is looked at here, so success is read from
    // `sceneLayout`. A caller that gets null should give up its own init.
    if (!GAMES_CHECK(scene->starBar && progress && scene->sceneLayout, "no star bars or layout %s",
                     layout)) {
        return nullptr;
    }
    return progress;
}

void CookingSteps::showButtonsAndStars(PBase* scene, StarProgressBar* progress) {
    scene->showCommonButton(scene->homeButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    scene->showCommonButton(scene->cameraButton, BUTTONS_DELAY, eButtonActionTypeFlyIn);
    scene->starBar->show(true, 0.5f);
    progress->show(true, 1, false);
}

void CookingSteps::setVisible(std::initializer_list<pl::Node*> nodes, bool visible) {
    for (pl::Node* node : nodes) {
        if (node) {
            node->setVisible(visible);
        }
    }
}

// A position is relative to the parent, so the parent does the conversion; a node without one is
// taken to be in world space already. Null gives the zero point, which a caller can't tell from a
// node really standing there.
pl::Vec2 CookingSteps::worldOf(pl::Node* node) {
    if (!node) {
        return pl::Vec2::ZERO;
    }
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

pl::Vec2 CookingSteps::savedPositionOf(pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(node);
    return base ? base->getSavedPosition() : node->getPosition();
}

void CookingSteps::askForSwitch(PBase* scene, KXSprite* button, const pl::Vec2& fingerAt) {
    HVTipHelper::playBounceTip(button, 1, false);
    if (KXSprite* finger = HVTipHelper::playFingerTouchTip(scene->sceneLayout, fingerAt, 1)) {
        finger->setRotation(FINGER_TURN);
    }
    button->setEnabled(true, false);
    Common::sound.play("Common:027");
    HVUtils::playVoice("Common:054", 0, 0);
    // The sequence starts with its delay, so the call above speaks at once and this one speaks at
    // 6 s, 12 s and so on.
    auto* repeat = pl::RepeatForever::create(
        pl::Sequence::create(pl::DelayTime::create(SWITCH_VOICE_INTERVAL),
                             pl::CallFunc::create([] { HVUtils::playVoice("Common:054", 0, 0); })));
    // Without the tag `stopAskingForSwitch` could not find this action, and the voice would go on
    // after the tap.
    repeat->setTag(TAG_SWITCH_VOICE);
    scene->runAction(repeat);
}

void CookingSteps::stopAskingForSwitch(PBase* scene, KXSprite* button) {
    scene->stopActionByTag(TAG_SWITCH_VOICE);
    button->setEnabled(false, false);
    button->stopActionByTag(HVTipHelper::TAG_BOUNCE_TIP);
    HVTipHelper::stopFingerTouchTip(scene->sceneLayout);
}

ScrollLayer* CookingSteps::createMenu(PBase* scene, const char* category,
                                      std::function<void()> onTaken, ItemHook onClicked,
                                      ItemHook onDropped) {
    ScrollLayer* menu = ScrollLayer::create(eDirectionRight, category, scene);
    if (!menu) {
        return nullptr;
    }
    // The menu's own rule decides first, so a refused touch leaves the scene's hints running. The
    // menu is captured as a plain pointer because it stores this callback itself; a counted
    // reference would keep it alive for good.
    menu->onItemTouchAble = [menu, onTaken = std::move(onTaken)](pl::Node* node,
                                                                 KXTouchEvent* event) {
        bool taken = menu->isItemTouchAble(node, event);
        if (taken) {
            onTaken();
        }
        return taken;
    };
    menu->onItemClicked = std::move(onClicked);
    menu->onItemDragEnded = std::move(onDropped);
    return menu;
}

pl::Node* CookingSteps::dragNodeOf(KXSprite* item) {
    return item ? dynamic_cast<pl::Node*>(item->getUserRef()) : nullptr;
}

void CookingSteps::returnToMenu(ScrollLayer* menu, pl::Node* dragNode, KXSprite* item) {
    // The flight outlasts this call, so the callback holds a reference to both the menu and the
    // icon until it has run.
    pl::RefPtr<ScrollLayer> keptMenu(menu);
    pl::RefPtr<KXSprite> icon(item);
    HVActionHelper::restoreNodeToSavedProperty(dragNode, RETURN_SECONDS,
                                               [keptMenu, icon] { keptMenu->resumeScroll(icon); });
}

void CookingSteps::playMenuDragTip(PBase* scene, ScrollLayer* menu, pl::Node* target, float delay) {
    // Both ends go through world space because the column and the target may have different
    // parents. A column at world x 900 starts the finger at 840.
    pl::Vec2 start = worldOf(menu->itemColumn) - pl::Vec2(TIP_LEFT_OF_MENU, 0);
    HVTipHelper::playFingerDragTip(scene, scene->convertToNodeSpace(start),
                                   scene->convertToNodeSpace(worldOf(target)), delay, -2, nullptr,
                                   1.3f);
}
