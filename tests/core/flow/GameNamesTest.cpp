/*
 * Checks the mapping between game numbers and scene names in both directions, including the
 * fallbacks for numbers and names that have no scene.
 */
#include "core/flow/Common.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(GameNames, EveryGameNumberHasItsOwnNameThatLeadsBackToIt) {
    std::set<std::string> names;
    for (int n = 1; n <= 22; ++n) {
        std::string name = Common::getGameName(GameNumber(n));
        EXPECT_EQ(Common::getGameNumber(name), GameNumber(n)) << name;
        names.insert(name);
    }
    // A set drops duplicates, so 22 entries prove that no two numbers share a name.
    EXPECT_EQ(names.size(), 22u);
}

TEST(GameNames, NamesOfScenes) {
    EXPECT_EQ(Common::getGameName(GameNumber(1)), "P001PosyDress");
    EXPECT_EQ(Common::getGameName(GameNumber(13)), "P013Welcome");
    EXPECT_EQ(Common::getGameName(GameNumber(14)), "P014Main");
    EXPECT_EQ(Common::getGameName(GameNumber(17)), "CommonEat");
    EXPECT_EQ(Common::getGameName(GameNumber(21)), "P009SPA002");
    EXPECT_EQ(Common::getGameName(GameNumber(22)), "P004Menu");
}

TEST(GameNames, NumberWithoutSceneIsNamedByItsThreeDigits) {
    EXPECT_EQ(Common::getGameName(GameNumber(23)), "P023");
    EXPECT_EQ(Common::getGameName(GameNumber(0)), "P000");
    // Three digits are a minimum width: 0 is padded to "000", while 1234 keeps all four.
    EXPECT_EQ(Common::getGameName(GameNumber(1234)), "P1234");
}

TEST(GameNames, NameWithoutSceneGivesTheNumberAfterItsFirstCharacter) {
    struct Case {
        const char* name;
        int number;
    };
    // The first character is skipped whatever it is, and digits are read up to the first other
    // character, so "X12abc" gives 12. Without digits the result is 0, even for the empty string,
    // which has no character to skip.
    const Case cases[] = {{"P099", 99}, {"P007", 7}, {"X12abc", 12},      {"Pxyz", 0},
                          {"P", 0},     {"", 0},     {"p013welcome", 13}, {"P013", 13}};
    for (const Case& each : cases) {
        EXPECT_EQ(Common::getGameNumber(each.name), GameNumber(each.number)) << each.name;
    }
}

} // namespace
