/*
 * Lays out a screenshot preview afresh for each picture shown. The snapShow overloads get a
 * texture and pass it to show, which sizes the frame from the texture's aspect, places the close
 * button, picture and button row against the frame's resulting box, and shrinks the layer if the
 * frame is too big. setControlVisibleEnabled is the common switch for the controls and pictures;
 * show turns it on directly or leaves that to the end of the flash. Clicks and the back key end in
 * one callback. Add buttons before calling show, since the row is laid out only there.
 */
#include "framework/widgets/OVSnapshotLayer.h"

#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"

#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace {

const char* const TAG = "KXUtils";
const int CLOSE_TAG = 3104;
const int FRAME_Z = 0;
const int PICTURE_Z = 1;
const int BUTTON_Z = 2;
const int FLASH_Z = 10010;

pl::Size windowSize() {
    return pl::Director::getInstance().getWinSize();
}

pl::Size visibleSize() {
    return pl::Director::getInstance().getVisibleSize();
}

} // namespace

OVSnapshotLayer* OVSnapshotLayer::create(ClickCallback callback) {
    auto* layer = new OVSnapshotLayer();
    if (!layer->init(std::move(callback))) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool OVSnapshotLayer::init(ClickCallback callback) {
    if (!KXLayer::init()) {
        return false;
    }
    firstEnter = true;
    buttonClickCallback = std::move(callback);
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const pl::Size window = windowSize();
    setCustomizeTouchRect(pl::Rect(0, 0, window.width, window.height), false);
    setVisible(false);
    setEnabled(false, true);
    frameSprite = pl::Sprite::create("snapshotBg.png");
    const pl::Size frame = frameSprite ? frameSprite->getContentSize() : pl::Size();
    // A zero width or height would break the two divisions below, so such a picture fails init and
    // create returns null.
    if (frame.width <= 0 || frame.height <= 0) {
        pl::logPrint(pl::LOG_ERROR, TAG, "OVSnapshotLayer: no frame picture snapshotBg.png");
        return false;
    }
    addChild(frameSprite, FRAME_Z);
    scaleToWidth = visibleSize().width / frame.width;
    scaleToHeight = visibleSize().height / frame.height;
    // The close button is a child of this layer, not of the toolbar, so the toolbar cannot find it
    // by tag; the back key therefore arrives here through the callback.
    addChild(OVToolbar::createBackKey([this]() { hide(true); }));
    return true;
}

KXButton* OVSnapshotLayer::addButton(const char* file, int tag, float scale, float x, float y,
                                     const char* separator, const char* suffix, int touchPriority) {
    KXButton* button = KXButton::create(file);
    if (!button) {
        pl::logPrint(pl::LOG_ERROR, TAG, "OVSnapshotLayer: no button picture %s",
                     file ? file : "(null)");
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(separator, suffix, false);
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick(
        [this](pl::Node* node, KXTouchEvent* record) { onButtonClick(node, record); });
    if (separator && suffix) {
        button->noClickMoveEffect();
    }
    button->setEnabled(false, true);
    // The close button stays out of the list because placeButtons spreads everything in it along
    // the row under the picture.
    if (tag == CLOSE_TAG) {
        closeButton = button;
    } else {
        buttons.push_back(button);
    }
    if (x != 0 || y != 0) {
        button->setPosition(x, y);
    }
    addChild(button, BUTTON_Z);
    return button;
}

void OVSnapshotLayer::onButtonClick(pl::Node* node, KXTouchEvent* record) {
    if (node->getTag() == CLOSE_TAG) {
        // Hides without notifying, because the callback below already reports this click;
        // hide(true) would report it twice.
        hide(false);
    }
    if (buttonClickCallback) {
        buttonClickCallback(node, record);
    }
}

void OVSnapshotLayer::hide(bool notify) {
    setVisible(false);
    setControlVisibleEnabled(false);
    if (notify && closeButton && buttonClickCallback) {
        buttonClickCallback(closeButton, nullptr);
    }
}

void OVSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (closeButton) {
        closeButton->setEnabled(on, true);
        closeButton->setVisible(on);
    }
    for (KXButton* button : buttons) {
        button->setEnabled(on, true);
        // A button that was hidden when onEnter saved its visibility stays hidden even when the
        // controls come back.
        button->setVisible(on && button->getSavedVisible());
    }
    frameSprite->setVisible(on);
    if (snapshotSprite) {
        snapshotSprite->setVisible(on);
    }
}

void OVSnapshotLayer::snapShow(pl::Node* node, const pl::Rect& rect, bool flash, bool frameSize) {
    show(KXUtils::captureScreen(node, rect, frameSize), flash);
}

void OVSnapshotLayer::snapShow(pl::Node* node, bool flash, bool frameSize) {
    snapShow(node, pl::Rect(0, 0, 0, 0), flash, frameSize);
}

void OVSnapshotLayer::snapShow(const char* file, bool flash) {
    show(KXUtils::captureScreenFromFile(file), flash);
}

void OVSnapshotLayer::show(pl::Texture2D* texture, bool flash) {
    // Tested before anything is replaced, so a failed capture leaves the current preview as it
    // was. It also guards the divisions by the texture's width and height in placeFrame and
    // placePicture.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        pl::logPrint(pl::LOG_ERROR, TAG, "OVSnapshotLayer: no picture to show");
        return;
    }
    if (snapshotSprite) {
        snapshotSprite->removeFromParent();
    }
    snapshotSprite = pl::Sprite::createWithTexture(texture);
    addChild(snapshotSprite, PICTURE_Z);
    // The order matters: the frame comes first because the rest is measured from its box, and the
    // picture comes before the buttons because their row lies between the two.
    const bool portrait = placeFrame(texture);
    const pl::Rect frame = frameSprite->getBoundingBox();
    placeCloseButton(portrait, frame);
    placePicture(texture, portrait, frame);
    placeButtons(frame, snapshotSprite->getBoundingBox());
    fitToWindow(frame);
    setVisible(true);
    if (flash) {
        playCameraEffect();
    } else {
        setControlVisibleEnabled(true);
    }
}

// One axis takes the preset scale and the other follows the picture's aspect. At a visible width
// of 720, a 720 x 1280 texture in portrait gives a frame 720 wide and 1280 - 15 = 1265 high. At a
// visible height of 720, a 1280 x 720 one in landscape gives 720 high and 1280 - 20 = 1260 wide.
bool OVSnapshotLayer::placeFrame(const pl::Texture2D* texture) {
    const pl::Size window = windowSize();
    const bool portrait = window.height > window.width;
    const float w = float(texture->getPixelsWide());
    const float h = float(texture->getPixelsHigh());
    const pl::Size frame = frameSprite->getContentSize();
    if (portrait) {
        frameSprite->setScaleX(scaleToWidth);
        frameSprite->setScaleY((frame.width * scaleToWidth * h / w - 15) / frame.height);
    } else {
        frameSprite->setScaleX((frame.height * scaleToHeight * w / h - 20) / frame.width);
        frameSprite->setScaleY(scaleToHeight);
    }
    frameSprite->setPosition(window.width / 2, window.height / 2);
    return portrait;
}

void OVSnapshotLayer::placeCloseButton(bool portrait, const pl::Rect& frame) {
    if (!closeButton) {
        return;
    }
    // Portrait pins the button's top right corner 5 units inside the frame's right edge. Landscape
    // centres it on a spot in the frame picture, so the offsets grow with the frame's scales.
    if (portrait) {
        closeButton->setAnchorPoint(pl::Vec2(1, 1));
        closeButton->setPosition(frame.getMaxX() - 5, frame.getMaxY());
    } else {
        closeButton->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
        closeButton->setPosition(frame.getMaxX() - 66 * frameSprite->getScaleX(),
                                 frame.getMaxY() - 42 * frameSprite->getScaleY());
    }
}

void OVSnapshotLayer::placePicture(pl::Texture2D* texture, bool portrait, const pl::Rect& frame) {
    const pl::Size visible = visibleSize();
    const float w = float(texture->getPixelsWide());
    const float h = float(texture->getPixelsHigh());
    const float scale = portrait ? visible.width / w * 0.8f : visible.height / h * 0.775f;
    snapshotSprite->setScale(scale);
    // With the anchor on the middle of the top edge, y is the picture's top. In portrait the gap
    // above matches the side gap less the border: (720 - 16 - 576) / 2 = 64 at scale 1. In
    // landscape 40% of the spare height lies above the picture and 60% below, where the buttons
    // go.
    snapshotSprite->setAnchorPoint(pl::Vec2(0.5f, 1));
    const float pictureWidth = snapshotSprite->getContentSize().width * scale;
    const float pictureHeight = snapshotSprite->getContentSize().height * scale;
    const float y = portrait
                        ? frame.getMaxY() -
                              (frame.size.width - 16 * frameSprite->getScaleX() - pictureWidth) / 2
                        : frame.getMaxY() - (frame.size.height - pictureHeight) * 0.4f;
    snapshotSprite->setPosition(windowSize().width / 2, y);
}

void OVSnapshotLayer::placeButtons(const pl::Rect& frame, const pl::Rect& picture) {
    if (buttons.empty()) {
        return;
    }
    const float rowY = picture.getMinY() -
                       (picture.getMinY() - (frame.getMinY() + 34 * frameSprite->getScaleY())) / 2;
    if (buttons.size() == 1) {
        KXButton* button = buttons.front();
        button->setPosition(picture.getMaxX() - button->getContentScaleSize().width / 2 - 20, rowY);
        return;
    }
    float widths = 0;
    for (KXButton* button : buttons) {
        widths += button->getContentScaleSize().width;
    }
    // Equal gaps go between the buttons and at both ends: a 600-wide picture with two 100-wide
    // buttons has gaps of (600 - 200) / 3 = 133.3 and centres at 183.3 and 416.7 from its left
    // edge.
    const float gap = (picture.size.width - widths) / float(buttons.size() + 1);
    float x = frame.getMinX() + (frame.size.width - picture.size.width) / 2;
    for (KXButton* button : buttons) {
        const float half = button->getContentScaleSize().width / 2;
        x += gap + half;
        button->setPosition(x, rowY);
        x += half;
    }
}

void OVSnapshotLayer::fitToWindow(const pl::Rect& frame) {
    const pl::Size visible = visibleSize();
    if (frame.size.width > visible.width) {
        setScale(visible.width / frame.size.width);
    } else if (frame.size.height > visible.height) {
        setScale(visible.height / frame.size.height);
    }
}

void OVSnapshotLayer::playCameraEffect() {
    if (!flashSprite) {
        flashSprite = pl::Sprite::create("snapshotEffect.png");
        if (!flashSprite) {
            pl::logPrint(pl::LOG_ERROR, TAG,
                         "OVSnapshotLayer: no flash picture snapshotEffect.png");
            // No sequence will run to bring the controls on, so it is done here.
            setControlVisibleEnabled(true);
            return;
        }
        flashSprite->setScale(1000);
        addChild(flashSprite, FLASH_Z);
    }
    const pl::Size window = windowSize();
    // fitToWindow may have scaled the layer, so the window's centre is converted to local
    // coordinates each time.
    flashSprite->setPosition(convertToNodeSpace(pl::Vec2(window.width / 2, window.height / 2)));
    setControlVisibleEnabled(false);
    // Stops a flash still running, whose final step would otherwise bring the controls back in the
    // middle of this one.
    flashSprite->stopAllActions();
    flashSprite->setVisible(true);
    flashSprite->setOpacity(255);
    flashSprite->runAction(pl::Sequence::create(
        pl::FadeOut::create(0.25f), pl::Hide::create(), pl::DelayTime::create(0.3f),
        pl::CallFunc::create([this]() { setControlVisibleEnabled(true); })));
}

void OVSnapshotLayer::onEnter() {
    KXLayer::onEnter();
    // Saved only on the first entry; on a later one the buttons may be hidden by
    // setControlVisibleEnabled, and saving that would keep them hidden.
    if (firstEnter) {
        firstEnter = false;
        for (KXButton* button : buttons) {
            button->saveCurrentVisible();
        }
    }
}
