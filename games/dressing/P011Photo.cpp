/*
 * Runs the photo part of the dressing scene: a tap on the small camera captures the posing area,
 * the capture spins in as a photo, and the player adds frames and stamps before saving or going
 * on. Control goes from snapshotDone to showSnapshotPhoto, whose animation reveals the decoration
 * list that feeds deco, and backButtonClicked undoes the photo view for another shot. The init
 * methods prepare the photo, gray, stamp and blur layers that the later methods share.
 * onSnapshotBefore and onSnapshotClosed work as a pair, matching nodes to their recorded
 * visibility by index.
 */
#include "games/dressing/P011.h"

#include "core/components/DecorationLayer.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/BlurredPicture.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace {

const int EFFECT_Z = 200;
const int STAMP_LAYER_Z = 1000;
const int PINCH_HINT_Z = 2000;
// Canvas size relative to the photo: a photo 400 wide is drawn on a canvas 480 wide, leaving 40 on
// each side for stamps that overhang its edge.
const float CANVAS_MARGIN = 1.2f;
const float GRAY_OPACITY = 127;
const char* const FRAME_PARTICLES[] = {"particles/bigdecoA.plist", "particles/bigdecoB.plist"};
const char* const STAMP_PARTICLES[] = {"particles/deco006.plist", "particles/deco007.plist",
                                       "particles/deco008.plist"};
// Each turn steps before use: frames B, A, B, ...; stamps 007, 008, 006, ...
int frameParticleTurn = 0;
int stampParticleTurn = 0;

// The target's position is in its parent's space, so it goes through world space to reach the
// scene's. Without a target or a parent the effect stays where playParticle put it.
void playParticleAt(const char* file, pl::Node* scene, pl::Node* at) {
    pl::ParticleSystem* effect = HVUtils::playParticle(file, scene, EFFECT_Z);
    if (effect && at && at->getParent()) {
        effect->setPosition(
            scene->convertToNodeSpace(at->getParent()->convertToWorldSpace(at->getPosition())));
    }
}

// Reaches direct children only; particle systems nested deeper keep their state.
void setParticleChildrenRunning(pl::Node* node, bool running) {
    for (pl::Node* child : node->getChildren()) {
        if (auto* system = dynamic_cast<pl::ParticleSystem*>(child)) {
            if (running) {
                system->resetSystem();
            } else {
                system->stopSystem();
            }
        }
    }
}

} // namespace

// --- Set-up

void P011::initSmallCamera() {
    smallCamera = sceneLayout->getSubSprite("camera");
    if (!smallCamera) {
        return;
    }
    // Shrunk to nothing and disabled, so no shot can be taken straight after set-up.
    smallCamera->setScale(0);
    smallCamera->setEnabled(false, false);
    smallCamera->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { snapshotDone(node, event); });
}

// Stacks the photo view: the gray layer goes one step below the photo and the stamps go inside it.
// Without "snapshot_bg" neither layer is made.
void P011::initGrayLayer() {
    photoSprite = sceneLayout->getSubSprite("snapshot_bg");
    frameSprite = sceneLayout->getSubSprite("frame");
    if (!photoSprite) {
        return;
    }
    const pl::Size& layoutSize = sceneLayout->getContentSize();
    grayLayer =
        pl::LayerColor::create(pl::Color4B(0, 0, 0, 255), layoutSize.width, layoutSize.height);
    // Fully transparent until showSnapshotPhoto fades it in.
    grayLayer->setOpacity(0);
    sceneLayout->addChild(grayLayer, photoSprite->getLocalZOrder() - 1);
    const pl::Size& photoSize = photoSprite->getContentSize();
    // As a child of the photo with the same size, the stamp layer scales and turns with it and is
    // drawn into the saved file along with it.
    stampLayer = DecorationLayer::create(photoSize, true, true);
    if (stampLayer) {
        stampLayer->setPosition(photoSize.width / 2, photoSize.height / 2);
        photoSprite->addChild(stampLayer, STAMP_LAYER_Z);
    }
    // Scale zero is how this view hides the photo; the spin-in grows it to 1 and backButtonClicked
    // sets it back to 0.
    photoSprite->setScale(0);
}

void P011::initBlurBg() {
    if (!pl::RenderSystem::isReady()) {
        return;
    }
    const pl::Size& size = sceneLayout->getContentSize();
    pl::Node* particles = sceneLayout->getSubNode("frameparticle");
    // The "frameparticle" node supplies the depth for the blurred picture, so without that node
    // there is none. A null blurredBg is the sign for the later methods to skip it.
    blurredBg = particles ? pl::RenderTexture::create(int(size.width), int(size.height)) : nullptr;
    // The scene is drawn before blurredBg joins it, so the picture does not contain itself.
    pl::RenderTexture* sceneTexture =
        blurredBg ? BlurredPicture::drawThroughBlur(sceneLayout) : nullptr;
    if (!sceneTexture) {
        GAMES_LOG(pl::LOG_WARN, "no blurred picture of the booth");
        blurredBg = nullptr;
        return;
    }
    blurredBg->getTexture()->setAntiAliasTexParameters();
    blurredBg->setPosition(size.width / 2, size.height / 2);
    sceneLayout->addChild(blurredBg, particles->getLocalZOrder() - 1);
    BlurredPicture::drawInto(blurredBg, sceneTexture);
    blurredBg->setVisible(false);
}

void P011::initPhotoSaveButton() {
    KXSprite* save = sceneLayout->getSubSprite("save");
    if (!save) {
        return;
    }
    // Stays hidden until a photo has finished its spin-in.
    save->setVisible(false);
    save->setClickAble(true);
    save->setOnClick(
        [this](pl::Node* node, KXTouchEvent* event) { savePhotoToAlbum(node, event); });
}

void P011::initDecoScroll() {
    decoScroll = ScrollDoubleLayer::create(eDirectionRight, this);
    if (!decoScroll) {
        return;
    }
    decoScroll->initCategoryIcons(2, 30, "p011_frame", "p011_stamp");
    // A tap and a finished drag both end in deco, which tells them apart by the dragged node the
    // item refers to.
    decoScroll->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) { deco(item, event); };
    // deco runs before the scroll resumes, so it reads the item as the drag left it.
    decoScroll->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        deco(item, event);
        decoScroll->resumeScroll(item);
    };
    decoScroll->setVisible(false);
}

// --- The shutter and the photo view

void P011::snapshotDone(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:camera");
    HVUtils::playVoice("P011:007", 0, 0);
    HVTipHelper::stopFingerPointTip(this);
    pl::Node* area = sceneLayout->getSubNode("snapshot_layer");
    pl::Node* mirror = sceneLayout->getSubNode("mirror");
    // Checked before anything is hidden, so leaving here keeps the posing view as it was.
    if (!area || !photoSprite) {
        return;
    }
    area->setVisible(true);
    // Must come before faceScroll is hidden, or its recorded visibility would not be the one from
    // before the shot.
    onSnapshotBefore();
    if (faceScroll) {
        faceScroll->hide(false, true, 0);
    }
    // backButtonClicked reverses the opacity and restarts the particles.
    smallCamera->setOpacity(0);
    setParticleChildrenRunning(smallCamera, false);
    if (mirror) {
        mirror->setVisible(false);
    }
    const pl::Size& size = area->getContentSize();
    // Converting two opposite corners takes the layout's scale into account: an area 400 wide in a
    // layout scaled by 1.5 gives a rectangle 600 wide.
    pl::Vec2 low = area->convertToWorldSpace(pl::Vec2::ZERO);
    pl::Vec2 high = area->convertToWorldSpace(pl::Vec2(size.width, size.height));
    // In design units, so the photo matches the posing area whatever the frame's resolution.
    KXUtils::captureScreen(this, pl::Rect(low, pl::Size(high.x - low.x, high.y - low.y)), false);
    if (mirror) {
        mirror->setVisible(true);
    }
    area->setVisible(false);
    pl::Texture2D* texture = KXUtils::getLastScreenShotTexture();
    if (!texture) {
        onSnapshotClosed();
        return;
    }
    // The character is already in the photo, so the live one turns transparent until the player
    // goes back.
    sceneLayout->getSubNode("character")->setOpacity(0);
    showCommonButton(backButton, 0, eButtonActionTypeJump);
    showCommonButton(cameraButton, 0, eButtonActionTypeJump);
    // onSnapshotBefore hid both star displays and onSnapshotClosed does not run on this path, so
    // they are shown here. The casts give the list one element type.
    for (pl::Node* bar : {static_cast<pl::Node*>(starBar), static_cast<pl::Node*>(starProgress)}) {
        if (bar) {
            bar->setVisible(true);
        }
    }
    // Stamps from the previous photo would otherwise sit on the new one.
    if (stampLayer) {
        stampLayer->deleteAllDecorations();
    }
    showSnapshotPhoto(texture);
}

void P011::showSnapshotPhoto(pl::Texture2D* texture) {
    Common::sound.play("P011:009");
    photoSprite->setVisible(true);
    photoSprite->setTexture(texture);
    // The rectangle must follow the new texture, whose size may differ from that of the picture it
    // replaces.
    photoSprite->setTextureRect(pl::Rect(pl::Vec2::ZERO, texture->getContentSize()));
    // The photo grows from 0 to 1 during one full turn, so it ends upright. The save button and
    // the decorations wait for the end, when the photo stands still.
    photoSprite->runAction(pl::Sequence::create(
        {pl::Spawn::create(pl::ScaleTo::create(0.3f, 1), pl::RotateBy::create(0.3f, 360)),
         pl::CallFunc::create([this] {
             if (KXSprite* save = sceneLayout->getSubSprite("save")) {
                 save->setVisible(true);
             }
             if (decoScroll) {
                 decoScroll->setVisible(true);
                 decoScroll->show(true, 1.0f);
             }
         })}));
    HVUtils::playVoice("P011:008", 3, 0);
    HVUtils::setIsParticlesInNodeVisible(sceneLayout->getSubNode("frameparticle"), true);
    Common::sound.play("Common:015");
    // Visibility is needed besides the fade, because onSnapshotBefore hid this layer.
    grayLayer->setVisible(true);
    grayLayer->runAction(pl::FadeTo::create(0.3f, GRAY_OPACITY));
    if (blurredBg) {
        blurredBg->setVisible(true);
    }
}

// Applies one list item. Tag 0 removes the latest stamp and leaves the next button alone; a frame
// item replaces the current frame; other items add a stamp, at the drop point when dragged.
void P011::deco(KXSprite* item, KXTouchEvent*) {
    int number = int(item->getUserTag());
    if (number == 0) {
        stampLayer->deleteLatestDecoration(nullptr);
        return;
    }
    std::string picture = decoScroll->getItemConfig(item).pictureFile;
    pl::Node* stamp = nullptr;
    if (item->getUserString() == "p011_frame") {
        frameSprite->loadSpriteTexture(picture.c_str(), false, true);
        if (pl::Texture2D* texture = frameSprite->getTexture()) {
            texture->setAntiAliasTexParameters();
        }
        Common::sound.play("P007:019");
        frameParticleTurn = (frameParticleTurn + 1) % 2;
        playParticleAt(FRAME_PARTICLES[frameParticleTurn], this, frameSprite);
    } else if (auto* dragNode = dynamic_cast<pl::Node*>(item->getUserRef())) {
        // The box is in the parent's space, hence the parent's conversion. A box from x 100 with
        // width 40 puts the stamp's centre at 120.
        pl::Rect box = dragNode->getBoundingBox();
        pl::Vec2 world =
            dragNode->getParent()->convertToWorldSpace(pl::Vec2(box.getMidX(), box.getMidY()));
        // A drop the layer refuses leaves stamp null, so no stamp effects play.
        if (stampLayer->isAddDecorationEnable(world)) {
            stamp = stampLayer->addDecoration(picture.c_str(), world, true, nullptr);
        }
    } else {
        // Counted before the new stamp is added, so the flag is set by a tapped stamp when at
        // least five are already there. Deleting stamps later does not clear it here.
        if (stampLayer->getDecorationsCount(nullptr) > 4) {
            manyStamps = true;
        }
        // Without roleAdded this gives 1 star, or 2 once manyStamps is set; with roleAdded it
        // gives 2 or 3.
        starProgress->lightToStar((roleAdded ? 1 : 0) + (manyStamps ? 2 : 1), true, true);
        stamp = stampLayer->addDecoration(picture.c_str(), pl::Vec2(-1000, -1000), true, nullptr);
    }
    if (stamp) {
        playStampEffects(stamp);
    }
    // From now on nextButtonClicked finishes the scene instead of opening the face list.
    nextStep = 2;
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

void P011::playStampEffects(pl::Node* stamp) {
    const pl::Size& size = stamp->getContentSize();
    // The offset is in the stamp's own space: on a stamp of 120 by 80 the hint sits at (170, 80),
    // just right of the top corner.
    if (KXSkeletonAnimation* hint = HVTipHelper::playFingerPinchTip(
            GameNumber(12), stamp, pl::Vec2(size.width + 50, size.height), 0)) {
        hint->setGlobalZOrder(PINCH_HINT_Z);
        hint->setScale(0.6f);
    }
    stampParticleTurn = (stampParticleTurn + 1) % 3;
    playParticleAt(STAMP_PARTICLES[stampParticleTurn], this, stamp);
}

void P011::backButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    if (faceScroll) {
        faceScroll->setVisible(true);
        faceScroll->show(true, 1.0f);
    }
    if (decoScroll) {
        decoScroll->hide(true, true, 0);
    }
    hideCommonButton(backButton, 0, false);
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    hideCommonButton(nextButton, 0, false);
    if (blurredBg) {
        blurredBg->setVisible(false);
    }
    // Opacity goes to zero so that the next photo's fade starts from transparent again.
    grayLayer->setOpacity(0);
    photoSprite->setScale(0);
    // Nothing to share while no photo shows.
    if (KXSprite* save = sceneLayout->getSubSprite("save")) {
        save->setVisible(false);
    }
    sceneLayout->getSubNode("character")->setOpacity(255);
    // The shot both hid the camera and made it transparent, so each needs undoing.
    smallCamera->setOpacity(255);
    smallCamera->setVisible(true);
    setParticleChildrenRunning(smallCamera, true);
    if (pl::Node* mirror = sceneLayout->getSubNode("mirror")) {
        mirror->setVisible(true);
    }
    HVUtils::playParticle("particles/disappear.plist", this, EFFECT_Z);
}

void P011::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    if (nextStep == 1) {
        showFaceScroll();
        return;
    }
    // Input goes off first, so a second tap cannot start the ending twice.
    setEnabled(false, true);
    HVUtils::playParticle("particles/complete.plist", this, EFFECT_Z);
    Common::sound.play("Common:015");
    // One star is the fallback when there is no progress display.
    showStarDialog(starProgress ? starProgress->getLitCount() : 1, 1.5f);
}

// --- The photo file and sharing

std::string P011::cacheSnaphotPhoto() {
    if (!photoSprite || !pl::RenderSystem::isReady()) {
        return "";
    }
    KXSprite* save = sceneLayout->getSubSprite("save");
    // The photo is moved, scaled and turned for the drawing, so its on-screen state is kept here
    // and put back afterwards.
    pl::Vec2 position = photoSprite->getPosition();
    float scaleX = photoSprite->getScaleX();
    float scaleY = photoSprite->getScaleY();
    float rotation = photoSprite->getRotation();
    pl::Size canvas = photoSprite->getContentSize() * CANVAS_MARGIN;
    bool saveShown = save && save->isVisible();
    if (save) {
        save->setVisible(false);
    }
    // Centred on the enlarged canvas: a 400 by 300 photo on 480 by 360 stands at (240, 180).
    photoSprite->setPosition(canvas.width / 2, canvas.height / 2);
    photoSprite->setScale(1);
    photoSprite->setRotation(0);
    pl::RefPtr<pl::RenderTexture> render(
        pl::RenderTexture::create(int(canvas.width), int(canvas.height)));
    pl::Image* image = nullptr;
    if (render) {
        pl::Renderer* renderer = pl::RenderSystem::getRenderer();
        // A transparent clear keeps the margin around the photo see-through.
        render->beginWithClear(0, 0, 0, 0);
        renderer->visitAsRoot(photoSprite);
        render->end();
        // The visit only queues draw commands, so they must be carried out before newImage reads
        // the pixels.
        renderer->render();
        image = render->newImage(true);
    }
    // Restored before the file is written, so a failed write leaves the view unchanged too.
    photoSprite->setPosition(position);
    photoSprite->setScaleX(scaleX);
    photoSprite->setScaleY(scaleY);
    photoSprite->setRotation(rotation);
    if (save) {
        save->setVisible(saveShown);
    }
    std::string path = HVUtils::getTempPhotoPath();
    bool written = image && image->saveToFile(path);
    // newImage hands over ownership, so the image is released whether or not the save worked.
    if (image) {
        image->release();
    }
    if (!written) {
        GAMES_LOG(pl::LOG_ERROR, "cannot write the photo %s", path.c_str());
        return "";
    }
    return path;
}

void P011::savePhotoToAlbum(pl::Node*, KXTouchEvent*) {
    if (!HVUtils::canClick("save_photo", 1000)) {
        return;
    }
    Common::sound.play("Common:button");
    std::string path = cacheSnaphotPhoto();
    // An empty path means no file was written, so there is nothing to share.
    if (!path.empty()) {
        KXUtils::sharePhoto(path.c_str(), "", Common::getAppSetting("SHARE_APP_ID").c_str());
    }
}

void P011::cameraButtonClicked(pl::Node*, KXTouchEvent*) {
    if (!HVUtils::canClick("click_camera", 1000)) {
        return;
    }
    // The photo is stored before the snapshot flow hides any nodes.
    cacheSnaphotPhoto();
    showSnapshot();
}

// --- Snapshot

std::vector<pl::Node*> P011::snapshotHidden() const {
    pl::Node* save = sceneLayout ? sceneLayout->getSubNode("save") : nullptr;
    return {roleScroll,   decoScroll, faceScroll, smallCamera,
            starProgress, starBar,    save,       grayLayer};
}

void P011::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    shownBeforeSnapshot.clear();
    for (pl::Node* node : snapshotHidden()) {
        // A null node records false, which keeps later entries lined up.
        shownBeforeSnapshot.push_back(node && node->isVisible());
        if (node) {
            node->setVisible(false);
        }
    }
}

void P011::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    std::vector<pl::Node*> nodes = snapshotHidden();
    // Bounded by both lists, so a close with no recorded state changes nothing.
    for (std::size_t i = 0; i < nodes.size() && i < shownBeforeSnapshot.size(); ++i) {
        if (nodes[i]) {
            nodes[i]->setVisible(shownBeforeSnapshot[i]);
        }
    }
}
