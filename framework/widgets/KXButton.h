#pragma once

#include "framework/nodes/KXSpriteImageView.h"

#include "platform/base/Color.h"

#include <string>

namespace pl {
class FiniteTimeAction;
class Label;
} // namespace pl

// The framework's button: an image view that bounces when clicked (click type 1) or squashes
// under the finger and bounces back on release (type 2), can run an idle animation (1 bounce
// every 5 s, 2 breathe, 3 wobble), plays an optional click sound (a key of the effect
// registry) and carries an optional title label. Scales are relative to the scale saved when
// the button entered the scene, x and y each their own. Engine thread.
class KXButton : public KXSpriteImageView {
public:
    using ClickAniType = int;
    using NormalAniType = int;
    enum : int { CLICK_NONE = 0, CLICK_SCALE = 1, CLICK_PRESS = 2 };
    enum : int { NORMAL_NONE = 0, NORMAL_BOUNCE = 1, NORMAL_BREATHE = 2, NORMAL_WOBBLE = 3 };
    // Action tags of the animations on the button node.
    enum : int {
        TAG_CLICK = 6387,
        TAG_NORMAL = 6388,
        TAG_JUMP = 6389,
        TAG_PRESS = 6390,
        TAG_RELEASE = 6391
    };

    // For buttons made afterwards.
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const char* name) {
        s_defaultClickSoundName = name ? name : "";
    }

    // Without an image; a layout sets its textures later.
    static KXButton* create();
    // Null when the image cannot be loaded.
    static KXButton* create(const char* imageFile);

    // Type 2 on a running button makes it movable, so drags reach the press feedback.
    KXButton* setClickAniType(ClickAniType type);
    // Restarts the idle animation of a running button.
    KXButton* setNormalAniType(NormalAniType type);
    virtual ClickAniType getClickAniType() const { return clickAniType; }
    virtual NormalAniType getNormalAniType() const { return normalAniType; }
    virtual const std::string& getClickSoundName() const { return clickSoundName; }
    virtual void setClickSoundName(const char* name) { clickSoundName = name ? name : ""; }
    bool isPressed() const { return pressed; }

    void playNormalAni();
    // False while a click bounce runs already.
    bool playClickAniScale();
    void playJumpAni();

    // --- Title, a label in the protected node at the button's centre
    // A null text counts as empty; the label shows only with a text.
    void setTitle(const char* text);
    // These two make the label from a font only while there is none.
    void setTitle(const char* text, const char* fontFile, float size, const pl::Color3B& color);
    void setTitleSystemFont(const char* text, const char* fontName, float size,
                            const pl::Color3B& color);
    void setTitleFont(const char* fontFile);
    void setTitleColor(const pl::Color3B& color);
    void setTitleFontSize(float size);
    pl::Label* getTitleControl() const { return titleLabel; }

    void doEventClick(KXTouchEvent* event) override;
    bool doEventTouchAble(KXTouchEvent* event) override;
    bool doEventWillMoveTo(KXTouchEvent* event) override;
    void doEventTouchEnded(KXTouchEvent* event) override;
    void onEnterTransitionDidFinish() override;

protected:
    KXButton();

private:
    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

    // Scale-to `fx` x `fy` times the saved scale in `seconds`.
    pl::FiniteTimeAction* scaleStep(float seconds, float fx, float fy) const;
    pl::FiniteTimeAction* scaleStep(float seconds, float f) const {
        return scaleStep(seconds, f, f);
    }
    void runTagged(pl::Action* action, int tag);
    void squash();
    void releaseBounce(bool afterTouch);
    pl::Label* titleControl();
    void addTitle(pl::Label* label);

    pl::Label* titleLabel = nullptr;
    ClickAniType clickAniType;
    NormalAniType normalAniType;
    std::string clickSoundName;
    bool pressed = false;
};
