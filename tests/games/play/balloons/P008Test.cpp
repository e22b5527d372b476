/*
 * Plays the balloon game through its real scene, from the first pet in the air to the stars, by
 * drawing strokes and looking at pets, score, labels, sounds and screenshots. A test enters the
 * game, waits for or spawns pets, asks which template pops a balloon and draws it. Sounds are
 * looked up from a moment noted beforehand, so earlier ones don't count. Pets that must be
 * examined after the scene drops them are held by a RefPtr.
 */
#include "tests/games/play/balloons/BalloonRun.h"

#include "core/components/StarBar.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXPen.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "games/play/balloons/P008TouchLayer.h"
#include "games/play/balloons/PetNpc.h"
#include "platform/engine/Actions.h"
#include "platform/render/Image.h"
#include "platform/render/Label.h"
#include "platform/skeleton/Bone.h"
#include "tests/games/play/balloons/ShapeStrokes.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class P008Run : public BalloonRun {
protected:
    // A missing label gives a text that no test expects, so the comparison fails readably instead
    // of crashing on a null pointer.
    std::string label(const char* name) {
        pl::Label* found = scene()->getSceneLayout()->getSubLabel(name);
        return found ? found->getString() : "(no label)";
    }

    // The templates that pop every balloon of the pet, one each.
    static std::vector<int> templatesOf(const PetNpc* pet) {
        // The ids are copied out because drawing them pops balloons, which shortens the very list
        // a caller would otherwise be walking.
        std::vector<int> ids;
        for (PetBallon* balloon : pet->getPetBallon()) {
            ids.push_back(templateOf(balloon));
        }
        return ids;
    }

    // The first pet in the air with a balloon of that symbol, after spawning pets for it.
    PetNpc* petWithSymbol(int symbol) {
        const std::vector<int>& order = scene()->getSymbols();
        auto at = std::find(order.begin(), order.end(), symbol);
        // Symbols are dealt in the order of getSymbols(), so one at index 5 needs six dealt before
        // a pet is sure to carry it. The result is null if its pet is no longer in the air.
        spawnForSymbols(int(at - order.begin()) + 1);
        for (PetNpc* pet : scene()->getLivePets()) {
            for (PetBallon* balloon : pet->getPetBallon()) {
                if (balloon->getPetBallonTag() == symbol) {
                    return pet;
                }
            }
        }
        return nullptr;
    }

    // Null when the pet carries no such balloon.
    static PetBallon* ballonOfSymbol(const PetNpc* pet, int symbol) {
        for (PetBallon* balloon : pet->getPetBallon()) {
            if (balloon->getPetBallonTag() == symbol) {
                return balloon;
            }
        }
        return nullptr;
    }

    // 0 means that no flight action runs under the tag, so a pet that has stopped flying fails a
    // comparison with normal speed 1.
    static float flightSpeed(const PetNpc* pet) {
        auto* flight =
            dynamic_cast<pl::Speed*>(pet->getPetSk()->getActionByTag(P008::FLIGHT_ACTION_TAG));
        return flight ? flight->getSpeed() : 0;
    }
};

TEST_F(P008Run, APetWhoseBalloonsAreAllDrawnFallsLandsWalksOffAndScoresAStar) {
    ASSERT_NE(enterAndPlay(), nullptr);
    ASSERT_TRUE(waitForPetsInAir(1));
    // Holds the pet past its removal from the scene, as its position is read after the walk off
    // and its reference count at the end.
    pl::RefPtr<PetNpc> pet(scene()->getLivePets().at(0));
    EXPECT_EQ(pet->getPetName(), "sheep");
    screenshot("pet_in_air");
    std::vector<int> ids = templatesOf(pet);
    for (std::size_t drawn = 0; drawn < ids.size(); ++drawn) {
        // One balloon goes with each drawing: a pet with two shows 2, then 1.
        EXPECT_EQ(pet->getPetBallon().size(), ids.size() - drawn);
        drawTemplate(ids[drawn]);
        EXPECT_EQ(scene()->getTouchLayer()->getKeptId(), ids[drawn]);
        if (scene()->getLivePets().empty()) {
            // A good balloon brings the pet down with the others.
            break;
        }
    }
    EXPECT_TRUE(pet->getPetBallon().empty());
    EXPECT_TRUE(scene()->getLivePets().empty());
    EXPECT_EQ(scene()->getScore(), 1);
    EXPECT_EQ(label("number"), "1");
    EXPECT_EQ(scene()->getStarProgressBar()->getLitCount(), 1);
    screenshot("pet_falls");

    // Taken after the last pop, so the landing and P008:006 must be heard during this fall.
    double fell = game().seconds();
    ASSERT_TRUE(
        game().waitUntil("the landing", [&] { return game().heardSound("P008:012", fell); }));
    EXPECT_FLOAT_EQ(pet->getPetSk()->getPositionY(), PetNpc::GROUND_Y);
    EXPECT_TRUE(game().heardSound("P008:006", fell));
    float landedX = pet->getPetSk()->getPositionX();
    ASSERT_TRUE(game().waitUntil("the walk off", [&] {
        // The fall already took the pet out of the live list. It stays in the list of all pets
        // until it has walked off, so that is the list to watch.
        const KXRefList<PetNpc>& pets = scene()->getAllPets();
        return std::find(pets.begin(), pets.end(), pet.get()) == pets.end();
    }));
    EXPECT_FLOAT_EQ(pet->getPetSk()->getPositionX(), landedX + 1500);
    game().step();
    // The test's own reference is the last.
    EXPECT_EQ(pet->getReferenceCount(), 1u);
}

// Points of a screenshot (window pixels, y down) that show the colour, within a little rounding.
std::size_t pointsInColour(const std::string& file, const std::vector<pl::Vec2>& points,
                           const pl::Color3B& colour) {
    pl::RefPtr<pl::Image> picture(
        pl::create<pl::Image>(&pl::Image::initWithImageFile, file, false));
    if (!picture) {
        // Returning 0 alone would satisfy the "fewer than a quarter" checks, so a missing picture
        // has to be reported as a failure here.
        ADD_FAILURE() << "no screenshot " << file;
        return 0;
    }
    return std::size_t(std::count_if(points.begin(), points.end(), [&](const pl::Vec2& point) {
        pl::Color4B pixel = picture->getPixel(int(point.x), int(point.y));
        // The tolerance holds for each channel separately: a red of 250 accepts 247 to 253.
        return std::abs(pixel.r - colour.r) <= 3 && std::abs(pixel.g - colour.g) <= 3 &&
               std::abs(pixel.b - colour.b) <= 3;
    }));
}

TEST_F(P008Run, TheFingersLineShowsInThePensColourWhileItMovesAndGoesWhenItLifts) {
    ASSERT_NE(enterAndPlay(), nullptr);
    KXCanvas* canvas = scene()->getTouchLayer()->getCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->getPen(), nullptr);
    const pl::Color3B ink = canvas->getPen()->getPenColor();
    // Across the whole sky, from its lower left to its upper right, before any pet comes.
    const pl::Vec2 from(120, 620), to(1240, 160);
    std::vector<pl::Vec2> path;
    // Gives 41 points, 28 pixels apart across and 11.5 up: step 0 is (120, 620), step 20 is (680,
    // 390) and step 40 is (1240, 160).
    for (int step = 0; step <= 40; ++step) {
        path.push_back(from + (to - from) * (float(step) / 40));
    }
    ASSERT_TRUE(screenshot("stroke_before"));
    using Code = pl::EventTouch::Code;
    game().sendTouchesPixels(Code::BEGAN, {{0, path.front()}});
    // A frame follows each move, so the line grows over many frames as it does under a real
    // finger.
    for (const pl::Vec2& point : path) {
        game().sendTouchesPixels(Code::MOVED, {{0, point}});
        game().step();
    }
    EXPECT_TRUE(canvas->isTouchDrawing());
    // The picture must be taken before ENDED is sent, as lifting the finger clears the line.
    ASSERT_TRUE(screenshot("stroke_drawn"));
    game().sendTouchesPixels(Code::ENDED, {{0, path.back()}});
    game().step();
    EXPECT_FALSE(canvas->isTouchDrawing());
    // The sparkle's last specks, as white as the line, fade out first.
    game().wait(1);
    ASSERT_TRUE(screenshot("stroke_lifted"));

    const std::string screens = std::string(GAME_BINARY_DIR) + "/balloons_screens/";
    // With the line drawn, all 41 points must show the ink. Without it the sky may match by chance
    // at some of them, so up to 9 are let through (41 / 4 = 10, and the count must be below that).
    EXPECT_EQ(pointsInColour(screens + "stroke_drawn.png", path, ink), path.size());
    EXPECT_LT(pointsInColour(screens + "stroke_before.png", path, ink), path.size() / 4);
    EXPECT_LT(pointsInColour(screens + "stroke_lifted.png", path, ink), path.size() / 4);
}

TEST_F(P008Run, AScribblePopsNothingAndTheDrawingSoundStopsWithTheFinger) {
    ASSERT_NE(enterAndPlay(), nullptr);
    ASSERT_TRUE(waitForPetsInAir(1));
    PetNpc* pet = scene()->getLivePets().at(0);
    std::size_t carried = pet->getPetBallon().size();
    double before = game().seconds();
    drawStroke(ShapeStrokes::scribble());
    EXPECT_TRUE(game().heardSound(P008TouchLayer::DRAW_SOUND, before));
    // 0 is what the layer keeps when no template matched; template ids start at 1.
    EXPECT_EQ(scene()->getTouchLayer()->getKeptId(), 0);
    EXPECT_EQ(pet->getPetBallon().size(), carried);
    EXPECT_EQ(scene()->getScore(), 0);
    // P008:013 is the sound the next test hears when a balloon pops, so its absence shows that
    // none did.
    EXPECT_FALSE(game().heardSound("P008:013", before));
}

TEST_F(P008Run, PoppingOneOfTwoBallonsSurprisesThePetAndTheOtherSwingsUpright) {
    ASSERT_NE(enterAndPlay(), nullptr);
    ASSERT_TRUE(waitForPetsInAir(1));
    PetNpc* pet = nullptr;
    // Pets until one is carried by two normal balloons.
    while (!pet) {
        // Adds one more pet, which goes to the back of the live list. The loop has no limit of its
        // own and relies on the dealing to bring a fitting pair.
        scene()->loadPetNpc(0);
        PetNpc* newest = scene()->getLivePets().get().back();
        const std::vector<int>& symbols = newest->getSymbols();
        // Symbols 13 and 14 belong to the bad and the good balloon, whose effects reach every
        // flying pet and would blur what is tested here.
        if (symbols.size() == 2 && symbols[0] <= 12 && symbols[1] <= 12) {
            pet = newest;
        }
    }
    PetBallon* kept = pet->getPetBallon().at(0);
    PetBallon* popped = pet->getPetBallon().at(1);
    EXPECT_FLOAT_EQ(kept->getPetBallonSk()->getRotation(), -20);
    EXPECT_FLOAT_EQ(popped->getPetBallonSk()->getRotation(), 20);
    // Read before the drawing, since the balloon may be gone once it has popped.
    int poppedId = templateOf(popped);
    double before = game().seconds();
    drawTemplate(poppedId);
    EXPECT_TRUE(game().heardSound("P008:013", before));
    ASSERT_EQ(pet->getPetBallon().size(), 1u);
    EXPECT_EQ(pet->getPetBallon().at(0), kept);
    EXPECT_EQ(pet->getPetSk()->getAnimationName(0), "aniWow");
    // The swing must be over within 0.6 s, both on the balloon's own rotation and on its leaning
    // bone.
    game().wait(0.6);
    EXPECT_FLOAT_EQ(kept->getPetBallonSk()->getRotation(), 0);
    EXPECT_FLOAT_EQ(kept->getPetBallonSk()->findBone(PetBallon::LEAN_BONE)->rotation, 0);
    // By 1.6 s after the pop the surprise has played out and the sad idle has taken its place.
    game().wait(1);
    EXPECT_EQ(pet->getPetSk()->getAnimationName(0), "aniSadidle");
}

TEST_F(P008Run, AGoodBallonBringsEveryPetInTheAirDownWithoutTheirCheer) {
    ASSERT_NE(enterAndPlay(), nullptr);
    ASSERT_TRUE(waitForPetsInAir(1));
    PetNpc* carrier = petWithSymbol(14);
    ASSERT_NE(carrier, nullptr);
    // Copies the live list with references, because the good balloon empties it and the pets are
    // still examined on their way down.
    std::vector<pl::RefPtr<PetNpc>> inAir(scene()->getLivePets().begin(),
                                          scene()->getLivePets().end());
    // With the carrier alone in the air, the test couldn't show that other pets come down too.
    ASSERT_GE(inAir.size(), 2u);
    double before = game().seconds();
    drawTemplate(templateOf(ballonOfSymbol(carrier, 14)));
    EXPECT_TRUE(scene()->getLivePets().empty());
    EXPECT_EQ(scene()->getScore(), int(inAir.size()));
    // One star for 1 or 2 pets, two for 3 to 6, three from 7 on: four pets down give a score of 4
    // and two stars.
    int stars = inAir.size() >= 7 ? 3 : inAir.size() >= 3 ? 2 : 1;
    EXPECT_EQ(scene()->getStarProgressBar()->getLitCount(), stars);
    EXPECT_TRUE(game().heardSound("P008:014", before));
    for (const pl::RefPtr<PetNpc>& pet : inAir) {
        EXPECT_FALSE(pet->isCheerOnLanding());
        EXPECT_EQ(pet->getPetSk()->getActionByTag(P008::FLIGHT_ACTION_TAG), nullptr);
    }
    screenshot("good_balloon");
    ASSERT_TRUE(
        game().waitUntil("the landings", [&] { return game().heardSound("P008:012", before); }));
    // Checked after a landing was heard, the moment at which a cheer would be due.
    EXPECT_FALSE(game().heardSound("P008:011", before));
}

TEST_F(P008Run, ABadBallonSpeedsUpThePetsAlreadyFlyingButNotLaterOnes) {
    ASSERT_NE(enterAndPlay(), nullptr);
    ASSERT_TRUE(waitForPetsInAir(1));
    // Held by reference because popping its balloon may bring the carrier down, and its cheer flag
    // is read after that.
    pl::RefPtr<PetNpc> carrier(petWithSymbol(13));
    ASSERT_NE(carrier, nullptr);
    PetBallon* bad = ballonOfSymbol(carrier, 13);
    EXPECT_EQ(bad->getPetBallonType(), petNpcTypeBad);
    double before = game().seconds();
    drawTemplate(templateOf(bad));
    EXPECT_TRUE(game().heardSound("P008:015", before));
    EXPECT_FALSE(carrier->isCheerOnLanding());
    for (PetNpc* pet : scene()->getLivePets()) {
        EXPECT_FLOAT_EQ(flightSpeed(pet), P008::FAST_FLIGHT_SPEED);
    }
    // A pet loaded after the pop must start at speed 1, which shows that the speed-up acts on the
    // pets in the air and isn't kept for new ones.
    scene()->loadPetNpc(0);
    EXPECT_FLOAT_EQ(flightSpeed(scene()->getLivePets().get().back()), 1.0f);
}

TEST_F(P008Run, SymbolsAreDealtInTurnSoTheFirstFourteenBallonsDiffer) {
    ASSERT_NE(enterAndPlay(), nullptr);
    spawnForSymbols(14);
    std::vector<int> dealt;
    // Goes through all pets, not just the live ones, in the order they were loaded, so their
    // symbols line up with the dealing order.
    for (PetNpc* pet : scene()->getAllPets()) {
        dealt.insert(dealt.end(), pet->getSymbols().begin(), pet->getSymbols().end());
    }
    // A pet can carry two symbols, so the last one may bring the total to 15; what goes beyond 14
    // is cut off.
    dealt.resize(14);
    EXPECT_TRUE(std::equal(dealt.begin(), dealt.end(), scene()->getSymbols().begin()));
    // Sorting puts equal symbols side by side, where adjacent_find can see them. It has to come
    // after the order check, which it would spoil.
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(std::adjacent_find(dealt.begin(), dealt.end()), dealt.end());
}

TEST_F(P008Run, TheGameEndsAfterSixtySecondsWithAStarEvenWithNoPetDown) {
    ASSERT_NE(enterAndPlay(), nullptr);
    double started = game().seconds();
    EXPECT_EQ(label("seconds"), "60s");
    // Half a second past the tick keeps the label check clear of the moment when the text changes.
    game().wait(30.5);
    EXPECT_EQ(label("seconds"), "30s");
    ASSERT_TRUE(game().waitUntil(
        "time up", [this] { return !scene()->isGameRunning(); }, 40));
    // Accepts 59.9 to 62.1 seconds, room for the last tick and the frames around it.
    EXPECT_NEAR(game().seconds() - started, 61, 1.1);
    EXPECT_EQ(label("seconds"), "0s");
    EXPECT_EQ(soundCount("Common:026"), 10);
    EXPECT_TRUE(game().heardSound("Common:025", started));
    // Off the scene, the layer can take no more strokes once time is up.
    EXPECT_EQ(scene()->getTouchLayer()->getParent(), nullptr);
    // No pet came down, yet one star is lit: it is the least a finished game gives.
    EXPECT_EQ(scene()->getStarProgressBar()->getLitCount(), 1);
    game().wait(0.6);
    screenshot("time_up");
    ASSERT_TRUE(waitForStarDialog());
    screenshot("star_dialog");
}

TEST_F(P008Run, FromItsRoomOnTheMapThroughAPetDownToTheStarsAndBackToTheMap) {
    ASSERT_NE(enterFromMap(), nullptr);
    // The total is read before the game is played, so that the stars won can be told from those
    // already there.
    int starsBefore = DataManager::getTotalStars();
    skipDialogue();
    ASSERT_TRUE(game().waitForNode("cancle"));
    game().wait(0.6);
    game().tap("cancle");
    // The game doesn't count as running until the "cancle" node has been tapped away.
    ASSERT_TRUE(game().waitUntil("the game's start", [this] { return scene()->isGameRunning(); }));
    ASSERT_TRUE(waitForPetsInAir(1));
    PetNpc* pet = scene()->getLivePets().at(0);
    for (int id : templatesOf(pet)) {
        // A good balloon can end the flight before the pet's own list is through, and with other
        // pets in the air it can score more than 1. That is why the score is checked as at least
        // 1.
        if (scene()->getLivePets().empty()) {
            break;
        }
        drawTemplate(id);
    }
    EXPECT_GE(scene()->getScore(), 1);
    screenshot("from_map_pet_down");
    // Nearly the whole minute may still be left, so the limit is 70 seconds.
    ASSERT_TRUE(game().waitUntil(
        "time up", [this] { return !scene()->isGameRunning(); }, 70));
    ASSERT_TRUE(waitForStarDialog());
    // Read while the game's scene is still up, since the star bar goes with it on the return to
    // the map.
    int lit = scene()->getStarProgressBar()->getLitCount();
    screenshot("from_map_stars");
    ASSERT_TRUE(game().waitForScene(14, 15));
    game().wait(4);
    screenshot("from_map_back_on_map");
    EXPECT_EQ(DataManager::getTotalStars(), starsBefore + lit);
}

} // namespace
