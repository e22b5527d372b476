/*
 * Lets the child furnish a room from a scrolling menu of backgrounds, furniture, effects and
 * characters. init() builds the displays, and once the opening talk is over onTalkEnded() brings
 * them in one after another. Menu taps, drags and drops each arrive in a handler of their own,
 * which sorts them by category; characters share one limit and one refusal in all of them. Stars
 * follow the number of different categories changed, and the next button saves the room before the
 * star dialog opens.
 */
#include "games/dressing/P005.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/components/VScrollLayer.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/views/ParticleLayer.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"

#include <cstdio>

// A global object, so its constructor hands over the game number, the scene factory and the
// preloader during static initialisation.
PLoader p005Entry(GameNumber(5), P005::createSceneNode, P005::asyncLoadSceneResource);

namespace {

const char* const ROOM_LAYOUT = "game/json/p005_room.json";
const char* const PARTICLE_LAYOUT = "game/json/bg_particle.json";
const char* const CROWD_LAYOUT = "game/json/crowd.json";
// The menu receives the categories in this order. The part after the underscore also serves
// partPicture() as folder name, so renaming a category means moving its pictures.
const char* const CATEGORIES[] = {"p005_bg",     "p005_bed",     "p005_sofa",  "p005_window",
                                  "p005_carpet", "p005_toys",    "p005_light", "p005_mirror",
                                  "p005_npc",    "p005_particle"};
const char* const DEMO_KEY = "room_scroll";
const int PARTICLE_LAYOUT_Z = 1;
const int CROWD_DIALOG_Z = 8001;
const float IDLE_SECONDS = 18;
const int FOREVER = -2;

// Once per run: the drag hint of the first visit.
bool dragTipShown = false;
// The variable exists for the sake of its initialiser, which registers the reset at start-up; a
// game reset then lets the hint appear again.
const bool dragTipReset =
    pl::ProcessReset::add(pl::ProcessReset::GAME, "room drag hint", [] { dragTipShown = false; });

} // namespace

pl::Node* P005::createSceneNode(void* data) {
    return finishSceneNode(new P005(), data);
}

void P005::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(ROOM_LAYOUT, nullptr, nullptr);
    preloadNPCTalkingSkeletonResource(GameNumber(5));
}

// Builds the path from the word after the last underscore: "p005_sofa" with 4 gives
// "sofa/004.png". Background icons are one ahead of their files, because number 1 opens the photo
// choice, so "p005_bg" with 2 gives "bg/001.jpg".
std::string P005::partPicture(const std::string& category, int index) {
    std::string word = category.substr(category.rfind('_') + 1);
    bool background = word == "bg";
    char name[96];
    std::snprintf(name, sizeof(name), "game/03_minigame/p005/%s/%03d%s", word.c_str(),
                  background ? index - 1 : index, background ? ".jpg" : ".png");
    return name;
}

bool P005::init() {
    if (!PBase::init()) {
        return false;
    }
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    initSceneJson(ROOM_LAYOUT);
    // Without the layout the scene still counts as created, but it stays without menu, characters
    // and effects.
    if (!sceneLayout) {
        return true;
    }
    initScrollView();
    initModel();
    initParticleLayer();
    initSceneData();
    initCrowdDialog();
    return true;
}

void P005::initScrollView() {
    scrollMenu = ScrollDoubleLayer::create(eDirectionRight, this);
    if (!scrollMenu) {
        return;
    }
    scrollMenu->initCategoryIcons(
        std::vector<std::string>(std::begin(CATEGORIES), std::end(CATEGORIES)), 40);
    scrollMenu->onCategoryClicked = [this](pl::Node* node, KXTouchEvent* event) {
        setItemTouchBegin(node, event);
    };
    scrollMenu->onItemWillMoveTo = [this](pl::Node* node, KXTouchEvent* event) {
        return setItemMoveTo(node, event);
    };
    scrollMenu->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        setItemDragEnd(item, event);
    };
    scrollMenu->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
        setItemClicked(item, event);
    };
}

void P005::initParticleLayer() {
    particleLayout = KXLayerJson::create(PARTICLE_LAYOUT);
    if (!particleLayout) {
        return;
    }
    particleLayout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    particleLayout->setIgnoreAnchorPointForPosition(false);
    particleLayout->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(particleLayout, PARTICLE_LAYOUT_Z);
    // All four effects start switched off, with their preview icons hidden.
    for (int i = 1; i <= 4; ++i) {
        if (pl::Node* icon =
                particleLayout->getSubNode(("particle_" + std::to_string(i)).c_str())) {
            icon->setVisible(false);
        }
        setParticle(i, false, true);
    }
    if (pl::Node* frame = particleLayout->getSubNode("uiframe")) {
        frame->setVisible(false);
    }
}

// Switches one effect layer and notes its state in the user tag of the node that comes back, 1 for
// on and 0 for off. When no node comes back, nothing is noted.
void P005::setParticle(int layer, bool on, bool hideWhenOff) {
    pl::Node* effects = ParticleLayer::switchParticleLayer(particleLayout, layer, on, hideWhenOff);
    if (KXBase* base = effects ? KXBase::convertToKXBase(effects) : nullptr) {
        base->setUserTag(on ? 1 : 0);
    }
}

// Loads a layout, centres it and wraps it in a modal dialog. The result is null if either step
// fails; layoutOf() accepts that null, so callers can chain the two.
OVModalDialog* P005::addDialog(const char* file, int z) {
    KXLayerJson* layout = KXLayerJson::create(file);
    if (!layout) {
        return nullptr;
    }
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(winSize.width / 2, winSize.height / 2);
    OVModalDialog* dialog = OVModalDialog::create(layout, false);
    if (dialog) {
        addChild(dialog, z);
    }
    return dialog;
}

KXLayerJson* P005::layoutOf(OVModalDialog* dialog) {
    return dialog ? dynamic_cast<KXLayerJson*>(dialog->getContentNode()) : nullptr;
}

void P005::initCrowdDialog() {
    crowdDialog = addDialog(CROWD_LAYOUT, CROWD_DIALOG_Z);
    if (KXLayerJson* layout = layoutOf(crowdDialog)) {
        // The handler uses crowdDialog without a check, which holds because it is installed only
        // when the dialog and its layout exist.
        layout->setSubNodeOnClick(
            "cancel",
            [this](pl::Node*, KXTouchEvent*) {
                crowdDialog->close(-1);
                Common::sound.play("Common:close");
            },
            1, 0, true);
    }
}

// --- Entry

void P005::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The controls wait for the talk to finish; onTalkEnded() is its callback.
    showNpcTalking([this] { onTalkEnded(); });
}

void P005::onTalkEnded() {
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    if (starProgressBar) {
        starProgressBar->show(true, 1.0f, false);
    }
    // Stays 0 without a menu. Otherwise it takes the value returned by the scroll demo, and the
    // characters and the drag hint are delayed by it.
    float demo = 0;
    if (scrollMenu) {
        scrollMenu->show(true, 1.0f);
        demo = HVActionHelper::playScrollBarDemoAction(scrollMenu->categoryColumn, 1.7f, DEMO_KEY);
    }
    for (std::size_t i = 0; i < roomModels.size(); ++i) {
        Model* model = roomModels.at(i);
        model->setOpacity(0);
        // The characters appear one by one, 0.7 seconds apart: with demo at 2, the first starts to
        // fade in after 2.6 seconds and the second after 3.3. The action runs on the model itself,
        // so the captured pointer is valid when the callback fires.
        auto* fadeIn = pl::Sequence::create({pl::DelayTime::create(demo + 0.6f + 0.7f * float(i)),
                                             pl::Show::create(), pl::FadeIn::create(0.7f),
                                             pl::CallFunc::create([this, model] {
                                                 addModelAnimation(model);
                                                 if (model == posyModel) {
                                                     HVUtils::playVoice("P005:006", 0, 0);
                                                 }
                                             })});
        model->runAction(fadeIn);
    }
    pl::Node* background = sceneLayout->getSubNode("bg");
    if (!dragTipShown && scrollMenu && background) {
        // Set as soon as the hint is scheduled, so a second visit does not repeat it even if the
        // child left before it showed.
        dragTipShown = true;
        // Menu and background have different parents, so both ends of the finger's path are taken
        // in world space.
        pl::Vec2 menu = scrollMenu->getParent()->convertToWorldSpace(scrollMenu->getPosition());
        pl::Vec2 target = background->getParent()->convertToWorldSpace(background->getPosition());
        HVTipHelper::playFingerDragTip(this, menu - pl::Vec2(60, 0), target, demo + 2.5f, FOREVER,
                                       nullptr, 1.3f);
    }
    HVUtils::playVoice("P005:005", 0, 0);
    setNoOperationCallback(IDLE_SECONDS, [] { HVUtils::playVoice("P005:006", 0, 0); });
}

void P005::onExit() {
    // A photo request still open would answer into a scene that is gone.
    KXUtils::clearActionCallback();
    PBase::onExit();
}

// --- Menu

void P005::setItemTouchBegin(pl::Node* node, KXTouchEvent*) {
    // Opening a category shows that the child has found the menu, so the hint goes.
    HVTipHelper::stopFingerDragTip(this);
    scrollMenu->clickedCategory(dynamic_cast<KXSprite*>(node));
}

void P005::setItemClicked(KXSprite* item, KXTouchEvent*) {
    const std::string& category = item->getUserString();
    int index = int(item->getUserTag());
    // Number 1 among the backgrounds is no picture but the way to a photo from the device.
    if (category == "p005_bg" && index == 1) {
        Common::sound.stop("Common:016");
        selectBgFromDevice();
    } else if (category == "p005_particle") {
        KXBase* frame = KXBase::convertToKXBase(item->getParent());
        // The effect follows the selection of the icon's frame; without a frame it is switched
        // off.
        setParticle(index, frame && frame->isSelected(), false);
    } else if (category == "p005_npc") {
        // Tapping a character toggles it: one already in the room leaves, another comes in while
        // there is space.
        if (isModelInScene(item)) {
            removeModel(item);
        } else if (roomModels.size() < MAX_ROOM_MODELS) {
            addModel(dynamic_cast<Model*>(scrollMenu->createDragoutNode(item)));
            // The order counts: this lights the first star, and addSecondAndThirdStars() gives the
            // second only when exactly one is lit.
            showRoomNextButton();
            addSecondAndThirdStars(category);
        } else {
            refuseModel(item);
        }
    } else {
        onCliclPartsPos(item);
    }
}

bool P005::setItemMoveTo(pl::Node* node, KXTouchEvent* event) {
    auto* item = dynamic_cast<KXSprite*>(node);
    // Nothing can be dragged out of the menu while the photo dialog is open.
    if (!item || (photoDialog && photoDialog->isShowing())) {
        return false;
    }
    const std::string& category = item->getUserString();
    int index = int(item->getUserTag());
    bool draggedOut = event && event->isDragOutLeft(20, 50, 10);
    // The photo icon stays in the menu; pulling it out to the left does what a tap does, and false
    // keeps it from moving.
    if (category == "p005_bg" && index == 1) {
        if (draggedOut) {
            selectBgFromDevice();
            scrollMenu->setItemIsSelected(category, index, true, nullptr);
            HVActionHelper::playBounceAction(item, 1, false);
        }
        return false;
    }
    if (category == "p005_particle") {
        KXBase* frame = KXBase::convertToKXBase(item->getParent());
        // Move events keep coming during one drag. Once the frame is selected this test fails, so
        // the effect is switched on a single time.
        if (draggedOut && frame && !frame->isSelected()) {
            setParticle(index, true, false);
            scrollMenu->setItemIsSelected(category, index, true, nullptr);
            HVActionHelper::playBounceAction(item, 1, false);
        }
        return false;
    }
    if (category != "p005_npc") {
        return scrollMenu->doItemWillMoveTo(node, event);
    }
    // A character already in the room cannot be pulled out a second time.
    if (isModelInScene(item)) {
        return false;
    }
    bool moves = scrollMenu->doItemWillMoveTo(node, event);
    if (auto* dragged = dynamic_cast<Model*>(item->getUserRef())) {
        pl::Node* space = dragged->getParent();
        pl::Vec2 world = space->convertToWorldSpace(dragged->getPosition());
        // moveTouchArea() works in the room's coordinates, while the dragged model sits in another
        // parent. The position therefore goes through world space into the room, is adjusted there
        // and is converted back the same way.
        pl::Vec2 inRoom = moveTouchArea(sceneLayout->convertToNodeSpace(world), dragged);
        dragged->setPosition(space->convertToNodeSpace(sceneLayout->convertToWorldSpace(inRoom)));
    }
    return moves;
}

void P005::setItemDragEnd(KXSprite* item, KXTouchEvent*) {
    const std::string& category = item->getUserString();
    if (category != "p005_npc") {
        onMoveToPartsPos(item);
        return;
    }
    if (auto* dragged = dynamic_cast<Model*>(item->getUserRef())) {
        if (isModelInScene(item)) {
            removeModel(item);
        } else if (roomModels.size() < MAX_ROOM_MODELS) {
            // Holds the model while the icon gives up its reference, which might be the last one,
            // until addModel() has taken it over.
            pl::RefPtr<Model> kept(dragged);
            item->setUserRef(nullptr);
            addModel(dragged);
            showRoomNextButton();
            addSecondAndThirdStars(category);
        } else {
            refuseModel(item);
        }
    }
    scrollMenu->resumeScroll(item);
}

void P005::refuseModel(KXSprite* item) {
    HVUtils::playVoice("Common:047", 0, 0);
    // The icon is unmarked, since its character did not get into the room.
    scrollMenu->setItemIsSelected(item->getUserString(), int(item->getUserTag()), false, nullptr);
    if (crowdDialog) {
        crowdDialog->show(2);
    }
}

// --- Stars and the end

void P005::showRoomNextButton() {
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
    // The first star comes with the first change; later calls find a star lit and add none.
    if (starProgressBar && starProgressBar->getLitCount() == 0) {
        starProgressBar->lightStar(true, true);
    }
}

void P005::addSecondAndThirdStars(const std::string& category) {
    if (allStarsGiven || !starProgressBar) {
        return;
    }
    // A category counts once, however often it is changed: sofa, sofa and bed make two.
    if (std::find(changedCategories.begin(), changedCategories.end(), category) ==
        changedCategories.end()) {
        changedCategories.push_back(category);
    }
    int lit = starProgressBar->getLitCount();
    // The third category brings the second star and the fifth the third star. The counts are
    // compared exactly, so the first star has to be lit before the third category arrives.
    if (changedCategories.size() == 3 && lit == 1) {
        starProgressBar->lightStar(true, true);
    } else if (changedCategories.size() == 5 && lit == 2) {
        starProgressBar->lightStar(true, true);
        allStarsGiven = true;
    }
}

void P005::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    saveSceneData();
    // Scene, menu and button are all switched off, so that a second press cannot open another star
    // dialog.
    setEnabled(false, true);
    if (scrollMenu) {
        scrollMenu->setEnabled(false, true);
    }
    if (nextButton) {
        nextButton->setEnabled(false, true);
    }
    // Without a progress bar the child still gets one star.
    showStarDialog(starProgressBar ? starProgressBar->getLitCount() : 1, 0);
}

void P005::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    setOwnDisplaysVisible(false);
}

void P005::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    setOwnDisplaysVisible(true);
}

// Hides the scene's own controls for the photo and shows them afterwards. The casts give the list
// one common type, and displays that could not be created are skipped as null.
void P005::setOwnDisplaysVisible(bool visible) {
    for (pl::Node* node :
         {static_cast<pl::Node*>(scrollMenu), static_cast<pl::Node*>(starProgressBar),
          static_cast<pl::Node*>(starBar)}) {
        if (node) {
            node->setVisible(visible);
        }
    }
}
