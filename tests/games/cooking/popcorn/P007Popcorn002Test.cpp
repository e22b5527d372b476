/*
 * Plays the machine step, scene 18, in a running game and checks it through the handle and the
 * switch. startMachine hands each test the scene once the handle takes touches. One test drops the
 * handle off target and expects it back home; the other drops it on machineRect and follows the
 * lid, the switch and the working machine up to the change to scene 19. Sounds are looked for from
 * a moment read off game().seconds(), so that moment has to be taken before the gesture that
 * causes them.
 */
#include "games/cooking/popcorn/P007Popcorn002.h"

#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include <gtest/gtest.h>

namespace {

class PopcornMachine : public PopcornRun {
protected:
    P007Popcorn002* startMachine() {
        if (!startScene(18)) {
            return nullptr;
        }
        P007Popcorn002* scene = shown<P007Popcorn002>();
        if (!scene ||
            !game().waitUntil("the handle", [scene] { return scene->getPull()->isEnabled(); })) {
            return nullptr;
        }
        // Being enabled is not yet enough: another 1.2 s pass before a test reads the handle's
        // position, which the first test keeps as its home.
        game().wait(1.2);
        return scene;
    }

    pl::Vec2 dropArea() {
        return centre(shown<P007Popcorn002>()->getSceneLayout()->getSubLayer("machineRect"));
    }
};

TEST_F(PopcornMachine, TheHandleDroppedBesideTheMachineGoesBackAndTheSwitchWaitsForIt) {
    P007Popcorn002* scene = startMachine();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 1) << "the peeling's star";
    KXSkeletonAnimation* pull = scene->getPull();
    pl::Vec2 home = pull->getPosition();
    EXPECT_FLOAT_EQ(home.x, pull->getSavedPosition().x);

    // This mark also bounds the Common:005 check at the end, so that sound may fall anywhere from
    // the early switch tap onwards.
    double before = game().seconds();
    game().tap(centre(scene->getSwitch()));
    game().step();
    EXPECT_FALSE(game().heardSound("Common:024", before)) << "the switch waits for the handle";

    pl::Vec2 grip = pull->getPositionWorld();
    game().drag(grip, grip + pl::Vec2(0, -250), 0.4);
    game().wait(0.5);
    EXPECT_NEAR(pull->getPosition().x, home.x, 1);
    // It hovers again at home.
    EXPECT_NEAR(pull->getPosition().y, home.y, 15);
    EXPECT_TRUE(pull->isEnabled());
    EXPECT_TRUE(game().heardSound("Common:005", before));
}

TEST_F(PopcornMachine, TheHandlePullsInTheSocketAndTheSwitchStartsTheMachineOnce) {
    P007Popcorn002* scene = startMachine();
    ASSERT_NE(scene, nullptr);
    screenshot("popcorn_machine");
    double before = game().seconds();
    game().drag(scene->getPull()->getPositionWorld(), dropArea(), 0.5);
    // No frames are waited for between the drag and this check, so the handle must already be
    // disabled when the drag returns.
    EXPECT_FALSE(scene->getPull()->isEnabled()) << "the touch ended as the handle came in";
    ASSERT_TRUE(game().waitUntil("the lid",
                                 [this, before] { return game().heardSound("P007:008", before); }));
    EXPECT_EQ(scene->getMachine()->getPlayingAnimationName(0), "aniLidopen");
    ASSERT_TRUE(
        game().waitUntil("the switch", [scene] { return scene->getSwitch()->isEnabled(); }));
    game().wait(0.2);
    EXPECT_EQ(scene->getMachine()->getPlayingAnimationName(0), "aniLidclose");
    EXPECT_TRUE(game().heardSound("P007:009", before)) << "the lid closed";
    EXPECT_TRUE(game().heardSound("Common:054", before));
    screenshot("popcorn_switch");

    double pressed = game().seconds();
    game().tap(centre(scene->getSwitch()));
    game().step();
    EXPECT_TRUE(game().heardSound("Common:024", pressed));
    EXPECT_TRUE(game().heardSound("P007:011", pressed));
    EXPECT_EQ(scene->getMachine()->getPlayingAnimationName(0), "aniWork");
    EXPECT_EQ(scene->getSwitch()->getSpriteFileName(), "game/03_minigame/p007/on.png");
    // A fresh mark is needed because Common:024 has already sounded since `pressed`; searching
    // from there would find the first press again.
    double second = game().seconds();
    game().tap(centre(scene->getSwitch()));
    game().step();
    EXPECT_FALSE(game().heardSound("Common:024", second)) << "a second press does nothing";

    ASSERT_TRUE(game().waitUntil(
        "the end", [this, pressed] { return game().heardSound("Common:015", pressed); }));
    // The 2.0 s run from just before the first press, so the frames of both taps are part of them.
    EXPECT_NEAR(game().seconds() - pressed, 2.0, 0.1);
    ASSERT_TRUE(waitForChangeTo(19));
}

} // namespace
