#include "core/components/StarBar.h"

#include "core/progress/DataManager.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "tests/core/support/StageTest.h"

#include <string>

namespace {

// An activity's screen with the star total at the top left and its three-star bar on the right,
// and a "done" button that, like a finished step, earns a star: the total grows with
// notification and the bar lights its next star. Driven by the game runner as the glue drives
// the game.
class StarBarScene : public StageTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startStage([](pl::Scene* scene) {
            DataManager::addStars(7, false);
            total = StarBar::create(scene, 0);
            progress = StarProgressBar::create(scene, eDirectionRight);
            total->show(true, 0.2f);
            progress->show(true, 0.2f, true);
            KXSprite* done = KXSprite::create("appIcon.png", true);
            done->setName("done");
            done->setPosition(680, 384);
            done->setOnClick([](pl::Node*, KXTouchEvent*) {
                DataManager::addStars(1, true);
                progress->lightStar(true, true);
            });
            scene->addChild(done);
        }));
        ASSERT_NE(total, nullptr);
        ASSERT_NE(progress, nullptr);
    }
    void TearDown() override {
        StageTest::TearDown();
        total = nullptr;
        progress = nullptr;
    }

    static StarBar* total;
    static StarProgressBar* progress;
};

StarBar* StarBarScene::total = nullptr;
StarProgressBar* StarBarScene::progress = nullptr;

TEST_F(StarBarScene, FinishedStepsLightTheBarAndRaiseTheTotal) {
    runner->wait(1);
    EXPECT_TRUE(runner->heardSound("Common:002")) << "the bar came in with its sound";
    EXPECT_EQ(total->getPosition(), pl::Vec2(10, 708));
    EXPECT_EQ(progress->getPosition(), pl::Vec2(1363, 384));
    EXPECT_EQ(total->getCountLabel()->getString(), "7");

    ASSERT_TRUE(runner->tap("done"));
    runner->wait(0.8);
    ASSERT_TRUE(runner->tap("done"));
    runner->wait(0.8);
    EXPECT_TRUE(runner->heardSound("Common:007"));
    EXPECT_EQ(total->getCountLabel()->getString(), "9");
    EXPECT_EQ(DataManager::getTotalStars(), 9);
    EXPECT_EQ(progress->getLitCount(), 2);
    EXPECT_FLOAT_EQ(progress->getStar(1)->getScale(), 1);
    EXPECT_FLOAT_EQ(progress->getStar(2)->getScale(), 1);
    EXPECT_FLOAT_EQ(progress->getStar(3)->getScale(), 0);
    ASSERT_TRUE(runner->screenshot(screenPath("star_bars_two_lit")));
}

} // namespace
