/*
 * Builds pets and their balloons directly, without the game's own play, and checks them against
 * tables of expected symbols, skins, angles and animations. Each test starts on a running welcome
 * scene with the game's layout added to it, and the fixture's pet list holds the references that
 * keep test pets alive. Tests set a pet's state, let game time pass through the runner, then read
 * the skeleton's animation, position and the sounds heard. Clearing the list is how a test lets
 * its pets go.
 */
#include "games/play/balloons/PetNpc.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "games/play/balloons/P008.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/games/play/balloons/BalloonRun.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Pets on the pet-balloon game's layout, alone on the running scene.
class PetRun : public BalloonRun {
protected:
    void SetUp() override {
        // On the welcome scene, which stays until its play button is tapped.
        ASSERT_TRUE(startRunner());
        ASSERT_TRUE(game().waitForScene(13, 4));
        layout = KXLayerJson::create(P008::LAYOUT_FILE);
        ASSERT_NE(layout, nullptr);
        pl::Director::getInstance().getRunningScene()->addChild(layout);
    }

    // The pets go first, while the layout their skeletons hang on is still there. The layout is a
    // plain pointer kept alive by its parent scene, so it must be removed before the base class
    // ends the run. It is still null when SetUp stopped early.
    void TearDown() override {
        pets.clear();
        if (layout) {
            layout->removeFromParent();
        }
        BalloonRun::TearDown();
    }

    // The returned pointer stays good until `pets` is cleared, as the list holds the reference.
    // Pets are stored in the order made, so a test can find them again by index. A pet that could
    // not be made is returned as null and not stored.
    PetNpc* makePet(const std::vector<int>& symbols, const std::string& name = "cat") {
        PetNpc* pet = PetNpc::create(layout, name, pl::Vec2(400, 500), symbols);
        if (pet) {
            pets.emplace_back(pet);
        }
        return pet;
    }

    // A balloon without a skin yields a text that matches no skin name, so the comparison fails
    // with a readable message instead of reading through null.
    static std::string skinOf(const PetBallon* balloon) {
        const pl::Skin* skin = balloon->getPetBallonSk()->getSkeleton().getSkin();
        return skin ? skin->getName() : "(none)";
    }

    KXLayerJson* layout = nullptr;
    std::vector<pl::RefPtr<PetNpc>> pets;
};

// The second text lies 14 after the first, so symbol 5 pairs text 5 with text 19 and wears skin
// "05". Symbols 0 and 15 lie just outside the accepted range and must give null plus a log line.
TEST_F(PetRun, ANormalBallonBearsItsSymbolAndTheSameDrawnTheOtherWay) {
    for (int symbol = 1; symbol <= 12; ++symbol) {
        pl::RefPtr<PetBallon> balloon(PetNpc::createBallon(symbol));
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getPetBallonType(), petNpcTypeNormal);
        EXPECT_EQ(balloon->getPetBallonTag(), symbol);
        EXPECT_EQ(balloon->getSymbolFileNameFirst(), symbolText(symbol));
        EXPECT_EQ(balloon->getSymbolFileNameSecond(), symbolText(symbol + 14));
        char skin[4];
        // Two digits and the closing zero fit the four characters, as the symbol stays at 12 or
        // below.
        std::snprintf(skin, sizeof(skin), "%02d", symbol);
        EXPECT_EQ(skinOf(balloon), skin);
    }
    EXPECT_EQ(PetNpc::createBallon(0), nullptr);
    EXPECT_EQ(PetNpc::createBallon(15), nullptr);
    expectLog("no balloon of symbol 0");
    expectLog("no balloon of symbol 15");
}

// One special symbol can come in three skins, and the texts must follow the skin that was picked:
// skin "14" goes with 001_s and 015_s, though the symbol asked for was 13.
TEST_F(PetRun, GoodAndBadBallonsBearTheTextsOfTheSkinTheyShow) {
    struct Special {
        int symbol;
        petNpcType kind;
        std::string skin, first, second;
    };
    const Special specials[] = {
        {13, petNpcTypeBad, "13", "013_s", "027_s"},  {13, petNpcTypeBad, "14", "001_s", "015_s"},
        {13, petNpcTypeBad, "15", "004_s", "018_s"},  {14, petNpcTypeGood, "16", "014_s", "028_s"},
        {14, petNpcTypeGood, "17", "002_s", "016_s"}, {14, petNpcTypeGood, "18", "003_s", "017_s"},
    };
    std::set<std::string> seen;
    // Even rounds make symbol 13 and odd rounds 14, thirty of each. With three equally likely
    // skins, one given skin stays away with a chance of (2/3)^30, about five in a million, so the
    // final count of six can be relied on.
    for (int round = 0; round < 60; ++round) {
        int symbol = 13 + round % 2;
        pl::RefPtr<PetBallon> balloon(PetNpc::createBallon(symbol));
        std::string skin = skinOf(balloon);
        seen.insert(skin);
        bool known = false;
        for (const Special& special : specials) {
            if (special.symbol == symbol && special.skin == skin) {
                known = true;
                EXPECT_EQ(balloon->getPetBallonType(), special.kind);
                EXPECT_EQ(balloon->getSymbolFileNameFirst(), special.first);
                EXPECT_EQ(balloon->getSymbolFileNameSecond(), special.second);
            }
        }
        EXPECT_TRUE(known) << "symbol " << symbol << " in skin " << skin;
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(PetRun, BallonsSpreadOverThePetByTheirCount) {
    struct Case {
        std::vector<int> symbols;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {{5}, {0}},
        {{13, 5}, {-20, 20}},
        {{1, 2, 3}, {-35, 0, 35}},
    };
    for (const Case& spread : cases) {
        PetNpc* pet = makePet(spread.symbols);
        ASSERT_NE(pet, nullptr);
        const KXRefList<PetBallon>& balloons = pet->getPetBallon();
        ASSERT_EQ(balloons.size(), spread.angles.size());
        for (std::size_t i = 0; i < balloons.size(); ++i) {
            KXSkeletonAnimation* balloon = balloons.at(i)->getPetBallonSk();
            EXPECT_EQ(balloons.at(i)->getPetBallonTag(), spread.symbols[i]);
            EXPECT_FLOAT_EQ(balloon->getRotation(), spread.angles[i]);
            // The lean is applied twice, to the balloon's node and to a bone inside its skeleton,
            // and both must carry the same angle.
            EXPECT_FLOAT_EQ(balloon->findBone(PetBallon::LEAN_BONE)->rotation, spread.angles[i]);
            EXPECT_EQ(balloon->getParent(), pet->getPetSk());
            EXPECT_EQ(balloon->getLocalZOrder(), -1);
        }
    }
    // The pets of the earlier rounds are still in the list, so index 1 is the {13, 5} case: a bad
    // balloon first, then a normal one.
    PetBallon* bad = pets[1]->getPetBallon().at(0);
    EXPECT_EQ(bad->getPetBallonType(), petNpcTypeBad);
    EXPECT_EQ(skinOf(pets[1]->getPetBallon().at(1)), "05");
}

TEST_F(PetRun, ASurprisedPetGaspsEachTimeAndSettlesBackToSad) {
    PetNpc* pet = makePet({4, 6});
    ASSERT_NE(pet, nullptr);
    KXSkeletonAnimation* skeleton = pet->getPetSk();
    EXPECT_EQ(skeleton->getAnimationName(0), "aniSadidle");
    EXPECT_EQ(skeleton->getParent(), layout);
    EXPECT_EQ(skeleton->getLocalZOrder(), PetNpc::LAYOUT_Z);
    pet->setPetNpcState(petNpcStateSurprised);
    EXPECT_EQ(skeleton->getAnimationName(0), "aniWow");
    game().wait(0.2);
    // The second surprise comes while the first gasp is still playing. It must neither break the
    // animation nor keep the pet from returning to sad.
    pet->setPetNpcState(petNpcStateSurprised);
    EXPECT_EQ(skeleton->getAnimationName(0), "aniWow");
    ASSERT_TRUE(game().waitUntil(
        "the pet sad again", [&] { return skeleton->getAnimationName(0) == "aniSadidle"; }, 5));
    // A number that is none of the pet's states leaves the animation as it was.
    pet->setPetNpcState(7);
    EXPECT_EQ(skeleton->getAnimationName(0), "aniSadidle");
}

TEST_F(PetRun, AFallingPetStopsFlyingLandsCheeringOnlyWhenAllowedAndWalksOff) {
    for (bool cheer : {true, false}) {
        PetNpc* pet = makePet({2});
        ASSERT_NE(pet, nullptr);
        pet->setCheerOnLanding(cheer);
        int walkedOff = 0;
        pet->setOnWalkedOff([&walkedOff, pet](PetNpc* gone) { walkedOff += gone == pet; });
        KXSkeletonAnimation* skeleton = pet->getPetSk();
        // A twenty-second move is still running after the half second below, so a count of zero
        // actions proves that falling stopped it.
        skeleton->runAction(pl::MoveBy::create(20, pl::Vec2(1000, 0)));
        game().wait(0.5);
        // Sounds are counted from this moment. Otherwise the cheer heard in the first round would
        // also be found in the second, where there must be none.
        double fell = game().seconds();
        pet->setPetNpcState(petNpcStateFalling);
        EXPECT_EQ(skeleton->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(skeleton->getAnimationName(0), "aniDown");
        float x = skeleton->getPositionX();
        ASSERT_TRUE(game().waitUntil(
            "the landing", [&] { return game().heardSound("P008:012", fell); }, 10));
        EXPECT_FLOAT_EQ(skeleton->getPositionY(), PetNpc::GROUND_Y);
        EXPECT_FLOAT_EQ(skeleton->getPositionX(), x);
        EXPECT_TRUE(game().heardSound("P008:006", fell));
        EXPECT_EQ(game().heardSound("P008:011", fell), cheer);
        EXPECT_EQ(skeleton->getAnimationName(0), "aniWalk");
        ASSERT_TRUE(game().waitUntil(
            "the walk off", [&] { return walkedOff == 1; }, 10));
        EXPECT_FLOAT_EQ(skeleton->getPositionX(), x + 1500);
        pets.clear();
    }
}

TEST_F(PetRun, AGonePetTakesItsSkeletonAndBallonsOffTheLayout) {
    PetNpc* pet = makePet({1, 2, 3});
    ASSERT_NE(pet, nullptr);
    // These references keep both skeletons alive after the pet is gone, so their parents can still
    // be read.
    pl::RefPtr<KXSkeletonAnimation> skeleton(pet->getPetSk());
    pl::RefPtr<KXSkeletonAnimation> balloon(pet->getPetBallon().at(1)->getPetBallonSk());
    pets.clear();
    // The release pool lets the pet go at the frame's end.
    game().step();
    EXPECT_EQ(skeleton->getParent(), nullptr);
    EXPECT_EQ(balloon->getParent(), nullptr);
}

} // namespace
