/*
 * Drives KXButton with simulated touches and frames of 1/100 s and reads back its scale, running
 * actions, click count, sound and title. The fixture's button() builds a button whose handler
 * counts clicks; a test then steps once, touches, and lets time pass with seconds(). Which
 * animation is active is told by the action tags for idle, press, release, click and jump. Scales
 * are checked at moments when a stage of an animation has ended.
 */
#include "framework/widgets/KXButton.h"
#include "framework/utils/KXUtils.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"

#include <cstdlib>

namespace {

// Buttons of "button.png" (40 x 20) at (10, 10), lower-left anchored; frames of 1/100 s.
class KXButtonTest : public KXNodesFixture {
protected:
    void SetUp() override {
        KXNodesFixture::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR);
        KXUtils::resetServicesForTests();
        // Stops sounds left by an earlier test; the bounce test expects to find exactly one known
        // id after its first tap.
        pl::AudioPlayer::getInstance().stopAllExcept(-1);
    }
    KXButton* button(int clickType, int idleType, float scale = 1) {
        KXButton* b = KXButton::create("button.png");
        b->setClickAniType(clickType)->setNormalAniType(idleType);
        b->setScale(scale);
        b->setOnClick([this](pl::Node*, KXTouchEvent*) { ++clicks; });
        place(b, pl::Vec2(10, 10));
        return b;
    }
    // The half rounds to the nearest frame, since a product such as 0.35 * 100 may fall just below
    // the whole number and would lose a frame when cut.
    void seconds(float s) { step(int(s * 100 + 0.5f), 0.01f); }
    // The default point is the centre of an unscaled button: 10 + 40 / 2 and 10 + 20 / 2.
    void tap(const pl::Vec2& at = pl::Vec2(30, 20)) {
        touchDown(1, at);
        touchUp(1, at);
    }

    int clicks = 0;
};

// Within a frame's share of a step.
void expectScale(KXButton* b, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(b->getScaleX(), x, tolerance);
    EXPECT_NEAR(b->getScaleY(), y, tolerance);
}

// Defaults are copied when a button is created. Later changes reach neither the button made before
// them nor the one made after.
TEST_F(KXButtonTest, NewButtonsTakeTheClassDefaults) {
    KXButton* plain = KXButton::create("button.png");
    EXPECT_EQ(plain->getClickAniType(), KXButton::CLICK_NONE);
    EXPECT_EQ(plain->getNormalAniType(), KXButton::NORMAL_NONE);
    EXPECT_EQ(plain->getClickSoundName(), "");

    KXButton::setDefaultClickAniType(KXButton::CLICK_SCALE);
    KXButton::setDefaultNormalAniType(KXButton::NORMAL_WOBBLE);
    KXButton::setDefaultClickSoundName("tone_250ms");
    KXButton* later = KXButton::create();
    // The defaults are shared by the whole class, so they are put back here, before the checks;
    // this also shows that "later" holds its own copies.
    KXButton::setDefaultClickAniType(KXButton::CLICK_NONE);
    KXButton::setDefaultNormalAniType(KXButton::NORMAL_NONE);
    KXButton::setDefaultClickSoundName(nullptr);
    EXPECT_EQ(later->getClickAniType(), KXButton::CLICK_SCALE);
    EXPECT_EQ(later->getNormalAniType(), KXButton::NORMAL_WOBBLE);
    EXPECT_EQ(later->getClickSoundName(), "tone_250ms");
    EXPECT_EQ(plain->getClickAniType(), KXButton::CLICK_NONE);
}

TEST_F(KXButtonTest, MissingImageGivesNoButton) {
    expectLog("no texture: file \"missing.png\" not found");
    EXPECT_EQ(KXButton::create("missing.png"), nullptr);
}

// While the click action runs, a tap neither calls the handler nor plays the sound. The bounce
// works relative to the button's own scale: 2 * 1.2 = 2.4 after 0.1 s.
TEST_F(KXButtonTest, SecondTapDuringTheClickBounceIsDropped) {
    KXUtils::addEffect("click", "audio/tone_250ms.wav");
    KXButton* b = button(KXButton::CLICK_SCALE, KXButton::NORMAL_NONE, 2);
    b->setClickSoundName("click");
    step();
    tap();
    EXPECT_EQ(clicks, 1);
    std::vector<int> played = pl::AudioPlayer::getInstance().getKnownIds();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_NE(b->getActionByTag(KXButton::TAG_CLICK), nullptr);
    seconds(0.1f);
    expectScale(b, 2.4f, 2.4f);

    seconds(0.2f);
    tap();
    EXPECT_EQ(clicks, 1);
    // Audio ids count up: the next sound gets the id after the click's, so none came between.
    EXPECT_EQ(KXUtils::playEffect("click"), played[0] + 1);

    // Now 0.1 + 0.2 + 0.35 = 0.65 s after the tap: the bounce is over, its action is gone and taps
    // count again.
    seconds(0.35f);
    expectScale(b, 2, 2);
    EXPECT_EQ(b->getActionByTag(KXButton::TAG_CLICK), nullptr);
    tap();
    EXPECT_EQ(clicks, 2);
}

// Pressing stops the idle animation and squashes relative to the own scale of 2: 1.1 times as wide
// (2.2) and 0.8 times as high (1.6). The button is moveable here, yet its position must be the
// same at the end.
TEST_F(KXButtonTest, PressedButtonSquashesBouncesWhenLeftAndNeverMoves) {
    KXButton* b = button(KXButton::CLICK_PRESS, KXButton::NORMAL_BREATHE, 2);
    step();
    ASSERT_TRUE(b->isMoveAble());
    ASSERT_NE(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);

    touchDown(1, pl::Vec2(30, 20));
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    seconds(0.1f);
    expectScale(b, 2.2f, 1.6f);

    // The squashed button reaches up to y 10 + 20 * 1.6 = 42, so the finger at 46 has left it.
    touchMove(1, pl::Vec2(62, 46));
    EXPECT_FALSE(b->isPressed());
    EXPECT_NE(b->getActionByTag(KXButton::TAG_RELEASE), nullptr);
    seconds(0.6f);
    expectScale(b, 2, 2);

    // Coming back with the finger still down presses the button again, from its full scale.
    touchMove(1, pl::Vec2(31, 21));
    EXPECT_TRUE(b->isPressed());
    seconds(0.1f);
    expectScale(b, 2.2f, 1.6f);

    touchUp(1, pl::Vec2(31, 21));
    EXPECT_NE(b->getActionByTag(KXButton::TAG_RELEASE), nullptr);
    // The idle animation returns once the release bounce has run out, not at the moment the finger
    // lifts.
    seconds(0.54f);
    expectScale(b, 2, 2);
    EXPECT_NE(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    EXPECT_EQ(b->getPosition(), pl::Vec2(10, 10));
}

// The finger lifts when the button is no longer pressed, so no click follows; the idle animation
// stopped by the press must still be started again on this path.
TEST_F(KXButtonTest, ReleaseAfterDraggingOffRestartsTheIdleAnimation) {
    KXButton* b = button(KXButton::CLICK_PRESS, KXButton::NORMAL_BREATHE);
    step();
    touchDown(1, pl::Vec2(30, 20));
    touchMove(1, pl::Vec2(62, 46));
    touchUp(1, pl::Vec2(62, 46));
    EXPECT_NE(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    EXPECT_EQ(clicks, 0);
}

// A handler that answers false turns the touch away before the press begins, so the idle animation
// is not interrupted either.
TEST_F(KXButtonTest, RefusedTouchLeavesTheButtonUnsquashed) {
    KXButton* b = button(KXButton::CLICK_PRESS, KXButton::NORMAL_BREATHE);
    b->setOnTouchAble([](pl::Node*, KXTouchEvent*) { return false; });
    step();
    touchDown(1, pl::Vec2(30, 20));
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(b->getActionByTag(KXButton::TAG_PRESS), nullptr);
    EXPECT_NE(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
}

// The idle cycle is a wait of five seconds and a short bounce: still at 4.9 s, enlarged at 5.1 s,
// at rest by 5.7 s. After a click the wait begins anew once the click bounce is over, so 4.8 s
// later nothing has moved yet.
TEST_F(KXButtonTest, IdleBounceWaitsFiveSecondsAndStartsOverAfterAClick) {
    KXButton* b = button(KXButton::CLICK_SCALE, KXButton::NORMAL_BOUNCE);
    step();
    seconds(4.9f);
    expectScale(b, 1, 1);
    seconds(0.2f);
    EXPECT_GT(b->getScaleX(), 1.05f);
    seconds(0.6f);
    expectScale(b, 1, 1);

    tap();
    EXPECT_EQ(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    seconds(0.65f);
    ASSERT_NE(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    seconds(4.8f);
    expectScale(b, 1, 1);
    seconds(0.3f);
    EXPECT_GT(b->getScaleX(), 1.05f);
}

TEST_F(KXButtonTest, IdleTypesRunTaggedAndTypeZeroStopsThem) {
    struct Case {
        int type;
        float halfwayX;
        float halfwayY;
    };
    // One second into the cycle: the end of its first step.
    const Case cases[] = {{KXButton::NORMAL_BREATHE, 0.8f, 0.8f},
                          {KXButton::NORMAL_WOBBLE, 0.95f, 1}};
    for (const Case& c : cases) {
        // Clears the previous case's button, so that one button is on the scene at a time.
        scene()->removeAllChildren();
        KXButton* b = button(KXButton::CLICK_NONE, c.type);
        step();
        seconds(1);
        expectScale(b, c.halfwayX, c.halfwayY, 5e-3f);
        b->setNormalAniType(KXButton::NORMAL_NONE);
        EXPECT_EQ(b->getActionByTag(KXButton::TAG_NORMAL), nullptr) << c.type;
    }
}

// The jump lifts the button by 5 after 0.3 s and sets it back at its old height by 1.2 s; starting
// it removes the idle action.
TEST_F(KXButtonTest, JumpReplacesTheIdleAnimation) {
    KXButton* b = button(KXButton::CLICK_NONE, KXButton::NORMAL_BREATHE);
    step();
    b->playJumpAni();
    EXPECT_EQ(b->getActionByTag(KXButton::TAG_NORMAL), nullptr);
    ASSERT_NE(b->getActionByTag(KXButton::TAG_JUMP), nullptr);
    seconds(0.3f);
    EXPECT_NEAR(b->getPositionY(), 15, 1e-3);
    seconds(0.9f);
    EXPECT_NEAR(b->getPositionY(), 10, 1e-3);
}

// The label is made with the first text and kept afterwards: an empty or null title hides it and
// does not remove it. It sits in the protected node at the button's centre, half of 40 x 20.
TEST_F(KXButtonTest, TitleShowsOnlyWithAText) {
    KXButton* b = KXButton::create("button.png");
    EXPECT_EQ(b->getTitleControl(), nullptr);
    b->setTitle("Go");
    pl::Label* label = b->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getParent(), b->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    EXPECT_EQ(label->getPosition(), pl::Vec2(20, 10));
    b->setTitle("");
    EXPECT_FALSE(label->isVisible());
    b->setTitle(nullptr);
    EXPECT_EQ(label->getString(), "");
    EXPECT_FALSE(label->isVisible());
}

TEST_F(KXButtonTest, TitleFromAMissingFontLeavesNoLabelUntilAPlainOne) {
    expectLog("no font \"missing.ttf\" at size 20");
    KXButton* b = KXButton::create("button.png");
    b->setTitle("Go", "missing.ttf", 20, pl::Color3B(255, 0, 0));
    EXPECT_EQ(b->getTitleControl(), nullptr);
    // Setting a colour is enough to create the label, this time without the missing font, and it
    // takes the new colour.
    b->setTitleColor(pl::Color3B(0, 255, 0));
    ASSERT_NE(b->getTitleControl(), nullptr);
    EXPECT_EQ(b->getTitleControl()->getColor(), pl::Color3B(0, 255, 0));
}

} // namespace
