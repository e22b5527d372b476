/*
 * Builds the paint sub-scene and turns finger movement into a painted face. A stroke goes into a
 * hidden canvas, and redrawFace() combines that canvas with the chosen picture into the shared
 * working face. The pen, the eraser, the face area and a face icon dragged out of the menu all
 * feed drawBegin(), drawMove() and drawEnd(), with isCleanMode deciding between painting and
 * erasing. initPaintJson() has to run before the rest, since the menu, the tools and the face
 * textures hang on the layout it loads.
 */
#include "games/dressing/P003.h"

#include "core/components/DecorationLayer.h"
#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXPen.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/GamesLog.h"
#include "platform/engine/CompositeActions.h"
#include "platform/engine/InstantActions.h"
#include "platform/engine/MoveActions.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "tables/ScrollItemsConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const FIRST_FACE = "game/03_minigame/p003/beauty_face/001.png";
const char* const PAINT_BRUSH = "pen/solid_32.png";
const char* const STICKERS = "p003_deco";
const int FACE_TEXTURE_Z = 200;
const int CANVAS_Z = 100;
const int TOOL_PARTICLE_Z = 200;
const int RAISED_TOOL_Z = 500;
// Where the pen's tip draws, from the finger, in the canvas's own space.
const pl::Vec2 PEN_TIP_OFFSET(-63, 140);
// setIsCleanMode() hands one of these two to the brush; the eraser gets twice the pen's value.
const float PAINT_BRUSH_SIZE = 2.0f;
const float ERASER_BRUSH_SIZE = 4.0f;
// The canvas lies over the face at half size, so a finger step of 10 units in the guest layer is
// 20 canvas pixels. redrawFace() sets the scale to 1 for the time it draws.
const float CANVAS_SCALE = 0.5f;

pl::Renderer* renderer() {
    return pl::RenderSystem::getRenderer();
}

// Menu icons carry their number in the user tag and their category in the user string.
int itemNumber(KXSprite* item) {
    // -1 for a missing item keeps it apart from number 0, which paintItemClicked() takes as
    // "remove the last sticker".
    return item ? int(item->getUserTag()) : -1;
}

// The static empty string gives the returned reference something that outlives the call when there
// is no item.
const std::string& itemCategory(KXSprite* item) {
    static const std::string none;
    return item ? item->getUserString() : none;
}

// The node dragged out for a menu icon is kept in the icon's user ref. The result is null when the
// ref is empty or holds something other than a node.
pl::Node* dragNodeOf(pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(node);
    return base ? dynamic_cast<pl::Node*>(base->getUserRef()) : nullptr;
}

// A position counts in the parent's space, so the parent does the conversion. Without a parent the
// position is taken as a world position already.
pl::Vec2 worldPositionOf(pl::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Makes an effect that stays attached between strokes and starts out stopped; resetSystem() and
// stopSystem() then switch it with each stroke. With auto-removal left on, the system would be
// removed once it finished, and the pointers kept to it would dangle.
pl::ParticleSystem* keptParticle(const char* name, pl::Node* on) {
    pl::ParticleSystem* particle = HVUtils::playParticle(name, on, TOOL_PARTICLE_Z);
    if (particle) {
        particle->setAutoRemoveOnFinish(false);
        particle->stopSystem();
    }
    return particle;
}

} // namespace

// --- Building

void P003::initPaintJson() {
    paintLayout = initJson("game/json/p003_face_paint002.json");
    if (!paintLayout) {
        return;
    }
    addChild(paintLayout, 0);
    paintLayout->setVisible(false);
    initPaintMenu();
    initTools();
    faceSprite = KXSprite::spriteWithFile(FIRST_FACE);
    if (faceSprite) {
        faceSpriteFile = FIRST_FACE;
        const pl::Size size = faceSprite->getContentSize();
        // The picture is later drawn into the working face at its own position, so its centre goes
        // at half its size: a 300 by 200 picture sits at (150, 100) and fills the texture from the
        // corner (0, 0).
        faceSprite->setPosition({size.width / 2, size.height / 2});
        // One step below the layout, so the layout is drawn over the picture while both are in the
        // scene.
        addChild(faceSprite, paintLayout->getLocalZOrder() - 1);
    }
    starBar = StarBar::create(paintLayout, 1);
    if (starBar) {
        starBar->show(false, 0.5f);
    }
}

void P003::initPaintMenu() {
    paintMenu = ScrollDoubleLayer::create(eDirectionRight, paintLayout);
    if (!paintMenu) {
        return;
    }
    paintMenu->initCategoryIcons(3, 30, "beauty_face", "funny_face", STICKERS);
    paintMenu->onCategoryClicked = [this](pl::Node* icon, KXTouchEvent* event) {
        clickedPaintCategoryIcon(icon, event);
    };
    paintMenu->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
        paintItemClicked(item, event);
    };
    paintMenu->onItemDragBegan = [this](KXSprite* item, KXTouchEvent* event) {
        paintItemDragBegin(item, event);
    };
    paintMenu->onItemDragMoving = [this](KXSprite* item, KXTouchEvent* event) {
        paintItemDragMove(item, event);
    };
    paintMenu->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        paintItemDragEnd(item, event);
    };
    // Number 1 starts out marked in both face categories, in line with FIRST_FACE.
    // setPenIsVisible() later reads the selected icons to find the picture to paint with.
    paintMenu->setItemIsSelected("beauty_face", 1, true, nullptr);
    paintMenu->setItemIsSelected("funny_face", 1, true, nullptr);
}

void P003::initTools() {
    pen = paintLayout->getSubSprite("pen");
    if (pen) {
        // The saved position is the pen's home, which restorePen() and setPenIsVisible() fly it
        // back to, so it must be saved before anything moves the pen.
        pen->saveCurrentProperties();
        pen->noClickMoveEffect();
        pen->setOnTouchAble(
            [this](pl::Node* node, KXTouchEvent* event) { return penTouchAble(node, event); });
        pen->setOnWillMoveTo(
            [this](pl::Node* node, KXTouchEvent* event) { return penWillMoveTo(node, event); });
        pen->setOnTouchEnded(
            [this](pl::Node* node, KXTouchEvent* event) { penTouchEnded(node, event); });
        penParticle = keptParticle("wandwalk.plist", pen);
    }
    // Touching the face itself works like picking up the pen: these handlers pass on to the pen's,
    // with the extra condition that the pen is at home.
    if (KXLayer* faceArea = paintLayout->getSubLayer("face_rect")) {
        faceArea->setOnTouchAble([this](pl::Node* node, KXTouchEvent* event) {
            return faceLayerTouchAble(node, event);
        });
        faceArea->setOnWillMoveTo([this](pl::Node* node, KXTouchEvent* event) {
            return faceLayerWillMoveTo(node, event);
        });
        faceArea->setOnTouchEnded(
            [this](pl::Node* node, KXTouchEvent* event) { faceLayerTouchEnded(node, event); });
    }
    eraser = paintLayout->getSubSprite("clean");
    if (eraser) {
        eraser->saveCurrentProperties();
        eraser->noClickMoveEffect();
        eraser->setOnTouchAble(
            [this](pl::Node* node, KXTouchEvent* event) { return cleanTouchAble(node, event); });
        eraser->setOnWillMoveTo(
            [this](pl::Node* node, KXTouchEvent* event) { return cleanWillMoveTo(node, event); });
        eraser->setOnTouchEnded(
            [this](pl::Node* node, KXTouchEvent* event) { cleanTouchEnded(node, event); });
        // The eraser has no member for its effect; the touch handlers read it back from the user
        // ref with a cast that tolerates null.
        eraser->setUserRef(keptParticle("clean.plist", eraser));
    }
}

// --- Faces

pl::RenderTexture* P003::getFaceTexture(const std::string& key) const {
    auto found = faceTextures.find(key);
    return found == faceTextures.end() ? nullptr : found->second;
}

// Makes the character's own face texture on the first call and returns that same texture on later
// ones, so calling again does not wipe a painting. The result is null without a model, a guest
// layer or a "face" slot of at least one unit each way.
pl::RenderTexture* P003::initRender(Model* model) {
    if (!model) {
        return nullptr;
    }
    if (pl::RenderTexture* existing = getFaceTexture(model->modelKey)) {
        return existing;
    }
    KXLayer* guestLayer = paintLayout ? paintLayout->getSubLayer("guest_layer") : nullptr;
    pl::Vec2 anchor;
    pl::Vec2 position;
    pl::Size size;
    float rotation = 0;
    // The order of the tests matters: getSlotInfo() fills in the size that the last two read.
    // Asking for at least 1 also keeps the truncated width and height below from becoming 0.
    if (!guestLayer || !model->skeleton ||
        !model->skeleton->getSlotInfo("face", anchor, position, size, rotation) || size.width < 1 ||
        size.height < 1) {
        GAMES_LOG(pl::LOG_WARN, "P003: %s has no face to paint", model->modelKey.c_str());
        return nullptr;
    }
    // Fractions are cut off, so a slot 255.7 wide gives 255 pixels. The working face is made from
    // the same whole numbers, which keeps the two textures equal in size.
    const int width = int(size.width);
    const int height = int(size.height);
    pl::RenderTexture* face = pl::RenderTexture::create(width, height);
    if (!face) {
        return nullptr;
    }
    // A new texture has no defined content, so it is made transparent before the slot shows it.
    face->clear(0, 0, 0, 0);
    // The child sees the texture through the skeleton slot, so the node itself stays hidden.
    face->setVisible(false);
    face->setPosition({float(width) / 2, float(height) / 2});
    face->getTexture()->setAntiAliasTexParameters();
    // The guest layer keeps the texture alive; faceTextures holds a bare pointer that would dangle
    // if the child were removed.
    guestLayer->addChild(face, FACE_TEXTURE_Z);
    model->skeleton->setSlotTexture("face", face->getTexture(), true);
    faceTextures[model->modelKey] = face;
    makeWorkingFace(model, pl::Size(float(width), float(height)));
    return face;
}

// Keeps the working face as it is when the size in whole pixels matches, and otherwise replaces
// it. The canvas is created once and then just resized, so its pen and touch settings carry over
// to the next character.
void P003::makeWorkingFace(Model* model, const pl::Size& size) {
    const bool sameSize = faceRender && faceRender->getPixelsWide() == int(size.width) &&
                          faceRender->getPixelsHigh() == int(size.height);
    if (sameSize) {
        return;
    }
    if (faceRender) {
        faceRender->removeFromParent();
    }
    faceRender = pl::RenderTexture::create(int(size.width), int(size.height));
    if (faceRender) {
        faceRender->clear(0, 0, 0, 0);
        faceRender->setPosition({size.width / 2, size.height / 2});
        faceRender->setVisible(false);
        faceRender->getTexture()->setAntiAliasTexParameters();
        addChild(faceRender);
    }
    KXLayer* guestLayer = paintLayout->getSubLayer("guest_layer");
    if (canvas) {
        canvas->setCanvasSize(int(size.width), int(size.height));
        return;
    }
    canvas = KXCanvas::create(size.width, size.height);
    if (!canvas) {
        return;
    }
    canvas->setIgnoreAnchorPointForPosition(false);
    // Anchor and position come from the face slot, so the invisible canvas lies over the visible
    // face and convertToNodeSpace() turns a finger on the face into the matching canvas pixel.
    canvas->setAnchorPoint(model->skeleton->getSlotAnchorPoint("face"));
    canvas->setPosition(
        guestLayer->convertToNodeSpace(model->skeleton->getSlotWorldPosition("face")));
    canvas->setScale(CANVAS_SCALE);
    canvas->setVisible(false);
    guestLayer->addChild(canvas, CANVAS_Z);
    canvas->setPen(KXPen::create(PAINT_BRUSH));
    // The canvas does not listen for touches itself; drawBegin(), drawMove() and drawEnd() pass
    // them on. Otherwise a touch could be drawn twice.
    canvas->setTouchDrawEnabled(false, false, false, false);
    canvas->setTouchDrawOutside(true);
    canvas->setTouchSwallowsTouches(false);
    // Has to follow setPen(), because without a brush setIsCleanMode() returns before it sets
    // size, eraser mode and offset.
    setIsCleanMode(false);
}

// Copies by drawing the source node into the destination, which is cleared first. The source is
// moved and shown for that moment and then put back as it was. Copying a texture onto itself is
// refused, since it would be cleared before it was read.
void P003::cloneRender(pl::RenderTexture* source, pl::RenderTexture* destination) {
    if (!source || !destination || source == destination) {
        return;
    }
    const pl::Vec2 position = source->getPosition();
    const bool visible = source->isVisible();
    // Centres the source without scaling it: a source 200 wide in a destination 300 wide leaves 50
    // transparent pixels on either side.
    source->setPosition(
        {float(destination->getPixelsWide()) / 2, float(destination->getPixelsHigh()) / 2});
    // A hidden node draws nothing when visited, and the face textures are kept hidden.
    source->setVisible(true);
    destination->beginWithClear(0, 0, 0, 0);
    renderer()->visitAsRoot(source);
    destination->end();
    // Carries out the queued drawing now, so the destination holds the copy when the function
    // returns.
    renderer()->render();
    source->setVisible(visible);
    source->setPosition(position);
}

void P003::clearCanvas() {
    if (canvas) {
        // Just the mask is emptied; the working face keeps its last image until redrawFace() runs
        // again.
        canvas->clear(0, 0, 0, 0);
    }
}

// Rebuilds the working face from scratch: first the whole picture, then the canvas as a mask over
// it. The order cannot be swapped, because the mask acts on what is already in the texture.
void P003::redrawFace() {
    if (!canvas || !faceRender || !faceSprite) {
        return;
    }
    const pl::Vec2 position = canvas->getPosition();
    const pl::Vec2 anchor = canvas->getAnchorPoint();
    const float scale = canvas->getScale();
    const pl::Size size = canvas->getCanvasSize();
    // For the drawing the canvas is centred at full scale, so that one canvas pixel meets one
    // texture pixel. Its place over the face is restored afterwards, since touches are converted
    // through it.
    canvas->setAnchorPoint({0.5f, 0.5f});
    canvas->setPosition({size.width / 2, size.height / 2});
    canvas->setScale(1);
    canvas->setVisible(true);
    // The canvas adds no colour of its own and multiplies what lies beneath by its alpha. A
    // picture value of 200 stays 200 where the pen has fully covered, becomes 100 at alpha 0.5 and
    // 0 where nothing was painted or the eraser went over.
    canvas->getCanvasSprite()->setBlendFunc({GL_ZERO, GL_SRC_ALPHA});
    faceRender->beginWithClear(0, 0, 0, 0);
    renderer()->visitAsRoot(faceSprite);
    renderer()->visitAsRoot(canvas);
    faceRender->end();
    renderer()->render();
    canvas->setVisible(false);
    canvas->setAnchorPoint(anchor);
    canvas->setPosition(position);
    canvas->setScale(scale);
}

// --- Strokes

void P003::setIsCleanMode(bool clean) {
    // The mode is stored even when there is no canvas yet, because drawBegin() and drawMove()
    // choose tool and sound by it.
    isCleanMode = clean;
    KXPen* brush = canvas ? canvas->getPen() : nullptr;
    if (!brush) {
        return;
    }
    brush->setPenSize(clean ? ERASER_BRUSH_SIZE : PAINT_BRUSH_SIZE);
    brush->setPenEraserMode(clean);
    // The eraser works right under the finger, while the pen draws at its tip, which lies up and
    // to the left of the finger.
    canvas->setTouchDrawOffset(clean ? pl::Vec2(0, 0) : PEN_TIP_OFFSET, true);
}

// Tests the point where the brush draws, not the finger. With the pen, a finger at canvas point
// (100, 50) draws at (37, 190), while one at (40, 50) gives (-23, 190) and counts as outside. The
// canvas must exist; drawMove() checks that first.
bool P003::isInCanvas(const pl::Vec2& worldPoint) const {
    const pl::Vec2 point = canvas->convertToNodeSpace(worldPoint) + canvas->getTouchDrawOffset();
    const pl::Size size = canvas->getCanvasSize();
    return pl::Rect(0, 0, size.width, size.height).containsPoint(point);
}

void P003::drawBegin(KXTouchEvent* event) {
    if (!canvas || !event || !event->touch) {
        return;
    }
    if (penParticle) {
        penParticle->resetSystem();
    }
    canvas->doTouchBegan(event->touch);
    // A stroke counts once it moves inside the canvas. A tap without movement leaves this false,
    // and drawEnd() then does not bring up the next button.
    strokeOnFace = false;
    if (KXSprite* tool = isCleanMode ? eraser : pen) {
        // Lifts the tool in use above its neighbours in the layout.
        tool->setLocalZOrder(RAISED_TOOL_Z);
    }
    if (!isCleanMode) {
        // Not in the sound table: it plays nothing.
        Common::sound.play("P003:014");
    }
}

void P003::drawMove(KXTouchEvent* event) {
    if (!canvas || !event || !event->touch) {
        return;
    }
    // The canvas gets the steps outside its area too, so a stroke that leaves the face and returns
    // stays one stroke.
    canvas->doTouchMoved(event->touch);
    const bool inside = isInCanvas(event->touch->getLocation());
    // The first step inside marks the stroke through onFaceStroke(); from the following step on
    // the face is redrawn, also while the finger is outside. The rubbing sound is limited to steps
    // inside.
    if (strokeOnFace) {
        if (inside) {
            Common::sound.play(isCleanMode ? "P003:007" : "P003:008");
        }
        redrawFace();
    } else if (inside) {
        onFaceStroke();
    }
}

// Runs once per stroke, since strokeOnFace sends later steps down the other branch of drawMove().
void P003::onFaceStroke() {
    strokeOnFace = true;
    // The sparkle greets the first stroke with a newly chosen picture; changeFaceSprite() sets the
    // flag again for the next one.
    if (faceChanged) {
        faceChanged = false;
        if (pl::ParticleSystem* sparkle = HVUtils::playParticle("face.plist", this, 200)) {
            const pl::Size size = canvas->getContentSize();
            sparkle->setPosition(
                convertToNodeSpace(canvas->convertToWorldSpace({size.width / 2, size.height / 2})));
        }
    }
    // A character enters the list once, however many strokes it gets, so the list's size is the
    // number of characters painted.
    const bool counted =
        std::any_of(paintedModels.begin(), paintedModels.end(),
                    [this](const pl::RefPtr<Model>& model) { return model.get() == currentModel; });
    if (currentModel && !counted) {
        paintedModels.emplace_back(currentModel);
    }
}

void P003::drawEnd(KXTouchEvent* event) {
    if (!canvas) {
        return;
    }
    if (penParticle) {
        penParticle->stopSystem();
    }
    canvas->doTouchEnded(event ? event->touch : nullptr);
    // Taps and strokes that missed the face end here, without the closing sound or the next
    // button.
    if (!strokeOnFace) {
        return;
    }
    if (!isCleanMode) {
        Common::sound.play("P003:015");
    }
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// --- Pen

void P003::penFollowsTouch(KXTouchEvent* event) {
    // Floating or flying home would pull against the glide to the finger, so those actions end
    // first.
    pen->stopAllActions();
    pl::Node* space = pen->getParent();
    const pl::Vec2 world = event->touch ? event->touch->getLocation() : event->point;
    pen->runAction(pl::MoveTo::create(0.15f, space ? space->convertToNodeSpace(world) : world));
    // Must come before drawBegin(), so that the first point already has the pen's size and offset
    // and not the eraser's.
    setIsCleanMode(false);
    drawBegin(event);
    if (HVUtils::canClick("pen_touch", 800)) {
        Common::sound.play("Common:005");
    }
}

bool P003::penTouchAble(pl::Node*, KXTouchEvent* event) {
    if (!event) {
        return false;
    }
    penFollowsTouch(event);
    return true;
}

bool P003::penWillMoveTo(pl::Node*, KXTouchEvent* event) {
    drawMove(event);
    if (event && pen->getParent() && event->touch) {
        pl::Node* space = pen->getParent();
        // The pen moves by the finger's step, measured in its parent's space, and is not set onto
        // the finger: from (100, 100) to (110, 95) adds (10, -5). This keeps the distance between
        // the two.
        const pl::Vec2 step = space->convertToNodeSpace(event->touch->getLocation()) -
                              space->convertToNodeSpace(event->touch->getPreviousLocation());
        pen->setPosition(pen->getPosition() + step);
    }
    // False, because the pen has just been moved here. The eraser's handler moves nothing itself
    // and returns true.
    return false;
}

void P003::penTouchEnded(pl::Node*, KXTouchEvent* event) {
    drawEnd(event);
    restorePen();
}

void P003::restorePen() {
    pen->stopAllActions();
    if (paintMenu) {
        // The menu is off during the flight and comes back in the closing callback. Stopping the
        // pen's actions midway skips that callback, so the menu then waits for a later
        // restorePen() to finish.
        paintMenu->setEnabled(false, true);
    }
    // Until the tag is PEN_HOME again, faceLayerTouchAble() refuses touches on the face.
    pen->setUserTag(PEN_FLYING_HOME);
    pen->runAction(pl::Sequence::create(pl::MoveTo::create(0.3f, pen->getSavedPosition()),
                                        pl::CallFunc::create([this] {
                                            if (paintMenu) {
                                                paintMenu->setEnabled(true, true);
                                            }
                                            HVActionHelper::playSuspenAction(pen);
                                            pen->setUserTag(PEN_HOME);
                                        })));
}

void P003::setPenIsVisible(bool visible) {
    if (!pen) {
        return;
    }
    const int state = int(pen->getUserTag());
    // A pen still on its way out counts as away, so it can be called back at once. One that is
    // coming in does not, so a second request to show it starts no second entrance.
    const bool away = state == PEN_AWAY || state == PEN_GOING;
    if (visible) {
        const std::vector<KXSprite*> selected =
            paintMenu ? paintMenu->getSelectedIcons() : std::vector<KXSprite*>();
        // The selected picture is applied even when the pen is already at home, since another face
        // category may have been opened.
        if (!selected.empty()) {
            changeFaceSprite(selected.front());
        }
        if (!away) {
            return;
        }
        pen->setUserTag(PEN_COMING);
        // Also drops the callback of an unfinished exit, which would otherwise set the tag to
        // PEN_AWAY later.
        pen->stopAllActions();
        Common::sound.play("Common:003");
        HVActionHelper::playEaseMoveInScreenAction(pen, eDirectionBottom, pen->getSavedPosition(),
                                                   0, [this] {
                                                       HVActionHelper::playSuspenAction(pen);
                                                       pen->setUserTag(PEN_HOME);
                                                   });
    } else if (!away) {
        pen->setUserTag(PEN_GOING);
        pen->stopAllActions();
        Common::sound.play("Common:003");
        HVActionHelper::playEaseMoveOutScreenAction(pen, eDirectionBottom, 0, [this] {
            HVActionHelper::playSuspenAction(pen);
            pen->setUserTag(PEN_AWAY);
        });
    }
}

bool P003::faceLayerTouchAble(pl::Node*, KXTouchEvent* event) {
    if (!pen || !event || int(pen->getUserTag()) != PEN_HOME) {
        return false;
    }
    penFollowsTouch(event);
    return true;
}

bool P003::faceLayerWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    return penWillMoveTo(node, event);
}

void P003::faceLayerTouchEnded(pl::Node* node, KXTouchEvent* event) {
    penTouchEnded(node, event);
}

// --- Eraser

bool P003::cleanTouchAble(pl::Node*, KXTouchEvent* event) {
    if (!event) {
        return false;
    }
    if (auto* particle = dynamic_cast<pl::ParticleSystem*>(eraser->getUserRef())) {
        particle->resetSystem();
    }
    eraser->stopAllActions();
    eraser->runAction(pl::MoveTo::create(0.15f, event->point));
    // As with the pen, the mode is set before the stroke begins, so that the first point already
    // erases.
    setIsCleanMode(true);
    drawBegin(event);
    Common::sound.play("Common:005");
    return true;
}

bool P003::cleanWillMoveTo(pl::Node*, KXTouchEvent* event) {
    drawMove(event);
    return true;
}

void P003::cleanTouchEnded(pl::Node*, KXTouchEvent* event) {
    drawEnd(event);
    if (auto* particle = dynamic_cast<pl::ParticleSystem*>(eraser->getUserRef())) {
        particle->stopSystem();
    }
    // The eraser cannot be picked up again until it has floated back to its saved place.
    eraser->setEnabled(false, false);
    HVActionHelper::restoreNodeToSavedProperty(eraser, 0.3f, [this] {
        HVActionHelper::playSuspenAction(eraser);
        eraser->setEnabled(true, false);
    });
}

// --- Menu

bool P003::isFaceCategory(const std::string& category) const {
    return category == "beauty_face" || category == "funny_face";
}

std::string P003::openCategory() const {
    return paintMenu ? paintMenu->currentCategory : std::string();
}

void P003::clickedPaintCategoryIcon(pl::Node* node, KXTouchEvent*) {
    auto* icon = dynamic_cast<KXSprite*>(node);
    if (!paintMenu || !paintMenu->clickedCategory(icon)) {
        return;
    }
    // The answer is worked out now and captured by value, so the delayed call does not depend on
    // the icon. Face categories bring the pen in, stickers send it away.
    const bool faces = isFaceCategory(icon->getUserString());
    HVUtils::delayExecuteWithNode(this, 0.25f, [this, faces] { setPenIsVisible(faces); });
}

void P003::changeFaceSprite(KXSprite* item) {
    if (!paintMenu || !item || !faceSprite) {
        return;
    }
    const ScrollItemsConfig row = paintMenu->getItemConfig(item);
    const std::string& category = itemCategory(item);
    const int number = itemNumber(item);
    paintMenu->setItemIsSelected(category, number, true, nullptr);
    // Choosing the picture already in use stops here and keeps the strokes made so far. The icon
    // has been marked above in either case.
    if (row.pictureFile.empty() || row.pictureFile == faceSpriteFile) {
        return;
    }
    HVUtils::replaceSpritePic(faceSprite, row.pictureFile.c_str());
    faceSpriteFile = row.pictureFile;
    // The strokes belong to the old picture; left in place, they would uncover the same areas of
    // the new one at once.
    clearCanvas();
    char penPicture[128];
    // The pen's picture follows the icon: category "funny_face" and number 3 give
    // "pen/funny_face/003.png".
    std::snprintf(penPicture, sizeof penPicture, "game/03_minigame/p003/pen/%s/%03i.png",
                  category.c_str(), number);
    if (pen) {
        HVUtils::replaceSpritePic(pen, penPicture);
    }
    faceChanged = true;
}

void P003::paintItemClicked(KXSprite* item, KXTouchEvent*) {
    const std::string& category = itemCategory(item);
    if (category == STICKERS) {
        // Positive numbers are stickers; number 0 removes the latest one. A tapped sticker lands
        // around the "zui" bone with a random shift, so that several taps do not pile up on one
        // point.
        if (itemNumber(item) > 0 && currentModel && currentModel->skeleton) {
            const pl::Vec2 mouth = currentModel->skeleton->getBoneWorldPosition("zui");
            addDecoToFace(item, mouth + pl::Vec2(float(KXUtils::randomInt(40) - 20),
                                                 float(KXUtils::randomInt(100))));
        } else if (itemNumber(item) == 0 && paintDecorations) {
            paintDecorations->deleteLatestDecoration(nullptr);
        }
    } else if (isFaceCategory(category)) {
        changeFaceSprite(item);
    }
}

void P003::paintItemDragBegin(KXSprite* item, KXTouchEvent* event) {
    pl::Node* dragNode = dragNodeOf(item);
    // Stickers leave here and are just carried along; a face icon paints while it is dragged.
    if (!isFaceCategory(itemCategory(item)) || !dragNode) {
        return;
    }
    dragNode->setRotation(-25);
    if (pl::ParticleSystem* wand = HVUtils::playParticle("wand.plist", dragNode, 200)) {
        wand->setScale(0.5f);
    }
    if (pen) {
        // The dragged icon stands in for the pen, which paintItemDragEnd() shows again.
        pen->setVisible(false);
    }
    // Choosing the picture may clear the canvas, so it has to happen before drawBegin() puts down
    // the first point.
    changeFaceSprite(item);
    setIsCleanMode(false);
    drawBegin(event);
}

void P003::paintItemDragMove(KXSprite* item, KXTouchEvent* event) {
    if (isFaceCategory(itemCategory(item))) {
        drawMove(event);
    }
}

void P003::paintItemDragEnd(KXSprite* item, KXTouchEvent* event) {
    pl::Node* dragNode = dragNodeOf(item);
    if (!paintMenu || !dragNode) {
        return;
    }
    if (isFaceCategory(itemCategory(item))) {
        drawEnd(event);
        if (pen && pen->getParent()) {
            // The pen reappears where the icon was let go and flies home from there.
            pen->setPosition(pen->getParent()->convertToNodeSpace(worldPositionOf(dragNode)));
            pen->setVisible(true);
        }
        paintMenu->resumeScroll(item);
        restorePen();
        return;
    }
    if (isAddDecorationEnable(item, event)) {
        addDecoToFace(item, worldPositionOf(dragNode));
        paintMenu->resumeScroll(item);
        return;
    }
    pl::Node* space = dragNode->getParent();
    // The way back ends at the icon's centre, converted through world space because the dragged
    // node and the icon can have different parents.
    const pl::Vec2 home =
        space ? space->convertToNodeSpace(item->convertToWorldSpace(
                    {item->getContentSize().width / 2, item->getContentSize().height / 2}))
              : item->getPosition();
    dragNode->runAction(pl::Sequence::create(
        pl::MoveTo::create(0.3f, home),
        pl::CallFunc::create([this, item] { paintMenu->resumeScroll(item); })));
}

void P003::addDecoToFace(KXSprite* item, const pl::Vec2& worldPoint) {
    if (!paintDecorations || !paintMenu) {
        return;
    }
    const ScrollItemsConfig row = paintMenu->getItemConfig(item);
    pl::Node* sticker =
        paintDecorations->addDecoration(row.pictureFile.c_str(), worldPoint, true, nullptr);
    // The next button comes up even if no sticker was made; the sparkle needs one.
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
    if (sticker) {
        if (pl::ParticleSystem* sparkle = HVUtils::orderPlayParticle(
                this, 5, "deco001", "deco002", "deco003", "deco004", "deco005")) {
            sparkle->setPosition(convertToNodeSpace(worldPoint));
        }
    }
}

bool P003::isAddDecorationEnable(pl::Node* node, KXTouchEvent*) {
    if (!node || !currentModel || !currentModel->skeleton) {
        return false;
    }
    pl::Node* dragged = dragNodeOf(node);
    // Judges by the dragged node when there is one, since the icon itself stays in the menu, and
    // otherwise by the node passed in.
    return HVUtils::isPointInSkeletonBoundbox(worldPositionOf(dragged ? dragged : node),
                                              currentModel->skeleton, "facebox");
}
