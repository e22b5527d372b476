/*
 * Tests the progress that DataManager keeps in UserDefault: stars, owned and pending items,
 * medals, gift days, counters and lists. A test often plants a raw value in the store, calls
 * DataManager, and checks both the answer and what is stored. Reloading the store stands for the
 * next launch, as it leaves only what was flushed to disk. Several reads also write: asking for
 * the total corrects it, and asking for a medal can make its reward pending. One table of write
 * and check pairs serves both the plain relaunch test and the one with a damaged store file.
 */
#include "core/progress/DataManager.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "tests/core/CoreFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class Progress : public CoreFixture {
protected:
    static pl::UserDefault& store() { return pl::UserDefault::getInstance(); }
    // As the next launch of the app finds the store.
    static void relaunch() { store().reload(); }
    // Goes round DataManager, so values it would never store itself can be planted. The flush puts
    // them on disk, where relaunch() finds them.
    static void storeInt(const char* key, int value) {
        store().setIntegerForKey(key, value);
        store().flush();
    }
    static bool storeFileExists() { return std::filesystem::exists(store().getFilePath()); }

    int starEventsHeard = 0;
    // The listener counts into the fixture. GoogleTest builds a new fixture for each test, so the
    // count starts at 0.
    void listenToStarChanges() {
        pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
            "star_change_notify", [this](pl::EventCustom*) { ++starEventsHeard; });
    }
};

TEST_F(Progress, StoredTotalOutsideTheRangeIsBroughtBackAndStored) {
    struct Case {
        int stored;
        int total;
    };
    // One value beyond each end of the range 0 to 9999, and the two ends themselves, which must
    // stay as they are.
    for (Case each : {Case{12000, 9999}, Case{-3, 0}, Case{9999, 9999}, Case{0, 0}}) {
        storeInt("total_stars", each.stored);
        EXPECT_EQ(DataManager::getTotalStars(), each.total) << each.stored;
        // Nothing but the read came after the planted value, so a corrected value on disk shows
        // that getTotalStars() stored it.
        relaunch();
        EXPECT_EQ(store().getIntegerForKey("total_stars"), each.total) << each.stored;
    }
}

TEST_F(Progress, AddedStarsAreStoredAtMostAtTheMaximum) {
    // The total starts above the range, so adding 5 must not keep or raise the 12000.
    storeInt("total_stars", 12000);
    EXPECT_TRUE(DataManager::addStars(5, false));
    EXPECT_EQ(store().getIntegerForKey("total_stars"), 9999);
    storeInt("total_stars", 9990);
    // 9990 plus the largest int does not fit in an int; the sum must still end at 9999 and not
    // turn negative.
    EXPECT_TRUE(DataManager::addStars(2147483647, false)) << "no overflow";
    EXPECT_EQ(DataManager::getTotalStars(), 9999);
}

TEST_F(Progress, SpendingMoreThanTheTotalIsRefusedWithoutAnEvent) {
    listenToStarChanges();
    storeInt("total_stars", 2);
    // 2 - 3 would be below zero, so the call changes nothing and sends no event, even though one
    // was asked for. Spending exactly the 2 stars is allowed and leaves 0.
    EXPECT_FALSE(DataManager::addStars(-3, true));
    EXPECT_EQ(DataManager::getTotalStars(), 2);
    EXPECT_EQ(starEventsHeard, 0);
    EXPECT_TRUE(DataManager::addStars(-2, true));
    EXPECT_EQ(DataManager::getTotalStars(), 0);
    EXPECT_EQ(starEventsHeard, 1);
}

TEST_F(Progress, StarChangeIsAnnouncedOnlyWhenAsked) {
    listenToStarChanges();
    EXPECT_TRUE(DataManager::addStars(3, false));
    EXPECT_EQ(starEventsHeard, 0);
    EXPECT_TRUE(DataManager::addStars(1, true));
    EXPECT_EQ(starEventsHeard, 1);
    EXPECT_EQ(DataManager::getTotalStars(), 4);
}

TEST_F(Progress, FortiethStarFinishesTheStarMedal) {
    // 38 + 1 = 39 is one short of the goal, and the next star makes 40. addStars() sets the flag
    // itself: no medal is asked for in between, and the relaunch shows that the flag was flushed.
    storeInt("total_stars", 38);
    EXPECT_TRUE(DataManager::addStars(1, true));
    EXPECT_FALSE(store().getBoolForKey("achievement_star_finish"));
    EXPECT_TRUE(DataManager::addStars(1, true));
    relaunch();
    EXPECT_TRUE(store().getBoolForKey("achievement_star_finish"));
}

TEST_F(Progress, ReadingTheTotalWritesNothingOnceTheStarMedalIsFinished) {
    storeInt("total_stars", 45);
    // 45 is past the 40 stars of the medal, but it was planted without addStars(), so this first
    // read is what marks the medal as finished.
    EXPECT_EQ(DataManager::getTotalStars(), 45);
    // With the file gone, a later flush would create it again, so its absence proves that neither
    // call wrote. The total still comes from memory.
    std::filesystem::remove(store().getFilePath());
    EXPECT_EQ(DataManager::getTotalStars(), 45);
    DataManager::setAchievementFinished("star");
    EXPECT_FALSE(storeFileExists()) << "nothing changed, so nothing was written";
}

TEST_F(Progress, PatternKeysAreOwnedByTheirNumber) {
    // The key is reduced to its number: both 03 and x_3 become p003_pattern_3. The whole number is
    // compared, so 30 is not taken for 3.
    DataManager::setItemGetted("p003_pattern_03");
    EXPECT_EQ(store().getStringForKey("getted_items"), "p003_pattern_3");
    EXPECT_TRUE(DataManager::isItemGetted("p003_pattern_3"));
    EXPECT_TRUE(DataManager::isItemGetted("p003_pattern_x_3"));
    EXPECT_FALSE(DataManager::isItemGetted("p003_pattern_30"));
    DataManager::setItemGetted("p003_pattern_x_3");
    EXPECT_EQ(store().getStringForKey("getted_items"), "p003_pattern_3") << "owned once";
}

TEST_F(Progress, PendingItemsAreListedOnceAndLeaveWhenOwned) {
    DataManager::setItemWaitGet("common_dress_7", true);
    DataManager::setItemWaitGet("posy_hair_12", true);
    // The repeated request neither adds a second entry nor changes the order.
    DataManager::setItemWaitGet("common_dress_7", true);
    EXPECT_EQ(DataManager::getWaitGetItems(),
              (std::vector<std::string>{"common_dress_7", "posy_hair_12"}));
    // The list is kept as one string with # between the names, so an item name must not contain
    // that character.
    EXPECT_EQ(store().getStringForKey("waitget_items"), "common_dress_7#posy_hair_12");
    EXPECT_TRUE(DataManager::isWaitItemGetted("posy_hair_12"));

    // Owning an item also takes it off the pending list; the caller needs no second call for that.
    DataManager::setItemGetted("common_dress_7");
    EXPECT_EQ(DataManager::getWaitGetItems(), (std::vector<std::string>{"posy_hair_12"}));
    DataManager::setItemWaitGet("common_dress_7", true);
    EXPECT_EQ(DataManager::getWaitGetItems(), (std::vector<std::string>{"posy_hair_12"}))
        << "an owned item is not pending again";
    DataManager::setItemWaitGet("posy_hair_12", false);
    EXPECT_TRUE(DataManager::getWaitGetItems().empty());
    // The default "absent" tells an empty list that was stored from a key that is not there.
    EXPECT_EQ(store().getStringForKey("waitget_items", "absent"), "");
}

TEST_F(Progress, DressMedalsCountFreeAndOwnedItems) {
    struct Case {
        const char* medal;
        const char* progress;
        const char* reward;
    };
    // A fresh store: the free items of each medal's three categories already number more than 9.
    for (Case each :
         {Case{"hair", "(12 / 10)", "posy_hair_12"}, Case{"crown", "(13 / 10)", "common_crown_5"},
          Case{"dress", "(17 / 10)", "common_dress_7"}}) {
        // Asking is what makes the reward of a finished medal pending. The progress is not cut at
        // the goal: 12 of 10 is shown as it is.
        AchievementInfo info = DataManager::getAchievementInfo(each.medal);
        EXPECT_EQ(info.name, each.medal);
        EXPECT_TRUE(info.finished) << each.medal;
        EXPECT_FALSE(info.received) << each.medal;
        EXPECT_EQ(info.progress, each.progress) << each.medal;
        EXPECT_TRUE(DataManager::isWaitItemGetted(each.reward)) << each.medal;
    }
    // 12 + 1 = 13. The pending posy_hair_12 is not counted, since only free and owned items are.
    DataManager::setItemGetted("posy_hair_3");
    EXPECT_EQ(DataManager::getAchievementInfo("hair").progress, "(13 / 10)")
        << "a star-priced item counts once owned";
}

TEST_F(Progress, RewardOfAFinishedMedalIsPendingOnceUntilReceived) {
    DataManager::getAchievementInfo("hair");
    DataManager::getAchievementInfo("hair");
    EXPECT_EQ(DataManager::getWaitGetItems(), (std::vector<std::string>{"posy_hair_12"}));
    // The reward is taken off the list and the medal marked as received. The medal still has its
    // items, so only the received mark keeps the next query from making the reward pending again.
    DataManager::setItemWaitGet("posy_hair_12", false);
    DataManager::setAchievementReceiveed("hair");
    AchievementInfo info = DataManager::getAchievementInfo("hair");
    EXPECT_TRUE(info.received);
    EXPECT_TRUE(DataManager::getWaitGetItems().empty());
}

TEST_F(Progress, StarMedalCountsTheTotalAndPhotoMedalItsFlag) {
    storeInt("total_stars", 12);
    AchievementInfo star = DataManager::getAchievementInfo("star");
    EXPECT_FALSE(star.finished);
    EXPECT_EQ(star.progress, "(12 / 40)");
    // 12 stars are far from 40, yet a received medal must read as finished.
    DataManager::setAchievementReceiveed("star");
    EXPECT_TRUE(DataManager::getAchievementInfo("star").finished) << "received counts as finished";

    EXPECT_FALSE(DataManager::getAchievementInfo("photo").finished);
    DataManager::setAchievementFinished("photo");
    AchievementInfo photo = DataManager::getAchievementInfo("photo");
    EXPECT_TRUE(photo.finished);
    // The photo medal is finished by its flag alone; the flag does not change the progress text.
    EXPECT_EQ(photo.progress, "(0 / 1)");
}

TEST_F(Progress, SkipCounterReachesTheDiskWithTheNextFlushedWrite) {
    DataManager::skipStartAnimation();
    DataManager::skipStartAnimation();
    EXPECT_EQ(DataManager::getSkipTimes(), 2);
    // Skips are counted in memory without a flush, so no file exists yet. A relaunch at this point
    // would lose them.
    EXPECT_FALSE(storeFileExists());
    // Returns its own count, 1, and flushes the store, which carries the two skips to disk along
    // with it.
    EXPECT_EQ(DataManager::playStartAnimation(), 1);
    relaunch();
    EXPECT_EQ(DataManager::getSkipTimes(), 2);
}

// Each row writes through DataManager, then checks what the next launch reads back.
struct RoundTrip {
    // Names the row in the failure output, as the checks are shared by all rows.
    const char* what;
    std::function<void()> write;
    // Runs after the reload. A check may write too, as the counters do when they return their next
    // value.
    std::function<void()> check;
};

const std::vector<RoundTrip>& roundTrips() {
    // Built on first use and shared by the tests. The expected values are totals from an empty
    // store: if older data were left, the counters and the 41 stars would come out higher.
    static const std::vector<RoundTrip> rows = {
        {"stars", [] { DataManager::addStars(41, false); },
         [] {
             // 41 is past the goal of 40, so the same write must also finish the star medal.
             EXPECT_EQ(DataManager::getTotalStars(), 41);
             EXPECT_TRUE(DataManager::getAchievementInfo("star").finished);
         }},
        {"medal flags",
         [] {
             DataManager::setAchievementFinished("photo");
             DataManager::setAchievementReceiveed("crown");
         },
         [] {
             EXPECT_TRUE(DataManager::getAchievementInfo("photo").finished);
             EXPECT_TRUE(DataManager::getAchievementInfo("crown").received);
             EXPECT_FALSE(DataManager::getAchievementInfo("photo").received);
         }},
        {"gift",
         [] {
             DataManager::setCurrentGiftDays(6);
             DataManager::setCurrentGiftDate();
         },
         [] {
             EXPECT_EQ(DataManager::getGiftLastDays(), 6);
             EXPECT_EQ(DataManager::getGiftLastDate(), std::atol(KXUtils::getSystemYMD().c_str()));
             // The days are kept as a string, not as an integer; reading this key as text pins the
             // stored form.
             EXPECT_EQ(pl::UserDefault::getInstance().getStringForKey("gift_last_days"), "6");
         }},
        {"finish counters",
         [] {
             DataManager::minigameFinish(GameNumber(6));
             DataManager::minigameFinish(GameNumber(6));
             DataManager::minigameFinish(GameNumber(21));
         },
         [] {
             // The scene number is padded to three digits in the key: 6 gives p006.
             EXPECT_EQ(pl::UserDefault::getInstance().getIntegerForKey("p006_finish_times"), 2);
             // One finish was stored before the relaunch, and this call adds the second and
             // returns the new count.
             EXPECT_EQ(DataManager::minigameFinish(GameNumber(21)), 2);
         }},
        {"intro counters",
         [] {
             DataManager::playStartAnimation();
             DataManager::skipStartAnimation();
             DataManager::playStartAnimation();
         },
         [] {
             // Two plays were stored, so this third one returns 3; the single skip is counted
             // apart.
             EXPECT_EQ(DataManager::playStartAnimation(), 3);
             EXPECT_EQ(DataManager::getSkipTimes(), 1);
         }},
        {"items",
         [] {
             DataManager::setItemGetted("common_crown_3");
             DataManager::setItemWaitGet("posy_dress_4", true);
         },
         [] {
             EXPECT_TRUE(DataManager::isItemGetted("common_crown_3"));
             EXPECT_TRUE(DataManager::isWaitItemGetted("posy_dress_4"));
         }},
        {"lists",
         [] {
             // The names are stored as given and need no image files: getPhotos() returns the list
             // without looking for them.
             DataManager::saveVectorValue({"a", "b", "c"}, "alter");
         },
         [] {
             EXPECT_EQ(DataManager::getPhotos(false), (std::vector<std::string>{"a", "b", "c"}));
             // An album that was never stored reads as five empty slots.
             EXPECT_EQ(DataManager::getPhotos(true),
                       (std::vector<std::string>{"0", "0", "0", "0", "0"}));
         }},
    };
    return rows;
}

TEST_F(Progress, EveryKeyIsReadBackByTheNextLaunch) {
    for (const RoundTrip& row : roundTrips()) {
        SCOPED_TRACE(row.what);
        row.write();
        // Comes between write and check, so a value that was only in memory would be lost and fail
        // the row.
        relaunch();
        row.check();
    }
}

TEST_F(Progress, DamagedStoreStartsEmptyAndKeepsTheDamagedFileAside) {
    expectLog("malformed property list");
    expectLog("UserDefault.xml.damaged-1700000000000; starting empty");
    // Fills the store first, so the defaults below show that the old values are really gone.
    for (const RoundTrip& row : roundTrips()) {
        row.write();
    }
    std::string path = store().getFilePath();
    // Cut off in the middle of a number. The stars must read 0 and not the 4 that can still be
    // made out.
    std::ofstream(path, std::ios::trunc) << "<plist><dict><key>total_stars</key><integer>4";
    relaunch();
    EXPECT_EQ(DataManager::getTotalStars(), 0);
    EXPECT_TRUE(DataManager::getWaitGetItems().empty());
    EXPECT_FALSE(DataManager::isItemGetted("common_crown_3"));
    EXPECT_EQ(DataManager::getGiftLastDays(), 0);
    EXPECT_EQ(DataManager::getGiftLastDate(), 0);
    EXPECT_EQ(DataManager::getPhotos(true), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    EXPECT_TRUE(DataManager::getPhotos(false).empty());
    bool setAside = false;
    // The name is searched for its middle part, as a time follows it.
    for (const auto& entry : std::filesystem::directory_iterator(writableFolder() + "writable")) {
        setAside =
            setAside || entry.path().filename().string().find(".damaged-") != std::string::npos;
    }
    EXPECT_TRUE(setAside);
    pl::LogCapture::clear();

    // The same rows pass again only if the store is writable and truly empty: with the old
    // counters left, p006_finish_times would be 4 and not 2.
    for (const RoundTrip& row : roundTrips()) {
        SCOPED_TRACE(row.what);
        row.write();
        relaunch();
        row.check();
    }
}

TEST_F(Progress, DamagedValuesReadAsDefaults) {
    store().setStringForKey("gift_last_days", "many");
    store().setStringForKey("gift_last_date", "");
    // Text under a key that is otherwise an integer. The file itself is well formed here, so it
    // loads, and each bad value falls back to 0 by itself.
    store().setStringForKey("total_stars", "lots");
    store().flush();
    relaunch();
    EXPECT_EQ(DataManager::getGiftLastDays(), 0);
    EXPECT_EQ(DataManager::getGiftLastDate(), 0);
    EXPECT_EQ(DataManager::getTotalStars(), 0);
}

} // namespace
