/*
 * Checks the rules behind the daily gift without playing the wheel: on which day a gift is due,
 * which gift is drawn and whether the wheel is offered. Each test writes counters and won lists to
 * the store as strings, fixes the clock to a date and asks `DailyBonus`. Being due and having a
 * gift left are separate conditions, and the wheel needs both.
 */
#include "core/hubs/DailyBonus.h"

#include "core/progress/DataManager.h"
#include "platform/base/Clock.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "tests/core/CoreFixture.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace {

// The gift of the day on a frozen clock at noon of 10 March 2024, local time, with the gift
// counters as a fixture puts them in the store.
class GiftDay : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setToday(2024, 3, 10);
    }

    static void setToday(int year, int month, int day) {
        std::tm date{};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        // Noon keeps the date well away from midnight, so an hour of daylight saving cannot move
        // it to another day.
        date.tm_hour = 12;
        date.tm_isdst = -1;
        pl::Clock::setFixed(std::int64_t(std::mktime(&date)) * 1000000);
    }
    // Takes text because that is how the counters are stored; the date is written as YYYYMMDD, and
    // "0" stands for no gift so far.
    static void storeGifts(const char* received, const char* lastDate) {
        store().setStringForKey("gift_last_days", received);
        store().setStringForKey("gift_last_date", lastDate);
        store().flush();
    }
    static void storeWon(const char* owned, const char* pending) {
        store().setStringForKey("getted_items", owned);
        store().setStringForKey("waitget_items", pending);
        store().flush();
    }
    static pl::UserDefault& store() { return pl::UserDefault::getInstance(); }
};

TEST_F(GiftDay, IsTheNextDayOnceADayUntilSevenAreReceived) {
    struct Case {
        const char* received;
        const char* lastDate;
        int giftDay;
        // Equals `lastDate` except in the rows where the device date was set back.
        long storedDateAfter;
    };
    const Case cases[] = {
        {"3", "20240309", 4, 20240309}, // yesterday
        {"0", "0", 1, 0},               // never
        {"6", "20240215", 7, 20240215}, // weeks ago
        {"3", "20240310", 0, 20240310}, // already today
        {"7", "20240309", 0, 20240309}, // all received
        {"9", "20240101", 0, 20240101},
        // The device date set back before the stored one: nothing, and today becomes the date.
        {"3", "20240311", 0, 20240310},
        {"2", "20251224", 0, 20240310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.received) + " received, last " + c.lastDate);
        storeGifts(c.received, c.lastDate);
        // Has to run before the date is read, since asking for the gift day is what replaces a
        // stored date lying ahead of today.
        EXPECT_EQ(DailyBonus::getGiftDay(), c.giftDay);
        EXPECT_EQ(DataManager::getGiftLastDate(), c.storedDateAfter);
        // Asking never uses up a gift: the received count stays as stored.
        EXPECT_EQ(DataManager::getGiftLastDays(), std::atol(c.received));
    }
}

TEST_F(GiftDay, ComesAgainTheDayAfterTheDateWasSetBack) {
    storeGifts("3", "20240311");
    // This call also replaces the stored 11 March with 10 March. Without that, the 11th would look
    // like a day whose gift was already received, and the next call would give 0 instead of 4.
    EXPECT_EQ(DailyBonus::getGiftDay(), 0);
    setToday(2024, 3, 11);
    EXPECT_EQ(DailyBonus::getGiftDay(), 4);
}

TEST_F(GiftDay, DrawsOnlyGiftsNotWonYet) {
    storeWon("stars_5#stars_15", "common_acc_7#common_mask_7");
    std::set<int> drawn;
    // Four of the seven gifts are won. With three left, 200 draws at even odds make it next to
    // impossible for one of them not to show up.
    for (int draw = 0; draw < 200; ++draw) {
        int number = -1;
        std::string key = DailyBonus::getGiftName(&number);
        drawn.insert(number);
        const char* const keys[] = {"common_acc_7",  "stars_5",  "common_wings_4",
                                    "common_mask_7", "stars_10", "common_shoes_7",
                                    "stars_15"};
        // Stops the test before the number is used as an index; the starting -1 would reach
        // outside the array.
        ASSERT_GE(number, 1);
        EXPECT_EQ(key, keys[number - 1]);
    }
    EXPECT_EQ(drawn, (std::set<int>{3, 5, 6}));
}

TEST_F(GiftDay, NoWheelWhenEveryGiftIsWonEvenOnADueDay) {
    storeGifts("2", "20240309");
    storeWon("stars_5#stars_10#stars_15",
             "common_acc_7#common_wings_4#common_mask_7#common_shoes_7");
    // Starts at -1 so that the 0 expected below proves the number was written even with nothing to
    // draw.
    int number = -1;
    EXPECT_EQ(DailyBonus::getGiftName(&number), "");
    EXPECT_EQ(number, 0);
    // The day count looks at dates and the received count, not at the gifts left, so it still
    // names day 3 while the wheel stays away.
    EXPECT_EQ(DailyBonus::getGiftDay(), 3);
    EXPECT_FALSE(DailyBonus::isDailyBonusEnable());
    EXPECT_EQ(DailyBonus::showInNode(scene(), nullptr), nullptr);
}

TEST_F(GiftDay, OfferedWhenDueAndAGiftIsLeft) {
    storeGifts("2", "20240309");
    storeWon("stars_5", "");
    EXPECT_TRUE(DailyBonus::isDailyBonusEnable());
    // The same gifts are left as before; the date alone turns the offer off.
    storeGifts("2", "20240310");
    EXPECT_FALSE(DailyBonus::isDailyBonusEnable());
}

} // namespace
