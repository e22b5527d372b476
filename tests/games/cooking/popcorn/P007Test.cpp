/*
 * Plays the peeling step, scene 7, where strokes over numbered zones peel the corn one zone at a
 * time. startPeeling skips the opening dialogue and waits for the arrow, which marks the zone
 * whose turn it is. The test strokes a wrong zone, then all zones in order, and follows the end of
 * the step to the change to scene 18.
 */
#include "games/cooking/popcorn/P007.h"

#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include <gtest/gtest.h>

namespace {

class PopcornPeeling : public PopcornRun {
protected:
    P007* startPeeling() {
        if (!startScene(7) || !shown<P007>() || !skipDialogue()) {
            return nullptr;
        }
        P007* scene = shown<P007>();
        // The arrow can be null as well as hidden, so both are tested on each frame.
        if (!game().waitUntil("the arrow", [scene] {
                return scene->getArrow() && scene->getArrow()->isVisible();
            })) {
            return nullptr;
        }
        game().wait(0.1);
        return scene;
    }
};

TEST_F(PopcornPeeling, StrokesPeelTheZonesInTurnAndTheLastLightsAStarAndStartsTheMachine) {
    P007* scene = startPeeling();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getCorn()->isVisible());
    screenshot("popcorn_peeling");

    stroke(layoutCentre(zoneName(3)), layoutCentre(zoneName(3)) + pl::Vec2(40, 0));
    EXPECT_EQ(scene->getZoneIndex(), 0) << "a stroke over a later zone peels nothing";
    EXPECT_TRUE(scene->getArrow()->isVisible()) << "the arrow is back once the finger is up";

    // The first stroke goes on over the next zone: one stroke peels one zone.
    stroke(layoutCentre(zoneName(1)), layoutCentre(zoneName(2)));
    // The index counts peeled zones: at 1, zone 001 is done and the arrow stands at the x of layer
    // "002".
    EXPECT_EQ(scene->getZoneIndex(), 1);
    EXPECT_EQ(scene->getCorn()->getPlayingAnimationName(0), "aniPeel001");
    EXPECT_FLOAT_EQ(scene->getArrow()->getPositionX(),
                    scene->getSceneLayout()->getSubLayer("002")->getPositionX());

    for (int zone = 2; zone <= P007::ZONE_COUNT; ++zone) {
        stroke(layoutCentre(zoneName(zone)), layoutCentre(zoneName(zone)) + pl::Vec2(0, 30));
        EXPECT_EQ(scene->getZoneIndex(), zone);
        char animation[16];
        // Zone 2 gives "aniPeel002", ten characters and the terminator, which fits the 16 bytes.
        std::snprintf(animation, sizeof(animation), "aniPeel%03d", zone);
        EXPECT_EQ(scene->getCorn()->getPlayingAnimationName(0), animation);
    }
    // The arrow is gone altogether after the last zone, not just hidden, so getArrow() must not be
    // followed from here on.
    EXPECT_EQ(scene->getArrow(), nullptr);
    EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 1);
    double done = game().seconds();
    // The stroke runs from zone 5 back to zone 1, over corn that is already peeled.
    stroke(layoutCentre(zoneName(5)), layoutCentre(zoneName(1)));
    EXPECT_FALSE(game().heardSound("P007:005", done)) << "after the last zone no touch counts";

    ASSERT_TRUE(game().waitUntil("the completion sound",
                                 [this, done] { return game().heardSound("Common:015", done); }));
    // Counted from the end of the last peeling stroke; the extra stroke above falls within the 1.5
    // s.
    EXPECT_NEAR(game().seconds() - done, 1.5, 0.1);
    // The peel sound follows the last peel by 0.2 s.
    EXPECT_TRUE(game().heardSound("P007:007", done));
    screenshot("popcorn_peeled");
    ASSERT_TRUE(waitForChangeTo(18));
}

} // namespace
