/*
 * Registers the level menu as scene 22 and turns a tap on one of its buttons into a started game.
 * The layout is preloaded, `init` builds the scene from it and ties each button to a level through
 * its tag, and the tap handler writes that tag to the store before switching to scene 4, the game
 * itself. The level travels through the store alone, since the scene change passes no data.
 */
#include "games/play/difference/P004Menu.h"

#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "games/GamesLog.h"
#include "games/play/difference/P004.h"
#include "platform/engine/UserDefault.h"

#include <cstdio>

PLoader p004MenuEntry(GameNumber(22), P004Menu::createSceneNode, P004Menu::asyncLoadSceneResource);

pl::Node* P004Menu::createSceneNode(void* data) {
    return finishSceneNode(new P004Menu(), data);
}

void P004Menu::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

bool P004Menu::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    initButton();
    return true;
}

void P004Menu::initButton() {
    if (!sceneLayout) {
        return;
    }
    for (int level = 1; level <= P004::LEVEL_COUNT; ++level) {
        char name[16];
        // Level 3 gives "003", the name the layout uses for that button.
        std::snprintf(name, sizeof(name), "%03d", level);
        KXSprite* button = sceneLayout->getSubSprite(name);
        if (!GAMES_CHECK(button, "no level button %s", name)) {
            // A missing button costs only its own level; the others still work.
            continue;
        }
        button->setTag(level);
        button->noClickMoveEffect();
        button->setTouchSwallowsTouches(false);
        button->setOnClick([this](pl::Node* node, KXTouchEvent*) { onLevelClicked(node); });
    }
}

void P004Menu::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
}

void P004Menu::onLevelClicked(pl::Node* button) {
    // No second button reacts while the game loads.
    setEnabled(false, true);
    pl::UserDefault& store = pl::UserDefault::getInstance();
    store.setIntegerForKey(P004::LEVEL_KEY, button->getTag());
    // The level is written out before the scene change starts.
    store.flush();
    Loading::gotoScene(GameNumber(4), nullptr);
}
