/*
 * Drives a particle picker through its icons with simulated touches and checks what the taps leave
 * behind. The fixture puts the picker into the scene; the tests let animations play with run and
 * step, and pass the throttle between taps with advanceClock. Tests that tap call showIcons first,
 * since the icons start above the screen. Taps are judged by the icon's selection and picture, the
 * effect layer's visibility, the particle system's activity and the count of different icons used.
 */
#include "core/views/ParticleLayer.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "tests/core/CorePackFixture.h"

#include <string>

namespace {

class ParticleLayerTest : public CorePackFixture {
protected:
    void SetUp() override {
        CorePackFixture::SetUp();
        picker = ParticleLayer::create(GameNumber(5));
        ASSERT_NE(picker, nullptr);
        scene()->addChild(picker);
    }

    pl::Node* effectLayer(int index) const {
        return picker->getLayout()->getSubNode(("particle_layer_" + std::to_string(index)).c_str());
    }
    // Relies on the particle system being the layer's first child; the cast gives null if another
    // type stands there.
    pl::ParticleSystem* effect(int index) const {
        return dynamic_cast<pl::ParticleSystem*>(effectLayer(index)->getChildren().front());
    }
    static pl::Vec2 centre(pl::Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2, node->getContentSize().height / 2});
    }
    // Brings the icons down and waits until they stand.
    void showIcons() {
        picker->show();
        run(1.1f);
    }
    // A finger on the icon and off again, then a frame; the next tap is more than the throttle
    // later.
    void tapIcon(int index) {
        pl::Vec2 at = centre(picker->getIcon(index));
        touchDown(1, at);
        touchUp(1, at);
        step();
        advanceClock(600);
    }

    ParticleLayer* picker = nullptr;
};

TEST_F(ParticleLayerTest, TheIconsWaitAboveTheScreenWithEveryEffectStoppedAndHidden) {
    for (int index = 1; index <= ParticleLayer::EFFECT_COUNT; ++index) {
        KXSprite* icon = picker->getIcon(index);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getUserTag(), float(index));
        EXPECT_GT(icon->getBoundingBox().getMinY(), SCREEN_HEIGHT) << "icon " << index;
        EXPECT_FLOAT_EQ(icon->getRotation(), 360);
        EXPECT_FALSE(icon->isSelected());
        EXPECT_FALSE(effectLayer(index)->isVisible());
        EXPECT_FALSE(effect(index)->isActive());
    }
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 0);
}

TEST_F(ParticleLayerTest, ShowBringsEachIconToItsPlaceTurningBackAFullCircle) {
    // Samples one icon at three moments: at 0.45 s it is still above the screen, at 0.75 s its
    // angle lies between 360 and 0, and at 1.1 s it stands at its saved position with angle 0.
    KXSprite* icon = picker->getIcon(3);
    pl::Vec2 home = icon->getSavedPosition();
    picker->show();
    run(0.45f);
    EXPECT_GT(icon->getBoundingBox().getMinY(), SCREEN_HEIGHT) << "still waiting";
    run(0.3f);
    EXPECT_LT(icon->getRotation(), 360) << "turning on its way";
    EXPECT_GT(icon->getRotation(), 0);
    run(0.35f);
    EXPECT_NEAR(icon->getPositionX(), home.x, 0.01);
    EXPECT_NEAR(icon->getPositionY(), home.y, 0.01);
    EXPECT_FLOAT_EQ(icon->getRotation(), 0);
}

TEST_F(ParticleLayerTest, AClickSwitchesTheEffectOnAndASecondOneLetsItDieOut) {
    showIcons();
    int callbacks = 0;
    picker->clickCallback = [&callbacks] { ++callbacks; };
    KXSprite* icon = picker->getIcon(2);

    tapIcon(2);
    EXPECT_TRUE(icon->isSelected());
    EXPECT_EQ(icon->getSpriteFileName(), "game/03_minigame/p005/icon/particle/002_s.png");
    EXPECT_TRUE(effectLayer(2)->isVisible());
    EXPECT_TRUE(effect(2)->isActive());
    EXPECT_NE(lastEffectOf("Common:016"), -1);
    EXPECT_NE(lastEffectOf("Common:014"), -1);
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 1);

    // Switching off only stops new particles, so the layer has to stay visible for the living
    // ones. The callback runs on both taps, which makes 2.
    tapIcon(2);
    EXPECT_FALSE(icon->isSelected());
    EXPECT_EQ(icon->getSpriteFileName(), "game/03_minigame/p005/icon/particle/002.png");
    EXPECT_FALSE(effect(2)->isActive());
    EXPECT_TRUE(effectLayer(2)->isVisible()) << "its particles finish their life on screen";
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 1) << "the same icon counts once";
    EXPECT_EQ(callbacks, 2);
}

TEST_F(ParticleLayerTest, EveryIconCountsOnceUpToTheLast) {
    showIcons();
    // The second tap on icon 4 switches it off again but neither adds to the count nor lowers it,
    // so four taps give 3.
    for (int index : {4, 1, 4, 3}) {
        tapIcon(index);
    }
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 3);
    tapIcon(2);
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 4);
}

TEST_F(ParticleLayerTest, ASecondClickWithinHalfASecondDoesNothing) {
    showIcons();
    tapIcon(1);
    // tapIcon left the clock 600 ms past the first tap, so taking this much back puts the next one
    // about 300 ms after it. Tapping another icon shows that the throttle is shared between icons.
    advanceClock(-600 + 300);
    pl::Vec2 at = centre(picker->getIcon(3));
    touchDown(1, at);
    touchUp(1, at);
    step();
    EXPECT_FALSE(picker->getIcon(3)->isSelected());
    EXPECT_FALSE(effect(3)->isActive());
    EXPECT_EQ(picker->clickedCountOfDifferentParticles(), 1);
}

TEST_F(ParticleLayerTest, IconsSpreadWithEqualGapsOverTheSpanAndKeepTheirHeight) {
    showIcons();
    // The icons breathe: the span counts their widths as they are scaled now.
    KXSprite* first = picker->getIcon(1);
    float width = first->getContentSize().width * first->getScaleX();
    // Four icons leave five equal gaps, counting one at each end. With icons 100 wide the gap is
    // (1000 - 400) / 5 = 120, so the first centre is 100 + 120 + 50 = 270 and the second 100 + 240
    // + 100 + 50 = 490.
    float gap = (1100 - 100 - 4 * width) / 5;
    picker->resetParticleButtonsPosition(100, 1100, false);
    for (int index = 1; index <= ParticleLayer::EFFECT_COUNT; ++index) {
        KXSprite* icon = picker->getIcon(index);
        float expected = 100 + index * gap + (index - 1) * width + width / 2;
        EXPECT_NEAR(centre(icon).x, expected, 0.5) << "icon " << index;
        EXPECT_NEAR(icon->getSavedPosition().x, icon->getPositionX(), 0.01);
        EXPECT_NEAR(icon->getPositionY(), 700, 0.01);
    }

    // The span is again 1000 wide but starts 200 further right, so the gaps stay the same and the
    // last icon moves by 200.
    picker->resetParticleButtonsPosition(300, 1300, true);
    KXSprite* last = picker->getIcon(4);
    float before = centre(last).x;
    run(0.35f);
    EXPECT_NEAR(centre(last).x, before + 200, 0.5) << "moved over 0.3 s";
}

TEST_F(ParticleLayerTest, TheIconsShowAndHideTogether) {
    picker->setParticleButtonsVisible(false);
    for (int index = 1; index <= ParticleLayer::EFFECT_COUNT; ++index) {
        EXPECT_FALSE(picker->getIcon(index)->isVisible());
    }
    picker->setParticleButtonsVisible(true);
    EXPECT_TRUE(picker->getIcon(4)->isVisible());
}

} // namespace
