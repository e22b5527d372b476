/*
 * Plays the slicing step, scene 19, from its hint dialog to the change to scene 20. startSlicing
 * stops at the open hint, and nothing is thrown until a test taps "cancle". The first test checks
 * the timing and sides of the throws, the second how slices move the progress. Kernels are found
 * with waitForKernel and cut with sliceOver, both inherited from PopcornRun.
 */
#include "games/cooking/popcorn/P007Popcorn003.h"

#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/cooking/popcorn/CornSprite.h"
#include "platform/render/ProgressTimer.h"
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include <gtest/gtest.h>

namespace {

class PopcornSlicing : public PopcornRun {
protected:
    P007Popcorn003* startSlicing() {
        if (!startScene(19)) {
            return nullptr;
        }
        P007Popcorn003* scene = shown<P007Popcorn003>();
        if (!scene ||
            !game().waitUntil("the hint", [scene] { return scene->getHintDialog()->isShown(); })) {
            return nullptr;
        }
        game().wait(0.5);
        return scene;
    }
};

TEST_F(PopcornSlicing, TheHintClosesByItsButtonAndThenKernelsFlyFromBothSides) {
    P007Popcorn003* scene = startSlicing();
    ASSERT_NE(scene, nullptr);
    screenshot("popcorn_slicing_hint");
    // The point lies beside the dialog; the game must stay stopped until the button itself is
    // tapped.
    game().tap(pl::Vec2(40, 400));
    game().wait(0.5);
    EXPECT_TRUE(scene->getHintDialog()->isShown()) << "a tap beside the hint does not close it";
    EXPECT_FALSE(scene->isPlaying());

    ASSERT_TRUE(game().tap("cancle"));
    game().wait(0.5);
    EXPECT_TRUE(scene->isPlaying());
    EXPECT_TRUE(scene->getCorns().empty());
    // With the 0.5 s above, this looks 1.35 s after the button, when one kernel is out; the next
    // look at 2.05 s finds two.
    game().wait(0.85);
    ASSERT_EQ(scene->getCorns().size(), 1u) << "the first kernel, from the right";
    EXPECT_GT(scene->getCorns().front()->getPositionX(), scene->winSize.width * 0.5f);
    game().wait(0.7);
    ASSERT_EQ(scene->getCorns().size(), 2u);
    EXPECT_LT(scene->getCorns().back()->getPositionX(), scene->winSize.width * 0.5f);
    // Kernels that fall out unsliced go and cost nothing.
    game().wait(4);
    EXPECT_LE(scene->getCorns().size(), 4u);
    EXPECT_EQ(scene->getProgress(), 0);
}

TEST_F(PopcornSlicing, KernelsFillTheBarBombsEmptyItAndTenKernelsEndTheStep) {
    P007Popcorn003* scene = startSlicing();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(game().tap("cancle"));

    CornSprite* kernel = waitForKernel(eCornNormal);
    ASSERT_NE(kernel, nullptr);
    double before = game().seconds();
    sliceOver(kernel);
    EXPECT_EQ(scene->getProgress(), 10);
    EXPECT_FLOAT_EQ(scene->getProgressTimer()->getPercentage(), 10);
    EXPECT_TRUE(game().heardSound("P007:021", before));
    EXPECT_LT(kernel->getPositionY(), P007Popcorn003::GONE_BELOW);
    // The sliced kernel is taken away in this frame, so `kernel` must not be used after it.
    game().step();

    CornSprite* bomb = waitForKernel(eCornBomb);
    ASSERT_NE(bomb, nullptr);
    int progress = scene->getProgress();
    sliceOver(bomb);
    // At a progress of 10 the bomb would lead to -10, and the maximum makes that 0; from 30 it
    // would leave 10.
    EXPECT_EQ(scene->getProgress(), std::max(progress - 20, 0)) << "never below 0";
    EXPECT_EQ(bomb->getUserTag(), CornSprite::EXPLODED);
    int afterBomb = scene->getProgress();
    sliceOver(bomb);
    EXPECT_EQ(scene->getProgress(), afterBomb) << "an exploded bomb does nothing more";
    // The second stroke is still counted as a crossing, though it no longer changes the progress.
    EXPECT_EQ(bomb->getAcrossNumber(), 2);
    screenshot("popcorn_slicing");

    // The loop goes by progress and not by a count of kernels, since the bomb may have taken some
    // away: from 0 it needs ten slices at 10 each. Only normal kernels are asked for, as a bomb
    // would set it back.
    while (scene->getProgress() < 100) {
        CornSprite* next = waitForKernel(eCornNormal);
        ASSERT_NE(next, nullptr);
        sliceOver(next);
        game().step();
    }
    EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 2);
    EXPECT_FALSE(scene->isPlaying());
    // The count is compared with itself 0.5 s later, so kernels already in the list do not matter,
    // only new ones.
    std::size_t flying = scene->getCorns().size();
    game().wait(0.5);
    EXPECT_EQ(scene->getCorns().size(), flying) << "no throws after the end";
    ASSERT_TRUE(waitForChangeTo(20));
}

} // namespace
