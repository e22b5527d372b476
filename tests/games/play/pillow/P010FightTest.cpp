/*
 * Plays the whole fight as a player would: swipes throw the pillow at four spots, and the tests
 * read back hits, score, stars, sounds and the opponents' states. A throw needs a pillow at rest,
 * and its result is settled when the pillow arrives, so both moments are waited for. New
 * characters come in by turns every 3.8 s. The scene's opponent list has the latest spot in front
 * and the next one at the back, which lets a test pick a spot that will not change under it.
 */
#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/helpers/HVActionHelper.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "games/play/pillow/NPC.h"
#include "platform/render/Label.h"
#include "platform/render/NodeGrid.h"
#include "tests/games/play/pillow/PillowFightRun.h"
#include "tests/support/NodeLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PillowFight : public PillowFightRun {
protected:
    // The game running after the tutorial's throw.
    bool startRunningFight() {
        // Each step needs the one before, and && stops at the first that fails. The tutorial's hit
        // counts, so a test that starts here finds one hit already on the score.
        return startFight() && reachTutorial() && playTutorial() && waitForPillowAtRest();
    }
    std::string score() const {
        return layoutNode<pl::Label>(*scene()->getSceneLayout(), "number")->getString();
    }
    int litStars() const { return scene()->getStarProgressBar()->getLitCount(); }
    // Forces the spot's controller into waiting, as a character that has just come up: the
    // steps pending from its own entry (an attack due any moment, a pillow on its way) are
    // dropped first.
    void makeWait(int spot) {
        NPC* npc = opponentAt(spot);
        npc->getNpcModel()->stopAllActions();
        if (KXSprite* pillow = npc->getNpcPillow()) {
            pillow->stopAllActions();
            pillow->setVisible(false);
        }
        // The state is set last, so that anything the wait itself starts is not stopped with the
        // old steps.
        npc->setNpcState(NPCStateWait);
    }
    // A guest spot that the next turn of the cycle leaves alone.
    int guestSpotNotNext() const { return scene()->getOpponents().back()->getSpot() == 2 ? 4 : 2; }
    // A pet spot whose character is a pet already and that the next turn leaves alone.
    int petSpotNotNext() const {
        // The last opponent in the list is the next to get a new character. If that is spot 3, the
        // search goes on to spot 1, and a spot is accepted only while its present character is an
        // animal.
        for (int spot : {3, 1}) {
            if (opponentAt(spot)->getNpcModel()->isAnimal() &&
                scene()->getOpponents().back()->getSpot() != spot) {
                return spot;
            }
        }
        ADD_FAILURE() << "no pet at a pet spot";
        return 3;
    }
};

TEST_F(PillowFight, TheFirstThrowHitsTheTutorialOpponentAndStartsTheClock) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(reachTutorial());
    NPC* tutorial = scene()->getTutorialOpponent();
    // The voice of the fly-in has ended, so the hit's voice is heard.
    game().wait(1);
    double thrown = game().seconds();
    // Towards spot 1: the tutorial's throw goes to spot 3 whatever the direction.
    swipeTowards(1);
    EXPECT_TRUE(game().heardSound("P010:015", thrown));
    EXPECT_FALSE(scene()->getPlayerPillow()->isEnabled()) << "no touch while it flies";
    EXPECT_TRUE(screenshot("tutorial_throw"));
    ASSERT_TRUE(waitForArrival());
    EXPECT_EQ(tutorial->getNpcState(), NPCStateHit);
    EXPECT_EQ(scene()->getHits(), 1);
    EXPECT_EQ(score(), "1");
    EXPECT_TRUE(game().heardSound("P010:014", thrown));
    EXPECT_TRUE(game().heardSound("P010:009", thrown));
    EXPECT_NE(scene()->getHitGrid(), nullptr) << "the pillow shakes where it lands";
    EXPECT_EQ(scene()->getPlayerPillow()->getParent(), scene()->getHitGrid());
    // The hit is scored at once, but the clock starts later, when the shaking is over. During the
    // shake the pillow hangs under the hit grid, and by the clock's start it is back under the
    // scene's layout.
    EXPECT_FALSE(scene()->isGameRunning());

    ASSERT_TRUE(game().waitUntil("the clock's start", [this] { return scene()->isGameRunning(); }));
    EXPECT_FALSE(scene()->isTutorial());
    EXPECT_EQ(scene()->getHitGrid(), nullptr);
    EXPECT_EQ(scene()->getPlayerPillow()->getParent(), scene()->getSceneLayout());
    EXPECT_TRUE(waitForPillowAtRest());
    pl::Node* hand = layoutNode(*scene()->getSceneLayout(), "zhen");
    game().wait(15);
    // The hand turns 360 / 60 = 6 degrees a second, so 15 s bring it to 90, and the tolerance of 3
    // degrees stands for half a second.
    EXPECT_NEAR(hand->getRotation(), 90, 3) << "a full turn in 60 s";
    EXPECT_TRUE(screenshot("fight_running"));
}

TEST_F(PillowFight, ASwipeThatIsNotUpwardOnlyBringsThePillowBack) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(reachTutorial());
    // None of these has an upward part: straight down, flat to the right, and to the left with a
    // slight drop. Each has to leave the pillow enabled and breathing again, with the tutorial
    // still open for the next try.
    for (pl::Vec2 swipe : {pl::Vec2(0, -150), pl::Vec2(200, 0), pl::Vec2(-200, -20)}) {
        SCOPED_TRACE(std::to_string(swipe.x) + ", " + std::to_string(swipe.y));
        double swiped = game().seconds();
        swipeBy(swipe);
        EXPECT_FALSE(game().heardSound("P010:015", swiped));
        EXPECT_TRUE(scene()->getPlayerPillow()->isEnabled());
        EXPECT_NE(scene()->getPlayerPillow()->getActionByTag(HVActionHelper::TAG_BREATH), nullptr);
        game().wait(1);
        EXPECT_EQ(scene()->getHits(), 0);
        EXPECT_TRUE(scene()->isTutorial());
        EXPECT_EQ(scene()->getTutorialOpponent()->getNpcState(), NPCStateWait);
    }
}

TEST_F(PillowFight, ASwipeHitsTheSpotItPointsAt) {
    ASSERT_TRUE(startRunningFight());
    for (int target = 1; target <= 4; ++target) {
        SCOPED_TRACE("towards spot " + std::to_string(target));
        // A fresh turn gives up to 3.8 s before the next character comes in. All four spots are
        // then put into waiting, so a pillow that strays to a wrong one would show as a hit there.
        ASSERT_TRUE(waitForCycle());
        ASSERT_TRUE(waitForPillowAtRest());
        for (int spot = 1; spot <= 4; ++spot) {
            makeWait(spot);
        }
        int hitsBefore = scene()->getHits();
        ASSERT_TRUE(throwTowards(target));
        ASSERT_TRUE(waitForArrival());
        for (int spot = 1; spot <= 4; ++spot) {
            EXPECT_EQ(opponentAt(spot)->getNpcState() == NPCStateHit, spot == target) << spot;
        }
        EXPECT_EQ(scene()->getHits(), hitsBefore + 1);
    }
}

TEST_F(PillowFight, AThrowAtASpotWithNobodyWaitingFliesWideAndScoresNothing) {
    ASSERT_TRUE(startRunningFight());
    ASSERT_TRUE(waitForCycle());
    // Index 1 is the spot filled one turn before the latest, so its next character is still some
    // turns away while the pillow flies.
    int empty = scene()->getOpponents()[1]->getSpot();
    ASSERT_TRUE(waitForPillowAtRest());
    opponentAt(empty)->setNpcState(NPCStateNone);
    int hitsBefore = scene()->getHits();
    ASSERT_TRUE(throwTowards(empty));
    ASSERT_TRUE(waitForArrival());
    EXPECT_EQ(scene()->getHits(), hitsBefore);
    EXPECT_EQ(opponentAt(empty)->getNpcState(), NPCStateNone);
    // The miss ends at the far anchor of the spot's wide curve, off the top of the screen.
    EXPECT_GT(scene()->getPlayerPillow()->getPositionWorld().y, 700);
}

TEST_F(PillowFight, AGuestThrowingWhenThePillowArrivesIsHitButAJumpingPetIsNot) {
    ASSERT_TRUE(startRunningFight());
    struct Attacker {
        int spot;
        NPCAttackMode mode;
        bool hit;
    };
    for (bool guest : {true, false}) {
        ASSERT_TRUE(waitForCycle());
        ASSERT_TRUE(waitForPillowAtRest());
        Attacker attacker = guest ? Attacker{guestSpotNotNext(), NPCAttackModeThrow, true}
                                  : Attacker{petSpotNotNext(), NPCAttackModeJump, false};
        SCOPED_TRACE("spot " + std::to_string(attacker.spot));
        makeWait(attacker.spot);
        ASSERT_TRUE(throwTowards(attacker.spot));
        // The pillow is on its way; the opponent starts its attack before it arrives.
        opponentAt(attacker.spot)->setNpcAttackMode(attacker.mode);
        // The mode is set before the state because setting the state starts the attack at once.
        // Whether the throw scores is settled on arrival: a guest in mid-throw counts as hit, a
        // pet in mid-jump does not.
        opponentAt(attacker.spot)->setNpcState(NPCStateAttack);
        int hitsBefore = scene()->getHits();
        ASSERT_TRUE(waitForArrival());
        EXPECT_EQ(scene()->getHits(), hitsBefore + (attacker.hit ? 1 : 0));
        EXPECT_EQ(opponentAt(attacker.spot)->getNpcState() == NPCStateHit, attacker.hit);
    }
}

TEST_F(PillowFight, HitsThreeTenAndFifteenLightTheStars) {
    ASSERT_TRUE(startRunningFight());
    ASSERT_EQ(scene()->getHits(), 1);
    // Indexed by the number of hits, 0 to 15. The -1 marks a count that was never seen, which
    // would match none of the expected 0 to 3 stars.
    std::vector<int> litAt(16, -1);
    litAt[1] = litStars();
    double started = game().seconds();
    // The tutorial's hit is already there, so 14 more are needed. A missed throw leaves the count
    // as it was and rewrites the same entry, and 60 attempts bound the loop.
    for (int attempt = 0; attempt < 60 && scene()->getHits() < 15; ++attempt) {
        ASSERT_TRUE(waitForPillowAtRest(10));
        // The spot whose character came up one turn ago is the furthest from its next turn.
        int spot = scene()->getOpponents()[1]->getSpot();
        makeWait(spot);
        ASSERT_TRUE(throwTowards(spot));
        ASSERT_TRUE(waitForArrival());
        litAt[std::size_t(scene()->getHits())] = litStars();
    }
    ASSERT_EQ(scene()->getHits(), 15);
    EXPECT_EQ(score(), "15");
    EXPECT_TRUE(game().heardSound("P010:011", started)) << "the hits' voice";
    for (int hits = 1; hits <= 15; ++hits) {
        // Tested from the highest mark down: 15 hits give 3 stars, 14 fall through to 2, 9 to 1
        // and 2 to none.
        int expected = hits >= 15 ? 3 : hits >= 10 ? 2 : hits >= 3 ? 1 : 0;
        EXPECT_EQ(litAt[std::size_t(hits)], expected) << hits << " hits";
    }
    EXPECT_TRUE(screenshot("fight_fifteen_hits"));
}

TEST_F(PillowFight, TheSpotsComeInTurnEveryThreePointEightSeconds) {
    ASSERT_TRUE(startRunningFight());
    std::vector<int> spots;
    std::vector<std::int64_t> times;
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_TRUE(waitForCycle());
        NPC* entered = scene()->getOpponents().front().get();
        spots.push_back(entered->getSpot());
        times.push_back(scene()->getLastNpcUpdateTime());
        EXPECT_EQ(entered->getNpcState(), NPCStateEnter);
        Model* model = entered->getNpcModel();
        const std::vector<std::string>& names =
            entered->getNpcType() == NPCTypeGuest ? P010::guestNames : P010::petNames;
        EXPECT_NE(std::find(names.begin(), names.end(), model->modelKey), names.end())
            << model->modelKey;
        EXPECT_NE(model->getChildByName("npcLayer"), nullptr) << "the target layer moves along";
        if (entered->getNpcType() == NPCTypeGuest) {
            // The pillow goes with the character: the model's key is looked up for the picture's
            // name, and at() throws if a guest has no entry.
            EXPECT_EQ(entered->getNpcPillow()->getSpriteFileName(),
                      "game/03_minigame/p010/pillow/" +
                          P010::skinAndPillowNameMap.at(model->modelKey) + ".png");
        }
    }
    // The first turn came with the clock's start, on spot 4.
    EXPECT_EQ(spots, (std::vector<int>{3, 2, 1, 4, 3}));
    // The times are in milliseconds, and five turns give four gaps of 3800, each with 20 ms to
    // spare.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_NEAR(double(times[i] - times[i - 1]), 3800, 20);
    }
}

TEST_F(PillowFight, TheClockEndsTheGameAtSixtySecondsAndTheStarsFollow) {
    ASSERT_TRUE(startRunningFight());
    double started = game().seconds();
    // Each of the long waits subtracts the time already spent since the start, so the checks fall
    // 0.1 s before and after the 50 s and 60 s marks whatever the steps between them took.
    game().wait(49.9 - (game().seconds() - started));
    EXPECT_FALSE(game().heardSound("Common:026", started));
    game().wait(0.2);
    EXPECT_TRUE(game().heardSound("Common:026", started)) << "the last ten seconds tick";
    game().wait(59.9 - (game().seconds() - started));
    EXPECT_EQ(timeUpPicture(), nullptr);
    EXPECT_TRUE(scene()->getPlayerPillow()->isVisible());
    double ending = game().seconds();
    game().wait(0.2);
    KXSprite* timeUp = timeUpPicture();
    ASSERT_NE(timeUp, nullptr);
    EXPECT_FALSE(scene()->isGameRunning());
    EXPECT_FALSE(scene()->getPlayerPillow()->isVisible());
    EXPECT_FALSE(scene()->isEnabled()) << "no more throws";
    EXPECT_TRUE(game().heardSound("Common:025", ending));
    // During the fight a single hit lights nothing, since the first star needs three. The end of
    // the game raises this to one star, and the event below reports the same number.
    EXPECT_EQ(litStars(), 1) << "one hit, yet one star";
    game().wait(0.5);
    EXPECT_FLOAT_EQ(timeUp->getScale(), 1);
    EXPECT_TRUE(screenshot("fight_time_up"));
    EXPECT_FALSE(scene()->isStarDialogShown());
    // The dialog is still hidden about 0.6 s after the time is up and has to be there by about 2.1
    // s, with the picture gone.
    game().wait(1.5);
    EXPECT_TRUE(scene()->isStarDialogShown());
    EXPECT_FALSE(timeUp->isVisible());
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(10));
    EXPECT_EQ(event.stars, 1);
    game().wait(2);
    EXPECT_TRUE(screenshot("fight_stars"));
    EXPECT_TRUE(waitForReturnToMap());
}

TEST_F(PillowFight, BeingHitShakesTheScreenAndRestsThePillowForAWhile) {
    // Nobody else attacks while the tutorial opponent waits.
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(reachTutorial());
    NPC* guest = opponentAt(2);
    guest->setNpcAttackMode(NPCAttackModeThrow);
    guest->setNpcState(NPCStateAttack);
    double attacked = game().seconds();
    ASSERT_TRUE(game().waitUntil(
        "the hit on the child", [this] { return scene()->getFullScreenGrid() != nullptr; }, 3));
    double hit = game().seconds();
    EXPECT_TRUE(game().heardSound("P010:014", attacked));
    EXPECT_EQ(scene()->getSceneLayout()->getParent(), scene()->getFullScreenGrid());
    KXSprite* flash = layoutNode<KXSprite>(*scene()->getSceneLayout(), "Sprite_12");
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->getUserTag(), 1);
    EXPECT_FALSE(scene()->isPillowEnabled());
    EXPECT_FALSE(scene()->getPlayerPillow()->isEnabled());
    game().wait(0.3);
    EXPECT_TRUE(screenshot("fight_child_hit"));

    // A second hit while the first shakes adds nothing.
    scene()->fullScreenShakyAction();
    // The shake lasts 2 s and the pillow rests 2.1 s, both counted from the first hit. Had the
    // call at 0.3 s started a shake of its own, the grid would still be there now, until about 2.3
    // s.
    game().wait(2.0 - (game().seconds() - hit) + 0.05);
    EXPECT_EQ(scene()->getFullScreenGrid(), nullptr);
    EXPECT_EQ(scene()->getSceneLayout()->getParent(), scene());
    EXPECT_FALSE(scene()->isPillowEnabled()) << "the pillow rests 2.1 s";
    game().wait(2.1 - (game().seconds() - hit) + 0.05);
    EXPECT_TRUE(scene()->isPillowEnabled());
    EXPECT_EQ(flash->getUserTag(), 0);
    EXPECT_TRUE(waitForPillowAtRest());
}

TEST_F(PillowFight, EachGuestSpotThrowsItsOwnPillow) {
    ASSERT_TRUE(startRunningFight());
    ASSERT_TRUE(waitForCycle());
    // The spot that gets the next character is 4, so spot 2 throws meanwhile.
    while (scene()->getOpponents().back()->getSpot() != 4) {
        // Each call takes one turn and moves the last spot to the front, so after at most three
        // calls spot 4 is next.
        scene()->updateNpc(0);
    }
    NPC* thrower = opponentAt(2);
    NPC* other = opponentAt(4);
    ASSERT_NE(thrower->getNpcPillow(), other->getNpcPillow());
    thrower->setNpcAttackMode(NPCAttackModeThrow);
    thrower->setNpcState(NPCStateAttack);
    KXSprite* flying = thrower->getNpcPillow();
    ASSERT_TRUE(game().waitUntil(
        "the guest's pillow in flight", [flying] { return flying->isVisible(); }, 3));
    // This turn brings a new character to spot 4. Its entry leaves that spot's own pillow hidden,
    // while the one thrown from spot 2 must stay visible and keep its actions.
    scene()->updateNpc(0);
    EXPECT_EQ(other->getNpcState(), NPCStateEnter);
    EXPECT_FALSE(other->getNpcPillow()->isVisible());
    EXPECT_TRUE(flying->isVisible());
    EXPECT_GT(flying->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(game().waitUntil(
        "the hit on the child", [this] { return scene()->getFullScreenGrid() != nullptr; }, 3));
}

TEST_F(PillowFight, MissingPathFilesSkipTheThrows) {
    // The fight starts without three of its paths: the player's throw to spot 3, the guest's throw
    // from spot 2 and the pet's jump from spot 1.
    ASSERT_NE(startFight({"game/03_minigame/p010/003.plist", "game/03_minigame/p010/002throw.plist",
                          "game/03_minigame/p010/001jump.plist"}),
              nullptr);
    ASSERT_TRUE(reachTutorial());
    expectLog("no curve in game/03_minigame/p010/003.plist");
    swipeTowards(3);
    game().wait(1);
    EXPECT_EQ(scene()->getHits(), 0);
    EXPECT_TRUE(scene()->isTutorial());
    EXPECT_EQ(scene()->getTutorialOpponent()->getNpcState(), NPCStateWait);
    EXPECT_TRUE(waitForPillowAtRest()) << "ready for another try";

    expectLog("no curve in game/03_minigame/p010/002throw.plist");
    expectLog("no curve in game/03_minigame/p010/001jump.plist");
    allowLog("game/03_minigame/p010/");
    for (int spot : {2, 1}) {
        SCOPED_TRACE("spot " + std::to_string(spot));
        NPC* attacker = opponentAt(spot);
        attacker->setNpcAttackMode(spot == 2 ? NPCAttackModeThrow : NPCAttackModeJump);
        attacker->setNpcState(NPCStateAttack);
        // The attack gives up inside setNpcState, so Out is found without any wait. Leaving takes
        // one second, which the 1.2 s below outlast.
        EXPECT_EQ(attacker->getNpcState(), NPCStateOut) << "it backs away instead";
        EXPECT_EQ(attacker->getNpcOutSceneMode(), NPCOutSceneModeSlide);
        game().wait(1.2);
        EXPECT_EQ(attacker->getNpcState(), NPCStateNone);
        EXPECT_EQ(scene()->getFullScreenGrid(), nullptr) << "the child is not hit";
        if (attacker->getNpcPillow()) {
            EXPECT_FALSE(attacker->getNpcPillow()->isVisible());
        }
    }
}

} // namespace
