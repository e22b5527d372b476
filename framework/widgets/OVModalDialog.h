#pragma once

#include "framework/nodes/KXLayer.h"

#include <cstdint>
#include <functional>

class OVToolbar;

namespace pl {
class LayerColor;
}

// How the content comes in and goes out: pop grows past its size and settles, ease eases back
// to its size. `OVModalDialog::close` also takes -1, the type the dialog was shown with.
enum OVModalDialogAnimationType : int {
    OVModalDialogAnimationTypePop = 1,
    OVModalDialogAnimationTypeEase = 2
};

// One content node (any node carrying the touch mixin) in front of the scene over a black
// dimming mask. The dialog's own mixin covers the window and takes the touches outside the
// content; touches inside the content that the content does not take end at the dialog too,
// so nothing reaches the scene below through a visible dialog's content. It closes through
// the back key or a tap outside, pressing the content's descendant tagged CLOSE_BUTTON_TAG (or
// SECOND_CLOSE_BUTTON_TAG) when it has a click callback, and tells its owner when the show
// animation has ended and when closing starts. Engine thread only.
class OVModalDialog : public KXLayer {
public:
    using DialogCallback = std::function<void(OVModalDialog*)>;

    enum : int { CONTENT_Z = 100, MASK_Z = 1, BACK_KEY_Z = -1 };
    enum : int { CLOSE_BUTTON_TAG = 3103, SECOND_CLOSE_BUTTON_TAG = 3104 };
    static constexpr std::uint8_t DEFAULT_MASK_OPACITY = 150;
    static constexpr float DEFAULT_MASK_SECONDS = 0.5f;
    static constexpr float HIDE_DELAY_SECONDS = 0.6f;
    static constexpr float REMOVE_DELAY_SECONDS = 0.7f;

    // The dialog, hidden, holding `content` (taken from its parent when it has one) at
    // CONTENT_Z, disabled until shown; with `autoRemove` it leaves its parent after closing.
    // Null for a null content or one that is not part of a node.
    static OVModalDialog* create(KXBase* content, bool autoRemove);
    ~OVModalDialog() override;

    // Nothing while the dialog is visible. Any type other than pop and ease shows the mask only.
    virtual void show(OVModalDialogAnimationType type) { show(int(type)); }
    virtual void show(int type);
    // Nothing before the first show and while a close runs; the close callback runs inside.
    virtual void close(int type);
    // From `show` until the hide HIDE_DELAY_SECONDS after `close`.
    bool isShowing() const { return isVisible(); }
    // Visible, and the last show animation has run to its end.
    bool isShown() const { return isVisible() && shown; }
    pl::Node* getContentNode() const;

    void setMaskOpacity(std::uint8_t opacity) { maskOpacity = opacity; }
    // Seconds, for both fades, from the next fade on.
    void setMaskDuration(float seconds) { maskDuration = seconds; }
    void setOnDialogShown(const DialogCallback& callback) { dialogShownCallback = callback; }
    void setOnDialogClose(const DialogCallback& callback) { dialogCloseCallback = callback; }
    // Off, taps outside the content reach the nodes below the dialog.
    void setClickOutsideClose(bool on);
    void setOnClickOutside(const TouchCallback& callback) { setOnClick(callback); }
    // On after `create`.
    void setKeyEscapeClose(bool on);

    // What the back key and a tap outside do: click the content's close button as if tapped
    // (nothing while it is disabled or hidden), or close with the shown type when there is none.
    virtual void invokeOrClose();
    virtual void doEventClosed();
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();

    bool touchBegan(pl::Touch* touch, pl::Event* event) override;
    void doOnEnter() override;

    pl::LayerColor* getMaskLayer() const { return maskLayer; }
    OVToolbar* getBackKeyToolbar() const { return backKeyToolbar; }

protected:
    OVModalDialog() = default;

    using KXLayer::init;
    virtual bool init(KXBase* content, bool autoRemove);
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);

private:
    void adoptContent(KXBase* newContent);
    void fitMaskToWindow();
    KXBase* closeButton() const;

    KXBase* content = nullptr;
    std::uint8_t maskOpacity = DEFAULT_MASK_OPACITY;
    float maskDuration = DEFAULT_MASK_SECONDS;
    bool autoRemove = false;
    bool shown = false;
    OVToolbar* backKeyToolbar = nullptr;
    pl::LayerColor* maskLayer = nullptr;
    int animationType = 0;
    DialogCallback dialogCloseCallback;
    DialogCallback dialogShownCallback;
};
