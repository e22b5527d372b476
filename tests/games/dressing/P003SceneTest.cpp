/*
 * Plays the face painting scene from choosing a character to the stars, with real strokes on the
 * canvas. The helpers are called in a fixed order: startFacePaint, paint for one character,
 * openCategory to bring in the pen, the strokes, and leavePaint to keep the picture or drop it.
 * Keeping a painting brings up the offer to give it to the whole group, and the answer decides how
 * far it spreads. Results are read from the scene's list of painted models, its face textures and
 * its star bar. The three tests cover accepting the offer, going back without keeping, and
 * declining each offer.
 */
#include "games/dressing/P003.h"

#include "core/components/DecorationLayer.h"
#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/progress/MainEvents.h"
#include "framework/nodes/KXSprite.h"
#include "framework/paint/KXCanvas.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/render/RenderTexture.h"
#include "tests/games/dressing/FacePaintRun.h"

namespace {

using FacePaint = FacePaintRun;

TEST_F(FacePaint, PaintingAGuestKeepingItAndGivingItToAllEndsWithThreeStars) {
    P003* paintScene = startFacePaint();
    ASSERT_NE(paintScene, nullptr);
    screenshot("p003_select");
    ASSERT_TRUE(paint("fguest_a"));
    Model* guest = paintScene->getModel("fguest_a");
    EXPECT_EQ(paintScene->getCurrentModel(), guest);
    EXPECT_TRUE(game().heardSound("P003:013"));

    ASSERT_TRUE(openCategory("beauty_face"));
    EXPECT_EQ(int(paintScene->getPen()->getUserTag()), P003::PEN_HOME) << "the pen came in";
    // Taken before the stroke so that heardSince ignores earlier sounds.
    const double strokeStart = game().seconds();
    const pl::Size canvas = paintScene->getCanvas()->getCanvasSize();
    // Runs at half the canvas height and stops 10 short of either side, so the whole stroke lies
    // on the face.
    strokeAcrossFace(10, canvas.width - 10, canvas.height / 2);
    EXPECT_TRUE(heardSince("Common:005", strokeStart));
    EXPECT_TRUE(heardSince("P003:008", strokeStart));
    EXPECT_TRUE(heardSince("P003:015", strokeStart));
    ASSERT_EQ(paintScene->getPaintedModels().size(), 1u);
    EXPECT_EQ(paintScene->getPaintedModels().front().get(), guest);
    // inkShare is a fraction of the picture, so one stroke has to cover more than a twentieth of
    // it.
    EXPECT_GT(FacePaintRun::inkShare(paintScene->getFaceRender()), 0.05)
        << "the face picture shows where the pen went";
    EXPECT_TRUE(paintScene->nextButton->isVisible());

    ASSERT_TRUE(openCategory("p003_deco"));
    const std::vector<KXSprite*> stickers = shownItems();
    // Three whole stickers are needed, and the fourth may be the one that is cut off.
    ASSERT_GE(stickers.size(), 4u);
    // Ten taps go round the first three stickers, so the first is used four times and the others
    // three times each. All ten must count, which means that tapping a sticker again adds another
    // and does not take the first away.
    for (int sticker = 0; sticker < 10; ++sticker) {
        // The lowest shown item lies half under the column's edge: the first three are whole.
        tapNode(stickers[std::size_t(sticker % 3)]);
        game().wait(0.4);
    }
    EXPECT_EQ(paintScene->getPaintDecorations()->getDecorationsCount(nullptr), 10);
    screenshot("p003_paint");

    ASSERT_TRUE(leavePaint(true));
    // While painting, the picture was read from getFaceRender; after leaving with true it has to
    // be found in the texture stored under the guest's key.
    EXPECT_GT(FacePaintRun::inkShare(paintScene->getFaceTexture("fguest_a")), 0.05)
        << "the painting is kept on the guest's own face";
    ASSERT_TRUE(game().waitUntil("the apply-to-all offer", [paintScene] {
        return paintScene->getApplyAllDialog()->isShown();
    }));
    EXPECT_TRUE(game().heardSound("Common:popup"));
    screenshot("p003_apply_all");
    ASSERT_TRUE(game().tap("yes"));
    game().wait(1.5);
    EXPECT_TRUE(paintScene->isAppliedToAll());
    // With fguest_a, who was painted by hand, these five make up the six who wear the painting.
    // Both layers are checked, the paint in the texture and the ten stickers on the model.
    for (const char* key : {"fguest_b", "fguest_c", "wren", "mguest_a", "mguest_b"}) {
        EXPECT_GT(FacePaintRun::inkShare(paintScene->getFaceTexture(key)), 0.05) << key;
        EXPECT_EQ(P003::decorationsOf(paintScene->getModel(key))->getDecorationsCount(nullptr), 10)
            << key;
    }
    EXPECT_EQ(paintScene->getFaceTexture("posy"), nullptr) << "the mascot keeps her face";
    EXPECT_EQ(paintScene->getStarProgressBar()->getLitCount(), 3);

    tapNode(paintScene->nextButton);
    // The same next button serves both steps, so the test waits until the show is visible and the
    // scene is enabled before tapping it again.
    ASSERT_TRUE(game().waitUntil("the show", [paintScene] {
        return paintScene->visibleSceneType() == eSceneTypeShow && paintScene->isEnabled();
    }));
    game().wait(3);
    screenshot("p003_show");
    tapNode(paintScene->nextButton);
    ASSERT_TRUE(game().waitUntil("the star dialog",
                                 [paintScene] { return paintScene->isStarDialogShown(); }));
    EXPECT_EQ(MainEvents::getStarEvent().stars, 3);
    game().wait(2);
    screenshot("p003_stars");
    EXPECT_TRUE(game().waitForScene(14, 15)) << "back to the main map";
}

} // namespace

namespace {

TEST_F(FacePaint, OnlyStrokesOnTheFaceCountAndBackLeavesTheFaceAsItWas) {
    P003* paintScene = startFacePaint();
    ASSERT_NE(paintScene, nullptr);
    ASSERT_TRUE(paint("fguest_b"));
    const pl::Size canvas = paintScene->getCanvas()->getCanvasSize();

    // No category has been opened yet, so the pen is still away. The very same stroke paints
    // further down, once a category is open.
    strokeAcrossFace(10, canvas.width - 10, canvas.height / 2);
    EXPECT_EQ(int(paintScene->getPen()->getUserTag()), P003::PEN_AWAY)
        << "the face area takes no touch while the pen is away";
    EXPECT_TRUE(paintScene->getPaintedModels().empty());

    ASSERT_TRUE(openCategory("funny_face"));
    const double offFace = game().seconds();
    // Canvas heights start at 0, so -60 lies outside the face. The pen is in by now, which leaves
    // the position as the one reason why nothing is painted.
    strokeAcrossFace(10, canvas.width - 10, -60);
    EXPECT_FALSE(heardSince("P003:015", offFace));
    EXPECT_TRUE(paintScene->getPaintedModels().empty()) << "the stroke never reached the face";
    EXPECT_EQ(FacePaintRun::inkShare(paintScene->getFaceRender()), 0);
    EXPECT_FALSE(paintScene->nextButton->isVisible());

    // A stroke on the face gives the erasing below something to remove, and its ink share is the
    // measure to compare with.
    strokeAcrossFace(10, canvas.width - 10, canvas.height / 2);
    ASSERT_EQ(paintScene->getPaintedModels().size(), 1u);
    const double painted = FacePaintRun::inkShare(paintScene->getFaceRender());
    EXPECT_GT(painted, 0.05);

    const double erasing = game().seconds();
    // Goes from edge to edge, wider than the painted stroke, so that the ends of the line are
    // rubbed out too.
    eraseAcrossFace(0, canvas.width, canvas.height / 2);
    EXPECT_TRUE(heardSince("P003:007", erasing));
    EXPECT_FALSE(heardSince("P003:015", erasing)) << "rubbing off is no painting";
    // Asks for less than half of the ink and not for none, since the eraser may leave the rims of
    // the line.
    EXPECT_LT(FacePaintRun::inkShare(paintScene->getFaceRender()), painted / 2);
    screenshot("p003_erased");

    ASSERT_TRUE(leavePaint(false));
    EXPECT_EQ(FacePaintRun::inkShare(paintScene->getFaceTexture("fguest_b")), 0)
        << "back drops the painting";
    EXPECT_FALSE(paintScene->getApplyAllDialog()->isShowing()) << "no offer after back";
}

TEST_F(FacePaint, ThreePaintedCharactersWithTheOffersDeclinedGiveTwoStars) {
    P003* paintScene = startFacePaint();
    ASSERT_NE(paintScene, nullptr);
    // Each pass is a full visit to the painting view. The offer has to come up again for every
    // character, even though the one before was declined.
    for (const char* key : {"fguest_c", "wren", "mguest_a"}) {
        // Adds the character's key to failure messages from this pass, as the same lines run three
        // times.
        SCOPED_TRACE(key);
        ASSERT_TRUE(paint(key));
        ASSERT_TRUE(openCategory("beauty_face"));
        const pl::Size canvas = paintScene->getCanvas()->getCanvasSize();
        strokeAcrossFace(10, canvas.width - 10, canvas.height / 2);
        ASSERT_TRUE(leavePaint(true));
        ASSERT_TRUE(game().waitUntil(
            "the offer", [paintScene] { return paintScene->getApplyAllDialog()->isShown(); }));
        ASSERT_TRUE(game().tap("no"));
        // Gives the dialog time to close before the next character is chosen.
        game().wait(1.5);
    }
    // The list grows from one visit to the next and counts characters painted by hand. Three of
    // them light two stars, while one painting given to the whole group lit three in the first
    // test.
    EXPECT_EQ(paintScene->getPaintedModels().size(), 3u);
    EXPECT_FALSE(paintScene->isAppliedToAll());
    EXPECT_EQ(paintScene->getStarProgressBar()->getLitCount(), 2);
    EXPECT_GT(FacePaintRun::inkShare(paintScene->getFaceTexture("wren")), 0.05);
    // A character without a painting has no texture at all, which also shows that the declined
    // offers copied nothing.
    EXPECT_EQ(paintScene->getFaceTexture("fguest_a"), nullptr) << "never painted";
}

} // namespace
