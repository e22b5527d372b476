/*
 * Runs the step as a chain: init() builds the scene from the layout, onEnterTransitionDidFinish()
 * drops the pieces and then opens the cup menu, and both menus feed taps and drops into
 * changeTool(), which picks a handler by the item's category string. The first press of next
 * creates the sticker layers and swaps the menus; the second draws the plate to a file and leaves.
 * plateLayer stays null until that first press, so code that uses it tests it. Once `finishing` is
 * set, further choices and presses are ignored.
 */
#include "games/cooking/popcorn/P007Popcorn004.h"

#include "core/components/DecorationLayer.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/CommonEat.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <array>

// A static object, so the factory and the preload are registered under number 20 without any call
// from here. getGameNumber() and the first hand-over in finish() use the same number and must
// change with it.
PLoader p007Popcorn004Entry(GameNumber(20), P007Popcorn004::createSceneNode,
                            P007Popcorn004::asyncLoadSceneResource);

namespace {

// Neither of these is the step's own number, 20: finish() credits the stars to POPCORN and then
// goes to SHARED_MEAL.
const GameNumber POPCORN = GameNumber(7);
const GameNumber SHARED_MEAL = GameNumber(17);
const char* const CANDY_FOLDER = "game/03_minigame/p007/candy/";
const char* const CUP_FOLDER = "game/03_minigame/p007/cup/";
const char* const DECO_FOLDER = "game/03_minigame/p007/deco/";
const char* const FLAG_FOLDER = "game/03_minigame/p007/flag/";
const char* const FINGER_SKELETON = "game/skeleton/common/finger/finger";
// The hint finger is added to plateLayer under this name, so finish() and setOwnDisplaysVisible()
// can look it up instead of keeping a pointer that could outlive it.
const char* const FINGER_NAME = "fingerTips";
// GL_DEPTH24_STENCIL8_OES.
constexpr unsigned DEPTH_STENCIL = 0x88F0;
// Seconds added for each further piece of popcorn in playCornboomAction().
constexpr float PIECE_GAP = 0.15f;
constexpr int PARTICLE_Z = 200;

// The candy, cup, decoration and flag choices go round these sparkles, for the process.
const std::array<const char*, 3> CHOICE_PARTICLES = {
    "particles/deco006.plist", "particles/deco007.plist", "particles/deco008.plist"};
// Lives outside the scene, so the round goes on where it was when the step is opened again; the
// callback registered below sets it back to the first sparkle.
int choiceParticleTurn = 0;
const bool choiceParticleReset = pl::ProcessReset::add(
    pl::ProcessReset::GAME, "popcorn choice sparkles", [] { choiceParticleTurn = 0; });

// The number is the menu item's user tag, so tags and picture numbers must agree. A cup needs
// three pictures under one number, with the endings ".png", "_f.png" and "_s.png".
std::string itemPicture(const char* folder, int number, const char* ending) {
    return KXUtils::stringAddInt(folder, number, 3) + ending;
}

// The user reference holds the node being dragged. Callers read null as "this was a tap", and a
// reference that is not a node gives null too.
pl::Node* dragNodeOf(KXSprite* item) {
    return item ? dynamic_cast<pl::Node*>(item->getUserRef()) : nullptr;
}

// A node's position is given in its parent's space, so the parent does the conversion; the node
// must have one.
pl::Vec2 worldPosition(pl::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

} // namespace

pl::Node* P007Popcorn004::createSceneNode(void* data) {
    return finishSceneNode(new P007Popcorn004(), data);
}

void P007Popcorn004::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

bool P007Popcorn004::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    // initScene() uses sceneLayout without testing it, so the check has to stand first in this
    // expression.
    return GAMES_CHECK(sceneLayout, "the popcorn cup's layout did not load") && initScene();
}

bool P007Popcorn004::initScene() {
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    if (starProgressBar) {
        // The bar starts with two stars lit, which leaves the third to be earned in changeTool().
        starProgressBar->lightToStar(2, false, false);
    }
    initCandy();
    initCup();
    // initCandy() and initCup() must run before this test, which covers the nodes later code uses
    // unchecked: initCornboom(), for one, goes straight to the children of "back". starBar is left
    // out because each of its uses is guarded.
    if (!GAMES_CHECK(starProgressBar && candy && cup && cupFront && cupShadow &&
                         sceneLayout->getSubLayer("Panel_plate") &&
                         sceneLayout->getSubLayer("decoLayer") && sceneLayout->getSubNode("back"),
                     "the popcorn cup's layout lacks its plate, cup or candy")) {
        return false;
    }
    initCornboom();
    initScrollMenu();
    initAirTip();
    return decoScroll && cupScroll;
}

void P007Popcorn004::initCandy() {
    candy = sceneLayout->getSubSprite("candy");
}

void P007Popcorn004::initCup() {
    cup = sceneLayout->getSubSprite("cup");
    cupFront = sceneLayout->getSubSprite("cup_f");
    cupShadow = sceneLayout->getSubSprite("shadow");
}

void P007Popcorn004::initCornboom() {
    for (pl::Node* piece : sceneLayout->getSubNode("back")->getChildren()) {
        HVUtils::setNodeOutScreen(piece, eDirectionTop);
    }
}

void P007Popcorn004::initScrollMenu() {
    // cupScroll serves until the first press of next, decoScroll after it. Both are created now,
    // and initScene() fails if either is null.
    decoScroll = ScrollDoubleLayer::create(eDirectionRight, this);
    cupScroll = ScrollLayer::create(eDirectionRight, CUP_CATEGORY, this);
    if (!decoScroll || !cupScroll) {
        return;
    }
    // The leading 3 counts the category names at the end of the call, so it has to change when a
    // name is added or removed.
    decoScroll->initCategoryIcons(3, 30, CANDY_CATEGORY, DECO_CATEGORY, FLAG_CATEGORY);
    for (ScrollBaseLayer* menu :
         {static_cast<ScrollBaseLayer*>(decoScroll), static_cast<ScrollBaseLayer*>(cupScroll)}) {
        menu->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
            onItemClickEnd(item, event);
        };
        menu->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
            onItemDragEnd(item, event);
        };
    }
}

void P007Popcorn004::initAirTip() {
    airTip = sceneLayout->getSubSprite("airTip");
    tipIcon = sceneLayout->getSubSprite("tipIcon");
    hideAirTip();
}

void P007Popcorn004::hideAirTip() {
    if (airTip) {
        airTip->setVisible(false);
    }
}

// --- Entry

void P007Popcorn004::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Covers a scene whose set-up stopped early; the code below uses all three pointers unchecked.
    if (!decoScroll || !cupScroll || !starProgressBar) {
        return;
    }
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    float landed = playCornboomAction();
    // The bars and the cup menu wait for the time playCornboomAction() returns, so they do not
    // come in while popcorn is still falling.
    HVUtils::delayExecuteWithNode(this, landed, [this] {
        if (starBar) {
            starBar->show(true, 0.5f);
        }
        starProgressBar->show(true, 1.0f, false);
        cupScroll->showWithDragTip("cupTip", worldPosition(cupFront), 1);
    });
}

// Piece n is given 0.15 * n s, so the pieces come down one after another, and the result is the
// last piece's time plus 0.3 s. Ten pieces give 0.15 * 10 + 0.3 = 1.8 s; no pieces give 0.3 s.
float P007Popcorn004::playCornboomAction() {
    const auto& pieces = sceneLayout->getSubNode("back")->getChildren();
    int order = 0;
    for (pl::Node* piece : pieces) {
        ++order;
        auto* base = KXBase::convertToKXBase(piece);
        // initCornboom() has already moved the pieces above the screen, so the target is the saved
        // position rather than the current one.
        pl::Vec2 home = base ? base->getSavedPosition() : piece->getPosition();
        HVActionHelper::playFallFromSkyAction(piece, home, PIECE_GAP * float(order),
                                              [] { Common::sound.play("P007:023"); });
    }
    return PIECE_GAP * float(pieces.size()) + 0.3f;
}

// --- Choices

void P007Popcorn004::onItemClickEnd(KXSprite* item, KXTouchEvent*) {
    changeTool(item);
    HVTipHelper::stopFingerDragTip(this);
}

void P007Popcorn004::onItemDragEnd(KXSprite* item, KXTouchEvent*) {
    changeTool(item);
}

// Taps and drops both end up here. The handlers tell them apart later through dragNodeOf().
void P007Popcorn004::changeTool(KXSprite* item) {
    if (!item || finishing) {
        return;
    }
    const std::string category = item->getUserString();
    // Every decoration or flag choice counts, a refused drop too.
    if (category != CANDY_CATEGORY && category != CUP_CATEGORY) {
        // Comparing for equality after the increment lights the star once: choices 1 to 9 only
        // count, the 10th lights it, and from the 11th on the test fails again.
        if (++choiceCount == CHOICES_FOR_STAR) {
            starProgressBar->lightStar(true, true);
        }
    }
    // Comes before the handlers, so even a drop that misses brings up the next button.
    // switchMenus() hides it, and the first choice from the second menu shows it again.
    showNextScene();
    if (category == DECO_CATEGORY) {
        changeDeco(item);
    } else if (category == CANDY_CATEGORY) {
        Common::sound.play("P007:019");
        changeCandy(item);
    } else if (category == FLAG_CATEGORY) {
        changeFlag(item);
    } else if (category == CUP_CATEGORY) {
        Common::sound.play("P007:019");
        changeCup(item);
    }
}

void P007Popcorn004::showNextScene() {
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// A tap has no dragged node, so it skips the overlap test and is applied at once. A dropped sprite
// must overlap the "decoLayer" rectangle, or the candy stays as it was. Both outcomes of a drag
// hand the item back with resumeScroll().
void P007Popcorn004::changeCandy(KXSprite* item) {
    pl::Node* dragged = dragNodeOf(item);
    auto* draggedSprite = dynamic_cast<KXSprite*>(dragged);
    KXLayer* decoLayer = sceneLayout->getSubLayer("decoLayer");
    if (draggedSprite && !draggedSprite->getContentRectInWorld().intersectsRect(
                             decoLayer->getContentRectInWorld())) {
        decoScroll->resumeScroll(item);
        return;
    }
    int number = int(item->getUserTag());
    candy->setVisible(true);
    // There is a single candy sprite and it is loaded anew, so a choice replaces the one before
    // instead of adding to it.
    candy->initWithFile(itemPicture(CANDY_FOLDER, number, ".png").c_str(), true);
    playChoiceParticle(candy);
    if (dragged) {
        decoScroll->resumeScroll(item);
    }
}

// Follows the same tap and drop rules as changeCandy(), but hands the item back to cupScroll, the
// menu it came from.
void P007Popcorn004::changeCup(KXSprite* item) {
    pl::Node* dragged = dragNodeOf(item);
    auto* draggedSprite = dynamic_cast<KXSprite*>(dragged);
    KXLayer* decoLayer = sceneLayout->getSubLayer("decoLayer");
    if (draggedSprite && !draggedSprite->getContentRectInWorld().intersectsRect(
                             decoLayer->getContentRectInWorld())) {
        cupScroll->resumeScroll(item);
        return;
    }
    int number = int(item->getUserTag());
    // Cup, front and shadow are separate sprites and must take the same number, or parts of
    // different cups would be shown together.
    cup->initWithFile(itemPicture(CUP_FOLDER, number, ".png").c_str(), true);
    cupFront->initWithFile(itemPicture(CUP_FOLDER, number, "_f.png").c_str(), true);
    cupShadow->initWithFile(itemPicture(CUP_FOLDER, number, "_s.png").c_str(), true);
    playChoiceParticle(cupFront);
    if (dragged) {
        cupScroll->resumeScroll(item);
    }
}

void P007Popcorn004::changeDeco(KXSprite* item) {
    // Spoken once per scene, at the first decoration choice. The flag is cleared before the
    // sticker is tried, so a refused drop uses the voice up as well.
    if (decoVoicePending) {
        HVUtils::playVoice("P007:018", 0, 0);
        decoVoicePending = false;
    }
    addSticker(item, DECO_FOLDER, false);
}

void P007Popcorn004::changeFlag(KXSprite* item) {
    // Flags go onto the same plateLayer as decorations; the last argument only leaves their
    // rotation alone and allows the finger hint.
    addSticker(item, FLAG_FOLDER, true);
}

void P007Popcorn004::addSticker(KXSprite* item, const std::string& folder, bool isFlag) {
    if (!plateLayer) {
        return;
    }
    pl::Node* dragged = dragNodeOf(item);
    // A tap has no drop point. (-1000, -1000) stands in for it, and the placement test below is
    // left out because `dragged` is null.
    pl::Vec2 at = dragged ? worldPosition(dragged) : pl::Vec2(-1000, -1000);
    if (dragged && !plateLayer->isAddDecorationEnable(at)) {
        // A refused sticker first glides back for 0.3 s, and the menu takes the item back only
        // when that has ended.
        HVActionHelper::restoreNodeToSavedProperty(
            dragged, 0.3f, [this, item] { decoScroll->resumeScroll(item); });
        return;
    }
    std::string picture = itemPicture(folder.c_str(), int(item->getUserTag()), ".png");
    pl::Node* sticker = plateLayer->addDecoration(picture.c_str(), at, true, nullptr);
    // The layer may return no sticker. A drag must still be closed then, so resumeScroll() stands
    // outside this block.
    if (sticker) {
        Common::sound.play("P007:019");
        // The position now marks the middle of the sticker's bottom edge; the finger's offsets
        // below count from that point.
        sticker->setAnchorPoint(pl::Vec2(0.5f, 0));
        // Decorations have their rotation switched off, flags keep it. Only the first flag of the
        // scene gets the finger beside it.
        if (!isFlag) {
            if (KXBase* base = KXBase::convertToKXBase(sticker)) {
                base->setRotateAble(false, false);
            }
        } else if (flagHintPending) {
            if (KXSkeletonAnimation* finger =
                    KXSkeletonAnimation::createWithFile(FINGER_SKELETON, 1)) {
                finger->playAnimation("aniTips", true, 0);
                const pl::Size& size = sticker->getContentSize();
                // Half the width reaches the sticker's right edge from its bottom-centre anchor,
                // then 60 more; upwards it is half the height less 50. A 100 x 80 sticker at (300,
                // 200) puts the finger at (410, 190).
                finger->setPosition(sticker->getPositionX() + size.width * 0.5f + 60,
                                    sticker->getPositionY() + size.height * 0.5f - 50);
                finger->setName(FINGER_NAME);
                plateLayer->addChild(finger, 1000);
            }
            flagHintPending = false;
        }
        playChoiceParticle(sticker);
        if (!dragged) {
            return;
        }
    }
    decoScroll->resumeScroll(item);
}

void P007Popcorn004::playChoiceParticle(pl::Node* at) {
    // The remainder walks the array in order: turns 0, 1, 2, 3 give the first, second, third and
    // again the first sparkle.
    const char* file = CHOICE_PARTICLES[std::size_t(choiceParticleTurn % 3)];
    ++choiceParticleTurn;
    // The sparkle belongs to sceneLayout while the node may sit deeper in the tree, so its place
    // goes through world space.
    KXUtils::playParticle(file, sceneLayout, PARTICLE_Z, true, false,
                          sceneLayout->convertToNodeSpace(worldPosition(at)), 1, 0);
}

// --- Next

void P007Popcorn004::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    // Ignores presses during the 3 s before the scene changes; otherwise finish() would save and
    // hand over again.
    if (finishing) {
        return;
    }
    Common::sound.play("Common:button");
    if (!menusSwitched) {
        switchMenus();
    } else {
        finish();
    }
}

void P007Popcorn004::switchMenus() {
    // The sticker layers have to exist before decoScroll appears, since addSticker() does nothing
    // without plateLayer.
    initDecoLayer();
    initFlagLayer();
    cupScroll->hide(true, true, 0);
    decoScroll->show(true, 1);
    // Hidden until something is chosen from the second menu, so the step cannot be finished
    // straight after the swap.
    hideCommonButton(nextButton, 0, false);
    if (decoScroll->categoryColumn) {
        HVActionHelper::playScrollBarDemoAction(decoScroll->categoryColumn, 1.5f,
                                                "p007_cate_scroll");
    }
    menusSwitched = true;
}

void P007Popcorn004::initDecoLayer() {
    KXLayer* plate = sceneLayout->getSubLayer("Panel_plate");
    plateLayer = DecorationLayer::create(plate, true, false);
    if (!plateLayer) {
        return;
    }
    plateLayer->swingPeriod = 0.4f;
    plateLayer->hitRadius = 0;
    plateLayer->setMaxDecorations(200, nullptr);
    // One above the plate's last child, or 1 on an empty plate: a last child at 5 puts the
    // stickers at 6.
    int top = plate->getChildren().empty() ? 0 : plate->getChildren().back()->getLocalZOrder();
    HVUtils::reorderNodeToOtherParent(plateLayer, plate, top + 1);
}

void P007Popcorn004::initFlagLayer() {
    KXLayer* decoLayer = sceneLayout->getSubLayer("decoLayer");
    flagLayer = DecorationLayer::create(decoLayer, true, false);
    if (flagLayer) {
        HVUtils::reorderNodeToOtherParent(flagLayer, decoLayer,
                                          sceneLayout->getSubNode("back")->getLocalZOrder() + 1);
    }
}

void P007Popcorn004::finish() {
    finishing = true;
    setEnabled(false, true);
    // The step leaves by itself; a back key now would start a second change.
    OVToolbar::setBackKeyEnabled(false);
    HVUtils::playParticle("particles/complete.plist", this, PARTICLE_Z);
    Common::sound.play("Common:015");
    int stars = starProgressBar->getLitCount();
    CommonEat::setFromScene(GameNumber(20), stars);
    if (plateLayer) {
        // The hint finger is a child of the sticker layer and would be drawn into the picture, so
        // it goes before saveCornRender().
        if (pl::Node* finger = plateLayer->getChildByName(FINGER_NAME)) {
            finger->removeFromParentAndCleanup(true);
        }
    }
    saveCornRender();
    // The second hand-over replaces the first: the meal serves popcorn and credits its room.
    HVUtils::delayExecuteWithNode(this, 3.0f, [stars] {
        // `stars` is captured by value, because the local it comes from is gone when this runs 3 s
        // later.
        CommonEat::setFromScene(POPCORN, stars);
        Loading::gotoScene(SHARED_MEAL, nullptr);
    });
}

// The plate at PICTURE_SCALE, standing centred on the bottom edge of a transparent picture of
// the plate's full size, without the stickers being thrown away.
void P007Popcorn004::saveCornRender() {
    KXLayer* plate = sceneLayout->getSubLayer("Panel_plate");
    // The plate itself is drawn, not a copy, so its placement is remembered here and put back
    // after the drawing.
    pl::Vec2 position = plate->getPosition();
    pl::Vec2 anchor = plate->getAnchorPoint();
    float scale = plate->getScale();
    bool ignoresAnchor = plate->isIgnoreAnchorPointForPosition();
    // The anchor places the plate only while the layer does not ignore it.
    plate->setIgnoreAnchorPointForPosition(false);
    plate->setAnchorPoint(pl::Vec2(0.5f, 0));
    if (plateLayer) {
        // Keeps the stickers' deleting display out of the picture; it is turned on again after the
        // file is saved.
        plateLayer->setDecorationsDeletingIsVisible(false);
    }
    const pl::Size& size = plate->getContentSize();
    // Without a ready render system there is nothing to draw into; the step then leaves without
    // writing a picture.
    pl::RenderTexture* render =
        pl::RenderSystem::isReady()
            ? pl::RenderTexture::create(int(size.width), int(size.height),
                                        pl::RenderTexture::PixelFormat::RGBA8888, DEPTH_STENCIL)
            : nullptr;
    if (!render) {
        GAMES_LOG(pl::LOG_WARN, "no picture of the popcorn plate");
        plate->setAnchorPoint(anchor);
        plate->setIgnoreAnchorPointForPosition(ignoresAnchor);
        return;
    }
    if (pl::Texture2D* texture = render->getTexture()) {
        texture->setAntiAliasTexParameters();
    }
    render->setContentSize(size);
    render->setIgnoreAnchorPointForPosition(false);
    render->setAnchorPoint(pl::Vec2(0, 0));
    render->setPosition(position);
    // Takes its place in the tree without being drawn on top of the plate.
    render->setVisible(false);
    pl::Node* parent = plate->getParent();
    int top = parent->getChildren().empty() ? 0 : parent->getChildren().back()->getLocalZOrder();
    parent->addChild(render, top + 1);

    // Half the width with the bottom-centre anchor centres the plate on the lower edge. In a
    // picture 800 wide and 600 high, the plate at 0.56 measures 448 x 336 and spans x from 176 to
    // 624.
    plate->setPosition(float(render->getPixelsWide()) * 0.5f, 0);
    plate->setScale(PICTURE_SCALE);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    // The order matters: the plate is visited between begin and end, and rendered before its
    // placement is put back and the file is written.
    render->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(plate);
    render->end();
    renderer->render();

    plate->setAnchorPoint(anchor);
    plate->setIgnoreAnchorPointForPosition(ignoresAnchor);
    plate->setPosition(position);
    plate->setScale(scale);
    render->saveToFile(PICTURE_FILE, true);
    if (plateLayer) {
        plateLayer->setDecorationsDeletingIsVisible(true);
    }
}

// --- Snapshot

void P007Popcorn004::setOwnDisplaysVisible(bool visible) {
    // A snapshot can come at any stage, so each display is tested: plateLayer is missing before
    // the first press of next, and the finger exists only from the first flag until finish().
    if (decoScroll) {
        decoScroll->setVisible(visible);
    }
    if (cupScroll) {
        cupScroll->setVisible(visible);
    }
    if (starProgressBar) {
        starProgressBar->setVisible(visible);
    }
    if (starBar) {
        starBar->setVisible(visible);
    }
    if (plateLayer) {
        if (pl::Node* finger = plateLayer->getChildByName(FINGER_NAME)) {
            finger->setVisible(visible);
        }
    }
}

void P007Popcorn004::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    setOwnDisplaysVisible(false);
}

void P007Popcorn004::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    setOwnDisplaysVisible(true);
}
