/*
 * Ties the mascot's scene to game 1 and adds its entry and snapshot behaviour to the shared
 * dressing frame. The loader entry gets a factory and a preloader; the entry transition then
 * brings in the buttons and the star bar before the mode choice, and a snapshot hides the dressing
 * displays until it is closed.
 */
#include "games/dressing/P001.h"

#include "core/components/StarBar.h"
#include "core/flow/PLoader.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/skeleton/KXSkeletonDataCache.h"

PLoader p001Entry(GameNumber(1), P001::createSceneNode, P001::asyncLoadSceneResource);

pl::Node* P001::createSceneNode(void* data) {
    return finishSceneNode(new P001(), data);
}

void P001::asyncLoadSceneResource() {
    // Null callbacks: nothing here waits for either load.
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        "game/skeleton/p001/posy.json", "game/skeleton/p001/posy.atlas", nullptr, nullptr);
}

bool P001::init() {
    return DressLayer::init(GameNumber(1));
}

void P001::onEnterTransitionDidFinish() {
    DressLayer::onEnterTransitionDidFinish();
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    showModeSelectUI();
}

void P001::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    setDressDisplaysVisible(false);
}

void P001::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    setDressDisplaysVisible(true);
}
