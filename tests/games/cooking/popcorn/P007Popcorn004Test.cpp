/*
 * Plays the cup step, scene 20: a cup is chosen, the menus switch, and candy, decorations and
 * flags go on the plate. Next then writes the plate to a picture file and leads to the meal, scene
 * 17. startCup fills cupScene, which layoutSprite and both tests use, so it has to run first. The
 * tests cover the full path to three stars and the short one that ends with two.
 */
#include "games/cooking/popcorn/P007Popcorn004.h"

#include "core/components/DecorationLayer.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/components/VScrollLayer.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "games/cooking/CommonEat.h"
#include "platform/render/Image.h"
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PopcornCup : public PopcornRun {
protected:
    // Check the returned pointer and not cupScene, which can already be set when a later wait
    // fails and null is returned.
    P007Popcorn004* startCup() {
        if (!startScene(20)) {
            return nullptr;
        }
        cupScene = shown<P007Popcorn004>();
        // The first item can be visible and the column unpaused before the list has run to its
        // end, so the time since `entered` must also pass 2.5 s.
        if (!cupScene || !waitForEntry("BGM:004") || !runner->waitUntil("the cup menu", [this] {
                // The list has shown its end and come back to its first items.
                return cupScene->getCupScroll()->isIconVisible(cupItem(1)->getParent()) &&
                       !cupScene->getCupScroll()->itemColumn->isScrollPaused() &&
                       runner->seconds() > entered + 2.5;
            })) {
            return nullptr;
        }
        return cupScene;
    }

    KXSprite* layoutSprite(const char* name) const {
        return cupScene->getSceneLayout()->getSubSprite(name);
    }

    P007Popcorn004* cupScene = nullptr;
};

TEST_F(PopcornCup, ACupThenTenStickersLightTheThirdStarAndThePlateIsDrawnForTheMeal) {
    ASSERT_NE(startCup(), nullptr);
    EXPECT_EQ(cupScene->getStarProgressBar()->getLitCount(), 2);
    EXPECT_TRUE(heardSince("P007:023", entered)) << "the popcorn lands";
    auto* piece = dynamic_cast<KXSprite*>(cupScene->getSceneLayout()->getSubNode("popcorn_0"));
    ASSERT_NE(piece, nullptr);
    // The piece has come to rest at its saved layout height, give or take 1.
    EXPECT_NEAR(piece->getPositionY(), piece->getSavedPosition().y, 1);
    EXPECT_FALSE(cupScene->nextButton->isVisible());
    screenshot("popcorn_cup_menu");

    double chosen = runner->seconds();
    tap(cupItem(2));
    runner->wait(0.6);
    // One choice sets three sprites: item 2 gives 002 for the cup, 002_f for its front part and
    // 002_s for the shadow.
    EXPECT_EQ(layoutSprite("cup")->getSpriteFileName(), "game/03_minigame/p007/cup/002.png");
    EXPECT_EQ(layoutSprite("cup_f")->getSpriteFileName(), "game/03_minigame/p007/cup/002_f.png");
    EXPECT_EQ(layoutSprite("shadow")->getSpriteFileName(), "game/03_minigame/p007/cup/002_s.png");
    EXPECT_TRUE(heardSince("P007:019", chosen));
    EXPECT_EQ(cupScene->getChoiceCount(), 0) << "a cup is not counted";
    ASSERT_TRUE(cupScene->nextButton->isVisible());

    tap(cupScene->nextButton);
    // Time for the menus to switch; the plate layer and the second menu are used only after it.
    runner->wait(1.8);
    EXPECT_TRUE(cupScene->areMenusSwitched());
    ASSERT_NE(cupScene->getPlateLayer(), nullptr);
    openCategory(0);
    tap(decoItem(2));
    runner->wait(0.5);
    EXPECT_TRUE(layoutSprite("candy")->isVisible());
    EXPECT_EQ(layoutSprite("candy")->getSpriteFileName(), "game/03_minigame/p007/candy/002.png");
    EXPECT_EQ(cupScene->getChoiceCount(), 0) << "a candy is not counted";

    openCategory(1);
    // The same item is tapped each time, and each tap counts as a choice of its own. The lit count
    // stays at 2 up to the last but one and becomes 3 with the last.
    for (int choice = 1; choice <= P007Popcorn004::CHOICES_FOR_STAR; ++choice) {
        tap(decoItem(1));
        runner->wait(0.4);
        EXPECT_EQ(cupScene->getStarProgressBar()->getLitCount(),
                  choice < P007Popcorn004::CHOICES_FOR_STAR ? 2 : 3)
            << "choice " << choice;
    }
    // The list holds one entry per sticker tapped, so the candy chosen before is not among them.
    EXPECT_EQ(cupScene->getPlateLayer()->getDecorations(nullptr).size(),
              std::size_t(P007Popcorn004::CHOICES_FOR_STAR));
    openCategory(2);
    // This is one choice beyond the number needed, which must not light another star.
    tap(decoItem(1));
    runner->wait(0.4);
    EXPECT_EQ(cupScene->getStarProgressBar()->getLitCount(), 3) << "the star lights once";
    EXPECT_NE(cupScene->getPlateLayer()->getChildByName("fingerTips"), nullptr)
        << "the first flag shows how to turn it";
    screenshot("popcorn_cup_decorated");

    double finished = runner->seconds();
    tap(cupScene->nextButton);
    // Two frames after next the finger hint is gone, before the screenshot draws the frame in
    // which the picture is saved.
    runner->step(2);
    EXPECT_EQ(cupScene->getPlateLayer()->getChildByName("fingerTips"), nullptr);
    // The save waits in the render queue for the next drawn frame; the screenshot draws one.
    screenshot("popcorn_cup_finished");
    pl::Image picture;
    ASSERT_TRUE(picture.initWithImageFile(writable(P007Popcorn004::PICTURE_FILE)));
    // Keeps a copy beside the screenshots. Without overwrite_existing, copy_file would throw when
    // an earlier run has left one there.
    std::filesystem::copy_file(writable(P007Popcorn004::PICTURE_FILE),
                               std::string(GAME_BINARY_DIR) + "/games_screens/popcorn_corn.png",
                               std::filesystem::copy_options::overwrite_existing);
    pl::Size plate = cupScene->getSceneLayout()->getSubLayer("Panel_plate")->getContentSize();
    EXPECT_EQ(picture.getWidth(), int(plate.width));
    EXPECT_EQ(picture.getHeight(), int(plate.height));
    EXPECT_EQ(picture.getPixel(0, 0).a, 0) << "the plate stands small in a clear picture";
    // Rows count from the top, so 7/8 of the height is near the bottom: row 700 in a picture 800
    // high.
    EXPECT_GT(picture.getPixel(picture.getWidth() / 2, picture.getHeight() * 7 / 8).a, 0)
        << "the cup stands in the middle of the bottom";
    EXPECT_TRUE(heardSince("Common:015", finished));
    // Just after next the meal's origin still reads as this step, 20; once scene 17 shows it reads
    // 7, the number of the activity's first scene.
    EXPECT_EQ(int(CommonEat::fromGame()), 20);

    ASSERT_TRUE(waitForChangeTo(17));
    EXPECT_GE(runner->seconds() - finished, 3.0);
    EXPECT_EQ(int(CommonEat::fromGame()), 7);
    EXPECT_EQ(CommonEat::fromStars(), 3);
}

// One decoration is enough to bring next back but not to light the third star, so the meal
// receives the two stars lit before.
TEST_F(PopcornCup, WithFewerThanTenChoicesTheMealGetsTwoStars) {
    ASSERT_NE(startCup(), nullptr);
    tap(cupItem(1));
    runner->wait(0.6);
    tap(cupScene->nextButton);
    runner->wait(1.8);
    // Next was visible for the cup, so this shows that switching the menus hides it again.
    EXPECT_FALSE(cupScene->nextButton->isVisible()) << "next comes back with a choice only";
    openCategory(1);
    tap(decoItem(2));
    runner->wait(0.6);
    ASSERT_TRUE(cupScene->nextButton->isVisible());
    tap(cupScene->nextButton);
    ASSERT_TRUE(waitForChangeTo(17));
    EXPECT_EQ(int(CommonEat::fromGame()), 7);
    EXPECT_EQ(CommonEat::fromStars(), 2);
}

} // namespace
