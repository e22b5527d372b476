/*
 * Restores, changes and saves the eight parts of the room, and handles the photo used as the
 * background. On entry initSceneData reads the saved text and resaveSceneData applies it part by
 * part. Later a drop or a tap on a menu item leads to applyPart, and a photo from the device to
 * selectBgFromCamera; both record the choice in roomState, which saveSceneData turns back into
 * text. The photo is a separate sprite above the normal background, so the code has to ask whether
 * it is shown before it compares pictures.
 */
#include "games/dressing/P005.h"

#include "core/components/ScrollDoubleLayer.h"
#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ScrollCategoryConfig.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const PHOTO_DIALOG_LAYOUT = "game/json/p005_frame.json";
const char* const EMPTY_PART = "base/none.png";
const char* const BACKGROUND = "p005_bg";
// The eight saved parts, in the order of the saved text.
const char* const SAVED_PARTS[] = {"p005_bed",  "p005_sofa",  "p005_window", "p005_carpet",
                                   "p005_toys", "p005_light", "p005_mirror", BACKGROUND};
const int PHOTO_DIALOG_Z = 12000;
const int PHOTO_REQUEST = 100;
const int EFFECT_Z = 200;
const int EFFECT_ORDER = 90;
const int REMOVED = -1;
// Depth and stencil of the photo's picture: GL_DEPTH24_STENCIL8_OES.
const unsigned DEPTH24_STENCIL8 = 0x88F0;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Whether a saved value can be shown: a part taken off, or an item the category has (the
// background's item 1 is the photo, which is saved as -1).
bool isSavedValueInRange(const std::string& category, int value) {
    if (value == REMOVED) {
        return true;
    }
    const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(category);
    // With a count of "12" the background accepts 2 to 12 and the other parts 1 to 12. A value of
    // 0, which atoi also gives for text that is no number, is refused.
    int first = category == BACKGROUND ? 2 : 1;
    return row && value >= first && value <= std::atoi(row->count.c_str());
}

} // namespace

// --- Saved room

std::string P005::roomText(const std::map<std::string, int>& state) {
    std::string text;
    for (const char* key : SAVED_PARTS) {
        auto found = state.find(key);
        int value = found == state.end() ? 0 : found->second;
        // A part that is missing or 0 was not changed, so its default is written. An empty state
        // gives "p005_bed:1#", then the other parts with 1, and ends with "p005_bg:2#", because
        // item 1 of the background is the photo.
        if (value == 0) {
            value = key == std::string(BACKGROUND) ? 2 : 1;
        }
        text += std::string(key) + ":" + std::to_string(value) + "#";
    }
    return text;
}

void P005::initSceneData() {
    std::string text = pl::UserDefault::getInstance().getStringForKey(SAVE_KEY, "none");
    // "none" is the default passed to the store, so it means that no room was saved. Then only the
    // menu's selection is set; roomState stays empty, which roomText writes as the same items.
    if (text != "none") {
        resaveSceneData(text);
        return;
    }
    if (!scrollMenu) {
        return;
    }
    for (const char* key : SAVED_PARTS) {
        scrollMenu->setItemIsSelected(key, key == std::string(BACKGROUND) ? 2 : 1, true, nullptr);
    }
}

void P005::resaveSceneData(const std::string& text) {
    std::map<std::string, std::string> entries;
    for (const std::string& entry : HVUtils::split(text, "#")) {
        std::size_t colon = entry.find(':');
        if (colon != std::string::npos) {
            // emplace keeps the first value of a repeated key: "p005_bed:2#p005_bed:5#" restores
            // item 2. Entries without a colon are dropped.
            entries.emplace(entry.substr(0, colon), entry.substr(colon + 1));
        }
    }
    for (const auto& [key, valueText] : entries) {
        // These keys are no parts of the room, so they are passed over without the warning below.
        if (startsWith(key, "p005_particle") || startsWith(key, "p005_npc") || key == "posy") {
            continue;
        }
        int value = std::atoi(valueText.c_str());
        KXSprite* part = partOf(key);
        if (!part || !isSavedValueInRange(key, value)) {
            GAMES_LOG(pl::LOG_WARN, "saved room value %s:%s ignored", key.c_str(),
                      valueText.c_str());
            continue;
        }
        if (value == REMOVED && startsWith(key, BACKGROUND)) {
            // Code 0 marks a restored photo: it is shown at once, without the spin, the stars or a
            // new file. The temporary path string lives until the call returns, so its pointer is
            // valid throughout.
            selectBgFromCamera(
                0, (pl::FileUtils::getInstance().getWritablePath() + PHOTO_FILE).c_str());
        } else if (value == REMOVED) {
            HVUtils::replaceSpritePic(part, EMPTY_PART);
        } else {
            if (scrollMenu) {
                scrollMenu->setItemIsSelected(key, value, true, nullptr);
            }
            HVUtils::replaceSpritePic(part, partPicture(key, value).c_str());
        }
        roomState[key] = value;
    }
}

void P005::saveSceneData() {
    for (const char* key : SAVED_PARTS) {
        // emplace leaves existing values alone and only adds the untouched parts as 0, which
        // roomText replaces with their defaults.
        roomState.emplace(key, 0);
    }
    pl::UserDefault& store = pl::UserDefault::getInstance();
    store.setStringForKey(SAVE_KEY, roomText(roomState));
    store.flush();
}

// --- Parts

KXSprite* P005::partOf(const std::string& category) const {
    // Checking the list first keeps other menu categories from being looked up as sprites in the
    // layout.
    if (!sceneLayout || std::find(std::begin(SAVED_PARTS), std::end(SAVED_PARTS), category) ==
                            std::end(SAVED_PARTS)) {
        return nullptr;
    }
    return sceneLayout->getSubSprite(category.substr(category.rfind('_') + 1).c_str());
}

bool P005::isPhotoShown() const {
    return photoBackground && photoBackground->isVisible();
}

void P005::applyPart(KXSprite* part, const std::string& category, int index,
                     const std::string& picture) {
    HVUtils::replaceSpritePic(part, picture.c_str());
    roomState[category] = index;
    HVActionHelper::restoreNodeToSavedProperty(sceneLayout->getSubNode("bg"), 0, nullptr);
    addParticle(part);
    showRoomNextButton();
    addSecondAndThirdStars(category);
    Common::sound.play("Common:014");
}

void P005::hidePhotoForBackground(const std::string& category, int index) {
    // Index 1 is the photo item itself, so only real backgrounds hide the photo. The sprite is
    // kept for showPhotoFile to use again. Callers do this last, because their test before
    // applyPart needs to know whether the photo was still shown.
    if (isPhotoShown() && category == BACKGROUND && index > 1) {
        photoBackground->setVisible(false);
    }
}

// Handles the drop of a dragged picture. If it overlaps its part it flies there and the part
// changes, otherwise it goes back to its saved place. Each path ends by resuming the menu's scroll
// for the item.
void P005::onMoveToPartsPos(KXSprite* item) {
    std::string category = item->getUserString();
    int index = int(item->getUserTag());
    KXSprite* part = partOf(category);
    auto* dragged = dynamic_cast<pl::Node*>(item->getUserRef());
    if (!part || !dragged) {
        scrollMenu->resumeScroll(item);
        return;
    }
    pl::Rect partBox = part->getBoundingBox();
    pl::Rect dragBox = dragged->getBoundingBox();
    // The two boxes belong to different parents, so their corners are brought to world space
    // before they are compared. Any overlap counts as a hit.
    pl::Vec2 partLow = part->getParent()->convertToWorldSpace(partBox.origin);
    pl::Vec2 dragLow = dragged->getParent()->convertToWorldSpace(dragBox.origin);
    bool over = pl::Rect(partLow, partBox.size).intersectsRect(pl::Rect(dragLow, dragBox.size));
    // The callbacks run after the animation, so this reference keeps the menu item alive until
    // then.
    pl::RefPtr<KXSprite> kept(item);
    if (!over) {
        HVActionHelper::restoreNodeToSavedProperty(
            dragged, 0.3f, [this, kept] { scrollMenu->resumeScroll(kept.get()); });
        return;
    }
    std::string picture = partPicture(category, index);
    pl::Vec2 target = dragged->getParent()->convertToNodeSpace(
        part->getParent()->convertToWorldSpace(part->getPosition()));
    // The part changes only after the picture has arrived and been hidden, 0.3 seconds later.
    auto* land = pl::Sequence::create(
        {pl::Spawn::create(pl::MoveTo::create(0.3f, target), pl::FadeTo::create(0.2f, 50)),
         pl::Hide::create(), pl::CallFunc::create([this, kept, part, category, index, picture] {
             // The photo covers the background without changing its picture. If item 3 lies under
             // the photo and is dropped again, the names match, yet applyPart must still run to
             // turn the state from -1 into 3.
             if (isPhotoShown() || part->getSpriteFileName() != picture) {
                 applyPart(part, category, index, picture);
             }
             hidePhotoForBackground(category, index);
             scrollMenu->resumeScroll(kept.get());
         })});
    dragged->runAction(land);
}

// A tap works as a switch, read from the selected state of the item's parent frame. Selected, the
// part takes the picture; not selected, the part is emptied, but only if it still shows this
// item's picture. Taking a part off brings no effect, star or next button.
void P005::onCliclPartsPos(KXSprite* item) {
    std::string category = item->getUserString();
    int index = int(item->getUserTag());
    KXSprite* part = partOf(category);
    if (!part) {
        return;
    }
    std::string picture = partPicture(category, index);
    KXBase* frame = KXBase::convertToKXBase(item->getParent());
    bool shows = part->getSpriteFileName() == picture;
    if (frame && frame->isSelected()) {
        if (isPhotoShown() || !shows) {
            applyPart(part, category, index, picture);
        }
    } else if (shows) {
        HVUtils::replaceSpritePic(part, EMPTY_PART);
        roomState[category] = REMOVED;
    }
    hidePhotoForBackground(category, index);
}

void P005::playPartParticle(const char* file, pl::Node* parent, const pl::Vec2& world) {
    pl::ParticleSystem* effect = HVUtils::playParticle(file, parent, EFFECT_Z);
    if (!effect) {
        return;
    }
    // Replaces the z order of 200 passed to playParticle. At 90 an effect in the layout stays
    // behind the characters, which stand at 100.
    effect->setLocalZOrder(EFFECT_ORDER);
    // With another parent, as for the carpet, the world point is not used and the effect stays
    // where playParticle put it.
    if (parent == sceneLayout) {
        effect->setPosition(sceneLayout->convertToNodeSpace(world));
    }
}

void P005::addParticle(KXSprite* part) {
    // The counters are static, so the turn goes on across visits. Toys and light share one: their
    // first three changes use deco001, deco002 and deco003, and the fourth starts again with
    // deco001.
    static int decoTurn = 0;
    static int magicTurn = 0;
    const char* const decos[] = {"particles/deco001.plist", "particles/deco002.plist",
                                 "particles/deco003.plist"};
    const char* const magics[] = {"particles/magic002.plist", "particles/magic003.plist",
                                  "particles/magic004.plist"};
    const std::string& name = part->getName();
    pl::Vec2 world = part->getParent()->convertToWorldSpace(part->getPosition());
    if (name == "bg") {
        playPartParticle(
            "particles/bgchange.plist", sceneLayout,
            sceneLayout->convertToWorldSpace(pl::Vec2(sceneLayout->getContentSize().width / 2,
                                                      sceneLayout->getContentSize().height / 2)));
    } else if (name == "carpet") {
        playPartParticle("particles/bgchange.plist", part, world);
    } else if (name == "toys" || name == "light") {
        playPartParticle(decos[decoTurn++ % 3], sceneLayout, world);
    } else {
        playPartParticle(magics[magicTurn++ % 3], sceneLayout, world);
    }
}

// --- Photo background

void P005::initPhotoDialog() {
    photoDialog = addDialog(PHOTO_DIALOG_LAYOUT, PHOTO_DIALOG_Z);
    KXLayerJson* layout = layoutOf(photoDialog);
    if (!layout) {
        return;
    }
    layout->setSubNodeOnClick(
        "cancel",
        [this](pl::Node*, KXTouchEvent*) {
            closePhotoDialog();
            Common::sound.play("Common:close");
        },
        1, 0, true);
    // Shared by the camera and album buttons, which differ only in the function passed as ask. The
    // dialog closes and the menu scrolls again before the device is asked, so neither depends on
    // an answer. The handlers copy this lambda because it is local.
    auto request = [this](void (*ask)(int, KXActionCallback, bool)) {
        closePhotoDialog();
        ask(
            PHOTO_REQUEST, [this](int code, const char* path) { selectBgFromCamera(code, path); },
            false);
        Common::sound.play("Common:button");
    };
    layout->setSubNodeOnClick(
        "taketogether",
        [request](pl::Node*, KXTouchEvent*) { request(&KXUtils::selectPhotoFromDeviceCamera); }, 1,
        0, true);
    layout->setSubNodeOnClick(
        "load",
        [request](pl::Node*, KXTouchEvent*) { request(&KXUtils::selectPhotoFromDeviceAlbum); }, 1,
        0, true);
}

// Undoes the pause set by selectBgFromDevice and clears the selection of the photo item, whether
// the child cancelled or went on to pick a photo.
void P005::closePhotoDialog() {
    photoDialog->close(-1);
    scrollMenu->categoryColumn->resumeScroll();
    scrollMenu->itemColumn->resumeScroll();
    scrollMenu->setItemIsSelected(BACKGROUND, 1, false, nullptr);
}

void P005::selectBgFromDevice() {
    // Without a camera there is nothing to choose between, so the album is asked directly, with no
    // dialog and no pause of the menu.
    if (!HVUtils::isCameraEnable()) {
        KXUtils::selectPhotoFromDeviceAlbum(
            PHOTO_REQUEST, [this](int code, const char* path) { selectBgFromCamera(code, path); },
            false);
        return;
    }
    scrollMenu->categoryColumn->pauseScroll();
    scrollMenu->itemColumn->pauseScroll();
    if (!photoDialog) {
        initPhotoDialog();
    }
    if (photoDialog) {
        photoDialog->show(2);
        Common::sound.play("Common:popup");
    }
}

bool P005::showPhotoFile(const std::string& path) {
    // The cache is keyed by path, so a file rewritten under the same name would otherwise show its
    // old picture.
    pl::TextureCache::getInstance().removeTextureForKey(path);
    KXSprite* picture = KXSprite::create(path.c_str(), true);
    if (!picture) {
        return photoBackground != nullptr;
    }
    KXSprite* background = sceneLayout->getSubSprite("bg");
    if (!photoBackground) {
        photoBackground = picture;
        background->getParent()->addChild(picture, background->getLocalZOrder() + 1);
        const pl::Size& size = sceneLayout->getContentSize();
        picture->setPosition(size.width / 2, size.height / 2);
    } else {
        // Later photos reuse the first sprite, which keeps its place and order in the layout. The
        // rectangle has to follow the texture because photos differ in size.
        photoBackground->setTexture(picture->getTexture());
        photoBackground->setTextureRect(picture->getTextureRect());
    }
    return true;
}

void P005::selectBgFromCamera(int code, const char* path) {
    if (!path || !sceneLayout || !showPhotoFile(path)) {
        return;
    }
    const pl::Size& photo = photoBackground->getContentSize();
    photoBackground->setVisible(true);
    // The larger ratio makes the photo cover the window. In a window of 1280 by 720 a photo of
    // 1000 by 1000 gets 1.28 and becomes 1280 by 1280, with 280 rows cut off above and below.
    photoBackground->setScale(std::max(winSize.width / photo.width, winSize.height / photo.height));
    roomState[BACKGROUND] = REMOVED;
    if (code == 0) {
        // A photo restored from "p005_bg.png" is that file already.
        return;
    }
    // Hidden until spinPhotoIn has finished and shows it again.
    photoBackground->setVisible(false);
    showRoomNextButton();
    spinPhotoIn(path);
    addSecondAndThirdStars(BACKGROUND);
    saveCarmerPic();
}

void P005::spinPhotoIn(const std::string& path) {
    KXSprite* spinning = KXSprite::create(path.c_str(), true);
    if (!spinning) {
        photoBackground->setVisible(true);
        return;
    }
    const pl::Size& size = spinning->getContentSize();
    // The smaller ratio shows the whole photo: the same 1000 by 1000 picture starts at 0.72, as
    // 720 by 720.
    spinning->setScale(std::min(winSize.width / size.width, winSize.height / size.height));
    spinning->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(spinning, 1);
    // The copy shrinks to nothing in half a second while it makes one full turn, and only then
    // does the background appear. RemoveSelf stands last because the sprite itself runs this
    // sequence.
    spinning->runAction(pl::Sequence::create(
        {pl::Spawn::create(pl::ScaleTo::create(0.5f, 0), pl::RotateBy::create(0.5f, 360)),
         pl::CallFunc::create([this] {
             photoBackground->setVisible(true);
             KXSprite* background = sceneLayout->getSubSprite("bg");
             addParticle(background);
             Common::sound.play("Common:014");
         }),
         pl::RemoveSelf::create()}));
}

// Draws the scaled photo into a picture of the window's size and saves that, not the device's
// file. The saved photo is therefore already cropped, and in a window of the same size it is
// restored at scale 1.
void P005::saveCarmerPic() {
    pl::Node* parent = photoBackground->getParent();
    if (!photoRender) {
        photoRender =
            pl::RenderTexture::create(int(winSize.width), int(winSize.height),
                                      pl::RenderTexture::PixelFormat::RGBA8888, DEPTH24_STENCIL8);
        if (!photoRender) {
            GAMES_LOG(pl::LOG_ERROR, "no picture to save the room's photo from");
            return;
        }
        photoRender->getTexture()->setAntiAliasTexParameters();
        // Drawn and saved at once, so the file is there whether or not frames are drawn.
        photoRender->setUseRenderQueue(false);
        photoRender->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
        photoRender->setVisible(false);
        parent->addChild(photoRender.get());
    }
    photoRender->setPosition(
        parent->convertToNodeSpace(pl::Vec2(winSize.width / 2, winSize.height / 2)));
    // Both values are put back after drawing. When selectBgFromCamera calls this the photo is
    // hidden for the spin, so it must be made visible to be drawn and then hidden again.
    pl::Vec2 position = photoBackground->getPosition();
    bool visible = photoBackground->isVisible();
    // Drawn as the root of the picture: at the picture's centre, whatever its parent.
    photoBackground->setPosition(winSize.width / 2, winSize.height / 2);
    photoBackground->setVisible(true);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    photoRender->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(photoBackground);
    photoRender->end();
    photoBackground->setPosition(position);
    photoBackground->setVisible(visible);
    // The same name, joined to the writable path, is what resaveSceneData loads on the next visit.
    photoRender->saveToFile(PHOTO_FILE, true);
}
