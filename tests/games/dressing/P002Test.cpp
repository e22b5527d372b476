/*
 * Plays scene 2 in the running game and checks what the child would see, hear and earn. P002Run
 * holds the helpers for entering the scene and picking guests. P002Challenge adds a table row of
 * theme, guest and clothes, and dresses the guest from it. A run goes from entry through
 * chooseMode, dressing and the next button to the judge, the star dialog and the map. Which guest
 * is dressed at entry comes from the static DressLayer::s_guestTurn, which outlives a scene, so
 * tests either set it before entering or read it afterwards.
 */
#include "games/dressing/P002.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "tests/games/dressing/DressRun.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

class P002Run : public DressRun {
protected:
    // Gives nullptr when the entered scene is not a P002, so callers assert on the result before
    // using it.
    P002* enterGuests() { return dynamic_cast<P002*>(enterScene(2)); }
    // Finds an icon by its user string, which holds the guest's key. The tests call it after
    // chooseMode, once the icons exist; nullptr means that no icon carries the key.
    static KXSprite* iconOf(P002* guests, const std::string& key) {
        for (KXSprite* icon : guests->guestIcons) {
            if (icon->getUserString() == key) {
                return icon;
            }
        }
        return nullptr;
    }
    // A guest other than the one dressed now.
    static std::string otherGuest(P002* guests) {
        // fguest_b gives fguest_a; whichever other guest is dressed gives fguest_b. The result is
        // therefore one of two keys and differs from the current one.
        return guests->dressModel->modelKey == "fguest_b" ? "fguest_a" : "fguest_b";
    }
};

TEST_F(P002Run, TheChildSwitchesGuestsAndDressesOneForTheTheme) {
    P002* guests = enterGuests();
    ASSERT_NE(guests, nullptr);
    // Set before chooseMode so that the theme is known when it is announced. The four number 1
    // pieces put on below are expected to earn three stars for it.
    guests->themeIndex = 3;
    Model* first = guests->dressModel;
    chooseMode(true);
    ASSERT_EQ(guests->guestIcons.size(), 4u) << "the guest icons fly in";
    EXPECT_EQ(guests->guestIcons.back()->getUserString(), "fguest_b") << "the top one";
    EXPECT_GT(guests->guestIcons.back()->getPositionY(),
              guests->guestIcons.front()->getPositionY());
    EXPECT_TRUE(guests->guestIcons.front()->isEnabled());
    screenshot("p002_guest_icons");

    // The theme is said first; a voice asked for while another plays is dropped.
    game().wait(1.5);
    std::string key = otherGuest(guests);
    // The start time handed to heardSound below, so that sounds from before the tap do not satisfy
    // the checks.
    double switched = game().seconds();
    tapNode(iconOf(guests, key));
    game().wait(0.6);
    Model* guest = guests->dressModel;
    EXPECT_EQ(guest->modelKey, key);
    EXPECT_TRUE(guest->isVisible());
    EXPECT_FALSE(first->isVisible()) << "the previous guest leaves";
    EXPECT_EQ(guests->guestModels.size(), 2u);
    EXPECT_TRUE(game().heardSound("P001:009", switched));
    EXPECT_TRUE(game().heardSound("P002:005", switched)) << "the new guest speaks";

    openCategory("dress");
    tapItem("guest_dress", 2);
    EXPECT_EQ(savedOutfit(key)["guest_dress"].asInt(), 2) << "her own outfit file";
    tapItem("guest_dress", 2);
    // Taking a chosen piece off does not leave the category empty. Each guest has her own default
    // number, and otherGuest can give just these two guests.
    EXPECT_EQ(guest->getCategorySelectedIndex("guest_dress"), key == "fguest_b" ? 102 : 101)
        << "a second tap puts her own dress back";
    screenshot("p002_default_dress_back");

    tapItem("guest_dress", 1);
    openCategory("shoes");
    tapItem("guest_shoes", 1);
    openCategory("socks");
    tapItem("guest_socks", 1);
    openCategory("crown");
    tapItem("guest_crown", 1);
    screenshot("p002_dressed");

    tapNode(guests->nextButton);
    // The checks follow the order of the exit: the icons are gone after 1.2 seconds, and the judge
    // is looked for 0.6 seconds later.
    game().wait(1.2);
    for (KXSprite* icon : guests->guestIcons) {
        EXPECT_FALSE(icon->isEnabled());
        EXPECT_LT(icon->getPositionX(), 0) << "the guest icons leave to the left";
    }
    game().wait(0.6);
    Model* judge = judgeOf(guests);
    ASSERT_NE(judge, nullptr);
    EXPECT_NE(judge->modelKey, key) << "the dressed guest never judges herself";
    ASSERT_TRUE(waitForStarDialog(3));
    game().wait(1.5);
    screenshot("p002_stars");
    expectReturnToMap(2, 3);
}

// Free pieces a guest can wear for the theme, and the stars they earn: the guests' own pieces
// score for three themes; for "black" only three shared pieces do, which is two stars.
struct GuestTheme {
    // Index into DressLayer::THEMES; it also names the test case and its screenshots.
    int theme;
    // Has to be a name in DressLayer::GUESTS, because the test searches that table until it finds
    // this one.
    const char* guest;
    const char* voice;
    std::vector<Piece> pieces;
    // The expected grade, which also picks the sparkle node: 2 stands for "particle002".
    int stars;
};

const GuestTheme GUEST_THEMES[] = {
    {0,
     "fguest_a",
     "P002:001",
     {{"dress", "guest_dress", 6},
      {"crown", "guest_crown", 2},
      {"socks", "guest_socks", 5},
      {"shoes", "guest_shoes", 6}},
     3},
    {1,
     "wren",
     "P002:010",
     {{"acc", "common_acc", 5}, {"mask", "common_mask", 2}, {"wings", "common_hat", 1}},
     2},
    {2,
     "fguest_c",
     "P002:003",
     {{"dress", "guest_dress", 4},
      {"shoes", "guest_shoes", 3},
      {"socks", "guest_socks", 4},
      {"crown", "guest_crown", 5}},
     3},
};

// GoogleTest finds this overload through the namespace of GuestTheme and prints the theme and
// guest in failure messages instead of raw bytes.
void PrintTo(const GuestTheme& theme, std::ostream* out) {
    *out << DressLayer::THEMES[theme.theme] << " " << theme.guest;
}

// Takes WithParamInterface and not TestWithParam, because P002Run already brings in testing::Test
// and a second such base would be ambiguous.
class P002Challenge : public P002Run, public testing::WithParamInterface<GuestTheme> {};

TEST_P(P002Challenge, TheGuestsPiecesOfTheThemeEarnItsStars) {
    const GuestTheme& theme = GetParam();
    std::string name = std::string("p002_") + DressLayer::THEMES[theme.theme];
    int turn = 0;
    // Wrapped in a string so that the characters are compared and not two pointers.
    while (std::string(DressLayer::GUESTS[turn]) != theme.guest) {
        ++turn;
    }
    // The entry steps the guest turn on by one.
    P002* guests = dynamic_cast<P002*>(enterScene(2, [turn] {
        // Adding the count before subtracting one keeps the value from going negative. With four
        // guests and turn 0 this stores 3, and the entry then steps it round to 0.
        DressLayer::s_guestTurn = (turn + DressLayer::GUEST_COUNT - 1) % DressLayer::GUEST_COUNT;
    }));
    ASSERT_NE(guests, nullptr);
    ASSERT_EQ(guests->dressModel->modelKey, theme.guest);
    guests->themeIndex = theme.theme;
    double chosen = game().seconds();
    chooseMode(true);
    game().wait(0.6);
    EXPECT_TRUE(game().heardSound(theme.voice, chosen)) << "the theme is said in her voice";
    screenshot(name + "_theme");

    for (const Piece& piece : theme.pieces) {
        openCategory(piece.menuCategory);
        tapItem(piece.category, piece.number);
        EXPECT_EQ(savedOutfit(theme.guest)[piece.category].asInt(), piece.number)
            << piece.category << " is saved in her own outfit file";
    }
    tapNode(guests->nextButton);
    game().wait(1.8);
    std::string sparkles = "particle00" + std::to_string(theme.stars);
    EXPECT_TRUE(guests->getSceneLayout()->getSubNode(sparkles.c_str())->isVisible())
        << "the sparkles of the grade";
    Model* judge = judgeOf(guests);
    ASSERT_NE(judge, nullptr);
    EXPECT_NE(judge->modelKey, theme.guest);
    ASSERT_TRUE(waitForStarDialog(theme.stars));
    game().wait(1.5);
    screenshot(name + "_stars");
    expectReturnToMap(2, theme.stars);
}

INSTANTIATE_TEST_SUITE_P(Themes, P002Challenge, testing::ValuesIn(GUEST_THEMES),
                         [](const testing::TestParamInfo<GuestTheme>& info) {
                             // GoogleTest needs these suffixes to be unique, so two rows must not
                             // share a theme.
                             return std::string(DressLayer::THEMES[info.param.theme]);
                         });

TEST_F(P002Run, GuestIconsSwitchAtMostTwiceASecond) {
    P002* guests = enterGuests();
    ASSERT_NE(guests, nullptr);
    chooseMode(false);
    Model* first = guests->dressModel;
    tapNode(iconOf(guests, first->modelKey));
    game().wait(0.6);
    EXPECT_EQ(guests->dressModel, first) << "her own icon keeps her";
    EXPECT_TRUE(first->isVisible());

    std::string key = otherGuest(guests);
    // Picks a guest who is neither the first nor the second. If wren is dressed first, key is
    // fguest_b and the third is fguest_c; if fguest_c is first, the third is wren.
    std::string third = key == "fguest_c" || first->modelKey == "fguest_c" ? "wren" : "fguest_c";
    tapNode(iconOf(guests, key));
    // Just a few steps, so that the next tap falls within the half second after the accepted
    // switch.
    game().step(6);
    tapNode(iconOf(guests, third));
    game().wait(0.6);
    EXPECT_EQ(guests->dressModel->modelKey, key) << "the second tap came too soon";
    // The same tap works after the wait, which shows that the earlier one was refused for its
    // timing and not for its guest.
    tapNode(iconOf(guests, third));
    game().wait(0.6);
    EXPECT_EQ(guests->dressModel->modelKey, third);
}

TEST_F(P002Run, EachEntryDressesTheNextGuest) {
    P002* guests = enterGuests();
    ASSERT_NE(guests, nullptr);
    // Read after the entry has already stepped it, so it is the index of the guest on screen now.
    int turn = DressLayer::s_guestTurn;
    EXPECT_EQ(guests->dressModel->modelKey, DressLayer::GUESTS[turn]);
    // Four more entries take the turn past the end of the table and back to the start: from turn 2
    // the guests are 3, 0, 1 and 2.
    for (int entry = 1; entry <= 4; ++entry) {
        guests = dynamic_cast<P002*>(enterAgain(2));
        ASSERT_NE(guests, nullptr);
        EXPECT_EQ(guests->dressModel->modelKey, DressLayer::GUESTS[(turn + entry) % 4]);
    }
}

} // namespace
