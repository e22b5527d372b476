/*
 * Plays the real game up to the main map and checks what the map does on entry and after taps:
 * star flights, gift wheel, medal prompt, mascot, suggested room and ways out. Most tests first
 * start the game at the welcome scene, write the stored state they need, then pass through the
 * loading scene, which yields the time of the map's entry step. Later moments are measured from
 * that time or from a tap, within a few frames. The state must be written before the loading scene
 * is entered, because the map acts on it as it comes in. The stored state outlives a visit, which
 * is how tests that enter twice prove that something happens once.
 */
#include "core/hubs/P014.h"

#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/hubs/DailyBonus.h"
#include "core/hubs/P013.h"
#include "core/progress/DataManager.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/base/Clock.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Label.h"
#include "platform/render/ParticleSystem.h"
#include "tests/core/flow/BaseSceneRun.h"
#include "tests/core/hubs/StartUpRun.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Each name with "_tip" appended is the key of the stored flag that says the medal was announced,
// for example "hair_tip".
const char* const MEDALS[] = {"hair", "crown", "dress", "photo", "star"};

// A room's scene for the taps that lead away, in this program only while the game has no scene
// of its own under that number.
class RoomStandIn : public PBase {
public:
    // Room 5 is the one tapped as "p005" and the one the idea icon is pointed at, so both tests
    // end in this scene.
    static constexpr int NUMBER = 5;
    static pl::Node* createSceneNode(void* data) {
        return finishSceneNode(new RoomStandIn(), data);
    }
    GameNumber getGameNumber() const override { return GameNumber(NUMBER); }

private:
    RoomStandIn() = default;
};

// Safe to call from several tests: the static initialiser runs once per process, and the static
// entry lives until the program ends. If a loader for number 5 exists already, nothing is added
// and the tests reach that scene instead.
void registerRoomStandIn() {
    static const bool registered = [] {
        if (!PLoader::getLoader(GameNumber(RoomStandIn::NUMBER))) {
            static PLoader entry(GameNumber(RoomStandIn::NUMBER), RoomStandIn::createSceneNode,
                                 nullptr);
        }
        return true;
    }();
    (void)registered;
}

// Half the content size is the centre in the node's own space; the conversion then applies the
// position and scale of the node and its parents. A node of 100 x 60 converts its local point (50,
// 30).
pl::Vec2 worldCentreOf(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

// Looks at direct children only, in child order, and also takes classes derived from T. The vector
// is a snapshot of plain pointers, so it must be fetched again after frames in which nodes may
// come or go.
template <typename T> std::vector<T*> childrenOfKind(pl::Node* parent) {
    std::vector<T*> found;
    for (pl::Node* child : parent->getChildren()) {
        if (auto* kind = dynamic_cast<T*>(child)) {
            found.push_back(kind);
        }
    }
    return found;
}

// Stars in flight are told from the map's other sprites by their picture alone. A star picture
// nested deeper, inside another child, is not counted.
std::vector<KXSprite*> flyingStars(P014* scene) {
    std::vector<KXSprite*> stars;
    for (KXSprite* sprite : childrenOfKind<KXSprite>(scene)) {
        if (sprite->getSpriteFileName() == "game/01_common/ui/star.png") {
            stars.push_back(sprite);
        }
    }
    return stars;
}

// The main map entered as after every activity: from the welcome scene through the loading
// scene.
class MainMap : public StartUpRun {
protected:
    // Today's gift had and every medal announced: the map enters plainly.
    static void quietEntry() {
        // Without today's gift marked as had, the wheel would open and keep the map locked.
        DataManager::setCurrentGiftDate();
        // All five flags are set, though a fresh store has finished only three medals, so no
        // prompt can cover the map whatever the store counts as finished.
        for (const char* medal : MEDALS) {
            pl::UserDefault::getInstance().setBoolForKey(std::string(medal) + "_tip", true);
        }
    }
    // The game at the welcome scene, then through the loading scene to the map: the time of
    // the map's entry step, or -1.
    double enterMap(bool quiet = true) {
        // A game already running is kept, so a test can start it, store its own state and then
        // call this without losing that state.
        if (!isRunning() && !startToWelcome()) {
            return -1;
        }
        // Written once the game runs and before the loading scene leads to the map. Tests that
        // want the wheel, the prompt or stars pass false.
        if (quiet) {
            quietEntry();
        }
        return enterMapThroughLoading();
    }
    // Reads the number shown, which trails the stored total while stars are in the air.
    int starLabel() const { return std::stoi(map()->starBar->getCountLabel()->getString()); }
    // The first dialog directly under the map, or null when none is open.
    OVModalDialog* prompt() const {
        std::vector<OVModalDialog*> dialogs = childrenOfKind<OVModalDialog>(map());
        return dialogs.empty() ? nullptr : dialogs.front();
    }
    KXSprite* roomPicture(const char* name) const {
        return map()->getSceneLayout()->getSubSprite(name);
    }
    // The mascot picks among several animations, so tests name the whole set and accept whichever
    // one is on track 0.
    bool posyPlaysOneOf(std::set<std::string> names) const {
        return names.count(map()->getPosy()->skeleton->getAnimationName(0)) > 0;
    }
};

TEST_F(MainMap, StarsOfAFinishedGameFlyOneByOneFromItsRoomIntoTheStarBar) {
    ASSERT_TRUE(startToWelcome());
    MainEvents::setStarEvent(EventAddStar{GameNumber(6), 3});
    // Not a quiet entry: the gift is still due, so the missing wheel further down shows that stars
    // take precedence over it, and the medals are still due for the prompt at the end.
    double entered = enterMap(false);
    ASSERT_GE(entered, 0);
    EXPECT_EQ(DataManager::getTotalStars(), 3) << "stored as the map takes them";
    EXPECT_EQ(starLabel(), 0) << "the bar counts them as they land";
    EXPECT_FALSE(map()->isEnabled());

    // Just after the stars appear at 1 s and well before the first one lands, while they still sit
    // on the room they come from.
    game().wait(1.05);
    std::vector<KXSprite*> stars = flyingStars(map());
    ASSERT_EQ(stars.size(), 3u);
    pl::Vec2 room = worldCentreOf(map()->getRoomLayer(GameNumber(6)));
    for (KXSprite* star : stars) {
        // The star's local origin is its lower left corner, so half its scaled size is added to
        // reach the centre. A star 40 wide at scale 0.5 adds 10.
        pl::Vec2 at = star->convertToWorldSpace(pl::Vec2(0, 0)) +
                      pl::Vec2(star->getContentSize().width, star->getContentSize().height) *
                          (0.5f * star->getScale());
        EXPECT_NEAR(at.x, room.x, 1);
        EXPECT_NEAR(at.y, room.y, 1);
    }

    // Stepping a single frame at a time keeps the first moment at which each count was on the
    // label, which a longer wait would miss.
    std::map<int, double> shown;
    double unlocked = -1;
    while (game().seconds() < entered + 4) {
        game().step();
        int count = starLabel();
        if (!shown.count(count)) {
            shown[count] = game().seconds();
        }
        if (unlocked < 0 && map()->isEnabled()) {
            unlocked = game().seconds();
        }
    }
    // The stars land 0.35 s apart and the map unlocks 0.7 s after the last one. With the entry at
    // 10 s, the label changes at 12.35, 12.70 and 13.05 and the map is free at 13.75, inside the 4
    // s watched above.
    double flight = entered + 1;
    // A count that never showed reads as 0 from the map, so a missed landing fails the comparison.
    EXPECT_NEAR(shown[1], flight + 1.35, FRAMES_2);
    EXPECT_NEAR(shown[2], flight + 1.70, FRAMES_2);
    EXPECT_NEAR(shown[3], flight + 2.05, FRAMES_2);
    EXPECT_NEAR(unlocked, flight + 2.75, FRAMES_2);
    EXPECT_EQ(soundStarts("Common:007", entered).size(), 3u);
    EXPECT_TRUE(flyingStars(map()).empty());
    EXPECT_TRUE(childrenOfKind<DailyBonus>(map()).empty())
        << "the gift waits for an entry without stars";
    EXPECT_TRUE(screenshot("main_map_stars"));
    // Three medals count as finished on a fresh store: they are announced a second after.
    EXPECT_TRUE(game().waitUntil(
        "the new-medal prompt", [this] { return prompt() != nullptr; }, 1.5));

    // The second entry finds no star event left: the total stays at 3 and nothing flies.
    double again = enterMapThroughLoading();
    ASSERT_GE(again, 0);
    game().wait(3);
    EXPECT_EQ(DataManager::getTotalStars(), 3) << "the same stars are never added twice";
    EXPECT_TRUE(flyingStars(map()).empty());
}

// A fresh install: the wheel, then the mascot, then one prompt for the three medals a fresh
// store has finished; a second visit the same day has neither.
TEST_F(MainMap, FirstVisitOffersTheGiftWheelThenTheMascotThenOnePromptForAllNewMedals) {
    double entered = enterMap(false);
    ASSERT_GE(entered, 0);
    EXPECT_FALSE(map()->isEnabled());
    ASSERT_TRUE(game().waitUntil("the gift wheel",
                                 [this] { return !childrenOfKind<DailyBonus>(map()).empty(); }));
    EXPECT_NEAR(game().seconds(), entered + 1.5, FRAMES_2);
    DailyBonus* wheel = childrenOfKind<DailyBonus>(map()).front();
    EXPECT_EQ(wheel->getLocalZOrder(), DailyBonus::Z_ORDER);
    // The wheel does not take a drag from the moment it appears, so the test waits until it is
    // enabled.
    ASSERT_TRUE(
        game().waitUntil("a wheel that turns", [wheel] { return wheel->getWheel()->isEnabled(); }));
    pl::Vec2 centre = worldCentreOf(wheel->getWheel());
    // A quarter turn clockwise around the wheel's centre, from 200 above it to 200 right of it.
    game().drag(centre + pl::Vec2(0, 200), centre + pl::Vec2(200, 0), 0.4);
    // Once the wheel has left the map its pointer must not be used any more; everything after this
    // is timed from the moment it closed.
    ASSERT_TRUE(game().waitUntil("the wheel gone",
                                 [this] { return childrenOfKind<DailyBonus>(map()).empty(); }));
    double closed = game().seconds();
    EXPECT_TRUE(map()->isEnabled());

    Model* posy = map()->getPosy();
    game().wait(0.3 + FRAMES_2);
    EXPECT_NEAR(posy->getPositionY(), posy->getSavedPosition().y, 0.01) << "home in 0.3 s";
    game().wait(1);
    // The bubble's sound waits 0.2 s in its row.
    EXPECT_NEAR(firstSoundStart("Common:031", closed), closed + 1.0, 0.1 + FRAMES_2)
        << "the thought bubble pops up";
    ASSERT_TRUE(game().waitUntil("the new-medal prompt", [this] { return prompt() != nullptr; }));
    // About 1.3 s have already passed in the waits above; the prompt is due 2 s after the wheel
    // closed, once the bubble is up.
    EXPECT_NEAR(game().seconds(), closed + 2, FRAMES_2);
    EXPECT_EQ(childrenOfKind<OVModalDialog>(map()).size(), 1u) << "one prompt for three medals";
    EXPECT_EQ(prompt()->getLocalZOrder(), P014::PROMPT_Z);
    EXPECT_GE(firstSoundStart("Common:popup", closed), 0);
    for (const char* medal : {"hair", "crown", "dress"}) {
        EXPECT_TRUE(pl::UserDefault::getInstance().getBoolForKey(std::string(medal) + "_tip"))
            << medal;
    }
    // An unfinished medal keeps its flag unset, so it can still be announced when it is earned.
    EXPECT_FALSE(pl::UserDefault::getInstance().getBoolForKey("photo_tip"));
    KXSkeletonAnimation* bubble = posy->getIdealBubble();
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->getChildrenCount(), 1u);
    auto* icon = dynamic_cast<KXSprite*>(bubble->getChildren().front());
    ASSERT_NE(icon, nullptr);
    // The room number is padded to three digits: room 5 gives "game/02_main/icon/p005.png", 26
    // characters, which fits the buffer.
    char expectedIcon[40];
    std::snprintf(expectedIcon, sizeof(expectedIcon), "game/02_main/icon/p%03i.png",
                  int(map()->getSuggestedRoom()));
    EXPECT_EQ(icon->getSpriteFileName(), expectedIcon);
    game().wait(0.6);
    EXPECT_TRUE(screenshot("main_map_medal_prompt"));
    ASSERT_TRUE(game().tap("cancel"));
    EXPECT_GE(firstSoundStart("Common:close", closed), 0);

    double again = enterMapThroughLoading();
    ASSERT_GE(again, 0);
    // Long enough for a wheel, which would open 1.5 s after the entry, to show itself if one were
    // still due.
    game().wait(4);
    EXPECT_TRUE(childrenOfKind<DailyBonus>(map()).empty()) << "one gift a day";
    EXPECT_EQ(prompt(), nullptr) << "each medal is announced once";
    EXPECT_TRUE(map()->isEnabled());
}

// The first group of suggested rooms leaves out the game played last; the second never does.
TEST_F(MainMap, SuggestionNeverRepeatsTheLastGameOfTheFirstGroup) {
    struct Case {
        int lastGame;
        bool suggestedAgain;
    };
    // Game 4 belongs to the first group and must never be drawn again; game 2 belongs to the
    // second and must turn up among the draws.
    for (Case c : {Case{4, false}, Case{2, true}}) {
        SCOPED_TRACE("last game " + std::to_string(c.lastGame));
        ASSERT_TRUE(startToWelcome());
        quietEntry();
        // A test scene that reports the wanted number stands in for the activity. Leaving it for
        // the map is what makes the map remember that number as its last game.
        TestSceneSetup played;
        played.number = GameNumber(c.lastGame);
        Loading::gotoScene(GameNumber(BaseTestScene::REGISTERED_NUMBER), &played);
        ASSERT_TRUE(game().waitForScene(c.lastGame));
        ASSERT_GE(enterMapThroughLoading(), 0);
        ASSERT_EQ(map()->getLastGame(), GameNumber(c.lastGame));
        std::set<int> suggested;
        // Many builds are needed because each one draws a single room: a few could miss game 2, or
        // leave out game 4 by chance.
        for (int build = 0; build < 60; ++build) {
            // Each scene seeds the random numbers with the clock's whole seconds.
            pl::Clock::advance(1000 * 1000);
            auto* another = static_cast<P014*>(P014::createSceneNode(nullptr));
            suggested.insert(int(another->getSuggestedRoom()));
        }
        EXPECT_EQ(suggested.count(c.lastGame) > 0, c.suggestedAgain);
        EXPECT_GE(suggested.size(), 9u) << "drawn from the whole list";
        // Room 12 is where the medal prompt leads, and it is not among the suggestions.
        EXPECT_EQ(suggested.count(12), 0u);
        // Ends the game so that the next case starts again from the welcome scene.
        endRun();
    }
}

TEST_F(MainMap, RoomTapGoesThroughTheLoadingSceneIntoTheRoom) {
    registerRoomStandIn();
    double entered = enterMap();
    ASSERT_GE(entered, 0);
    game().wait(1.5);
    double tapped = game().seconds();
    ASSERT_TRUE(game().tap("p005"));
    EXPECT_NEAR(firstSoundStart("Common:014", tapped), tapped, FRAMES_2);
    EXPECT_FALSE(map()->isEnabled());
    std::vector<pl::ParticleSystem*> particles = childrenOfKind<pl::ParticleSystem>(map());
    ASSERT_EQ(particles.size(), 1u) << "magic where the room was tapped";
    pl::Vec2 room = worldCentreOf(map()->getRoomLayer(GameNumber(5)));
    // The particles' position is in the map's own space. It can be compared with a world point
    // because the map lies unscaled at the world's origin.
    EXPECT_NEAR(particles[0]->getPositionX(), room.x, 0.5);
    EXPECT_NEAR(particles[0]->getPositionY(), room.y, 0.5);
    EXPECT_TRUE(posyPlaysOneOf({"aniWow", "aniNod", "aniLookup"}));
    // Still short of the one second the map holds the child before it leaves.
    game().wait(0.9);
    EXPECT_EQ(game().sceneNumber(), 14) << "a second to see it";
    ASSERT_TRUE(waitForLoadingTo(RoomStandIn::NUMBER));
}

TEST_F(MainMap, RoomWithoutAScenePutsTheMapBackInTheChildsHands) {
    double entered = enterMap();
    ASSERT_GE(entered, 0);
    game().wait(1.5);
    auto* room = dynamic_cast<KXLayer*>(map()->getRoomLayer(GameNumber(7)));
    ASSERT_NE(room, nullptr);
    // The room layer's user tag decides where a tap leads, so room 7 now points at a number that
    // has no loader.
    room->setUserTag(23);
    expectLog("no scene is registered for game 23");
    ASSERT_TRUE(game().tap("p007"));
    EXPECT_FALSE(map()->isEnabled());
    // Past the one second delay, when the map has looked for the scene, found none and unlocked
    // itself again.
    game().wait(1.1);
    EXPECT_TRUE(map()->isEnabled());
    EXPECT_EQ(game().sceneNumber(), 14);
}

TEST_F(MainMap, IdeaIconTakesTheChildToTheSuggestedRoom) {
    registerRoomStandIn();
    double entered = enterMap();
    ASSERT_GE(entered, 0);
    KXSkeletonAnimation* bubble = map()->getPosy()->getIdealBubble();
    // The icon fades in after the bubble opens; full opacity marks it as ready for the tap.
    ASSERT_TRUE(game().waitUntil("the suggested room's icon", [bubble] {
        return bubble->getChildrenCount() == 1 &&
               bubble->getChildren().front()->getOpacity() == 255;
    }));
    // The suggestion is drawn at random; the icon takes the child to the mascot's room.
    map()->getPosy()->setUserTag(float(RoomStandIn::NUMBER));
    pl::Node* icon = bubble->getChildren().front();
    double tapped = game().seconds();
    game().tap(worldCentreOf(icon));
    EXPECT_NEAR(firstSoundStart("Common:006", tapped), tapped, FRAMES_2);
    EXPECT_FALSE(map()->isEnabled());
    // Here the particles hang on the icon itself, while a room tap puts them on the map.
    EXPECT_EQ(childrenOfKind<pl::ParticleSystem>(icon).size(), 1u);
    ASSERT_TRUE(waitForLoadingTo(RoomStandIn::NUMBER));
}

TEST_F(MainMap, YesOnTheMedalPromptFliesToTheAchievementsRoom) {
    ASSERT_TRUE(startToWelcome());
    // Only the gift is marked as had: the medals stay due, so the prompt opens without a wheel
    // before it.
    DataManager::setCurrentGiftDate();
    ASSERT_GE(enterMapThroughLoading(), 0);
    ASSERT_TRUE(game().waitUntil("the new-medal prompt",
                                 [this] { return prompt() != nullptr && prompt()->isShown(); }));
    game().wait(1);
    pl::Node* yesNode = game().findNode("yes");
    ASSERT_NE(yesNode, nullptr);
    // A node's position is given in its parent's space, so the parent converts it. This is the
    // button's anchor point, from which the flight starts.
    pl::Vec2 from = yesNode->getParent()->convertToWorldSpace(yesNode->getPosition());
    double tapped = game().seconds();
    ASSERT_TRUE(game().tap("yes"));
    EXPECT_FALSE(map()->isEnabled());
    EXPECT_GE(firstSoundStart("Common:003", tapped), 0);
    std::vector<pl::ParticleSystem*> particles = childrenOfKind<pl::ParticleSystem>(map());
    ASSERT_EQ(particles.size(), 1u);
    pl::ParticleSystem* flying = particles.front();
    pl::Vec2 room = worldCentreOf(map()->getRoomLayer(GameNumber(12)));
    // One frame of its 1 s flight from the button to the room.
    pl::Vec2 firstStep = from + (room - from) * game().frameInterval();
    EXPECT_NEAR(flying->getPositionX(), firstStep.x, 1);
    EXPECT_NEAR(flying->getPositionY(), firstStep.y, 1);
    // Holds a reference so that the emitter can still be read after it lands, even if the map lets
    // go of it.
    pl::RefPtr<pl::ParticleSystem> held = flying;
    game().wait(1);
    EXPECT_NEAR(flying->getPositionX(), room.x, 1);
    EXPECT_NEAR(flying->getPositionY(), room.y, 1);
    EXPECT_NEAR(firstSoundStart("Common:007", tapped), tapped + 1, FRAMES_2);
    EXPECT_FALSE(flying->isActive()) << "it stops emitting where it lands";
    // The last step depends on the program having a scene for room 12; otherwise the test ends
    // with the landing.
    if (PLoader::getLoader(GameNumber(12))) {
        ASSERT_TRUE(waitForLoadingTo(12));
    }
}

TEST_F(MainMap, AnimatedRoomPicturesAdvanceInTurnEveryOneAndAHalfSeconds) {
    double entered = enterMap();
    ASSERT_GE(entered, 0);
    struct Turn {
        const char* sprite;
        const char* picture;
    };
    // The rooms take turns in a ring of four, so the fifth change comes back to the first room and
    // shows its next picture.
    const Turn turns[] = {
        {"p001_replace", "game/02_main/donghua/huanhzuang_01.png"},
        {"p002_replace", "game/02_main/donghua/binke_01.png"},
        {"p003_replace", "game/02_main/donghua/guilian_01.png"},
        {"p011_replace", "game/02_main/donghua/xiangkuang_01.png"},
        {"p001_replace", "game/02_main/donghua/huanhzuang_02.png"},
    };
    // The turn of each picture shows as its frame number, kept in its user tag.
    std::map<std::string, float> frames;
    for (const Turn& turn : turns) {
        frames[turn.sprite] = roomPicture(turn.sprite)->getUserTag();
    }
    std::vector<double> changed;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.picture);
        KXSprite* sprite = roomPicture(turn.sprite);
        ASSERT_TRUE(game().waitUntil("the next picture",
                                     [&] { return sprite->getUserTag() != frames[turn.sprite]; }));
        // Moves the reference on, so that the first room's second turn waits for a new change and
        // is not satisfied by the earlier one.
        frames[turn.sprite] = sprite->getUserTag();
        changed.push_back(game().seconds());
        EXPECT_EQ(sprite->getSpriteFileName(), turn.picture);
    }
    EXPECT_NEAR(changed[0], entered + 1.5, FRAMES_2);
    for (std::size_t i = 1; i < changed.size(); ++i) {
        EXPECT_NEAR(changed[i] - changed[i - 1], 1.5, FRAMES_2);
    }
    // Three pictures for the first room, two for the others, then round again.
    for (int call = 0; call < 8; ++call) {
        // Eight direct calls are two full rounds, two changes for each room. The first room goes
        // from its second numbered picture through the starting one to "_01"; the second room,
        // with two pictures, leaves "_01" and returns to it.
        map()->refreshContentImg(0);
    }
    EXPECT_EQ(roomPicture("p001_replace")->getSpriteFileName(),
              "game/02_main/donghua/huanhzuang_01.png");
    EXPECT_EQ(roomPicture("p002_replace")->getSpriteFileName(),
              "game/02_main/donghua/binke_01.png");
}

TEST_F(MainMap, ChangedOutfitMakesTheMascotReactOnItsWayInOnce) {
    ASSERT_TRUE(startToWelcome());
    // Set before the map is entered, since the mascot reacts on its way in. The quiet entry keeps
    // the wheel and the prompt out of the way.
    DataManager::setPosyDressIsChanged(true);
    double entered = enterMap();
    ASSERT_GE(entered, 0);
    game().wait(1.8 + FRAMES_2);
    EXPECT_TRUE(posyPlaysOneOf({"aniWand", "aniSmile", "aniHair"}));
    EXPECT_NEAR(firstSoundStart("Home:003", entered), entered + 1.8, 0.1 + FRAMES_2);
    EXPECT_NEAR(firstSoundStart("Common:014", entered), entered + 1.8, FRAMES_2);
    EXPECT_EQ(childrenOfKind<pl::ParticleSystem>(map()->getPosy()).size(), 1u);
    // The reaction clears the flag, which is why the second entry below stays silent.
    EXPECT_FALSE(DataManager::isPosyDressChanged());

    double again = enterMapThroughLoading();
    ASSERT_GE(again, 0);
    game().wait(2);
    // A negative time means the sound did not start.
    EXPECT_LT(firstSoundStart("Home:003", again), 0);
}

// The welcome scene's map waits, hidden, for the hand-over; a map entered through the loading
// scene has no light and starts at once.
TEST_F(MainMap, OnlyTheWelcomeScenesMapKeepsItsLightAndWaits) {
    ASSERT_TRUE(startToWelcome());
    // Well beyond the time in which a map entered through the loading scene brings its star bar
    // into view, so a bar still parked shows that the entry step has not run.
    game().wait(3);
    P014* embedded = welcome()->getMainScene();
    EXPECT_TRUE(embedded->isEmbeddedInWelcome());
    EXPECT_NE(embedded->getSceneLayout()->getSubNode("bg_light"), nullptr);
    EXPECT_LT(firstSoundStart("Common:060"), 0);
    EXPECT_GT(embedded->starBar->getPositionY(), 768) << "still parked above the screen";

    double entered = enterMapThroughLoading();
    ASSERT_GE(entered, 0);
    EXPECT_FALSE(map()->isEmbeddedInWelcome());
    EXPECT_EQ(map()->getSceneLayout()->getSubNode("bg_light"), nullptr);
    game().wait(1.1);
    EXPECT_LT(map()->starBar->getPositionY(), 768);
}

} // namespace
