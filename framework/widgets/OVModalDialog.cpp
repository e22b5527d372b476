#include "framework/widgets/OVModalDialog.h"

#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVToolbar.h"

#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/Layer.h"

namespace {

pl::Rect windowRect() {
    pl::Size window = pl::Director::getInstance().getWinSize();
    return pl::Rect(0, 0, window.width, window.height);
}

} // namespace

OVModalDialog* OVModalDialog::create(KXBase* content, bool autoRemove) {
    auto* dialog = new OVModalDialog();
    if (!dialog->init(content, autoRemove)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

OVModalDialog::~OVModalDialog() {
    // The content's show animation calls back into the dialog; a content someone else keeps
    // alive must not run it later.
    if (pl::Node* node = getContentNode()) {
        node->stopAllActions();
    }
}

bool OVModalDialog::init(KXBase* newContent, bool remove) {
    if (!newContent || !newContent->nodeInstance()) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "modal dialog: no content node");
        return false;
    }
    if (!KXLayer::init()) {
        return false;
    }
    maskOpacity = DEFAULT_MASK_OPACITY;
    maskDuration = DEFAULT_MASK_SECONDS;
    autoRemove = remove;
    backKeyToolbar = nullptr;
    dialogCloseCallback = nullptr;
    dialogShownCallback = nullptr;
    shown = false;
    setVisible(false);

    // The background: takes every touch in the window that reaches it, with no click
    // behaviour until the owner asks for one.
    clickAble = true;
    noClickMoveEffect();
    touchSwallowsTouches = true;
    setCustomizeTouchRect(windowRect(), false);

    maskLayer = pl::LayerColor::create(pl::Color4B(0, 0, 0, 0));
    maskLayer->setOpacity(0);
    addChild(maskLayer, MASK_Z);

    adoptContent(newContent);
    setKeyEscapeClose(true);
    return true;
}

void OVModalDialog::adoptContent(KXBase* newContent) {
    content = newContent;
    pl::Node* node = content->nodeInstance();
    node->retain();
    if (node->getParent()) {
        node->removeFromParentAndCleanup(false);
    }
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);
    addChild(node, CONTENT_Z);
    node->release();
}

pl::Node* OVModalDialog::getContentNode() const {
    return content ? content->nodeInstance() : nullptr;
}

// --- Switches

void OVModalDialog::setClickOutsideClose(bool on) {
    if (on) {
        setOnClick([this](pl::Node*, KXTouchEvent*) { invokeOrClose(); });
    } else {
        setOnClick(TouchCallback());
    }
}

void OVModalDialog::setKeyEscapeClose(bool on) {
    if (on && !backKeyToolbar) {
        backKeyToolbar = OVToolbar::createBackKey([this]() { invokeOrClose(); });
        if (backKeyToolbar) {
            addChild(backKeyToolbar, BACK_KEY_Z);
        }
    } else if (!on && backKeyToolbar) {
        removeChild(backKeyToolbar, true);
        backKeyToolbar = nullptr;
    }
}

// --- Showing

void OVModalDialog::show(int type) {
    if (isVisible()) {
        return;
    }
    animationType = type;
    shown = false;
    getContentNode()->setVisible(false);
    content->restoreSavedEnabled(true);
    setVisible(true);
    fitMaskToWindow();
    doShowMaskLayer();
    doShowAnimation(type);
}

// The window mapped into the dialog's space, the mask's parent space, so the mask covers the
// window wherever the dialog is placed and however often it is shown.
void OVModalDialog::fitMaskToWindow() {
    pl::Rect area = getWorldToNodeTransform().transformRect(windowRect());
    maskLayer->setContentSize(area.size);
    maskLayer->setPosition(area.origin);
}

void OVModalDialog::doShowMaskLayer() {
    maskLayer->stopAllActions();
    maskLayer->runAction(pl::FadeTo::create(maskDuration, maskOpacity));
}

void OVModalDialog::doHideMaskLayer() {
    maskLayer->stopAllActions();
    maskLayer->runAction(pl::FadeTo::create(maskDuration, 0));
}

void OVModalDialog::doShowAnimation(int type) {
    pl::Node* node = getContentNode();
    float scale = content->getSavedScale();
    node->stopAllActions();
    node->setScale(scale * 0.5f);
    pl::FiniteTimeAction* grow = nullptr;
    if (type == OVModalDialogAnimationTypeEase) {
        grow = pl::EaseBackOut::create(pl::ScaleTo::create(0.5f, scale));
    } else if (type == OVModalDialogAnimationTypePop) {
        grow = pl::Sequence::create(pl::ScaleTo::create(0.2f, scale * 1.2f),
                                    pl::ScaleTo::create(0.1f, scale * 0.8f),
                                    pl::ScaleTo::create(0.1f, scale));
    } else {
        return;
    }
    content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
    node->runAction(pl::Sequence::create(pl::Show::create(), grow,
                                         pl::CallFunc::create([this]() { onDialogShown(); })));
}

void OVModalDialog::onDialogShown() {
    shown = true;
    if (dialogShownCallback) {
        dialogShownCallback(this);
    }
}

// --- Closing

void OVModalDialog::close(int type) {
    if (!content || !content->isEnabled()) {
        return;
    }
    // The close callback may take the dialog out of its parent.
    retain();
    content->setEnabled(false, true);
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? animationType : type);
    release();
}

void OVModalDialog::doEventClosed() {
    if (dialogCloseCallback) {
        dialogCloseCallback(this);
    }
}

void OVModalDialog::doCloseHide() {
    runAction(pl::Sequence::create(pl::DelayTime::create(HIDE_DELAY_SECONDS), pl::Hide::create()));
    if (autoRemove) {
        runAction(pl::Sequence::create(pl::DelayTime::create(REMOVE_DELAY_SECONDS),
                                       pl::RemoveSelf::create(true)));
    }
}

void OVModalDialog::doCloseAnimation(int type) {
    pl::Node* node = getContentNode();
    float scale = content->getSavedScale();
    node->stopAllActions();
    if (type == OVModalDialogAnimationTypeEase) {
        content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(pl::Sequence::create(
            pl::Spawn::create(pl::FadeOut::create(0.5f),
                              pl::EaseBackIn::create(pl::ScaleTo::create(0.5f, 0.5f))),
            pl::Hide::create()));
    } else if (type == OVModalDialogAnimationTypePop) {
        content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(pl::Sequence::create(pl::ScaleTo::create(0.2f, scale * 1.3f),
                                             pl::ScaleTo::create(0.2f, scale * 0.1f),
                                             pl::Hide::create()));
    }
}

// --- Back key and taps

KXBase* OVModalDialog::closeButton() const {
    for (int tag : {CLOSE_BUTTON_TAG, SECOND_CLOSE_BUTTON_TAG}) {
        if (KXBase* found = convertToKXBase(KXUtils::findChildByTag(getContentNode(), tag))) {
            return found;
        }
    }
    return nullptr;
}

void OVModalDialog::invokeOrClose() {
    KXBase* button = closeButton();
    if (!button || !button->getOnClick()) {
        close(-1);
        return;
    }
    pl::Node* node = button->nodeInstance();
    if (button->isEnabled() && KXUtils::isVisibleInParent(node)) {
        TouchCallback click = button->getOnClick();
        click(node, nullptr);
    }
}

bool OVModalDialog::touchBegan(pl::Touch* touch, pl::Event* event) {
    if (!touch || !enabled || !KXUtils::isVisibleInParent(this)) {
        return false;
    }
    if (!content->containsTouchLocation(touch)) {
        return KXBase::touchBegan(touch, event);
    }
    // Inside the content: the content has had its chance to take the touch (it is above the
    // dialog in the dispatch order). Whatever it refused (while disabled during the close
    // animation, while hidden) ends here without a click, so it cannot reach the scene below.
    return true;
}

void OVModalDialog::doOnEnter() {
    KXLayer::doOnEnter();
    // The listener is needed even while the background is not clickable, for the touches
    // inside the content.
    if (autoRegisterTouchEventListener) {
        addTouchEventListener(true, false);
    }
}
