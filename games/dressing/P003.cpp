/*
 * Runs a face-painting game as three sub-scenes, select, paint and show, whose layouts are swapped
 * by visibility. One set of characters serves them: a switch refreshes the buttons, moves the
 * characters into the target layout's holders and exchanges the face texture and stickers between
 * the painting canvas and the chosen character. currentModel and keepPainting carry the choice and
 * its outcome from one switch to the next, so they are set before a switch is requested. Input is
 * locked at that request and given back by the end callback or, after a kept painting, by the
 * apply-to-all dialog.
 */
#include "games/dressing/P003.h"

#include "core/components/DecorationLayer.h"
#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/views/HVScrollLayer.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/CompositeActions.h"
#include "platform/engine/InstantActions.h"
#include "platform/engine/IntervalActions.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"
#include "tables/ModelConfig.h"
#include "tables/ScrollItemsConfig.h"

#include <algorithm>

// Constructed during static initialisation, which ties game number 3 to its scene factory and its
// resource loader without a call from here.
PLoader p003Entry(GameNumber(3), P003::createSceneNode, P003::asyncLoadSceneResource);

namespace {

const char* const SELECT_LAYOUT = "game/json/p003_face_paint.json";
const char* const PAINT_LAYOUT = "game/json/p003_face_paint002.json";
const char* const SHOW_LAYOUT = "game/json/p003_face_paint003.json";
// The one character handled apart from the guests: hidden until the intro, without the face idle
// animations, and not in GUEST_KEYS.
const char* const MASCOT = "posy";
// The holders of a layout, in the order the characters move into them.
const std::vector<std::string> HOLDER_ORDER = {"posy",     "fguest_a", "fguest_b", "fguest_c",
                                               "mguest_a", "mguest_b", "wren"};
// The guests that receive a painting given to all, in that order.
const std::vector<std::string> GUEST_KEYS = {"fguest_a", "fguest_b", "fguest_c",
                                             "wren",     "mguest_a", "mguest_b"};
const std::vector<std::string> SHOW_CLICKS = {"aniClick", "aniNod",   "aniSad",  "aniSalute",
                                              "aniShake", "aniSmile", "aniShock"};
// Kept free at the bottom of the show sub-scene for the banner.
const float BANNER_HEIGHT = 125;
// Dialog and effects are both placed on the scene itself, so 1001 against 200 keeps the dialog
// above the particles.
const int DIALOG_Z = 1001;
const int RAISED_MODEL_Z = 100;
const int EFFECT_Z = 200;
const int STARS_FOR_ALL = 3;
const int STICKERS_FOR_THREE_STARS = 10;
const int PAINTED_FOR_TWO_STARS = 3;

// With a start position of 0, rfind can match only at index 0, so the rest of the text is not
// searched: "fguest_b" with "fguest" gives 0 and true.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Works from local coordinates, which start at the node's lower left corner whatever its anchor
// point: a 100 by 60 node gives the local point (50, 30), which is then carried to world space.
pl::Vec2 centreInWorld(pl::Node* node) {
    return node->convertToWorldSpace(
        pl::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

// The particle on the scene at a node's centre.
void playParticleAt(const char* name, pl::Node* scene, pl::Node* at) {
    // The node can sit in a layout with its own offset and scale, so its centre goes through world
    // space into the scene's space. Without a particle there is nothing to place and the call has
    // no effect.
    if (pl::ParticleSystem* particle = HVUtils::playParticle(name, scene, EFFECT_Z)) {
        particle->setPosition(scene->convertToNodeSpace(centreInWorld(at)));
    }
}

} // namespace

// --- Registry

pl::Node* P003::createSceneNode(void* data) {
    return finishSceneNode(new P003(), data);
}

// Queues the three layouts and one skeleton for each character, so init() can find them prepared.
// A key without a config row is skipped.
void P003::asyncLoadSceneResource() {
    for (const char* layout : {SELECT_LAYOUT, PAINT_LAYOUT, SHOW_LAYOUT}) {
        KXLayerJsonPreload::getInstance()->asyncPreload(layout, nullptr, nullptr);
    }
    for (const std::string& key : modelKeys()) {
        if (const ModelConfig* row = ConfigDataTemplate<ModelConfig>::Tem(key)) {
            // The row holds the file name without its extension. The joined names are temporaries
            // that live until the end of this call expression.
            KXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
                (row->skeletonFile + ".json").c_str(), (row->skeletonFile + ".atlas").c_str(),
                nullptr, nullptr);
        }
    }
}

// The list is built on the first call, so it does not depend on the order of static
// initialisation. Its length of 7 is also the number of painted characters that lightStar() asks
// for before giving three stars.
const std::vector<std::string>& P003::modelKeys() {
    static const std::vector<std::string> keys = {"posy", "fguest_a", "fguest_b", "fguest_c",
                                                  "wren", "mguest_a", "mguest_b"};
    return keys;
}

// --- Building

bool P003::init() {
    if (!PBase::init()) {
        return false;
    }
    // The order matters: initModels() takes its holders from the select layout, the sticker scale
    // from the paint layout and the z order of the move area from the show layout. The layouts
    // therefore come before the characters.
    initSelectJson();
    initPaintJson();
    initShowJson();
    initModels();
    initApplyAllDialog();
    return true;
}

void P003::initSelectJson() {
    initSceneJson(SELECT_LAYOUT);
    if (!sceneLayout) {
        return;
    }
    // Starts transparent because startIntro() fades it in to 255 and out again.
    if (pl::Node* tips = sceneLayout->getSubNode("tips")) {
        tips->setOpacity(0);
    }
    starProgressBar = StarProgressBar::create(sceneLayout, eDirectionLeft);
    if (KXLayer* strip = sceneLayout->getSubLayer("scroll_layer")) {
        // The strip's local x of (width - 100) goes to the right edge of the visible area.
        pl::Node* parent = strip->getParent();
        const pl::Vec2 mark = strip->convertToWorldSpace({strip->getContentSize().width - 100, 0});
        const pl::Vec2 edge(visibleOrigin.x + visibleSize.width, mark.y);
        // Both points are converted before they are subtracted, because a position counts in the
        // parent's units. With the mark at world x 1800, the edge at 1280 and a parent scaled by
        // 2, the strip moves by -260, not -520. The points share their world y, so only the
        // horizontal place is corrected.
        strip->setPosition(strip->getPosition() + parent->convertToNodeSpace(edge) -
                           parent->convertToNodeSpace(mark));
    }
}

// Wraps the background strip in a pager so the intro can scroll it. A second call returns early
// because bgPager is already set, so the strip is not wrapped twice.
void P003::initScrollBg() {
    KXLayer* strip = sceneLayout ? sceneLayout->getSubLayer("scroll_layer") : nullptr;
    if (!strip || bgPager) {
        return;
    }
    bgPager = HVScrollLayer::create(winSize, {strip}, false, -100);
    if (!bgPager) {
        return;
    }
    // The pager belongs to the layout, so the window's centre is taken from this scene's space
    // through world space into the layout's.
    bgPager->setPosition(sceneLayout->convertToNodeSpace(
        convertToWorldSpace({winSize.width / 2, winSize.height / 2})));
    sceneLayout->addChild(bgPager, -1);
    // The scroll call takes a distance, not a target, hence the subtraction of the current offset.
    // Zero duration puts the strip at its minimum at once; the intro later scrolls it to the
    // maximum.
    bgPager->scrollWithOffset(bgPager->getMinX() - bgPager->getScrollOffset(), 0, false);
}

void P003::initShowJson() {
    showLayout = initJson(SHOW_LAYOUT);
    if (!showLayout) {
        return;
    }
    addChild(showLayout, 0);
    showLayout->setVisible(false);
    roleMenu = ScrollLayer::create(eDirectionRight, "p003_role", showLayout);
    if (roleMenu) {
        roleMenu->onItemClicked = [this](KXSprite* icon, KXTouchEvent* event) {
            clickedRoleIcon(icon, event);
        };
        // Dropping an icon after a drag counts as a click on it, after which the strip's scrolling
        // is resumed for that icon.
        roleMenu->onItemDragEnded = [this](KXSprite* icon, KXTouchEvent* event) {
            clickedRoleIcon(icon, event);
            roleMenu->resumeScroll(icon);
        };
    }
}

// Creates one character per key at its holder in the select layout. A character that cannot be
// created is left out of the map, so loops over models meet no null entry, while lookups by key
// have to expect a null result.
void P003::initModels() {
    if (!sceneLayout) {
        return;
    }
    for (const std::string& key : modelKeys()) {
        Model* model = Model::create(sceneLayout->getSubNode(key.c_str()), key, key == MASCOT);
        if (!model) {
            continue;
        }
        // The guests idle with a face animation while they wait to be painted; prepareShowModel()
        // later returns them to "aniIdle".
        if (key != MASCOT) {
            model->idleAnimationName = "aniFaceidle";
            model->setAutoAnimationNames({"aniFacespecial001", "aniFacespecial002"});
            model->playAnimation("aniFaceidle", true, 0);
        }
        models[key] = model;
        model->noClickMoveEffect();
        model->setOnTouchAble(
            [this](pl::Node* node, KXTouchEvent* event) { return modelTouchAble(node, event); });
        model->setOnWillMoveTo(
            [this](pl::Node* node, KXTouchEvent* event) { return modelWillMoveTo(node, event); });
        model->setOnTouchEnded(
            [this](pl::Node* node, KXTouchEvent* event) { modelTouchEnded(node, event); });
        // The sticker layer has to exist before it can be bound to the skeleton, so these two
        // calls keep this order.
        initModelDecorations(model);
        setModelBindDecoLayer(model, eSceneTypeSelect);
    }
    posyModel = getModel(MASCOT);
    if (posyModel) {
        posyModel->setVisible(false);
        if (KXSkeletonAnimation* bubble = posyModel->getIdealBubble()) {
            // The negative x scale mirrors the bubble. The changed scale is then saved as the
            // bubble's current properties.
            bubble->setScaleX(-1.3f);
            bubble->setScaleY(1.3f);
            bubble->saveCurrentProperties();
        }
        // Fills the bubble once: a holder that already has a child is left alone, so repeated
        // calls do not stack pictures.
        posyModel->ideaBubbleFiller = [](KXSkeletonAnimation* bubble) {
            pl::Node* holder = bubble->getChildren().empty() ? nullptr : bubble->getChildren()[0];
            if (!holder || !holder->getChildren().empty()) {
                return;
            }
            if (KXSprite* tip = KXSprite::spriteWithFile("game/03_minigame/p003/tips.png")) {
                tip->setPosition({-80, 80});
                // Dividing by the bubble's scale cancels it for the picture inside: at a bubble
                // scale of 1.3 the picture gets about 0.46, and 1.3 times 0.46 is the wanted 0.6.
                tip->setScale(0.6f / bubble->getScaleY());
                holder->addChild(tip);
            }
        };
    }
    // An undrawn area that characters must keep touching in the show sub-scene. For a visible area
    // of 1280 by 720 with its origin at zero it measures 1080 by 395 and reaches from y 225 to y
    // 620, which leaves 100 above the banner, at the top and at the sides.
    moveArea = KXLayer::create();
    moveArea->setContentSize({visibleSize.width - 200, visibleSize.height - 200 - BANNER_HEIGHT});
    moveArea->setIgnoreAnchorPointForPosition(false);
    moveArea->setAnchorPoint({0.5f, 0});
    moveArea->setPosition({winSize.width / 2, visibleOrigin.y + 100 + BANNER_HEIGHT});
    addChild(moveArea, (showLayout ? showLayout->getLocalZOrder() : 0) + 1);
}

// Gives the character a sticker layer of its own and, on the first call that finds the guest
// layer, creates the one layer shared by all paintings. The own layer keeps the result, the shared
// one takes the stickers during painting, and showFace() copies between them.
void P003::initModelDecorations(Model* model) {
    KXLayer* guestLayer = paintLayout ? paintLayout->getSubLayer("guest_layer") : nullptr;
    // A missing layer or a zero scale counts as 1, which keeps the division below defined. A guest
    // layer scaled by 2 gives the character's own sticker layer a scale of 0.5.
    const float guestScale =
        guestLayer && guestLayer->getScaleX() != 0 ? guestLayer->getScaleX() : 1.0f;
    auto dropTest = [this](pl::Node* node, KXTouchEvent* event) {
        return isAddDecorationEnable(node, event);
    };
    DecorationLayer* own = DecorationLayer::create(pl::Size(100, 100), false, false);
    own->setScale(1 / guestScale);
    own->dropTest = dropTest;
    model->addChild(own);
    // decorationsOf() finds the layer through this reference, so nothing else may be stored there.
    model->setUserRef(own);
    if (!paintDecorations && guestLayer && guestLayer->getParent()) {
        paintDecorations = DecorationLayer::create(pl::Size(100, 100), false, false);
        paintDecorations->dropTest = dropTest;
        guestLayer->getParent()->addChild(paintDecorations, guestLayer->getLocalZOrder() + 1);
    }
}

void P003::initApplyAllDialog() {
    KXLayer* content = sceneLayout ? sceneLayout->getSubLayer("applytoall") : nullptr;
    if (!content) {
        return;
    }
    // Both buttons are looked up while the content is still part of the layout, before it is taken
    // out below.
    KXSprite* yes = sceneLayout->getSubSprite("yes");
    KXSprite* no = sceneLayout->getSubSprite("no");
    // Removing the content drops its parent's reference. This extra one keeps it alive until the
    // dialog has been made from it, and the release comes before the null check so the count is
    // balanced on failure too.
    content->retain();
    content->removeFromParent();
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint({0.5f, 0.5f});
    content->setPosition({winSize.width / 2, winSize.height / 2});
    applyAllDialog = OVModalDialog::create(content, false);
    content->release();
    if (!applyAllDialog) {
        return;
    }
    addChild(applyAllDialog, DIALOG_Z);
    if (yes) {
        yes->setOnClick([this](pl::Node* node, KXTouchEvent* event) { applyToAll(node, event); });
    }
    if (no) {
        no->setOnClick(
            [this](pl::Node* node, KXTouchEvent* event) { cancelApplyToAll(node, event); });
    }
}

// --- Intro

void P003::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    showNpcTalking([this] { startIntro(); });
}

// Plays the tip and the mascot's idea bubble, then pans the background. Input stays locked for the
// whole sequence of 0.5 + 0.3 + 6 + 0.3 + 0.3 + 1.5 = 8.9 seconds; without the tip or the mascot
// it goes straight to endIntro(), which gives input back.
void P003::startIntro() {
    initScrollBg();
    setEnabled(false, true);
    pl::Node* tips = sceneLayout ? sceneLayout->getSubNode("tips") : nullptr;
    if (!tips || !posyModel) {
        endIntro();
        return;
    }
    posyModel->setVisible(true);
    tips->runAction(pl::Sequence::create(
        pl::DelayTime::create(0.5f), pl::FadeTo::create(0.3f, 255), pl::CallFunc::create([this] {
            posyModel->playSpecialAnimation("aniSmile", true);
            posyModel->startPopIdeaBubble(0, true);
            HVUtils::playVoice("P003:005", 0.5f, 0);
        }),
        pl::DelayTime::create(6), pl::CallFunc::create([this] {
            playParticleAt("character.plist", this, posyModel);
            Common::sound.play("P003:013");
        }),
        pl::FadeTo::create(0.3f, 0), pl::Hide::create(), pl::DelayTime::create(0.3f),
        pl::CallFunc::create([this] {
            posyModel->endPopIdeaBubble();
            if (bgPager) {
                // Scrolls from the minimum set by initScrollBg() to the maximum. The 1.5 seconds
                // match the delay that follows, so endIntro() comes when the pan is due to finish.
                bgPager->scrollWithOffset(bgPager->getMaxX() - bgPager->getScrollOffset(), 1.5f,
                                          false);
            }
        }),
        pl::DelayTime::create(1.5f), pl::CallFunc::create([this] { endIntro(); })));
}

void P003::endIntro() {
    setEnabled(true, true);
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starProgressBar) {
        starProgressBar->show(true, 1.5f, true);
    }
    for (auto& entry : models) {
        entry.second->setAutoAnimationEnable(true, 5, 20);
    }
}

// --- Sub-scenes

KXLayerJson* P003::layoutOf(eSceneType type) const {
    // Select is the default case. The result is null when that layout could not be loaded, so
    // callers check it.
    switch (type) {
    case eSceneTypePaint:
        return paintLayout;
    case eSceneTypeShow:
        return showLayout;
    default:
        return sceneLayout;
    }
}

// The current sub-scene is read from the layouts' visibility and not kept in a field. Until
// changeToSceneBefore() swaps the layouts, touches and buttons are still judged by the old one;
// select is the answer when neither of the others is visible.
eSceneType P003::visibleSceneType() const {
    for (eSceneType type : {eSceneTypePaint, eSceneTypeShow}) {
        if (layoutOf(type) && layoutOf(type)->isVisible()) {
            return type;
        }
    }
    return eSceneTypeSelect;
}

Model* P003::getModel(const std::string& key) const {
    // Uses find and not the index operator, which would insert a null character for an unknown key
    // and break the loops that use every entry unchecked.
    auto found = models.find(key);
    return found == models.end() ? nullptr : found->second;
}

// Gives null for a null character, an empty reference or one of another type, so callers need one
// check only.
DecorationLayer* P003::decorationsOf(Model* model) {
    return model ? dynamic_cast<DecorationLayer*>(model->getUserRef()) : nullptr;
}

// The first callback swaps layouts, characters and faces, the second starts the entry animations
// and deals with input. The target is captured by value because the callbacks can outlive this
// call.
void P003::switchTo(eSceneType target, float delay) {
    HVUtils::changeScene([this, target] { changeToSceneBefore(target); },
                         [this, target] { changeToSceneEnd(target); }, delay);
}

void P003::changeToSceneBefore(eSceneType target) {
    if (target == eSceneTypePaint) {
        // The tools wait below the screen so that changeToSceneEnd() can slide the eraser in from
        // the bottom.
        for (KXSprite* tool : {eraser, pen}) {
            if (tool) {
                tool->stopAllActions();
                HVUtils::setNodeOutScreen(tool, eDirectionBottom);
            }
        }
        if (pen) {
            pen->setUserTag(PEN_AWAY);
        }
        if (paintMenu) {
            paintMenu->setItemsBar(false, false);
            paintMenu->hide(false, true, 0);
            // Drops the category chosen for the previous painting, so the menu opens with none
            // selected.
            if (paintMenu->selectedCategoryIcon) {
                paintMenu->setCategoryIconIsSelected(paintMenu->selectedCategoryIcon, false);
                paintMenu->selectedCategoryIcon = nullptr;
            }
        }
        refreshUI(target, true);
    } else if (target == eSceneTypeShow) {
        refreshUI(target, true);
        for (auto& entry : models) {
            prepareShowModel(entry.second);
        }
    } else {
        // A kept painting is copied from the shared canvas into the character's own texture. After
        // the back button this copy is skipped, so the character's own texture still holds the
        // face from before this painting.
        if (keepPainting && currentModel) {
            cloneRender(faceRender, initRender(currentModel));
        }
        refreshUI(target, true);
    }
    // From here on visibleSceneType() reports the target.
    for (eSceneType type : {eSceneTypeSelect, eSceneTypePaint, eSceneTypeShow}) {
        if (KXLayerJson* layout = layoutOf(type)) {
            layout->setVisible(type == target);
        }
    }
    placeModels(target);
    showFace(target);
    if (currentModel) {
        setModelBindDecoLayer(currentModel, target);
    }
}

// Replaces the waiting behaviour of the select sub-scene with that of the show: configured
// animations, voices, zoom and rotation. The voice goes by key, so "fguest_b" gets P003:010, while
// "mguest_a" matches no branch and keeps P003:012. Only the lower zoom limit is set here;
// placeModels(), which runs afterwards, sets the upper one from the holder.
void P003::prepareShowModel(Model* model) {
    model->setAutoAnimationFromConfig();
    model->setAutoAnimationEnable(true, 6, 10);
    model->setClickAnimationFromConfig();
    model->setClickAnimationEnable(true, 0);
    model->setZoomAble(true, true);
    model->setRotateAble(true, true);
    model->setZoomMinScale(0.5f);
    std::string voice = "P003:012";
    if (model->modelKey == MASCOT) {
        voice = "P003:009";
    } else if (startsWith(model->modelKey, "fguest")) {
        voice = "P003:010";
    } else if (startsWith(model->modelKey, "wren")) {
        voice = "P003:011";
    }
    model->autoVoiceKey = voice;
    model->clickVoiceKey = voice;
    if (model->modelKey != MASCOT) {
        model->idleAnimationName = "aniIdle";
        model->playAnimation("aniIdle", true, 0);
    }
}

// Moves the characters to the holders that carry their keys as names, taking over parent, z order,
// position and scale. A missing holder or character is skipped and leaves the others unaffected.
void P003::placeModels(eSceneType target) {
    KXLayerJson* layout = layoutOf(target);
    if (!layout) {
        return;
    }
    for (const std::string& name : HOLDER_ORDER) {
        pl::Node* holder = layout->getSubNode(name.c_str());
        Model* model = getModel(name);
        // Only the chosen character goes to the paint layout; the others stay in the layout they
        // are in, which is hidden meanwhile.
        if (!holder || !model || (target == eSceneTypePaint && model != currentModel)) {
            continue;
        }
        HVUtils::reorderNodeToOtherParent(model, holder->getParent(), holder->getLocalZOrder());
        model->setPosition(holder->getPosition());
        model->setScaleX(holder->getScaleX());
        model->setScaleY(holder->getScaleY());
        model->setZoomMaxScale(holder->getScaleX());
        // Scaling and turning work around the anchor point, so in the show, where both gestures
        // are enabled, it is moved to the middle.
        if (target == eSceneTypeShow) {
            HVUtils::setNodeNewAnchorPoint(model, {0.5f, 0.5f});
        }
    }
}

// Decides which texture the face slot draws. While painting it is the shared canvas, so strokes
// appear on the face at once and the character's own texture stays unchanged until the painting is
// kept. For the show nothing has to change, because returning to select has already put the own
// texture back.
void P003::showFace(eSceneType target) {
    if (!currentModel) {
        return;
    }
    pl::RenderTexture* own = initRender(currentModel);
    DecorationLayer* ownStickers = decorationsOf(currentModel);
    if (!own || !currentModel->skeleton) {
        return;
    }
    if (target == eSceneTypePaint) {
        // Clears the previous character's painting before this one's face is copied in.
        clearCanvas();
        cloneRender(own, faceRender);
        currentModel->skeleton->setSlotTexture("face", faceRender->getTexture(), true);
        if (paintDecorations && ownStickers) {
            paintDecorations->addDecorationsFromAnother(ownStickers);
        }
    } else if (target == eSceneTypeSelect) {
        // Stickers go back to the character only when the painting is kept; otherwise its own
        // layer still has the earlier ones.
        if (keepPainting && paintDecorations && ownStickers) {
            ownStickers->addDecorationsFromAnother(paintDecorations);
        }
        currentModel->skeleton->setSlotTexture("face", own->getTexture(), true);
    }
}

void P003::changeToSceneEnd(eSceneType target) {
    if (target == eSceneTypePaint) {
        setEnabled(true, true);
        if (paintMenu) {
            paintMenu->show(true, 1.0f);
        }
        Common::sound.play("Common:002", 0, 1.0f, false, nullptr, 1.0f);
        if (eraser) {
            HVActionHelper::playEaseMoveInScreenAction(
                eraser, eDirectionBottom, eraser->getSavedPosition(), 1,
                [this] { HVActionHelper::playSuspenAction(eraser); });
        }
    } else if (target == eSceneTypeShow) {
        if (roleMenu) {
            // Item numbers start at 1, so six guests give items 1 to 6. All are marked selected
            // because clickedRoleIcon() reads that mark to decide whether a character is shown.
            for (int item = 1; item <= int(GUEST_KEYS.size()); ++item) {
                roleMenu->setItemIsSelected("p003_role", item, true, nullptr);
            }
            roleMenu->show(true, 2.0f);
        }
        setEnabled(true, true);
        HVUtils::playParticle("bgchange.plist", this, EFFECT_Z);
        refreshUI(target, false);
        if (Model* guest = getModel("fguest_a")) {
            const pl::Size size = guest->getContentSize();
            if (KXSkeletonAnimation* tip = HVTipHelper::playFingerPinchTip(
                    GameNumber(3), guest, {size.width, size.height}, 2.5f)) {
                tip->setScale(0.8f);
            }
        }
    } else if (keepPainting && currentModel) {
        playParticleAt("character.plist", this, currentModel);
        Common::sound.play("P003:013");
        // Input is not given back in this branch: it stays locked for the second until
        // showApplyAllDialog() unlocks it.
        HVUtils::delayExecuteWithNode(this, 1, [this] { showApplyAllDialog(); });
    } else {
        setEnabled(true, true);
    }
    // Comes after the setEnabled() calls above, so the setting for the sticker layers is the last
    // one applied: enabled in paint, disabled elsewhere.
    setDecosMoveAble(target == eSceneTypePaint);
}

// Select and paint settle their buttons entirely in the first phase. The show hides all four first
// and flies three of them in during the second, leaving the back button hidden.
void P003::refreshUI(eSceneType target, bool before) {
    if (!before) {
        if (target == eSceneTypeShow) {
            for (KXButton* button : {homeButton, nextButton, cameraButton}) {
                showCommonButton(button, 0.5f, eButtonActionTypeFlyIn);
            }
        }
        return;
    }
    switch (target) {
    case eSceneTypeSelect:
        showCommonButton(homeButton, 0, eButtonActionTypeJump);
        showCommonButton(cameraButton, 0, eButtonActionTypeJump);
        hideCommonButton(backButton, 0, false);
        hideCommonButton(nextButton, 0, false);
        break;
    case eSceneTypePaint:
        hideCommonButton(homeButton, 0, false);
        showCommonButton(cameraButton, 0, eButtonActionTypeJump);
        showCommonButton(backButton, 0, eButtonActionTypeJump);
        hideCommonButton(nextButton, 0, false);
        break;
    case eSceneTypeShow:
        for (KXButton* button : {homeButton, cameraButton, backButton, nextButton}) {
            hideCommonButton(button, 0, false);
        }
        break;
    }
}

// Makes one sticker layer follow the character's head movement: the shared one while painting, the
// character's own otherwise. The other is unbound and hidden, so the same stickers are not drawn
// twice. The character must not be null, since its skeleton is read directly.
void P003::setModelBindDecoLayer(Model* model, eSceneType target) {
    DecorationLayer* own = decorationsOf(model);
    DecorationLayer* bound = target == eSceneTypePaint ? paintDecorations : own;
    DecorationLayer* other = target == eSceneTypePaint ? own : paintDecorations;
    if (!model->skeleton || !bound) {
        return;
    }
    if (other) {
        model->skeleton->removeBindNode(other);
        other->setVisible(false);
    }
    // The bone's name depends on the skeleton: "mguest_a" uses "b_tou", while "wren" and the rest
    // use "tou".
    const char* bone = startsWith(model->modelKey, "mguest") ? "b_tou" : "tou";
    model->skeleton->bindNodeToBone(bound, bone, {0, 0}, false, 0, false, 1);
    bound->setVisible(true);
}

// Reaches the characters' own layers only; the shared painting layer is not touched.
void P003::setDecosMoveAble(bool enable) {
    for (auto& entry : models) {
        if (DecorationLayer* stickers = decorationsOf(entry.second)) {
            stickers->setEnabled(enable, true);
        }
    }
}

// --- Buttons

void P003::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    setEnabled(false, true);
    switch (visibleSceneType()) {
    case eSceneTypeSelect:
        Common::sound.play("Common:015");
        HVUtils::playParticle("yellowstar.plist", this, EFFECT_Z);
        switchTo(eSceneTypeShow, 2.0f);
        break;
    case eSceneTypePaint:
        // Set before the switch, because both of its callbacks read the flag to copy the painting
        // and to offer it to all.
        keepPainting = true;
        switchTo(eSceneTypeSelect, 0);
        break;
    case eSceneTypeShow:
        Common::sound.play("Common:015");
        HVUtils::playParticle("complete.plist", this, EFFECT_Z);
        for (auto& entry : models) {
            entry.second->setAutoAnimationEnable(false, 0, 0);
        }
        // At least one star is awarded: none lit gives 1, two lit give 2.
        showStarDialog(std::max(1, starProgressBar ? starProgressBar->getLitCount() : 0), 1.5f);
        break;
    }
}

// Leaves the painting without keeping it: with keepPainting false, neither the canvas nor the
// shared stickers are copied to the character.
void P003::backButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    setEnabled(false, true);
    keepPainting = false;
    HVUtils::changeScene([this] { changeToSceneBefore(eSceneTypeSelect); },
                         [this] {
                             changeToSceneEnd(eSceneTypeSelect);
                             // refreshUI() hides the next button on the way back to select. Once
                             // the dialog has been shown, a painting has been kept before, so the
                             // way on to the show is opened again.
                             if (applyDialogShown) {
                                 showCommonButton(nextButton, 0, eButtonActionTypeJump);
                             }
                         },
                         0);
}

// --- Apply to all and stars

void P003::showApplyAllDialog() {
    if (applyAllDialog) {
        applyAllDialog->show(OVModalDialogAnimationTypeEase);
    }
    Common::sound.play("Common:popup");
    HVUtils::playVoice("P003:006", 0.5f, 0);
    applyDialogShown = true;
    setEnabled(true, true);
    setDecosMoveAble(false);
}

// Copies the chosen character's face and stickers to the other guests. The mascot is not in
// GUEST_KEYS and receives nothing: a painted guest is copied to five others, a painted mascot to
// six.
void P003::applyToAll(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:close");
    applyAllDialog->close(OVModalDialogAnimationTypeEase);
    appliedToAll = true;
    // Runs a second later, when the copies below are done, so their stickers are included in the
    // count.
    HVUtils::delayExecuteWithNode(this, 1, [this] { lightStar(); });
    pl::RenderTexture* painted = currentModel ? initRender(currentModel) : nullptr;
    DecorationLayer* stickers = decorationsOf(currentModel);
    for (const std::string& key : GUEST_KEYS) {
        Model* guest = getModel(key);
        if (!guest || guest == currentModel || !painted) {
            continue;
        }
        cloneRender(painted, initRender(guest));
        if (DecorationLayer* theirs = decorationsOf(guest); theirs && stickers) {
            theirs->addDecorationsFromAnother(stickers);
        }
        if (pl::ParticleSystem* magic = HVUtils::playParticle("magic.plist", guest, EFFECT_Z)) {
            // The sparkle sits at three quarters of the guest's height: 300 for a height of 400.
            magic->setPosition(
                {guest->getContentSize().width / 2, guest->getContentSize().height * 0.75f});
        }
    }
    Common::sound.play("P003:015");
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// Nothing is copied, but the single painting still counts towards the stars and the next button
// appears all the same.
void P003::cancelApplyToAll(pl::Node*, KXTouchEvent*) {
    applyAllDialog->close(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:close");
    HVUtils::delayExecuteWithNode(this, 1, [this] { lightStar(); });
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// Counts stickers of the common category on the characters' own layers. Those on the shared
// painting layer are included only after showFace() has copied them over.
int P003::totalStickers() const {
    int count = 0;
    for (const auto& entry : models) {
        if (DecorationLayer* stickers = decorationsOf(entry.second)) {
            count += stickers->getDecorationsCount(DecorationLayer::COMMON_CATEGORY);
        }
    }
    return count;
}

// Turns progress into stars: 2 painted characters give 1 star, 3 give 2, and all 7 with at least
// 10 stickers give 3, while 7 with 9 stickers stay at 2. Applying to all counts as 7 painted, and
// stays so afterwards. The larger of the new and the lit number is used, so stars never go out.
void P003::lightStar() {
    const int painted = appliedToAll ? int(modelKeys().size()) : int(paintedModels.size());
    int stars = painted < PAINTED_FOR_TWO_STARS ? 1 : 2;
    if (painted >= int(modelKeys().size()) && totalStickers() >= STICKERS_FOR_THREE_STARS) {
        stars = STARS_FOR_ALL;
    }
    if (starProgressBar) {
        starProgressBar->lightToStar(std::max(stars, starProgressBar->getLitCount()), true, true);
    }
}

// --- Characters

bool P003::modelTouchAble(pl::Node* node, KXTouchEvent*) {
    if (visibleSceneType() == eSceneTypeShow) {
        Common::sound.play("Common:006");
        node->setLocalZOrder(RAISED_MODEL_Z);
    }
    return true;
}

// Moves the character itself by the finger's last step and returns false in every case, so outside
// the show no movement is made here.
bool P003::modelWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    if (visibleSceneType() != eSceneTypeShow || !event) {
        return false;
    }
    const pl::Vec2 before = node->getPosition();
    // The intersection test looks at the node where it stands, so the step is made first and
    // undone if the character would no longer touch the move area. Part of the character may
    // therefore hang outside.
    node->setPosition(before + event->deltaFromLast);
    if (!HVUtils::isNodeIntersectsAnotherNode(node, moveArea)) {
        node->setPosition(before);
    }
    return false;
}

void P003::modelTouchEnded(pl::Node* node, KXTouchEvent* event) {
    auto* model = dynamic_cast<Model*>(node);
    if (!model || !event) {
        return;
    }
    switch (visibleSceneType()) {
    case eSceneTypeSelect:
        if (event->isClick()) {
            chooseModel(model);
        }
        break;
    case eSceneTypePaint:
        // In paint only the character being painted reacts, and only to a click; one of two face
        // animations is picked at random.
        if (event->isClick() && model == currentModel) {
            model->playSpecialAnimation(
                KXUtils::randomInt(2) == 0 ? "aniFacespecial001" : "aniFacespecial002", false);
        }
        break;
    case eSceneTypeShow:
        // The current touch is closed before the listener is removed and added again, so the
        // character starts the next gesture with a newly registered listener.
        model->touchesEnded({}, nullptr);
        model->removeTouchEventListener();
        model->autoAddTouchEventListener();
        showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
        if (event->isClick()) {
            model->playSpecialAnimation(
                SHOW_CLICKS[std::size_t(KXUtils::randomInt(int(SHOW_CLICKS.size())))].c_str(),
                false);
        }
        // modelWillMoveTo() checks drags only. A pinch can shrink a character hanging over the
        // edge until it no longer touches the area, and this brings it back.
        if (!HVUtils::isNodeIntersectsAnotherNode(model, moveArea)) {
            HVUtils::adjustNodePostion(model, moveArea);
        }
        break;
    }
}

// currentModel has to be set before the switch, because its first callback places this character
// and loads this face onto the canvas. Input stays locked until the second callback.
void P003::chooseModel(Model* model) {
    setEnabled(false, true);
    currentModel = model;
    Common::sound.play("P003:013");
    playParticleAt("character.plist", this, model);
    switchTo(eSceneTypePaint, 0.3f);
}

void P003::clickedRoleIcon(KXSprite* icon, KXTouchEvent*) {
    if (!roleMenu || !icon) {
        return;
    }
    Common::sound.stop("Common:002");
    Model* model = getModel(roleMenu->getItemConfig(icon).modelKey);
    if (!model) {
        return;
    }
    const std::vector<KXSprite*> selected = roleMenu->getSelectedIcons();
    // The icon's selected mark is the only record of whether its character is on show, so
    // visibility follows the mark and is not toggled separately.
    const bool shown = std::find(selected.begin(), selected.end(), icon) != selected.end();
    model->setVisible(shown);
    if (shown) {
        Common::sound.play("P003:013");
        playParticleAt("character.plist", this, model);
    }
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// --- Snapshot

void P003::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // The list type is spelled out because the pointers have different classes and a plain braced
    // list could not deduce a common one. Each can be null, hence the check.
    for (pl::Node* node : std::initializer_list<pl::Node*>{paintMenu, starProgressBar, roleMenu,
                                                           starBar, pen, eraser}) {
        if (node) {
            node->setVisible(false);
        }
    }
}

void P003::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    // Has to name the same nodes as onSnapshotBefore(); one hidden there and left out here would
    // stay hidden.
    for (pl::Node* node : std::initializer_list<pl::Node*>{paintMenu, starProgressBar, roleMenu,
                                                           starBar, pen, eraser}) {
        if (node) {
            node->setVisible(true);
        }
    }
}
