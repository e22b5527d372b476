/*
 * Tests the first cookie scene, number 6, once by the child's own way over the map and otherwise
 * opened directly. Most checks follow one pattern: note the game time, make a gesture, wait for
 * the length of the skeleton animation it starts, then look at the scene's counts and at the
 * sounds heard since the noted time. Reading the lengths from the skeletons keeps the waits right
 * when an animation changes. The items have to have come in before anything is dragged, which
 * openMixing() takes care of.
 */
#include "games/cooking/P006.h"

#include "core/components/StarBar.h"
#include "core/flow/Loading.h"
#include "core/helpers/SkeletonDuration.h"
#include "core/hubs/P013.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/engine/UserDefault.h"
#include "tests/games/cooking/CookingRun.h"

#include <gtest/gtest.h>

namespace {

// Cookie mixing opened from the running game as the map's room opens it, the dialogue skipped.
class CookieMixing : public CookingRun {
protected:
    void SetUp() override { logExpectations.allow("no scene is registered for game"); }

    // False when the scene does not open or no dialogue shows; callers assert on it, as the
    // helpers below dereference `mixing`.
    bool openMixing() {
        mixing = open<P006>(6);
        if (!mixing || !skipDialogue()) {
            return false;
        }
        // The bowl, flour, milk and egg come in 0.5 s apart and their shadows fade in.
        runner->wait(3.5);
        return true;
    }
    pl::Node* node(const char* name) const { return mixing->getSceneLayout()->getSubNode(name); }
    KXSkeletonAnimation* skeleton(const char* name) const {
        return mixing->getSceneLayout()->getSubSkeleton(name);
    }
    // A finger from the item towards the bowl, which takes it on the way.
    void pour(pl::Node* item) { drag(centre(item), centre(node("bowl")), 0.6); }

    // Null until a test has opened the scene, either through openMixing() or by way of the map.
    P006* mixing = nullptr;
};

// The child's way in: the welcome scene's play and skip, the main map it hands over to, the
// cookies' room, the loading scene, then the mixing with its dialogue and its items.
TEST_F(CookieMixing, TheCookiesRoomOnTheMapOpensTheMixingThroughTheLoadingScene) {
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(runner->waitForScene(13, 4));
    // A quiet map, as after a first day's play: today's gift had and every medal announced.
    DataManager::setCurrentGiftDate();
    // Marks each medal's tip as already shown; this has to be stored before the map comes up, or
    // its announcements could get in the way of the tap on the room.
    for (const char* medal : {"hair", "crown", "dress", "photo", "star"}) {
        pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
    }
    runner->wait(2);
    ASSERT_TRUE(runner->tap("play"));
    runner->wait(3);
    ASSERT_TRUE(runner->tap("skip"));
    // The cast in shown() gives null when the welcome scene is not the one on screen, so that is
    // tested before the hand-over is asked for.
    ASSERT_TRUE(runner->waitUntil("the hand-over to the map", [] {
        P013* welcome = shown<P013>();
        return welcome && welcome->isHandedOver();
    }));
    ASSERT_TRUE(runner->waitForNode("p006"));
    runner->wait(1.5);
    ASSERT_TRUE(runner->tap("p006"));
    // Remembers across polls that the loading scene was seen heading for scene 6. Reaching scene 6
    // without it does not satisfy the wait, so a way round the loading scene fails the test.
    bool loadingTheMixing = false;
    ASSERT_TRUE(runner->waitUntil(
        "the mixing after the loading scene",
        [&] {
            if (Loading* loading = shown<Loading>()) {
                // Overwritten on every poll while the loading scene shows, so its latest target
                // counts.
                loadingTheMixing = int(loading->getNextNumber()) == 6;
                return false;
            }
            return loadingTheMixing && runner->sceneNumber() == 6;
        },
        12));
    mixing = shown<P006>();
    ASSERT_NE(mixing, nullptr);
    ASSERT_TRUE(skipDialogue());
    runner->wait(3.5);
    EXPECT_TRUE(runner->heardSound("P006:005"));
    for (const char* item : {"flourlayer", "milk", "egg"}) {
        EXPECT_TRUE(KXBase::convertToKXBase(node(item))->isEnabled()) << item;
    }
    screenshot("cookie_mixing_from_the_map");
}

TEST_F(CookieMixing, ThreePoursLightTheStarAndTheBlenderLeadsOnToShaping) {
    ASSERT_TRUE(openMixing());
    EXPECT_TRUE(runner->heardSound("P006:005"));
    EXPECT_TRUE(KXBase::convertToKXBase(node("flourlayer"))->isEnabled());
    EXPECT_EQ(mixing->getItems().size(), 3u) << "the bowl is no item to pour";
    screenshot("cookie_mixing_items");

    // Taken before the pour, so the sounds checked below cannot come from the items' entrance.
    double flourStart = runner->seconds();
    pour(node("flourlayer"));
    float pouring = SkeletonDuration::of(skeleton("flour_s"), "aniPour");
    runner->wait(pouring + 3);
    EXPECT_EQ(mixing->getPourCount(), 1);
    EXPECT_TRUE(node("flour_b")->isVisible());
    EXPECT_TRUE(heardSince("P006:006", flourStart));
    EXPECT_TRUE(heardSince("Common:014", flourStart));
    // A poured item leaves the list: three at first, two after the flour.
    EXPECT_EQ(mixing->getItems().size(), 2u);

    pour(node("milk"));
    runner->wait(SkeletonDuration::of(skeleton("milk"), "aniMilk") + 2);
    EXPECT_TRUE(node("milk_b")->isVisible());
    EXPECT_GT(node("milk_b")->getLocalZOrder(), node("flour_b")->getLocalZOrder())
        << "the layers stack in pouring order";

    double eggStart = runner->seconds();
    pour(node("egg"));
    runner->wait(SkeletonDuration::of(skeleton("egg"), "aniEgg") + 1.5);
    EXPECT_EQ(mixing->getPourCount(), 3);
    EXPECT_TRUE(node("egg_b")->isVisible());
    EXPECT_TRUE(heardSince("P006:007", eggStart));
    // Measured from eggStart, because the same sound was already heard after the flour and a
    // search over the whole run would find that one.
    EXPECT_FALSE(heardSince("Common:014", eggStart)) << "the third pour sparkles silently";
    EXPECT_TRUE(heardSince("Common:015", eggStart));
    EXPECT_EQ(mixing->getStarProgress()->getLitCount(), 1);

    ASSERT_TRUE(runner->waitUntil("the blender's switch", [this] {
        return mixing->getBlenderSwitch() && mixing->getBlenderSwitch()->isEnabled();
    }));
    EXPECT_EQ(runner->findNode("bownlayer"), nullptr) << "the blender took the bowl's place";
    EXPECT_TRUE(runner->heardSound("Common:054"));
    runner->wait(1);
    screenshot("cookie_mixing_blender");

    double tapped = runner->seconds();
    tap(mixing->getBlenderSwitch());
    EXPECT_TRUE(heardSince("P006:010", tapped));
    // The stars are due at 110/163 of the two animations' joint length. If they last 3.26 s
    // together, that is 2.2 s after the tap.
    float stars = (SkeletonDuration::of(skeleton("blender"), "aniClose") +
                   SkeletonDuration::of(skeleton("blender"), "aniWork")) *
                  110.0f / 163.0f;
    // Goes 0.1 s past the expected moment, so the cheer is already on record when it is looked up;
    // the check below then allows 0.05 s either way.
    runner->wait(stars + 0.1);
    double cheer = heardAt("Common:015", tapped);
    EXPECT_NEAR(cheer - tapped, stars, 0.05);
    // Waits up to 2.9 s after the cheer itself, taking off what has passed already: with the cheer
    // at 50.0 and the clock at 50.1, it waits 2.8 s. The scene must still be there just before its
    // 3 s are over.
    runner->wait(cheer + 2.9 - runner->seconds());
    EXPECT_EQ(runner->sceneNumber(), 6) << "the stars show for 3 s";
    EXPECT_TRUE(runner->waitForScene(15));
}

TEST_F(CookieMixing, AnItemDroppedAwayFromTheBowlFliesBackAndPoursNothing) {
    ASSERT_TRUE(openMixing());
    pl::Node* milk = node("milk");
    pl::Vec2 home = milk->getPosition();
    // A drop point meant to be clear of the bowl, including on the way there, since the bowl takes
    // an item that passes over it.
    drag(centre(milk), pl::Vec2(1000, 650), 0.3);
    runner->wait(0.6);
    // Compared exactly, so the flight back has to end on the stored position and not merely near
    // it.
    EXPECT_EQ(milk->getPosition(), home);
    EXPECT_EQ(mixing->getPourCount(), 0);
    EXPECT_FALSE(node("milk_b")->isVisible());
}

} // namespace
