/*
 * Tests the star total bar and the three-star progress bar directly in a scene, without the game
 * runner. Positions, labels, scales, running actions and played sounds are read back, while run()
 * lets game time pass so that delays and slides can be checked partway and at their end. The total
 * bars take their number from DataManager, so stars are added before a bar is made when its first
 * number matters. The progress bar keeps its own count of lit stars, which the tests change by
 * lighting and clearing.
 */
#include "core/components/StarBar.h"

#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/progress/DataManager.h"
#include "framework/nodes/KXSprite.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "platform/render/ParticleSystem.h"
#include "tests/core/CorePackFixture.h"

#include <string>

namespace {

class StarBarTest : public CorePackFixture {
protected:
    static std::string shown(StarBar* bar) { return bar->getCountLabel()->getString(); }
};

TEST_F(StarBarTest, SlotTwoIsTwoSeventyRightOfTheLeftEdgeAndSixtyBelowTheTop) {
    DataManager::addStars(12, false);
    StarBar* bar = StarBar::create(scene(), 2);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), scene());
    EXPECT_EQ(bar->getLocalZOrder(), StarBar::Z_ORDER);
    EXPECT_EQ(bar->getAnchorPoint(), pl::Vec2(0, 0.5f));
    EXPECT_EQ(bar->getContentSize(), pl::Size(120, 60)) << "the size of \"star_bar_layer\"";
    // Slot 0 stands at x 10 in the tests below and slot 2 at 270; the height is 768 - 60 = 708.
    EXPECT_EQ(bar->getSavedPosition(), pl::Vec2(270, 708));
    // The anchor is at half the height of 60, so the lower edge lies 30 below the position and
    // must clear the top edge at 768.
    EXPECT_GT(bar->getPositionY() - 30, 768) << "parked above the screen";
    EXPECT_FLOAT_EQ(bar->getPositionX(), 270);
    EXPECT_EQ(shown(bar), "12");
    ASSERT_NE(bar->getStarIcon(), nullptr);
    EXPECT_EQ(bar->getStarIcon()->getParent()->getParent(), bar);
}

TEST_F(StarBarTest, ShowSlidesDownIntoItsPlaceAfterTheDelay) {
    StarBar* bar = StarBar::create(scene(), 0);
    ASSERT_NE(bar, nullptr);
    float parked = bar->getPositionY();
    bar->show(true, 0.3f);
    // 0.25 s is still inside the delay of 0.3 s, so the bar must not have moved; the next run
    // brings the time to 0.85 s, past delay and slide.
    run(0.25f);
    EXPECT_FLOAT_EQ(bar->getPositionY(), parked);
    run(0.6f);
    EXPECT_EQ(bar->getPosition(), pl::Vec2(10, 708));

    // No time runs after this call: without animation the bar is back at its parked height at
    // once.
    bar->hide(false);
    EXPECT_FLOAT_EQ(bar->getPositionY(), parked);
    // The offset changes the saved place as well as the current x, so a later show would not bring
    // back the old x of 10.
    bar->setOffsetX(400);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 400);
    EXPECT_EQ(bar->getSavedPosition(), pl::Vec2(400, 708));
}

// Every bar on screen follows a change made with notification; a change made without it is
// left to the caller, and a bar out of the running scene does not listen.
TEST_F(StarBarTest, BarsOnScreenFollowTheSavedTotal) {
    // Added before the bars exist, so that all three start at 5 by reading the total when they are
    // made.
    DataManager::addStars(5, false);
    StarBar* first = StarBar::create(scene(), 0);
    StarBar* second = StarBar::create(scene(), 1);
    // This parent is not added to the scene, so the bar made in it is not running.
    pl::Node* hidden = pl::Node::create();
    StarBar* offScene = StarBar::create(hidden, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(offScene, nullptr);

    DataManager::addStars(3, true);
    EXPECT_EQ(shown(first), "8");
    EXPECT_EQ(shown(second), "8");
    EXPECT_EQ(shown(offScene), "5");

    // The saved total is now 10 while the label keeps 8, until refresh() is given the new number
    // by hand.
    DataManager::addStars(2, false);
    EXPECT_EQ(shown(first), "8");
    first->refresh(DataManager::getTotalStars());
    EXPECT_EQ(shown(first), "10");

    // The reference keeps the bar alive after its parent lets go of it, so its label can still be
    // read below.
    pl::RefPtr<StarBar> gone = second;
    second->removeFromParent();
    DataManager::addStars(1, true);
    EXPECT_EQ(shown(first), "11");
    EXPECT_EQ(shown(gone), "8") << "no longer listening once it left";
}

class StarProgressBarTest : public CorePackFixture {
protected:
    // GoogleTest's ASSERT macros need a function returning void, so a failed creation is only
    // recorded here and the null pointer still reaches the caller.
    StarProgressBar* makeBar(_eDirection side) {
        StarProgressBar* bar = StarProgressBar::create(scene(), side);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    // Stars are numbered from 1; a dark star has scale 0 and a fully lit one scale 1, so {1, 0, 0}
    // means only the first is lit.
    static std::vector<float> starScales(StarProgressBar* bar) {
        std::vector<float> scales;
        for (int number = 1; number <= StarProgressBar::STAR_COUNT; ++number) {
            scales.push_back(bar->getStar(number)->getScale());
        }
        return scales;
    }
    // The action is found by its tag only while it runs, so this has to be asked right after
    // lighting, before time passes.
    static bool spinning(KXSprite* star) {
        return star->getActionByTag(HVActionHelper::TAG_SCALE_ROTATE_IN) != nullptr;
    }
    // Counts direct children only, so it must be given the node that holds the stars, where the
    // sparkles are added.
    static int sparklesOn(pl::Node* parent) {
        int count = 0;
        for (pl::Node* child : parent->getChildren()) {
            count += dynamic_cast<pl::ParticleSystem*>(child) ? 1 : 0;
        }
        return count;
    }
};

// One side of the screen with the values expected there. The bar parks 90 beyond its saved x, away
// from the screen: 0 becomes -90 on the left and 1363 becomes 1453 on the right.
struct SideCase {
    _eDirection side;
    pl::Vec2 anchor;
    float savedX;
    float parkedX;
    bool mirrored;
};

TEST_F(StarProgressBarTest, MadeDarkAndParkedBesideItsSide) {
    for (SideCase c : {SideCase{eDirectionLeft, {0, 0.5f}, 0, -90, false},
                       SideCase{eDirectionRight, {1, 0.5f}, 1363, 1363 + 90, true}}) {
        SCOPED_TRACE(int(c.side));
        StarProgressBar* bar = makeBar(c.side);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getLocalZOrder(), StarProgressBar::Z_ORDER);
        EXPECT_EQ(bar->getAnchorPoint(), c.anchor);
        EXPECT_EQ(bar->getSavedPosition(), pl::Vec2(c.savedX, 384));
        EXPECT_FLOAT_EQ(bar->getPositionX(), c.parkedX);
        EXPECT_EQ(bar->getLitCount(), 0);
        EXPECT_EQ(starScales(bar), std::vector<float>({0, 0, 0}));
        // The bar's picture is a sibling of the stars, so it is reached through their parent; only
        // the right side shows it mirrored.
        auto* progress =
            dynamic_cast<KXSprite*>(bar->getStar(1)->getParent()->getChildByName("progress_bar"));
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->isFlippedX(), c.mirrored);
    }
}

TEST_F(StarProgressBarTest, ShowComesInWithItsSoundAfterTheDelay) {
    StarProgressBar* bar = makeBar(eDirectionRight);
    bar->show(true, 0.2f, true);
    run(0.1f);
    // -1 means the sound has not played: 0.1 s have passed of the 0.2 s delay. At 0.3 s it must
    // have started.
    EXPECT_EQ(lastEffectOf("Common:002"), -1);
    run(0.2f);
    EXPECT_GT(lastEffectOf("Common:002"), 0);
    run(0.5f);
    EXPECT_EQ(bar->getPosition(), pl::Vec2(1363, 384));

    bar->hide(false);
    run(1);
    EXPECT_GT(bar->getPositionX(), 1363) << "gone to its side";
    bar->show(false, 0, true);
    EXPECT_EQ(bar->getPosition(), pl::Vec2(1363, 384));
}

TEST_F(StarProgressBarTest, LightStarSpinsTheNextStarInUpToThree) {
    StarProgressBar* bar = makeBar(eDirectionLeft);
    pl::Node* stars = bar->getStar(1)->getParent();
    // The count, the spin and the sparkle are checked before any time runs, so the call itself
    // must set them; only the scale needs the 0.7 s to reach 1.
    bar->lightStar(true, true);
    EXPECT_EQ(bar->getLitCount(), 1);
    EXPECT_TRUE(spinning(bar->getStar(1)));
    EXPECT_EQ(sparklesOn(stars), 1);
    int firstSound = lastEffectOf("Common:007");
    EXPECT_GT(firstSound, 0);
    run(0.7f);
    EXPECT_EQ(starScales(bar), std::vector<float>({1, 0, 0}));

    bar->lightStar(false, false);
    EXPECT_EQ(starScales(bar), std::vector<float>({1, 1, 0})) << "at once, without animation";
    // An unchanged value shows that no new sound was started by the silent call.
    EXPECT_EQ(lastEffectOf("Common:007"), firstSound);
    bar->lightStar(true, true);
    EXPECT_EQ(bar->getLitCount(), 3);
    int thirdSound = lastEffectOf("Common:007");
    run(0.7f);

    bar->lightStar(true, true);
    EXPECT_EQ(bar->getLitCount(), 3);
    EXPECT_EQ(lastEffectOf("Common:007"), thirdSound) << "a fourth star plays nothing";
    EXPECT_EQ(starScales(bar), std::vector<float>({1, 1, 1}));
}

TEST_F(StarProgressBarTest, LightToStarSetsTheCountAndAnimatesOnlyTheNewStars) {
    StarProgressBar* bar = makeBar(eDirectionRight);
    pl::Node* stars = bar->getStar(1)->getParent();
    // One star is lit beforehand, so going to 2 has a single new star to animate, and the only
    // sparkle must stand on star 2.
    bar->lightStar(false, false);
    bar->lightToStar(2, true, true);
    EXPECT_EQ(bar->getLitCount(), 2);
    EXPECT_FALSE(spinning(bar->getStar(1)));
    EXPECT_TRUE(spinning(bar->getStar(2)));
    ASSERT_EQ(sparklesOn(stars), 1);
    for (pl::Node* child : stars->getChildren()) {
        if (dynamic_cast<pl::ParticleSystem*>(child)) {
            EXPECT_EQ(child->getPosition(), bar->getStar(2)->getPosition());
        }
    }
    run(0.7f);
    // 0 is below the range, 4 is above it and 2 is the current count; each leaves two stars lit.
    // Getting to none therefore takes clearStars(), as below.
    for (int outside : {0, 4, 2}) {
        bar->lightToStar(outside, true, true);
        EXPECT_EQ(bar->getLitCount(), 2) << outside;
    }

    bar->lightToStar(1, false, false);
    EXPECT_EQ(starScales(bar), std::vector<float>({1, 0, 0})) << "a lower count darkens the rest";
    bar->clearStars();
    EXPECT_EQ(bar->getLitCount(), 0);
    EXPECT_EQ(starScales(bar), std::vector<float>({0, 0, 0}));
}

} // namespace
