#include "core/hubs/DailyBonus.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Label.h"
#include "tests/core/hubs/HubRun.h"
#include "tests/core/support/StageTest.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// Point the drags go around; a wrong centre would change the direction the wheel sees.
const pl::Vec2 WHEEL_CENTRE(681.5f, 384);
// The stand-in of the map's first room, where item gifts land.
const pl::Vec2 ROOM_CORNER(140, 100);
const pl::Size ROOM_SIZE(120, 120);
// The corner plus half the size: 140 + 60 and 100 + 60. The landing particles are expected here.
const pl::Vec2 ROOM_CENTRE(200, 160);
const int STARS_BEFORE = 7;

// The ways to set the wheel going. A tap is expected to spin it the same way as a clockwise drag.
enum class Motion { Tap, Clockwise, CounterClockwise };

// One gift with the saved progress that leaves it as the last one to be won, which makes the
// random draw certain.
struct GiftCase {
    int gift;
    const char* key;
    // Stars the gift adds to the total. 0 marks an item, which goes to the waiting list on being
    // won, while a star gift goes straight to the owned list.
    int stars;
    Motion motion;
    // The other six, as the saved progress lists them.
    const char* owned;
    const char* pending;
};

// googletest finds this through the namespace of the argument, so it has to stay beside
// `GiftCase`. It keeps failure output to the gift's number.
void PrintTo(const GiftCase& gift, std::ostream* out) {
    *out << "gift " << gift.gift;
}

// Microseconds at that local time.
std::int64_t localClock(int year, int month, int day, int hour) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    date.tm_isdst = -1;
    // Widened before the multiplication, as a date in 2024 comes to about 1.7e15 microseconds, far
    // beyond 32 bits.
    return std::int64_t(std::mktime(&date)) * 1000000;
}

pl::UserDefault& store() {
    return pl::UserDefault::getInstance();
}

// A stage standing for the main map as it offers the gift of the day: the first room "p001" at
// the bottom left, the star total in the top row, and the map's back key (which counts its
// presses here). The wheel is opened as the map opens it, once the scene shows.
class GiftWheelScene : public StageTest {
protected:
    void TearDown() override {
        // The reference is dropped while the game still runs, before the stage it belongs to is
        // taken down.
        wheel = nullptr;
        StageTest::TearDown();
    }

    // Two gifts received, the last one yesterday, and the given gifts won; 7 stars saved.
    bool startMap(const char* owned, const char* pending) {
        // The lambda fills the store before it builds the map, so that the star bar and the wheel
        // find the finished progress.
        return startStage([this, owned, pending](pl::Scene* scene) {
            store().setStringForKey("gift_last_days", "2");
            store().setStringForKey("gift_last_date", localDate(-1));
            store().setStringForKey("getted_items", owned);
            store().setStringForKey("waitget_items", pending);
            store().flush();
            // Added before `buildMap` registers the star listener, so these 7 stars cannot count
            // in `starChanges`.
            DataManager::addStars(STARS_BEFORE, false);
            buildMap(scene);
        });
    }

    void buildMap(pl::Scene* scene) {
        KXLayer* room = KXLayer::create();
        room->setName("p001");
        room->setContentSize(ROOM_SIZE);
        room->setPosition(ROOM_CORNER);
        scene->addChild(room);
        starBar = StarBar::create(scene, 0);
        starBar->show(true, 0);
        // The key is added to the scene when one was created; without it `mapBackKeys` stays at 0.
        if (OVToolbar* mapBackKey = OVToolbar::createBackKey([this] { ++mapBackKeys; })) {
            scene->addChild(mapBackKey);
        }
        pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
            "star_change_notify", [this](pl::EventCustom*) { ++starChanges; });
    }

    pl::Scene* map() const { return pl::Director::getInstance().getRunningScene(); }

    bool openWheel() {
        wheel = DailyBonus::showInNode(map(), starBar);
        // No wheel is a valid answer, given when no gift is due or left. It is passed on as false
        // so that a test stops at its ASSERT instead of using a null wheel.
        if (!wheel) {
            return false;
        }
        wheel->setClosingCallback([this] { ++closings; });
        // The wheel takes touches 1.5 s after it came in.
        runner->wait(1.6);
        return true;
    }

    float wheelRotation() const { return wheel->getWheel()->getRotation(); }

    void turn(Motion motion) {
        // All motions begin 200 above the centre. From there a drag to the right-hand side goes
        // clockwise and one to the left-hand side counterclockwise, each covering a quarter of the
        // circle.
        pl::Vec2 top = WHEEL_CENTRE + pl::Vec2(0, 200);
        switch (motion) {
        case Motion::Tap:
            runner->tap(top);
            break;
        case Motion::Clockwise:
            runner->drag(top, WHEEL_CENTRE + pl::Vec2(200, 0), 0.4);
            break;
        case Motion::CounterClockwise:
            runner->drag(top, WHEEL_CENTRE + pl::Vec2(-200, 0), 0.4);
            break;
        }
    }

    static bool isPlaying(const std::string& key) {
        // A key without a sound record counts as not playing.
        const ConParam* record = Common::sound.findConParam(key);
        return record && KXUtils::isEffectPlaying(record->effectId);
    }

    StarBar* starBar = nullptr;
    // Holds a reference, because the tests still ask the wheel for its parent after it has left
    // the map.
    pl::RefPtr<DailyBonus> wheel;
    int closings = 0;
    int mapBackKeys = 0;
    int starChanges = 0;
};

class EachGift : public GiftWheelScene, public testing::WithParamInterface<GiftCase> {};

// Follows one gift through three checkpoints after the release: 2.05 s, when the wheel stands but
// nothing is saved; 2.55 s, just after the saving; and 5.55 s, when the gift has arrived and the
// wheel is gone.
TEST_P(EachGift, StopsExactlyAtItsAngleAndIsSavedOnce) {
    const GiftCase& gift = GetParam();
    ASSERT_TRUE(startMap(gift.owned, gift.pending));
    ASSERT_TRUE(openWheel());
    EXPECT_EQ(wheel->getGiftNumber(), gift.gift);
    EXPECT_EQ(wheel->getGiftKey(), gift.key);

    turn(gift.motion);
    // Read after the finger has lifted, so that `turned` below measures the free spin without any
    // turning done by the drag.
    float released = wheelRotation();
    EXPECT_TRUE(isPlaying("Common:019"));
    runner->wait(2.05);
    float stopped = wheelRotation();
    // Compared without a tolerance on purpose: the wheel has to rest on the exact degree, not near
    // it.
    EXPECT_EQ(stopped, std::round(stopped)) << "a whole number of degrees";
    // Brings the angle into 0 to 359 for either direction. A stop at -1500 gives floor(-4.17) =
    // -5, and -1500 + 1800 = 300.
    EXPECT_EQ(std::lround(stopped - 360 * std::floor(stopped / 360)),
              DailyBonus::getStopRotation(gift.gift));
    float turned = stopped - released;
    // The spin goes on in the direction of the drag. Its length has to lie between 1400 degrees, a
    // little under four turns, and 2160, which is six.
    if (gift.motion == Motion::CounterClockwise) {
        EXPECT_LT(turned, -1400);
        EXPECT_GT(turned, -2160);
    } else {
        EXPECT_GT(turned, 1400);
        EXPECT_LT(turned, 2160);
    }
    EXPECT_FALSE(isPlaying("Common:019"));
    EXPECT_TRUE(runner->heardSound("Common:018"));
    EXPECT_EQ(store().getStringForKey("gift_last_days", ""), "2") << "nothing saved while spinning";

    runner->wait(0.5);
    EXPECT_EQ(store().getStringForKey("gift_last_days", ""), "3");
    EXPECT_EQ(store().getStringForKey("gift_last_date", ""), localDate(0));
    EXPECT_EQ(DataManager::getTotalStars(), STARS_BEFORE + gift.stars);
    // Each gift has to be in exactly one of the two lists: stars are owned at once, items wait to
    // be collected.
    if (gift.stars > 0) {
        EXPECT_TRUE(DataManager::isItemGetted(gift.key));
        EXPECT_FALSE(DataManager::isWaitItemGetted(gift.key));
    } else {
        EXPECT_TRUE(DataManager::isWaitItemGetted(gift.key));
        EXPECT_FALSE(DataManager::isItemGetted(gift.key));
    }

    runner->wait(3);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(wheel->getParent(), nullptr) << "the wheel has gone";
    // Read again after the flight and the closing, since a second credit on arrival would show
    // here and not at the earlier check.
    EXPECT_EQ(DataManager::getTotalStars(), STARS_BEFORE + gift.stars) << "credited once";
    // An item leaves the star total alone, so no change is announced for it.
    EXPECT_EQ(starChanges, gift.stars > 0 ? 1 : 0);
    EXPECT_EQ(starBar->getCountLabel()->getString(), std::to_string(STARS_BEFORE + gift.stars));
    // The date saved is now today's, which rules out another gift until the date moves on.
    EXPECT_EQ(DailyBonus::getGiftDay(), 0) << "no second gift today";
}

// Keys are joined with '#', as the store keeps them. Stars serve as the owned list and items as
// the pending one, matching where each kind goes when won.
const char* const ALL_STARS = "stars_5#stars_10#stars_15";
const char* const ALL_ITEMS = "common_acc_7#common_wings_4#common_mask_7#common_shoes_7";

// Each row leaves its own key out of both lists. Gift 5, for example, has stars_5 and stars_15
// owned and all four items pending, so stars_10 is what remains. The three motions are spread over
// the rows.
INSTANTIATE_TEST_SUITE_P(
    Gifts, EachGift,
    testing::Values(GiftCase{1, "common_acc_7", 0, Motion::Tap, ALL_STARS,
                             "common_wings_4#common_mask_7#common_shoes_7"},
                    GiftCase{2, "stars_5", 5, Motion::Clockwise, "stars_10#stars_15", ALL_ITEMS},
                    GiftCase{3, "common_wings_4", 0, Motion::CounterClockwise, ALL_STARS,
                             "common_acc_7#common_mask_7#common_shoes_7"},
                    GiftCase{4, "common_mask_7", 0, Motion::Clockwise, ALL_STARS,
                             "common_acc_7#common_wings_4#common_shoes_7"},
                    GiftCase{5, "stars_10", 10, Motion::CounterClockwise, "stars_5#stars_15",
                             ALL_ITEMS},
                    GiftCase{6, "common_shoes_7", 0, Motion::Tap, ALL_STARS,
                             "common_acc_7#common_wings_4#common_mask_7"},
                    GiftCase{7, "stars_15", 15, Motion::Clockwise, "stars_5#stars_10", ALL_ITEMS}),
    [](const testing::TestParamInfo<GiftCase>& info) {
        // Test names have to be unique and may hold letters and digits, which the gift number
        // provides.
        return "Gift" + std::to_string(info.param.gift);
    });

// A gift counts as won whether it is owned or still waiting, so one of each kind is saved here.
TEST_F(GiftWheelScene, WonGiftsShowGreyAndFaded) {
    ASSERT_TRUE(startMap("stars_5", "common_wings_4"));
    ASSERT_TRUE(openWheel());
    pl::GLProgram* gray = pl::GLProgramCache::getInstance().getGLProgram(HVUtils::GRAY_PROGRAM);
    ASSERT_NE(gray, nullptr);
    for (int gift = 1; gift <= DailyBonus::GIFT_COUNT; ++gift) {
        char name[16];
        // Pictures are numbered from 1 with three digits: gift 3 is "day003_gift".
        std::snprintf(name, sizeof name, "day%03i_gift", gift);
        auto* picture = dynamic_cast<KXSprite*>(runner->findNode(name));
        ASSERT_NE(picture, nullptr) << name;
        // stars_5 is gift 2, from the owned list, and common_wings_4 is gift 3, from the waiting
        // list.
        bool won = gift == 2 || gift == 3;
        EXPECT_EQ(picture->getOpacity(), won ? 150 : 255) << name;
        // Both ways are checked: a won gift has to use the shared grey program, and one still to
        // be won must not.
        EXPECT_EQ(picture->getGLProgram() == gray, won) << name;
    }
}

TEST_F(GiftWheelScene, StarGiftReachesTheStarBarAfterItIsSaved) {
    // Leaves stars_10 as the one gift to draw, so the total has to go from 7 to 17.
    ASSERT_TRUE(startMap("stars_5#stars_15", ALL_ITEMS));
    ASSERT_TRUE(openWheel());
    turn(Motion::Clockwise);
    double released = runner->seconds();
    runner->wait(2.0);
    ASSERT_TRUE(runner->screenshot(screenPath("gift_wheel_stopped")));
    // 2.6 s after the release: the stars are saved, but their flight has another 1.9 s to go. The
    // total is 17 while the bar still reads 7.
    runner->wait(0.6);
    EXPECT_EQ(DataManager::getTotalStars(), STARS_BEFORE + 10);
    EXPECT_EQ(starBar->getCountLabel()->getString(), std::to_string(STARS_BEFORE))
        << "the total shows the stars when they arrive";
    runner->wait(1.3);
    ASSERT_TRUE(runner->screenshot(screenPath("gift_wheel_star_flight")));
    // Brings the time to 4.6 s, just past the arrival at 4.5 s.
    runner->wait(0.7);
    EXPECT_EQ(starBar->getCountLabel()->getString(), std::to_string(STARS_BEFORE + 10));
    EXPECT_EQ(starChanges, 1);
    double arrived = heardAt(*runner, "Common:022", released);
    // 2.5 s until the gift is saved plus 2 s of flight. The search starts at the release, so an
    // earlier playing of the same sound is not taken for the arrival.
    EXPECT_NEAR(arrived - released, 2.5 + 2.0, 0.05);
    EXPECT_EQ(closings, 1);
}

TEST_F(GiftWheelScene, ItemGiftFliesIntoTheFirstRoom) {
    // Gifts 1, 4 and 6 are waiting and the stars are owned, which leaves gift 3, the wings.
    ASSERT_TRUE(startMap(ALL_STARS, "common_acc_7#common_mask_7#common_shoes_7"));
    ASSERT_TRUE(openWheel());
    turn(Motion::Tap);
    double released = runner->seconds();
    // Just past the saving at 2.5 s. The item is already on the waiting list while its picture has
    // yet to fly, so the progress does not depend on the animation ending.
    runner->wait(2.55);
    EXPECT_TRUE(DataManager::isWaitItemGetted("common_wings_4"));
    auto* picture = runner->findNode("day003_gift");
    ASSERT_NE(picture, nullptr);
    // The picture has moved from the wheel to the scene, so it can outlast the wheel's closing.
    EXPECT_EQ(picture->getParent(), map()) << "the picture flies over the map";

    // Waits for the landing particles, not for a fixed time, so that the next lines can measure
    // when and where they appeared.
    ASSERT_TRUE(runner->waitUntil("the gift lands in the room", [this] {
        return map()->getChildByName("particles/room.plist") != nullptr;
    }));
    pl::Node* landing = map()->getChildByName("particles/room.plist");
    EXPECT_NEAR(landing->getPositionX(), ROOM_CENTRE.x, 0.5);
    EXPECT_NEAR(landing->getPositionY(), ROOM_CENTRE.y, 0.5);
    EXPECT_NEAR(runner->seconds() - released, 2.5 + 2.0, 0.05);
    // This sound comes half a second before the landing, at 4 s after the release.
    EXPECT_NEAR(heardAt(*runner, "Common:003", released) - released, 2.5 + 1.5, 0.05);
    EXPECT_TRUE(runner->heardSound("Common:007"));
    // One more frame is granted for the picture to be removed after the particles appear.
    runner->step();
    EXPECT_EQ(runner->findAnyNode("day003_gift"), nullptr) << "the landed picture is gone";
    EXPECT_EQ(closings, 1);
}

TEST_F(GiftWheelScene, BackKeyDoesNothingOnceTheWheelIsLetGo) {
    ASSERT_TRUE(startMap(ALL_STARS, "common_acc_7#common_mask_7#common_shoes_7"));
    ASSERT_TRUE(openWheel());
    turn(Motion::Clockwise);
    // The first press falls into the 2 s spin and the second into the handing out after 2.5 s.
    // Neither may close the wheel or fall through to the map below.
    runner->wait(0.5);
    runner->keyBack();
    runner->wait(2.0);
    runner->keyBack();
    EXPECT_TRUE(wheel->getDialog()->isShowing()) << "still handing out";
    EXPECT_EQ(mapBackKeys, 0) << "nor did the key reach the map";
    runner->wait(3);
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(DataManager::isWaitItemGetted("common_wings_4"));
    EXPECT_EQ(store().getStringForKey("gift_last_days", ""), "3");
    // The key is pressed again after the closing to show that the wheel held it back for no longer
    // than it was there.
    runner->keyBack();
    EXPECT_EQ(mapBackKeys, 1) << "the map's back key again once the wheel has gone";
}

TEST_F(GiftWheelScene, BackKeyBeforeTurningPutsTheWheelAwayForLater) {
    ASSERT_TRUE(startMap(ALL_STARS, ""));
    ASSERT_TRUE(openWheel());
    // Nothing has been turned yet, so the wheel takes this press and closes itself. The map must
    // not count it.
    runner->keyBack();
    EXPECT_EQ(mapBackKeys, 0);
    runner->wait(1.6);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(wheel->getParent(), nullptr);
    // Putting the wheel away saves nothing: the count stays at 2 and the last date at yesterday,
    // so the third gift is still due.
    EXPECT_EQ(store().getStringForKey("gift_last_days", ""), "2");
    EXPECT_EQ(DataManager::getWaitGetItems().size(), 0u);
    EXPECT_EQ(DailyBonus::getGiftDay(), 3) << "offered again";
}

// The same child over three launches of the app on one saved progress: a gift on the first
// day, none on a second launch that day, the next gift the day after.
class GiftDays : public GiftWheelScene {
protected:
    void SetUp() override {
        // The process number keeps test runs going on at the same time apart. The folder is
        // emptied first, as an earlier run may have had the same number.
        folder =
            std::filesystem::temp_directory_path() / ("gift_days_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The game is ended before its folder is deleted.
        GiftWheelScene::TearDown();
        std::filesystem::remove_all(folder);
    }

    bool launchAt(std::int64_t clock) {
        // The wheel belongs to the previous launch, so it is let go before that runner ends. The
        // old game has to be gone before the next one opens the same folder.
        wheel = nullptr;
        runner.reset();
        RunnerOptions options;
        options.folder = folder.string();
        options.clockStart = clock;
        options.drawFrames = false;
        // Calls `buildMap` alone: `startMap` would overwrite the progress that the launches are
        // meant to share. The fixture's counters are not reset either, so `closings` goes on from
        // one launch to the next.
        return startStage([this](pl::Scene* scene) { buildMap(scene); }, options);
    }

    std::filesystem::path folder;
};

TEST_F(GiftDays, OneGiftADayAcrossRelaunches) {
    ASSERT_TRUE(launchAt(localClock(2024, 3, 10, 12)));
    ASSERT_TRUE(openWheel()) << "the first gift on a fresh install";
    int first = wheel->getGiftNumber();
    turn(Motion::Tap);
    // Long enough for the spin, the saving and the flight of either kind of gift, as the one drawn
    // here is not known beforehand.
    runner->wait(5.5);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(DataManager::getGiftLastDays(), 1);
    EXPECT_EQ(DataManager::getGiftLastDate(), 20240310);

    ASSERT_TRUE(launchAt(localClock(2024, 3, 10, 18)));
    EXPECT_EQ(DataManager::getGiftLastDays(), 1) << "the progress was kept";
    EXPECT_EQ(DailyBonus::showInNode(map(), starBar), nullptr) << "no second gift that day";

    // 9 in the morning is 21 hours after the first gift. The date decides, not a full day gone by.
    ASSERT_TRUE(launchAt(localClock(2024, 3, 11, 9)));
    ASSERT_TRUE(openWheel()) << "the next day";
    // The first gift is now won and out of the draw.
    EXPECT_NE(wheel->getGiftNumber(), first);
    turn(Motion::Tap);
    runner->wait(5.5);
    EXPECT_EQ(DataManager::getGiftLastDays(), 2);
    EXPECT_EQ(DataManager::getGiftLastDate(), 20240311);
}

} // namespace
