/*
 * Checks where the strip behind the banner stands and how the button layers give way to it. The
 * fixture plays the Java side: its answers give the banner's size, its presence and the store
 * name, and the strip reacts to a changed answer as frames run. The scene number decides whether
 * the strip comes in at the top, at the bottom or not at all.
 */
#include "core/flow/AdsBannerBackground.h"

#include "framework/nodes/KXLayer.h"
#include "framework/utils/KXJavaActions.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

namespace {

// Must agree with the height in the banner size answer that start() gives.
const float BANNER_HEIGHT = 100;

// The strip behind the banner ad following the banner as the Java side reports it.
class BannerStrip : public BaseSceneRun {
protected:
    BaseTestScene* start(int number, const char* channel = "GOOGLE_PLAY") {
        // This call comes first because it ends a run under way; the answers after it then belong
        // to the new run and are in place before the scene is made.
        nextRunJava().setAnswer(KXJavaAction::BANNER_SIZE, "{1363,100}");
        java().setAnswer(KXJavaAction::BANNER_ON_SCREEN, "N");
        java().setAnswer(KXJavaAction::STORE_NAME, channel);
        TestSceneSetup setup;
        setup.number = GameNumber(number);
        return startScene(setup);
    }
    // Only the answer changes here, so the test has to let frames run before the strip can have
    // noticed it.
    void bannerOnScreen(bool on) {
        java().setAnswer(KXJavaAction::BANNER_ON_SCREEN, on ? "Y" : "N");
    }
};

// The half unit of tolerance leaves room for rounding at the end of a slide.
void expectAt(pl::Node* node, const pl::Vec2& expected, const char* what) {
    EXPECT_NEAR(node->getPositionX(), expected.x, 0.5f) << what;
    EXPECT_NEAR(node->getPositionY(), expected.y, 0.5f) << what;
}

TEST_F(BannerStrip, SlidesInAtTheTopAndTheTopButtonsMakeWay) {
    BaseTestScene* scene = start(5);
    ASSERT_NE(scene, nullptr);
    AdsBannerBackground* strip = scene->bannerBackground;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), PBase::BANNER_Z);
    EXPECT_FLOAT_EQ(strip->getContentSize().width, 1363);
    EXPECT_FLOAT_EQ(strip->getContentSize().height, BANNER_HEIGHT);
    EXPECT_EQ(strip->getColor(), pl::Color3B(110, 110, 110));
    EXPECT_EQ(strip->getOpacity(), 125);
    // The position is that of the strip's upper edge: at 768 + 100 + 5 = 873 its lower edge is at
    // 773, 5 above the screen.
    expectAt(strip, pl::Vec2(0, 768 + BANNER_HEIGHT + 5), "just above the screen");
    // The saved position is the layer's home, from which both the lowering and the return are
    // measured.
    pl::Vec2 topHome = scene->topUILayer->getSavedPosition();

    bannerOnScreen(true);
    game().wait(0.25);
    // The shown flag is already set by 0.25 s, while the final places are compared only after 0.5
    // s.
    EXPECT_TRUE(strip->isBannerShown());
    game().wait(0.25);
    expectAt(strip, pl::Vec2(0, 768), "along the top edge");
    // The layer gives way by the banner's height and 10 more, 110 in all.
    expectAt(scene->topUILayer, topHome - pl::Vec2(0, BANNER_HEIGHT + 10), "top buttons lower");
    expectAt(scene->bottomUILayer, scene->bottomUILayer->getSavedPosition(), "bottom stays");
    EXPECT_TRUE(screenshot("banner_strip_top"));

    bannerOnScreen(false);
    game().wait(0.5);
    EXPECT_FALSE(strip->isBannerShown());
    expectAt(strip, pl::Vec2(0, 768 + BANNER_HEIGHT + 5), "away again");
    expectAt(scene->topUILayer, topHome, "top buttons back");
}

TEST_F(BannerStrip, LaterStepsShowTheBannerAtTheBottom) {
    // Scene 17 has the banner at the bottom, unlike scene 5: shown, the upper edge is at 100, and
    // hidden at -5, just under the screen.
    BaseTestScene* scene = start(17);
    ASSERT_NE(scene, nullptr);
    AdsBannerBackground* strip = scene->bannerBackground;
    ASSERT_NE(strip, nullptr);
    pl::Vec2 bottomHome = scene->bottomUILayer->getSavedPosition();
    bannerOnScreen(true);
    game().wait(0.5);
    expectAt(strip, pl::Vec2(0, BANNER_HEIGHT), "along the bottom edge");
    expectAt(scene->bottomUILayer, bottomHome + pl::Vec2(0, BANNER_HEIGHT + 10), "raised");
    bannerOnScreen(false);
    game().wait(0.5);
    expectAt(strip, pl::Vec2(0, -5), "below the screen");
    expectAt(scene->bottomUILayer, bottomHome, "back");
}

TEST_F(BannerStrip, IsClearOnTheOppoChannelAndHiddenInSnapshots) {
    BaseTestScene* scene = start(5, "Oppo");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->bannerBackground, nullptr);
    // On this channel the strip still exists but has opacity 0, so the snapshot check below has to
    // look at visibility instead.
    EXPECT_EQ(scene->bannerBackground->getOpacity(), 0);
    scene->refreshSnapshotUI(false);
    EXPECT_FALSE(scene->bannerBackground->isVisible());
    scene->refreshSnapshotUI(true);
    EXPECT_TRUE(scene->bannerBackground->isVisible());
}

TEST_F(BannerStrip, TheHubsHaveNone) {
    for (int hub : {13, 14}) {
        // Each start ends the run before it, so the scene pointer of the previous hub must not be
        // used again.
        BaseTestScene* scene = start(hub);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->bannerBackground, nullptr) << hub;
    }
}

} // namespace
