/*
 * Runs a button's animations, press feedback, click handling and title on top of the image view. A
 * new button copies the static defaults, and entering the scene saves the scale that the scaling
 * animations multiply. Touch events then drive squash() and releaseBounce(), or
 * playClickAniScale() on a click. Animations are told apart by their action tags: whoever starts
 * one first stops the tags that would fight over the same property, and click and release bounces
 * hand back to the idle animation at their end.
 */
#include "framework/widgets/KXButton.h"

#include "framework/utils/KXUtils.h"

#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/render/Label.h"

KXButton::ClickAniType KXButton::s_defaultClickAniType = KXButton::CLICK_NONE;
KXButton::NormalAniType KXButton::s_defaultNormalAniType = KXButton::NORMAL_NONE;
std::string KXButton::s_defaultClickSoundName;

namespace {
// The constant exists for its initializer, which registers the lambda at program start. Buttons
// made after a reset then begin with the plain defaults again.
const bool defaultsReset = pl::ProcessReset::add(pl::ProcessReset::SERVICES, "button defaults", [] {
    KXButton::setDefaultClickAniType(KXButton::CLICK_NONE);
    KXButton::setDefaultNormalAniType(KXButton::NORMAL_NONE);
    KXButton::setDefaultClickSoundName("");
});
} // namespace

KXButton::KXButton()
    : clickAniType(s_defaultClickAniType), normalAniType(s_defaultNormalAniType),
      clickSoundName(s_defaultClickSoundName) {
    keepContentSize(true);
}

KXButton* KXButton::create() {
    return pooled<KXButton>(new KXButton(), [](KXButton* b) { return b->init(); });
}

KXButton* KXButton::create(const char* imageFile) {
    return pooled<KXButton>(new KXButton(),
                            [imageFile](KXButton* b) { return b->initWithFile(imageFile, true); });
}

// --- Settings

KXButton* KXButton::setClickAniType(ClickAniType type) {
    clickAniType = type;
    // A button that is not running yet becomes movable in onEnterTransitionDidFinish(), which
    // makes the same check.
    if (type == CLICK_PRESS && isRunning()) {
        setMoveAble(true);
    }
    return this;
}

KXButton* KXButton::setNormalAniType(NormalAniType type) {
    normalAniType = type;
    // Before the button runs there may be no saved scale to multiply; onEnterTransitionDidFinish()
    // starts the idle animation after saving it.
    if (isRunning()) {
        playNormalAni();
    }
    return this;
}

// --- Animations

pl::FiniteTimeAction* KXButton::scaleStep(float seconds, float fx, float fy) const {
    // The target is absolute, so steps do not add up: with a saved scale of 0.5, a factor of 1.2
    // ends at 0.6 and a factor of 1 at 0.5, whatever the scale was when the step began.
    return pl::ScaleTo::create(seconds, fx * savedScaleX, fy * savedScaleY);
}

void KXButton::runTagged(pl::Action* action, int tag) {
    action->setTag(tag);
    runAction(action);
}

void KXButton::playNormalAni() {
    // Stopping first keeps repeated calls from stacking loops, and makes NORMAL_NONE, which ends
    // in the default branch, switch a running loop off.
    stopActionByTag(TAG_NORMAL);
    pl::FiniteTimeAction* cycle = nullptr;
    switch (normalAniType) {
    case NORMAL_BOUNCE:
        // Three weakening bounces of 0.2 s each follow the rest, so one round takes 5.6 s.
        cycle = pl::Sequence::create(pl::DelayTime::create(5), scaleStep(0.1f, 1.2f),
                                     scaleStep(0.1f, 1), scaleStep(0.1f, 1.15f), scaleStep(0.1f, 1),
                                     scaleStep(0.1f, 1.1f), scaleStep(0.1f, 1));
        break;
    case NORMAL_BREATHE:
        cycle = pl::Sequence::create(scaleStep(1, 0.8f), scaleStep(1, 1));
        break;
    case NORMAL_WOBBLE:
        // The axes take turns: x shrinks to 0.95 while y is full, then they swap, a second for
        // each way.
        cycle = pl::Sequence::create(scaleStep(1, 0.95f, 1), scaleStep(1, 1, 0.95f));
        break;
    default:
        return;
    }
    runTagged(pl::RepeatForever::create(cycle), TAG_NORMAL);
}

bool KXButton::playClickAniScale() {
    if (getActionByTag(TAG_CLICK)) {
        return false;
    }
    stopActionByTag(TAG_NORMAL);
    stopActionByTag(TAG_JUMP);
    // The six steps take 0.6 s. The idle animation restarts only as the last step, because both
    // set the scale.
    runTagged(pl::Sequence::create(scaleStep(0.1f, 1.2f), scaleStep(0.1f, 1),
                                   scaleStep(0.1f, 1.15f), scaleStep(0.1f, 1),
                                   scaleStep(0.1f, 1.1f), scaleStep(0.1f, 1),
                                   pl::CallFunc::create([this] { playNormalAni(); })),
              TAG_CLICK);
    return true;
}

void KXButton::playJumpAni() {
    stopActionByTag(TAG_NORMAL);
    auto hop = [] {
        // The four moves are relative and sum to zero, so endless repeats do not drift. A hop
        // takes 1.2 s; three hops and the pause make a round of 6.6 s.
        return pl::Sequence::create(
            pl::MoveBy::create(0.3f, pl::Vec2(0, 5)), pl::MoveBy::create(0.3f, pl::Vec2(0, -5)),
            pl::MoveBy::create(0.3f, pl::Vec2(0, -5)), pl::MoveBy::create(0.3f, pl::Vec2(0, 5)));
    };
    runTagged(pl::RepeatForever::create(
                  pl::Sequence::create(hop(), hop(), hop(), pl::DelayTime::create(3))),
              TAG_JUMP);
}

// --- Press feedback

void KXButton::squash() {
    pressed = true;
    // A bounce from an earlier release may still be running and would pull the scale away from the
    // squash. With both stopped, the button stays at 1.1 by 0.8 until releaseBounce() runs.
    stopActionByTag(TAG_RELEASE);
    stopActionByTag(TAG_PRESS);
    runTagged(scaleStep(0.1f, 1.1f, 0.8f), TAG_PRESS);
}

void KXButton::releaseBounce(bool afterTouch) {
    stopActionByTag(TAG_PRESS);
    stopActionByTag(TAG_RELEASE);
    // Only the bounce after a finished touch restarts the idle animation. When the finger has
    // merely slid off, the touch goes on and doEventTouchEnded() restarts it.
    if (afterTouch) {
        runTagged(pl::Sequence::create(scaleStep(0.07f, 1.2f), scaleStep(0.1f, 1),
                                       scaleStep(0.08f, 1.1f), scaleStep(0.1f, 1),
                                       scaleStep(0.09f, 1.05f), scaleStep(0.1f, 1),
                                       pl::CallFunc::create([this] { playNormalAni(); })),
                  TAG_RELEASE);
        return;
    }
    runTagged(pl::Sequence::create(scaleStep(0.1f, 1.2f), scaleStep(0.1f, 1),
                                   scaleStep(0.1f, 1.12f), scaleStep(0.1f, 1),
                                   scaleStep(0.1f, 1.05f), scaleStep(0.1f, 1)),
              TAG_RELEASE);
}

bool KXButton::doEventTouchAble(KXTouchEvent* event) {
    // The squash waits for the touch to be taken: a refused touch sends no end to undo it.
    bool taken = KXSpriteImageView::doEventTouchAble(event);
    if (taken && clickAniType == CLICK_PRESS) {
        stopActionByTag(TAG_NORMAL);
        squash();
    }
    return taken;
}

bool KXButton::doEventWillMoveTo(KXTouchEvent* event) {
    if (clickAniType != CLICK_PRESS) {
        return KXSpriteImageView::doEventWillMoveTo(event);
    }
    // Only a crossing of the edge acts, so moves that stay on one side do not restart an
    // animation. A finger that slides back in squashes the button again.
    bool inside = containsTouchLocation(event->touch);
    if (inside && !pressed) {
        squash();
    } else if (!inside && pressed) {
        pressed = false;
        releaseBounce(false);
    }
    // The button is movable so that drags arrive here. The base still handles the event, but its
    // answer is replaced by false.
    KXSpriteImageView::doEventWillMoveTo(event);
    return false;
}

void KXButton::doEventTouchEnded(KXTouchEvent* event) {
    if (clickAniType == CLICK_PRESS) {
        if (pressed) {
            releaseBounce(true);
        } else {
            // Dragged off: the bounce back ran already; the idle animation starts again.
            playNormalAni();
        }
    }
    KXSpriteImageView::doEventTouchEnded(event);
}

void KXButton::doEventClick(KXTouchEvent* event) {
    // A click during a running bounce is dropped whole: no sound and no call of the base handler.
    // The animation is tried only for CLICK_SCALE, so the other types let each click through.
    if (clickAniType == CLICK_SCALE && !playClickAniScale()) {
        return;
    }
    if (!clickSoundName.empty()) {
        KXUtils::playEffect(clickSoundName.c_str(), false, 1.0f);
    }
    KXSpriteImageView::doEventClick(event);
}

void KXButton::onEnterTransitionDidFinish() {
    KXSpriteImageView::onEnterTransitionDidFinish();
    // Must come before playNormalAni(), whose steps multiply the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (clickAniType == CLICK_PRESS) {
        setMoveAble(true);
    }
}

// --- Title

void KXButton::addTitle(pl::Label* label) {
    titleLabel = label;
    label->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    // The centre is worked out once, from the content size at the time of this call.
    label->setPosition(contentSize.width / 2, contentSize.height / 2);
    getProtectedNode()->addChild(label, 1);
}

pl::Label* KXButton::titleControl() {
    // Made hidden and empty on first need, so font and colour can be set before a text. Once it
    // exists, the setters that create a label from a font return without doing anything.
    if (!titleLabel) {
        pl::Label* label = pl::Label::create();
        label->setVisible(false);
        addTitle(label);
    }
    return titleLabel;
}

void KXButton::setTitle(const char* text) {
    // A std::string must not be built from a null pointer, hence the replacement.
    std::string value = text ? text : "";
    titleControl()->setString(value);
    titleLabel->setVisible(!value.empty());
}

void KXButton::setTitle(const char* text, const char* fontFile, float size,
                        const pl::Color3B& color) {
    if (titleLabel || !fontFile) {
        return;
    }
    pl::Label* label = pl::Label::createWithTTF(text ? text : "", fontFile, size);
    // When the font cannot be loaded, titleLabel stays null and a later call can try again.
    if (label) {
        label->setTextColor(pl::Color4B(color.r, color.g, color.b, 255));
        addTitle(label);
    }
}

void KXButton::setTitleSystemFont(const char* text, const char* fontName, float size,
                                  const pl::Color3B& color) {
    if (titleLabel) {
        return;
    }
    pl::Label* label =
        pl::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", size);
    if (label) {
        label->setTextColor(pl::Color4B(color.r, color.g, color.b, 255));
        addTitle(label);
    }
}

void KXButton::setTitleFont(const char* fontFile) {
    // The current configuration is read, changed in one field and written back, so the other font
    // settings survive.
    pl::TTFConfig config = titleControl()->getTTFConfig();
    config.fontFilePath = fontFile ? fontFile : "";
    titleLabel->setTTFConfig(config);
}

void KXButton::setTitleColor(const pl::Color3B& color) {
    titleControl()->setColor(color);
}

void KXButton::setTitleFontSize(float size) {
    pl::TTFConfig config = titleControl()->getTTFConfig();
    // No font file means the label draws with a system font, which takes the size as given. A font
    // file gets whole sizes only: 24.7 becomes 24.
    if (config.fontFilePath.empty()) {
        titleLabel->setSystemFontSize(size);
        return;
    }
    config.fontSize = float(int(size));
    titleLabel->setTTFConfig(config);
}
