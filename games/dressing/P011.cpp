/*
 * Runs the posing part of the photo booth: filling the stage, moving the characters, putting a
 * photo behind them and giving them faces. init builds the menu, the first characters and the
 * photo dialog, and those characters stay invisible until the opening dialogue ends in
 * onTalkEnded. Menu taps and drags meet in clickedRoleIcon, which adds or removes a character to
 * match its item's selection. The list "models" is the shared state: it carries the limit on
 * characters, and the face menu walks it to find whom to change. A chosen picture passes through
 * selectPhotoFromDevice to loadBgPhotoWithTexture.
 */
#include "games/dressing/P011.h"

#include "core/components/Model.h"
#include "core/components/NpcTalking.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ModelConfig.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"

#include <algorithm>
#include <cstdlib>

// A namespace-scope object, so its constructor receives the scene factory and the preloader
// without any call from this class.
PLoader p011Entry(GameNumber(11), P011::createSceneNode, P011::asyncLoadSceneResource);

namespace {

const char* const PHOTO_DIALOG_LAYOUT = "game/json/p005_frame.json";
const char* const ROLE_CATEGORY = "p011_role";
const int PHOTO_DIALOG_Z = 12000;
// Camera and album requests share this code. selectPhotoFromDevice ignores the code it gets back,
// so the two sources are treated alike.
const int PHOTO_REQUEST = 100;
const int MODEL_Z = 100;
const int EFFECT_Z = 200;
// The "character" layer's opacity above which the characters take touches.
const int SHOWN_OPACITY = 49;

// Searching backwards from position 0 tests that one position instead of scanning the text:
// "fguest2" starts with "fguest" and gives 0, while "myfguest" gives npos and so false.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The ignore flag has to be off for the anchor of one half to count; otherwise the position would
// set the node's lower left corner. A window of 1000 by 800 puts the node's middle at 500, 400.
void placeAtWindowCentre(pl::Node* node, const pl::Size& window) {
    node->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(window.width / 2, window.height / 2);
}

} // namespace

pl::Node* P011::createSceneNode(void* data) {
    return finishSceneNode(new P011(), data);
}

// Loads the same layout that init opens, and the skeletons of the opening dialogue. No callbacks
// are passed, so nothing in this class waits for the result.
void P011::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT, nullptr, nullptr);
    preloadNPCTalkingSkeletonResource(GameNumber(11));
}

bool P011::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT);
    if (!sceneLayout) {
        return true;
    }
    // The roles stand between the places of "posy" and "guest", in "character"; a booth
    // without them has nowhere to pose anyone.
    if (!GAMES_CHECK(sceneLayout->getSubNode("posy") && sceneLayout->getSubNode("guest") &&
                         sceneLayout->getSubNode("character"),
                     "%s lacks the stage (posy, guest, character)", LAYOUT)) {
        return false;
    }
    moveArea = sceneLayout->getSubLayer("move_area");
    touchArea = sceneLayout->getSubLayer("touch_area");
    HVUtils::setIsParticlesInNodeVisible(sceneLayout->getSubNode("frameparticle"), false);
    // The menu must exist before the roles, because createRole marks the guest's item through
    // roleScroll. In the other order the guest would stand on stage with its item unmarked.
    initRoleScroll();
    initRoles(NpcTalking::getConfigKey(GameNumber(11)));
    initPhotoSelectDialog();
    initSmallCamera();
    initGrayLayer();
    initBlurBg();
    initPhotoSaveButton();
    initDecoScroll();
    starBar = StarBar::create(this, 1);
    starProgress = StarProgressBar::create(this, eDirectionLeft);
    return true;
}

void P011::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The first characters were created with opacity 0, so this callback is what makes them
    // visible.
    showNpcTalking([this] { onTalkEnded(); });
}

void P011::onTalkEnded() {
    // Undoes the zero opacity set in initRoles. Characters added from the menu later are not faded
    // out, so they need no such step.
    for (Model* model : models) {
        model->setOpacity(255);
    }
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (roleScroll) {
        roleScroll->show(true, 1.0f);
    }
    if (starProgress) {
        starProgress->show(true, 1, false);
    }
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    HVUtils::playVoice("P011:005", 2, 0);
}

void P011::onExit() {
    // A photo request still open would answer into a scene that is gone.
    KXUtils::clearActionCallback();
    PBase::onExit();
}

// --- Roles

void P011::initRoleScroll() {
    roleScroll = ScrollLayer::create(eDirectionRight, ROLE_CATEGORY, this);
    if (!roleScroll) {
        return;
    }
    // These two handlers step in front of the menu's own ones to treat item 1, the photo picker,
    // differently. They hand other items on to doItemWillMoveTo and doItemTouchEnded, which must
    // stay so for normal dragging to work.
    roleScroll->onItemWillMoveTo = [this](pl::Node* item, KXTouchEvent* event) {
        return roleIconWillMoveTo(item, event);
    };
    roleScroll->onItemTouchEnded = [this](pl::Node* item, KXTouchEvent* event) {
        roleIconTouchEnded(item, event);
    };
    // A drop is handled like a tap; clickedRoleIcon tells them apart by the drag node attached to
    // the item. The menu is resumed only afterwards, when the drop position has been read.
    roleScroll->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        clickedRoleIcon(item, event);
        roleScroll->resumeScroll(item);
    };
    roleScroll->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
        clickedRoleIcon(item, event);
    };
}

void P011::initRoles(const std::string& dialogueKey) {
    // The mascot enters the list directly, not through createRole, so no menu item is marked for
    // it. It still takes one of the MAX_MODELS places.
    posyModel = Model::create(sceneLayout->getSubNode("posy"), "posy", true);
    if (posyModel) {
        posyModel->setOpacity(0);
        addModelTouchEvent(posyModel);
        models.pushBack(posyModel);
    }
    // A key of one character or none counts as having no dialogue, and then no guest is created.
    const AnimeTemplate* talk =
        dialogueKey.size() > 1 ? ConfigDataTemplate<AnimeTemplate>::Tem(dialogueKey) : nullptr;
    pl::Node* guestPlace = sceneLayout->getSubNode("guest");
    if (talk && guestPlace) {
        // The guest takes the normal path for new characters, so its menu item is marked and a
        // later tap on that item can remove it. Null is possible here and simply leaves the stage
        // without a guest.
        if (Model* guest = createRole(talk->guestModel, guestPlace->getPositionX())) {
            guest->setOpacity(0);
        }
    }
}

// Tries the rows "p011_role_1", "p011_role_2" and so on up to the category's count, and returns
// the first match: a key found in "p011_role_5" gives 5. Missing rows are skipped, and a count
// that is not a number becomes 0, so the loop does not run.
int P011::getRoleUserTag(const std::string& modelKey) const {
    const ScrollCategoryConfig* category =
        ConfigDataTemplate<ScrollCategoryConfig>::Tem(ROLE_CATEGORY);
    int count = category ? std::atoi(category->count.c_str()) : 0;
    for (int i = 1; i <= count; ++i) {
        const ScrollItemsConfig* row = ConfigDataTemplate<ScrollItemsConfig>::Tem(
            std::string(ROLE_CATEGORY) + "_" + std::to_string(i));
        if (row && row->modelKey == modelKey) {
            return i;
        }
    }
    return 0;
}

Model* P011::createRole(const std::string& modelKey, float x) {
    int item = getRoleUserTag(modelKey);
    // The mascot is counted too, so with a limit of nine there is room for eight others. A refused
    // character's item is unmarked again, which keeps the menu in step with the stage.
    if (models.size() >= MAX_MODELS) {
        if (roleScroll) {
            roleScroll->setItemIsSelected(ROLE_CATEGORY, item, false, nullptr);
        }
        showCrowdDialog();
        return nullptr;
    }
    const ModelConfig* row = ConfigDataTemplate<ModelConfig>::Tem(modelKey);
    // A key without a configuration row is placed with the guests, as only a row can declare an
    // animal.
    pl::Node* place = sceneLayout->getSubNode(row && row->isAnimal ? "pets" : "guest");
    Model* model = Model::create(place, modelKey, true);
    if (!model) {
        return nullptr;
    }
    model->setPositionX(x);
    models.pushBack(model);
    if (roleScroll) {
        // Marked only after the model exists, so a failed creation does not mark an item here.
        roleScroll->setItemIsSelected(ROLE_CATEGORY, item, true, nullptr);
    }
    addModelTouchEvent(model);
    return model;
}

Model* P011::getRole(const std::string& modelKey) const {
    for (Model* model : models) {
        if (model->modelKey == modelKey) {
            return model;
        }
    }
    return nullptr;
}

void P011::removeRole(Model* role) {
    // Holds a reference across both steps below, so the model cannot be destroyed between leaving
    // the list and leaving its parent.
    pl::RefPtr<Model> kept(role);
    const auto& list = models.get();
    // The list erases by index, hence the distance from its start: the third character gives 2.
    // The role must be in the list; clickedRoleIcon passes what getRole has just found there.
    models.erase(std::size_t(std::find(list.begin(), list.end(), role) - list.begin()));
    role->removeFromParent();
}

float P011::dropX(pl::Node* dragNode) const {
    pl::Node* characters = sceneLayout->getSubNode("character");
    // The drag node and the stage have different parents, so the position goes through world space
    // to become comparable with the characters' own.
    pl::Vec2 world = dragNode->getParent()->convertToWorldSpace(dragNode->getPosition());
    float x = characters->convertToNodeSpace(world).x;
    if (!moveArea) {
        return x;
    }
    // A role dropped over the menu would stand outside the stage.
    pl::Rect area = moveArea->getContentRectInWorld();
    // Only the x of the two converted points is used, so 0 serves as their y.
    float left = characters->convertToNodeSpace(pl::Vec2(area.getMinX(), 0)).x;
    float right = characters->convertToNodeSpace(pl::Vec2(area.getMaxX(), 0)).x;
    // With a left edge of 100 and a right edge of 800, a drop at 950 lands at 800 and one at 40
    // lands at 100. The limit applies to the position alone, not to the width of the picture.
    return std::max(left, std::min(x, right));
}

// Brings the stage into line with the item's selection: selected but absent adds the character,
// unselected but present removes it. The other two combinations already agree and change nothing
// on stage.
void P011::clickedRoleIcon(KXSprite* item, KXTouchEvent*) {
    ScrollItemsConfig row = roleScroll->getItemConfig(item);
    Model* role = getRole(row.modelKey);
    KXBase* frame = KXBase::convertToKXBase(item->getParent());
    bool selected = frame && frame->isSelected();
    if (selected && !role) {
        // A dragged item carries its drag node as user reference, and the character lands where
        // that was dropped. Without one it was a tap, and the place is picked at random from the
        // span between mascot and guest: places at 200 and 700 give 200 plus a random part of 500.
        auto* dragNode = dynamic_cast<pl::Node*>(item->getUserRef());
        float posyX = sceneLayout->getSubNode("posy")->getPositionX();
        float guestX = sceneLayout->getSubNode("guest")->getPositionX();
        float x =
            dragNode ? dropX(dragNode) : posyX + float(KXUtils::randomInt(int(guestX - posyX)));
        Model* created = createRole(row.modelKey, x);
        if (starProgress) {
            starProgress->lightToStar(1, true, true);
        }
        roleAdded = true;
        // Null means that the stage was full or the model could not be made; there is then nothing
        // to attach the voice, hint and sparkle to.
        if (created) {
            if (!created->isAnimal()) {
                playModelClickSound(created);
            }
            pl::Size size = created->getContentSize();
            if (KXSkeletonAnimation* hint = HVTipHelper::playFingerPinchTip(
                    GameNumber(11), created, pl::Vec2(size.width, size.height), 0)) {
                hint->setScale(0.7f);
            }
            Common::sound.play("P003:013");
            if (pl::ParticleSystem* sparkle =
                    HVUtils::playParticle("particles/magic.plist", created, EFFECT_Z)) {
                // Relative to the character's own size: one of 200 by 300 sparkles at 100, 210, in
                // the middle and above half its height.
                sparkle->setPosition(size.width * 0.5f, size.height * 0.7f);
            }
        }
    } else if (!selected && role) {
        removeRole(role);
    }
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

bool P011::roleIconWillMoveTo(pl::Node* item, KXTouchEvent* event) {
    auto* icon = dynamic_cast<KXSprite*>(item);
    if (icon && event && event->isDragOutLeft(20, 50, 10)) {
        // Item 1 stands for the background photo, not a character. Dragging it out ends the touch
        // and opens the photo choice, so no drag node is carried to the stage.
        if (int(icon->getUserTag()) == 1) {
            icon->cancelThisTouch(event->touch);
            selectPhoto();
            return false;
        }
        // Without a user reference the item has no drag node yet, so the limit stops a drag as it
        // begins. One that already has its node carries on, and createRole checks the limit again
        // on the drop.
        if (models.size() >= MAX_MODELS && !icon->getUserRef()) {
            icon->cancelThisTouch(event->touch);
            showCrowdDialog();
            return false;
        }
    }
    return roleScroll->doItemWillMoveTo(item, event);
}

void P011::roleIconTouchEnded(pl::Node* item, KXTouchEvent* event) {
    auto* icon = dynamic_cast<KXSprite*>(item);
    if (!icon || int(icon->getUserTag()) != 1) {
        roleScroll->doItemTouchEnded(item, event);
        return;
    }
    // Item 1 reacts to a click alone; the end of any other touch on it is dropped here, since a
    // drag has its own path in roleIconWillMoveTo.
    if (event && event->isClick()) {
        Common::sound.play("Common:popup");
        selectPhoto();
    }
}

// --- Characters on stage

bool P011::isOnStageLayerShown() const {
    pl::Node* characters = sceneLayout->getSubNode("character");
    return characters && characters->getOpacity() > SHOWN_OPACITY;
}

// A layout without "touch_area" leaves touchArea null, and then every touch is refused. Characters
// and the background photo both ask this, so they react in the same region.
bool P011::takesTouch(KXTouchEvent* event) const {
    return touchArea && event && event->touch && touchArea->containsTouchLocation(event->touch);
}

bool P011::moveInsideArea(pl::Node* node, KXTouchEvent* event) {
    if (!event || !event->touch) {
        return false;
    }
    pl::Node* space = node->getParent();
    pl::Vec2 world = event->touch->getLocation();
    // Converting two points and subtracting them leaves only the step, free of the parent's
    // position but with its scale and rotation applied. In a parent scaled by 2, a finger step of
    // 10 becomes 5.
    pl::Vec2 step =
        space->convertToNodeSpace(world) - space->convertToNodeSpace(world - event->deltaFromLast);
    pl::Vec2 before = node->getPosition();
    node->setPosition(before + step);
    // The test is for overlap, so a node may hang partly over the edge; only a step that takes it
    // wholly out is undone.
    if (!HVUtils::isNodeIntersectsAnotherNode(node, moveArea)) {
        node->setPosition(before);
    }
    // The same answer in both cases, because the position has already been settled here.
    return false;
}

void P011::addModelTouchEvent(Model* model) {
    // Zoom and rotation work around the anchor point, so it is put in the middle before the
    // gestures are switched on.
    HVUtils::setNodeNewAnchorPoint(model, pl::Vec2(0.5f, 0.5f));
    model->setLocalZOrder(MODEL_Z);
    model->setEffect(false);
    model->setMoveAble(true);
    model->setZoomAble(true, true);
    model->setRotateAble(true, false);
    // Animals share two fixed click animations, while people take theirs from the configuration.
    if (model->isAnimal()) {
        model->setClickAnimationNames({"aniClick", "aniHappy"});
    } else {
        model->setClickAnimationFromConfig();
    }
    model->setClickAnimationEnable(true, 0);
    model->touchFilter = [this](Model*, KXTouchEvent* event) { return takesTouch(event); };
    model->setOnTouchAble([this, model](pl::Node*, KXTouchEvent* event) {
        // Besides the touch region, the stage layer must be visible enough: a character does not
        // react while "character" is faded out.
        if (!takesTouch(event) || !isOnStageLayerShown()) {
            return false;
        }
        model->setLocalZOrder(MODEL_Z);
        // The list gives up its reference in the erase below; this one spans the gap until
        // pushBack takes a new one. Touching the first of mascot, A and B leaves A, B, mascot.
        pl::RefPtr<Model> kept(model);
        const auto& list = models.get();
        models.erase(std::size_t(std::find(list.begin(), list.end(), model) - list.begin()));
        models.pushBack(model);
        return true;
    });
    model->setOnWillMoveTo(
        [this, model](pl::Node*, KXTouchEvent* event) { return moveInsideArea(model, event); });
    model->setOnTouchEnded([this, model](pl::Node*, KXTouchEvent* event) {
        // Whatever two-finger gesture was half done ends with the listeners; new ones follow.
        model->touchesEnded({}, nullptr);
        model->removeTouchEventListener();
        model->autoAddTouchEventListener();
        // The gestures may leave the anchor elsewhere, so it returns to the middle before the
        // position is adjusted to the move area.
        HVUtils::setNodeNewAnchorPoint(model, pl::Vec2(0.5f, 0.5f));
        HVUtils::adjustNodePostion(model, moveArea);
        // A drag or pinch ends here as well; only a click makes the character speak.
        if (event && event->isClick()) {
            playModelClickSound(model);
        }
    });
}

// Chooses the voice by key: "fguest3" matches a prefix and gets P011:010, "mguest1" gets P011:012,
// and "wren" must match exactly. A key that fits none of these keeps P011:006.
void P011::playModelClickSound(Model* model) {
    const std::string& key = model->modelKey;
    const char* voice = "P011:006";
    if (startsWith(key, "fguest")) {
        voice = "P011:010";
    } else if (key == "wren") {
        voice = "P011:011";
    } else if (startsWith(key, "mguest")) {
        voice = "P011:012";
    }
    HVUtils::playVoice(voice, 0, 0);
}

// --- Background photo

void P011::initPhotoSelectDialog() {
    KXLayerJson* layout = KXLayerJson::create(PHOTO_DIALOG_LAYOUT);
    if (!layout) {
        return;
    }
    placeAtWindowCentre(layout, winSize);
    photoDialog = OVModalDialog::create(layout, false);
    if (!photoDialog) {
        return;
    }
    addChild(photoDialog, PHOTO_DIALOG_Z);
    // Shared by both picture sources, so camera and album photos are handled the same way. It
    // captures the scene, which is why onExit clears the callback.
    auto answer = [this](int code, const char* path) { selectPhotoFromDevice(code, path); };
    layout->setSubNodeOnClick(
        "cancel",
        [this](pl::Node*, KXTouchEvent*) {
            photoDialog->close(-1);
            Common::sound.play("Common:close");
        },
        1, 0, true);
    layout->setSubNodeOnClick(
        "taketogether",
        [this, answer](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:button");
            photoDialog->close(-1);
            // The camera opens half a second after the dialog starts to close, whereas the album
            // opens at once. The delay is tied to this scene's node.
            HVUtils::delayExecuteWithNode(this, 0.5f, [answer] {
                KXUtils::selectPhotoFromDeviceCamera(PHOTO_REQUEST, answer, false);
            });
        },
        1, 0, true);
    layout->setSubNodeOnClick(
        "load",
        [this, answer](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:button");
            photoDialog->close(-1);
            KXUtils::selectPhotoFromDeviceAlbum(PHOTO_REQUEST, answer, false);
        },
        1, 0, true);
}

void P011::selectPhoto() {
    Common::sound.play("Common:popup");
    HVUtils::playVoice("Common:053", 0, 0);
    // Null when the dialog's layout could not be loaded; the sound and voice then play without a
    // dialog.
    if (photoDialog) {
        photoDialog->show(2);
    }
}

void P011::selectPhotoFromDevice(int, const char* path) {
    // No path means no picture, and the present background stays as it is.
    if (!path) {
        return;
    }
    // The cache is keyed by path, so a new photo saved under an earlier name would otherwise show
    // the old pixels.
    pl::TextureCache::getInstance().removeTextureForKey(path);
    KXSprite* spinning = KXSprite::create(path, true);
    if (!spinning) {
        return;
    }
    const pl::Size& size = spinning->getContentSize();
    // The smaller ratio keeps the whole photo within half the window. For a window of 1000 by 800
    // and a photo of 2000 by 1000 it is the lesser of 0.25 and 0.4, giving 500 by 250.
    spinning->setScale(
        std::min(winSize.width * 0.5f / size.width, winSize.height * 0.5f / size.height));
    spinning->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(spinning, 1);
    // The menu is off while the photo spins, so no other item can be used until the callback below
    // turns it on again.
    roleScroll->setEnabled(false, true);
    // The callback captures this reference, which keeps the texture alive until the background has
    // been made from it.
    pl::RefPtr<pl::Texture2D> texture(spinning->getTexture());
    // The photo shrinks to nothing during one full turn in half a second. Then the callback puts
    // the background in place, and only after that does the spinning sprite remove itself.
    spinning->runAction(pl::Sequence::create(
        {pl::Spawn::create(pl::ScaleTo::create(0.5f, 0), pl::RotateBy::create(0.5f, 360)),
         pl::CallFunc::create([this, texture] {
             loadBgPhotoWithTexture(texture.get());
             HVUtils::playParticle("particles/magic.plist", this, EFFECT_Z);
             Common::sound.play("Common:014");
             roleScroll->setEnabled(true, true);
         }),
         pl::RemoveSelf::create()}));
}

void P011::loadBgPhotoWithTexture(pl::Texture2D* texture) {
    pl::Node* guestPlace = sceneLayout->getSubNode("guest");
    KXSprite* photo = KXSprite::createWithTexture(texture, nullptr);
    if (!photo || !guestPlace) {
        return;
    }
    const pl::Size& layoutSize = sceneLayout->getContentSize();
    const pl::Size& size = photo->getContentSize();
    photo->setPosition(layoutSize.width / 2, layoutSize.height / 2);
    // Fits the whole photo into the window without cropping, so a strip may stay free: 2000 by
    // 1000 in a window of 1000 by 800 is scaled by 0.5 to 1000 by 500.
    photo->setScale(std::min(winSize.width / size.width, winSize.height / size.height));
    // Sharing the parent of "guest" with an order ten lower draws the photo behind that place.
    guestPlace->getParent()->addChild(photo, guestPlace->getLocalZOrder() - 10);
    photo->setMoveAble(true);
    photo->setRotateAble(true, false);
    photo->setZoomAble(true, false);
    photo->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) { return takesTouch(event); });
    photo->setOnWillMoveTo(
        [this, photo](pl::Node*, KXTouchEvent* event) { return moveInsideArea(photo, event); });
    // The old photo goes only once the new one is on stage; if the new one cannot be made, the
    // early return above leaves the old one showing.
    if (bgPhoto) {
        bgPhoto->removeFromParent();
    }
    bgPhoto = photo;
}

// --- Faces

void P011::showFaceScroll() {
    hideCommonButton(nextButton, 0, true);
    // The menu is built on the first call, from the characters then on stage. While it exists,
    // later calls only show it again.
    if (!faceScroll) {
        std::vector<std::string> categories{"p011_face_posy"};
        bool person = std::any_of(models.begin(), models.end(),
                                  [](Model* model) { return !model->isAnimal(); });
        bool animal = std::any_of(models.begin(), models.end(),
                                  [](Model* model) { return model->isAnimal(); });
        if (person) {
            categories.push_back("p011_face_guest");
        }
        if (animal) {
            categories.push_back("p011_face_pet");
        }
        if (!models.empty()) {
            ScrollDoubleLayer* menu = ScrollDoubleLayer::create(eDirectionRight, this);
            if (menu) {
                menu->initCategoryIcons(categories, 30);
            }
            faceScroll = menu;
        } else {
            faceScroll = ScrollLayer::create(eDirectionRight, "p011_face_posy", this);
        }
        // Leaves before the role menu is hidden, so a failed face menu does not leave the child
        // without any menu.
        if (!faceScroll) {
            return;
        }
        faceScroll->dragSelectedAllowed = true;
        faceScroll->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
            faceItemClicked(item, event);
        };
        faceScroll->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
            faceItemDragEnd(item, event);
        };
    }
    if (roleScroll) {
        roleScroll->hide(true, true, 0);
    }
    faceScroll->show(true, 1.0f);
}

void P011::faceItemClicked(KXSprite* item, KXTouchEvent*) {
    KXBase* frame = KXBase::convertToKXBase(item->getParent());
    // Tapping a selected face again deselects it, which gives 0 and sends the character back to
    // its idle animation. An item with tag 3 gives 3 on the first tap and 0 on the second.
    int face = frame && frame->isSelected() ? int(item->getUserTag()) : 0;
    const std::string& category = item->getUserString();
    if (category == "p011_face_posy") {
        changeFace(posyModel, face);
        return;
    }
    bool pets = category == "p011_face_pet";
    for (Model* model : std::vector<Model*>(models.begin(), models.end())) {
        // A tap changes the whole group, all guests or all pets. The mascot is left out because it
        // is no animal either and would otherwise follow the guests; it has its own category.
        if (model->isAnimal() == pets && model != posyModel) {
            changeFace(model, face);
        }
    }
}

// Unlike a tap, a drop uses the item's face whether or not the item is selected, and it reaches
// only characters under the finger.
void P011::faceItemDragEnd(KXSprite* item, KXTouchEvent* event) {
    int face = int(item->getUserTag());
    const std::string& category = item->getUserString();
    pl::Touch* touch = event ? event->touch : nullptr;
    if (touch && category == "p011_face_posy") {
        if (posyModel->containsTouchLocation(touch)) {
            changeFace(posyModel, face);
        }
    } else if (touch) {
        bool pets = category == "p011_face_pet";
        std::vector<Model*> onStage(models.begin(), models.end());
        for (auto it = onStage.rbegin(); it != onStage.rend(); ++it) {
            Model* model = *it;
            if (model->isAnimal() == pets && model != posyModel &&
                model->containsTouchLocation(touch)) {
                changeFace(model, face);
            }
        }
    }
    // Runs even when the drop hit nobody or came without a touch, so the menu does not stay halted
    // after the drag.
    faceScroll->resumeScroll(item);
}

void P011::changeFace(Model* model, int face) {
    if (!model) {
        return;
    }
    // The first face given while the small camera is disabled enables it. Later calls find it
    // enabled and skip the animation and the hint.
    if (smallCamera && !smallCamera->isEnabled()) {
        smallCamera->setEnabled(true, false);
        // The finger is added to the scene rather than to the camera's parent, so the position is
        // converted first and then moved 70 to the right.
        pl::Vec2 point = smallCamera->getParent()->convertToWorldSpace(smallCamera->getPosition()) +
                         pl::Vec2(70, 0);
        // The camera swells to 1.1, dips to 0.9 and settles at 1 within 0.4 seconds; the pointing
        // finger follows only then.
        smallCamera->runAction(
            pl::Sequence::create({pl::ScaleTo::create(0.2f, 1.1f), pl::ScaleTo::create(0.1f, 0.9f),
                                  pl::ScaleTo::create(0.1f, 1), pl::CallFunc::create([this, point] {
                                      if (KXSprite* finger = HVTipHelper::playFingerPointTip(
                                              this, eDirectionDiagonal, point, 1.0f, 10.0f, -2)) {
                                          finger->setScale(0.65f);
                                      }
                                  })}));
    }
    // Face numbers start at 1. Zero, which faceItemClicked passes for a deselected item, brings
    // back the idle animation without a voice.
    if (face >= 1) {
        model->playFunnyAnimation(face);
        playModelClickSound(model);
    } else {
        model->playAnimation(model->idleAnimationName.c_str(), true, 0);
    }
}
