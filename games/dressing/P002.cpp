/*
 * Runs the guests' scene on top of the shared dressing frame, adding a column of icons that switch
 * the guest being dressed. Each guest's model is made when first needed and kept by key, so a tap
 * on an icon either builds a model or brings back the earlier one, then hands it to the frame and
 * updates the menu marks. The icons appear after the mode choice, leave when the challenge ends
 * and are hidden during a snapshot.
 */
#include "games/dressing/P002.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Actions.h"
#include "tables/SoundTemplate.h"

#include <string>

PLoader p002Entry(GameNumber(2), P002::createSceneNode, P002::asyncLoadSceneResource);

namespace {

// The picture's file name and the model key are separate names: "Bramble" is the picture for
// "fguest_b". The key travels with the icon as its user string.
struct GuestIcon {
    const char* picture;
    const char* modelKey;
};

// From the bottom of the column to its top.
const GuestIcon GUEST_ICONS[] = {
    {"farrow", "fguest_a"}, {"wren", "wren"}, {"thistle", "fguest_c"}, {"Bramble", "fguest_b"}};
// Must equal the number of rows above. The layout in showModelsUI also assumes four: 90 is three
// gaps of 30, and the delays count down from index 3.
const int ICON_COUNT = 4;

std::string iconFile(const char* picture) {
    return std::string(P002::ICON_FOLDER) + picture + ".png";
}

} // namespace

pl::Node* P002::createSceneNode(void* data) {
    return finishSceneNode(new P002(), data);
}

void P002::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

P002::~P002() = default;

bool P002::init() {
    if (!DressLayer::init(GameNumber(2))) {
        return false;
    }
    // The frame has already made the first guest. Entering it here lets its icon return to that
    // model instead of building a second one.
    guestModels[dressModel->modelKey] = dressModel;
    return true;
}

void P002::onEnterTransitionDidFinish() {
    DressLayer::onEnterTransitionDidFinish();
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    if (scrollMenu) {
        HVActionHelper::playScrollBarDemoAction(scrollMenu->categoryColumn, 1.5f,
                                                "p001_cate_scroll");
    }
    showModeSelectUI();
}

void P002::showModelsUI() {
    // Only measured, never shown: all icons are spaced by this one picture's size, and without it
    // no column is built.
    KXSprite* measure = KXSprite::create(iconFile("Bramble").c_str(), true);
    if (!measure) {
        return;
    }
    float w = measure->getContentSize().width;
    float h = measure->getContentSize().height;
    for (int k = 0; k < ICON_COUNT; ++k) {
        KXSprite* icon = KXSprite::create(iconFile(GUEST_ICONS[k].picture).c_str(), true);
        if (!icon) {
            continue;
        }
        icon->setUserString(GUEST_ICONS[k].modelKey);
        icon->setOnClick([this](pl::Node* node, KXTouchEvent* event) { changeModel(node, event); });
        addChild(icon, 1);
        // Centres the column vertically. With h = 100 and a visible height of 640 the column is
        // 490 high, leaving 75 below, so the centres lie at 125, 255, 385 and 515 above the
        // visible origin.
        icon->setPosition(20 + w / 2, visibleOrigin.y + (visibleSize.height - (90 + 4 * h)) / 2 +
                                          h / 2 + k * (h + 30));
        icon->saveCurrentProperties();
        guestIcons.emplace_back(icon);

        // The home position was saved just before, so the icon can be moved out and slide back to
        // it. It takes no taps until it has arrived.
        HVUtils::setNodeOutScreen(icon, eDirectionLeft);
        icon->setEnabled(false, true);
        icon->runAction(pl::Sequence::create(
            pl::DelayTime::create(0.5f + (3 - k) * 0.3f),
            pl::EaseBackOut::create(pl::MoveTo::create(0.3f, icon->getSavedPosition())),
            pl::CallFunc::create([icon] {
                icon->setEnabled(true, true);
                icon->saveCurrentProperties();
                HVActionHelper::playBreathAction(icon, false);
            })));
    }
}

void P002::changeModel(pl::Node* icon, KXTouchEvent*) {
    // All icons share this key, so the 500 ms limit also covers taps on two different guests.
    if (!HVUtils::canClick("click_p002_icon", 500)) {
        return;
    }
    HVActionHelper::playBounceAction(icon, 1, false);
    KXBase* base = KXBase::convertToKXBase(icon);
    std::string key = base ? base->getUserString() : std::string();
    // A reference into the map: looking up a new key inserts null, and the created model is stored
    // through it. If creation fails the entry is erased again, and the guest dressed so far stays.
    Model*& guest = guestModels[key];
    if (!guest) {
        guest = Model::create(sceneLayout->getSubNode("free_skeleton"), key, true);
        if (!guest) {
            guestModels.erase(key);
            return;
        }
    }
    HVUtils::playParticle("character.plist", guest, 200);
    if (hasSoundKey("P001:009")) {
        Common::sound.play("P001:009");
    }
    // The selection comes first, because the menu marks are read from the outfit of the character
    // now being dressed.
    setP002SelectedModel(guest);
    refreshScrollSelectState();
}

void P002::nextButtonClicked(pl::Node* node, KXTouchEvent* event) {
    DressLayer::nextButtonClicked(node, event);
    // The icons are disabled at once: the score is taken 1.5 s later from the dressed guest, and a
    // switch in between would score another outfit.
    for (auto icon = guestIcons.rbegin(); icon != guestIcons.rend(); ++icon) {
        (*icon)->setEnabled(false, true);
        HVActionHelper::playEaseMoveOutScreenAction(*icon, eDirectionLeft, 0, nullptr);
    }
}

void P002::setGuestIconsVisible(bool visible) {
    for (KXSprite* icon : guestIcons) {
        icon->setVisible(visible);
    }
    setDressDisplaysVisible(visible);
}

void P002::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    setGuestIconsVisible(false);
}

void P002::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    setGuestIconsVisible(true);
}
