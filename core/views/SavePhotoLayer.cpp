/*
 * Shows the last screenshot on a card over the running scene, with buttons to share, mail or save
 * it or put it into the game's album. Setup picks the frame nearest the window's shape, wraps the
 * layout in a modal dialog and draws the screenshot twice off screen: once cut to the frame and
 * once as a small icon. The frame choice and the album icon come first, because the drawings look
 * them up. Putting the photo into the album stores the icon, animates it and sets a static flag.
 * Closing the dialog runs the callback, then removes the layer.
 */
#include "core/views/SavePhotoLayer.h"

#include "core/flow/Common.h"
#include "core/flow/PhotoSharing.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/TextConfig.h"

#include <cmath>
#include <string>

bool SavePhotoLayer::s_savedPhotos = false;

namespace {

// Defined for its initialiser, which registers a callback that clears the flag; being static, the
// flag outlives the card that set it.
const bool savedPhotosReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "photos saved",
                                                    [] { SavePhotoLayer::setSavedPhotos(false); });

const char* const FRAMES[] = {"ipad", "iphone5", "iphone4"};
const float CLOSE_SECONDS = 0.7f;
const int PARTICLE_Z = 200;
// The sparkle pad's hit area, in its own space.
const pl::Rect PAD_AREA(0, 0, 1363, 768);

std::string textRow(const char* key) {
    const TextConfig* row = ConfigDataTemplate<TextConfig>::Tem(key);
    if (!row) {
        CORE_LOG(pl::LOG_WARN, "no text row %s", key);
        return std::string();
    }
    return row->text;
}

pl::Renderer* readyRenderer() {
    return pl::RenderSystem::isReady() ? pl::RenderSystem::getRenderer() : nullptr;
}

pl::Vec2 centreOf(pl::Node* node) {
    return pl::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2);
}

} // namespace

// The callback runs only after the dialog has closed, so a null return means it will never be
// called.
SavePhotoLayer* SavePhotoLayer::show(std::function<void()> callback) {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    if (!scene) {
        CORE_LOG(pl::LOG_WARN, "no running scene for the photo card");
        return nullptr;
    }
    SavePhotoLayer* layer = pl::create<SavePhotoLayer>(std::move(callback));
    if (layer) {
        scene->addChild(layer, LAYER_Z);
    }
    return layer;
}

SavePhotoLayer::~SavePhotoLayer() {
    pl::Director::getInstance().purgeCachedData();
}

bool SavePhotoLayer::init(std::function<void()> callback) {
    if (!KXLayer::init()) {
        return false;
    }
    closeCallback = std::move(callback);
    layout = KXLayerJson::create(LAYOUT_FILE);
    // `addSparklePad` and `sparkleBegan` use `bg001` without a check, so a layout lacking it is
    // refused here.
    if (!layout || !layout->getSubNode("bg001")) {
        CORE_LOG(pl::LOG_WARN, "the photo card %s cannot be read", LAYOUT_FILE);
        return false;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(window.width / 2, window.height / 2);
    chooseFrame();
    addAlbumIcon();
    addSparklePad();
    dialog = OVModalDialog::create(layout, false);
    if (!dialog) {
        return false;
    }
    addChild(dialog);
    // The layer runs this sequence itself and stays in the scene for the 0.7 seconds; the callback
    // comes before the removal, so the layer is still there while it runs.
    dialog->setOnDialogClose([this](OVModalDialog*) {
        runAction(pl::Sequence::create(pl::DelayTime::create(CLOSE_SECONDS),
                                       pl::CallFunc::create([this] {
                                           if (closeCallback) {
                                               closeCallback();
                                           }
                                       }),
                                       pl::RemoveSelf::create()));
    });
    initButtonsClickEvent();
    initRenderShow();
    initIconRender();
    dialog->show(OVModalDialogAnimationTypeEase);
    return true;
}

// The nearest ratio of width to height wins. For 1.6 the distances are 0.267, 0.175 and 0.1, so
// the third name is taken; 1136 / 640 = 1.775 gives the second. The strict comparison lets an
// earlier entry keep a tie.
const char* SavePhotoLayer::frameForAspect(float ratio) {
    const char* frame = FRAMES[0];
    float best = std::fabs(1.3333334f - ratio);
    if (std::fabs(1.775f - ratio) < best) {
        frame = FRAMES[1];
        best = std::fabs(1.775f - ratio);
    }
    if (std::fabs(1.5f - ratio) < best) {
        frame = FRAMES[2];
    }
    return frame;
}

void SavePhotoLayer::chooseFrame() {
    pl::Size window = pl::Director::getInstance().getWinSize();
    frameName = std::string("photo_") + frameForAspect(window.width / window.height);
    for (const char* frame : FRAMES) {
        for (const char* kind : {"photo_", "border_"}) {
            if (pl::Node* node = layout->getSubNode((std::string(kind) + frame).c_str())) {
                node->setVisible(frameName == std::string("photo_") + frame);
            }
        }
    }
}

pl::Node* SavePhotoLayer::frameNode() const {
    return layout->getSubNode(frameName.c_str());
}

void SavePhotoLayer::addAlbumIcon() {
    albumIcon = KXSprite::create(ALBUM_ICON, true);
    if (!albumIcon) {
        CORE_LOG(pl::LOG_WARN, "no album icon %s", ALBUM_ICON);
        return;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    albumIcon->setAnchorPoint(pl::Vec2::ZERO);
    albumIcon->setIgnoreAnchorPointForPosition(false);
    albumIcon->setScale(0.9f);
    // The layout is centred on the window, so when wider it starts left of it. At 1400 in a window
    // of 1000 it starts at -200, and x = 10 + 200 = 210 puts the icon 10 inside the window's edge.
    albumIcon->setPosition(10 + (layout->getContentSize().width - window.width) / 2, 10);
    // Stays transparent until `playPhotoIntoAlbumAni` fades it in.
    albumIcon->setOpacity(0);
    layout->addChild(albumIcon, 1000);
}

// --- Sparkles where the child touches outside the card

void SavePhotoLayer::addSparklePad() {
    pl::Node* card = layout->getSubNode("bg001");
    KXLayer* pad = KXLayer::create();
    pad->setContentSize(PAD_AREA.size);
    pad->setCustomizeTouchRect(PAD_AREA, true);
    pad->setTouchSwallowsTouches(true);
    pad->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) { return sparkleBegan(event); });
    pad->setOnWillMoveTo([this](pl::Node*, KXTouchEvent* event) {
        sparkleMoved(event);
        return false;
    });
    pad->setOnTouchEnded([this](pl::Node*, KXTouchEvent*) {
        if (sparkle) {
            sparkle->stopSystem();
        }
    });
    card->getParent()->addChild(pad, card->getLocalZOrder());
}

pl::Vec2 SavePhotoLayer::toLayout(KXTouchEvent* event) const {
    return layout->convertToNodeSpace(event->touch->getLocation());
}

bool SavePhotoLayer::sparkleBegan(KXTouchEvent* event) {
    if (!event || !event->touch) {
        return false;
    }
    pl::Node* card = layout->getSubNode("bg001");
    // The bounding box is in the space of the card's parent, so the touch is converted to that
    // space and not to the card's own.
    pl::Vec2 point = card->getParent()->convertToNodeSpace(event->touch->getLocation());
    if (card->getBoundingBox().containsPoint(point)) {
        return false;
    }
    // Made at the first touch outside the card and restarted for later ones. If it cannot be made
    // the touch is still claimed, and the next one tries again.
    if (!sparkle) {
        sparkle = KXUtils::playParticle("particles/change01.plist", layout, PARTICLE_Z, false,
                                        false, pl::Vec2::ZERO, 1, 0);
    }
    if (sparkle) {
        sparkle->setPosition(toLayout(event));
        sparkle->resetSystem();
    }
    return true;
}

void SavePhotoLayer::sparkleMoved(KXTouchEvent* event) {
    if (sparkle && event && event->touch) {
        sparkle->setPosition(toLayout(event));
    }
}

// --- Buttons

void SavePhotoLayer::initButtonsClickEvent() {
    auto onClick = [this](const char* name, std::function<void()> action) {
        layout->setSubNodeOnClick(
            name, [action](pl::Node*, KXTouchEvent*) { action(); }, 1, 0, true);
    };
    onClick("cancel", [this] {
        Common::sound.play("Common:close");
        dialog->close(-1);
    });
    onClick("share", [] {
        Common::sound.play("Common:button");
        PhotoSharing::shareScreenshot();
    });
    onClick("show", [this] {
        Common::sound.play("Common:button");
        KXUtils::showMessageYesNo(
            textRow("contest_alter").c_str(), KXJavaAnswer::CONTEST_CODE,
            [this](int code, const char* answer) { contestAlterClicked(code, answer); });
    });
    onClick("email", [] {
        Common::sound.play("Common:button");
        PhotoSharing::emailScreenshot();
    });
    onClick("toipad", [] {
        if (HVUtils::canClick("photos", 2000)) {
            Common::sound.play("Common:button");
            PhotoSharing::saveScreenshotToAlbum();
            HVUtils::playVoice("Common:044", 0, 0);
        }
    });
    onClick("togame", [this] {
        // Hands over the small icon picture, not the framed photo. The sound, animation and flag
        // follow only when the call returns true.
        if (DataManager::savePhotoToAlter(iconRender)) {
            Common::sound.play("Common:button");
            playPhotoIntoAlbumAni();
            setSavedPhotos(true);
        }
    });
}

void SavePhotoLayer::contestAlterClicked(int code, const char* answer) {
    // Only an answer starting with a capital Y goes on: "Yes" passes, while "yes", an empty answer
    // and null stop here.
    if (code != KXJavaAnswer::CONTEST_CODE || !answer || answer[0] != 'Y') {
        return;
    }
    std::string text = textRow("contest_email") + KXUtils::saveLastScreenShot(true, false);
    KXUtils::callaction_void(KXJavaAction::SEND_EMAIL, text.c_str());
}

// --- The photo and its icon

void SavePhotoLayer::initRenderShow() {
    pl::Texture2D* shot = KXUtils::getLastScreenShotTexture();
    auto* frame = dynamic_cast<KXSprite*>(frameNode());
    pl::Renderer* renderer = readyRenderer();
    // Returning here leaves the frame's own picture visible, as `chooseFrame` set it.
    if (!shot || !frame || !renderer) {
        return;
    }
    pl::Size size = frame->getContentSize();
    photoRender = pl::RenderTexture::create(int(size.width), int(size.height));
    if (!photoRender) {
        return;
    }
    // The photo covers the frame, whatever the frame's anchor.
    photoRender->setAnchorPoint(frame->getAnchorPoint());
    photoRender->getTexture()->setAntiAliasTexParameters();
    photoRender->setPosition(frame->getSavedPosition());
    photoRender->setScale(frame->getSavedScaleX(), frame->getSavedScaleY());
    frame->getParent()->addChild(photoRender, frame->getLocalZOrder());

    pl::Sprite* picture = pl::Sprite::createWithTexture(shot);
    const pl::Size& shotSize = picture->getContentSize();
    float byWidth = size.width / shotSize.width;
    float byHeight = size.height / shotSize.height;
    // The larger factor fills the frame and lets the rest run over. A shot of 1000 x 600 for a
    // frame of 400 x 300 has factors 0.4 and 0.5; 0.5 makes it 500 x 300, and 50 are cut at each
    // side.
    picture->setScale(byWidth < byHeight ? byHeight : byWidth);
    picture->setPosition(size.width / 2, size.height / 2);

    // The frame's picture as a mask: only where it is opaque does the screenshot stay.
    pl::Vec2 position = frame->getPosition();
    pl::Vec2 scale(frame->getScaleX(), frame->getScaleY());
    pl::BlendFunc blend = frame->getBlendFunc();
    frame->setVisible(true);
    frame->setPosition(size.width / 2, size.height / 2);
    frame->setScale(1);
    // Multiplies what is already in the target by the frame's alpha: 1 keeps it, 0.5 halves it, 0
    // clears it. So the picture must be drawn before the frame.
    frame->setBlendFunc(pl::BlendFunc{GL_ZERO, GL_SRC_ALPHA});
    photoRender->beginWithClear(1, 0, 0, 1);
    renderer->visitAsRoot(picture);
    renderer->visitAsRoot(frame);
    photoRender->end();
    renderer->render();
    frame->setBlendFunc(blend);
    frame->setScale(scale.x, scale.y);
    frame->setPosition(position);
    frame->setVisible(false);
}

void SavePhotoLayer::initIconRender() {
    pl::Texture2D* shot = KXUtils::getLastScreenShotTexture();
    auto* frame = dynamic_cast<KXSprite*>(frameNode());
    pl::Renderer* renderer = readyRenderer();
    if (!shot || !frame || !albumIcon || !renderer) {
        return;
    }
    pl::Sprite* picture = pl::Sprite::createWithTexture(shot);
    const pl::Size& shotSize = picture->getContentSize();
    float byWidth = float(ICON_WIDTH) / shotSize.width;
    float byHeight = float(ICON_HEIGHT) / shotSize.height;
    // Here the smaller factor fits the whole shot in. Were the icon 100 x 100, a shot of 1000 x
    // 500 would have 0.1 and 0.2, take 0.1 and cover 100 x 50; the rest stays transparent from the
    // clear.
    picture->setScale(byWidth > byHeight ? byHeight : byWidth);
    picture->setPosition(ICON_WIDTH / 2.0f, ICON_HEIGHT / 2.0f);

    iconRender = pl::RenderTexture::create(ICON_WIDTH, ICON_HEIGHT);
    if (!iconRender) {
        return;
    }
    iconRender->getTexture()->setAntiAliasTexParameters();
    iconRender->setPosition(frame->getSavedPosition());
    frame->getParent()->addChild(iconRender);
    iconRender->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(picture);
    iconRender->end();
    renderer->render();
    // From here on the picture lives beside the album icon, one order above it, so it passes over
    // the icon in flight. It stays hidden until then.
    HVUtils::reorderNodeToOtherParent(iconRender, albumIcon->getParent(),
                                      albumIcon->getLocalZOrder() + 1);
    iconRender->setVisible(false);
}

void SavePhotoLayer::playPhotoIntoAlbumAni() {
    auto* frame = dynamic_cast<KXSprite*>(frameNode());
    if (!iconRender || !albumIcon || !frame) {
        return;
    }
    KXSprite* icon = albumIcon;
    icon->stopAllActions();
    icon->setVisible(true);
    icon->runAction(pl::FadeTo::create(0.3f, 255));

    pl::Node* space = iconRender->getParent();
    // Start and target both go through world space into the space of the flying picture's parent,
    // where its position is set.
    pl::Vec2 start = space->convertToNodeSpace(
        frame->getParent()->convertToWorldSpace(frame->getSavedPosition()));
    pl::Vec2 target = space->convertToNodeSpace(icon->convertToWorldSpace(centreOf(icon)));
    iconRender->stopAllActions();
    // An earlier flight leaves the picture transparent, hidden, at scale 0.05 and turned, so all
    // of that is set back.
    iconRender->getSprite()->setOpacity(255);
    iconRender->setVisible(true);
    iconRender->setScale(1);
    iconRender->setRotation(0);
    iconRender->setPosition(start);
    // The flight of 0.5 seconds shrinks the photo to 0.05 over two turns. Sound, sparkles and
    // voice mark the arrival; two nudges of 0.1, a fade of 0.15 and a wait of 0.35 follow, so the
    // album icon starts to fade out at 1.2 seconds and is gone at 1.5.
    iconRender->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::MoveTo::create(0.5f, target), pl::ScaleTo::create(0.5f, 0.05f),
                          pl::RotateBy::create(0.5f, 720)),
        pl::CallFunc::create([icon] {
            Common::sound.play("Common:037");
            HVUtils::playParticle("particles/magic002.plist", icon, PARTICLE_Z);
            HVUtils::playVoice("Common:044", 0, 0);
        }),
        pl::EaseBackOut::create(pl::RotateBy::create(0.1f, 15)),
        pl::EaseBackOut::create(pl::RotateBy::create(0.1f, -15)),
        pl::TargetedAction::create(iconRender->getSprite(), pl::FadeOut::create(0.15f)),
        pl::Hide::create(), pl::DelayTime::create(0.35f), pl::CallFunc::create([icon] {
            icon->runAction(pl::Sequence::create(pl::FadeOut::create(0.3f), pl::Hide::create()));
        })));
}

// --- The saved-photos flag

void SavePhotoLayer::setSavedPhotos(bool saved) {
    // Belongs to the class and not to one card, so it stays set after the card that saved the
    // photo has closed.
    s_savedPhotos = saved;
}

bool SavePhotoLayer::isSavedPhotos() {
    return s_savedPhotos;
}
