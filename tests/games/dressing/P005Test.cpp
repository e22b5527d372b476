/*
 * Furnishes the room of scene 5 through its menu and checks the pictures, the stars and what is
 * found again on the next visit. The first tests need no scene: they check the static functions
 * that turn the room's state into text and a part's number into a picture path. RoomDecoration
 * holds the helpers for the rest, including a camera whose answer the test supplies. A choice
 * changes a sprite and roomState, the next button writes that state to UserDefault under SAVE_KEY,
 * and a new entry reads it back. A test that needs a given saved text must therefore store it
 * before entering.
 */
#include "games/dressing/P005.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "tests/games/dressing/DecoratingRun.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Used in both directions: to pick the camera request out of the calls to Java and to mark the
// answer to it.
const int CAMERA_ACTION = 30;
const int PHOTO_REQUEST = 100;

struct RoomTextCase {
    // Part names with their item numbers; a part may be left out, and -1 means something other
    // than a missing one.
    std::map<std::string, int> state;
    std::string text;
};

class RoomTextTest : public testing::TestWithParam<RoomTextCase> {};

TEST_P(RoomTextTest, TheEightPartsAreWrittenInTheirOrderWithDefaultsForTheMissingOnes) {
    // Called on the class itself, so these cases run without a game.
    EXPECT_EQ(P005::roomText(GetParam().state), GetParam().text);
}

// The cases show which values survive. An empty state gives 1 for each part and 2 for the
// background, and a stored 0 is treated like a missing part. In the third case -1 and 5 are kept
// as they are, while p005_npc is dropped because it is not one of the eight parts.
INSTANTIATE_TEST_SUITE_P(
    States, RoomTextTest,
    testing::Values(RoomTextCase{{},
                                 "p005_bed:1#p005_sofa:1#p005_window:1#p005_carpet:1#p005_toys:1#"
                                 "p005_light:1#p005_mirror:1#p005_bg:2#"},
                    RoomTextCase{{{"p005_bg", 0}, {"p005_bed", 0}},
                                 "p005_bed:1#p005_sofa:1#p005_window:1#p005_carpet:1#p005_toys:1#"
                                 "p005_light:1#p005_mirror:1#p005_bg:2#"},
                    RoomTextCase{
                        {{"p005_bg", -1}, {"p005_mirror", 5}, {"p005_bed", -1}, {"p005_npc", 3}},
                        "p005_bed:-1#p005_sofa:1#p005_window:1#p005_carpet:1#p005_toys:1#"
                        "p005_light:1#p005_mirror:5#p005_bg:-1#"}));

TEST(P005PartPicture, TheBackgroundIsAJpegOfTheItemLessOneAndTheOtherPartsArePngs) {
    // Item 1 of the background column is the photo, so the pictures begin with item 2 and their
    // file numbers lag by one: item 2 is 001.jpg and item 6 is 005.jpg.
    EXPECT_EQ(P005::partPicture("p005_bg", 2), "game/03_minigame/p005/bg/001.jpg");
    EXPECT_EQ(P005::partPicture("p005_bg", 6), "game/03_minigame/p005/bg/005.jpg");
    EXPECT_EQ(P005::partPicture("p005_bed", 2), "game/03_minigame/p005/bed/002.png");
    EXPECT_EQ(P005::partPicture("p005_toys", 6), "game/03_minigame/p005/toys/006.png");
}

class RoomDecoration : public DecoratingRun {
protected:
    // The room, its dialogue skipped and its menu and mascot in; null with a failure.
    P005* enterRoom(const std::function<void()>& beforeEntry = nullptr) {
        auto* room = dynamic_cast<P005*>(enterScene(5, beforeEntry));
        if (!room) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // added by hand and the caller stops on the null.
            ADD_FAILURE() << "the room does not show";
            return nullptr;
        }
        // The menu's scroll demonstration, then the mascot fades in.
        game().wait(5);
        return room;
    }
    static std::string pictureOf(P005* room, const char* name) {
        KXSprite* sprite = room->getSceneLayout()->getSubSprite(name);
        // "(none)" stands for a missing sprite. It must stay distinct from "base/none.png", the
        // picture of a part that has been taken away.
        return sprite ? sprite->getSpriteFileName() : "(none)";
    }
    // Opens the category first; tests call tapItem directly when the column is already open.
    void choose(P005* room, const std::string& category, int number) {
        openCategory(room->scrollMenu, category);
        tapItem(room->scrollMenu, category, number);
    }
    static std::string saved() {
        // Gives "none" when nothing has been saved under the key.
        return pl::UserDefault::getInstance().getStringForKey(P005::SAVE_KEY, "none");
    }
    static void store(const std::string& text) {
        pl::UserDefault::getInstance().setStringForKey(P005::SAVE_KEY, text);
        // Flushed at once so that the text is stored before the room is entered.
        pl::UserDefault::getInstance().flush();
    }
    // Whether the game wrote the file (a path in the runner's folder, "writable/...").
    bool wrote(const std::string& file) {
        for (const FileWritten& written : game().filesWritten()) {
            if (written.path == file) {
                return true;
            }
        }
        return false;
    }
    // The same photo file has two names here: this is the path for opening it, and
    // savedPhotoRecord is the form in which the runner lists written files.
    std::string savedPhoto() { return writableFolder() + P005::PHOTO_FILE; }
    static std::string savedPhotoRecord() { return std::string("writable/") + P005::PHOTO_FILE; }
    // Takes a photo through the dialog: the Java side's camera answers with `path`.
    void takePhoto(P005* room, const std::string& path) {
        // Item 1 of the background column opens the photo dialog instead of setting a picture. A
        // failed ASSERT in this helper ends the helper and not the calling test, so callers check
        // photoBackground themselves.
        openCategory(room->scrollMenu, "p005_bg");
        tapItem(room->scrollMenu, "p005_bg", 1);
        ASSERT_NE(room->photoDialog, nullptr);
        ASSERT_TRUE(room->photoDialog->isShowing());
        EXPECT_TRUE(game().heardSound("Common:popup"));
        // Cleared just before the button is tapped, so that exactly one camera call can be
        // expected even on a second photo.
        game().javaSide().clearCalls();
        ASSERT_TRUE(game().tap("taketogether"));
        game().wait(0.6);
        std::vector<pl::JavaCall> asked = callsWithCode(CAMERA_ACTION);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().requestId, PHOTO_REQUEST);
        EXPECT_NE(asked.front().text.find("OPEN_CAMERA"), std::string::npos);
        game().javaSide().answer(1, path, CAMERA_ACTION);
        // The photo spins in and lands.
        game().wait(1.0);
    }
    static int renderTexturesUnder(pl::Node* node) {
        // Counts the node itself and then everything below it.
        int count = dynamic_cast<pl::RenderTexture*>(node) ? 1 : 0;
        for (pl::Node* child : node->getChildren()) {
            count += renderTexturesUnder(child);
        }
        return count;
    }
};

TEST_F(RoomDecoration, TheChildFurnishesTheRoomAndFindsItAgainAfterARelaunch) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->posyModel->isVisible()) << "the mascot came in";
    EXPECT_EQ(room->posyModel->getOpacity(), 255);
    EXPECT_TRUE(game().heardSound("P005:005"));
    EXPECT_FALSE(room->nextButton->isVisible()) << "nothing changed yet";
    screenshot("room_start");

    // Marks the time before the choice, as the same sound may have played earlier.
    double before = game().seconds();
    choose(room, "p005_bed", 2);
    EXPECT_EQ(pictureOf(room, "bed"), "game/03_minigame/p005/bed/002.png");
    EXPECT_EQ(room->roomState["p005_bed"], 2);
    EXPECT_TRUE(game().heardSound("Common:014", before));
    EXPECT_TRUE(room->nextButton->isVisible()) << "the next button fades in";
    EXPECT_EQ(room->starProgressBar->getLitCount(), 1);

    // Replaces the bed chosen above. Bed and sofa are then two different categories, still one
    // short of the second star, which comes with the window as the third; the third star comes
    // with the toys as the fifth.
    tapItem(room->scrollMenu, "p005_bed", 5);
    choose(room, "p005_sofa", 2);
    EXPECT_EQ(room->starProgressBar->getLitCount(), 1) << "the same category counts once";
    choose(room, "p005_window", 2);
    EXPECT_EQ(room->starProgressBar->getLitCount(), 2) << "three different parts";
    choose(room, "p005_carpet", 2);
    choose(room, "p005_toys", 2);
    EXPECT_EQ(room->starProgressBar->getLitCount(), 3) << "five different parts";
    game().wait(1);
    screenshot("room_furnished");

    // A tap on the chosen toys takes them away again.
    tapItem(room->scrollMenu, "p005_toys", 2);
    EXPECT_FALSE(isItemSelected(room->scrollMenu, "p005_toys", 2));
    EXPECT_EQ(pictureOf(room, "toys"), "base/none.png");
    // Taking a part away stores -1 and does not erase the entry. A missing entry would be saved as
    // the default 1, and the toys would be back on the next visit.
    EXPECT_EQ(room->roomState["p005_toys"], -1);

    tapNode(room->nextButton);
    game().step();
    // The bed holds its last choice, 5, and the toys hold -1. Light, mirror and background were
    // not touched and are written with their defaults.
    EXPECT_EQ(saved(), "p005_bed:5#p005_sofa:2#p005_window:2#p005_carpet:2#p005_toys:-1#"
                       "p005_light:1#p005_mirror:1#p005_bg:2#");
    EXPECT_EQ(waitForStarDialog(), 3);
    screenshot("room_stars");
    EXPECT_TRUE(waitForMainMap());

    // A fresh entry that knows the earlier choices through the saved text alone; room must not be
    // used from here on.
    P005* again = enterRoom();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pictureOf(again, "bed"), "game/03_minigame/p005/bed/005.png");
    EXPECT_EQ(pictureOf(again, "carpet"), "game/03_minigame/p005/carpet/002.png");
    EXPECT_EQ(pictureOf(again, "toys"), "base/none.png");
    EXPECT_EQ(pictureOf(again, "light"), "game/03_minigame/p005/light/001.png");
    EXPECT_EQ(again->roomState["p005_toys"], -1);
    openCategory(again->scrollMenu, "p005_sofa");
    EXPECT_TRUE(isItemSelected(again->scrollMenu, "p005_sofa", 2)) << "the saved sofa is marked";
    EXPECT_FALSE(isItemSelected(again->scrollMenu, "p005_sofa", 1));
    EXPECT_EQ(again->starProgressBar->getLitCount(), 0) << "stars are earned again each visit";
    screenshot("room_relaunched");
}

TEST_F(RoomDecoration, ADevicePhotoBecomesTheBackgroundIsSavedOnceAndComesBack) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    std::string photo = devicePhoto(400, 300);
    takePhoto(room, photo);
    ASSERT_NE(room->photoBackground, nullptr);
    EXPECT_TRUE(room->photoBackground->isVisible());
    // The larger ratio wins, so the photo covers the window without gaps. For 400 by 300 the
    // ratios are 3.41 and 2.56; at 3.41 the photo is about 1022 high, and what exceeds 768 is cut
    // off.
    EXPECT_NEAR(room->photoBackground->getScale(), std::max(1363.0f / 400, 768.0f / 300), 1e-3);
    EXPECT_EQ(room->roomState["p005_bg"], -1);
    EXPECT_EQ(room->starProgressBar->getLitCount(), 1);
    EXPECT_TRUE(wrote(savedPhotoRecord()));
    // Created with new and reference counted, so it is given back with release and not with
    // delete.
    auto* written = new pl::Image();
    ASSERT_TRUE(written->initWithImageFile(savedPhoto()));
    // The file has the size of the window and not the 400 by 300 of the photo.
    EXPECT_EQ(written->getWidth(), 1363);
    EXPECT_EQ(written->getHeight(), 768);
    written->release();
    screenshot("room_photo");

    // A second photo reuses the one picture the file is saved from.
    takePhoto(room, photo);
    // One render texture under the layout after two photos shows that the second did not add
    // another.
    EXPECT_EQ(renderTexturesUnder(room->getSceneLayout()), 1);

    // A background picture hides the photo; picking the photo's background again shows it.
    tapItem(room->scrollMenu, "p005_bg", 3);
    // The photo node is hidden and not removed, so the pointer stays usable.
    EXPECT_FALSE(room->photoBackground->isVisible());
    EXPECT_EQ(pictureOf(room, "bg"), "game/03_minigame/p005/bg/002.jpg");
    EXPECT_EQ(room->roomState["p005_bg"], 3);
    takePhoto(room, photo);
    EXPECT_TRUE(room->photoBackground->isVisible());

    tapNode(room->nextButton);
    game().step();
    // The background is the last of the eight parts, so the text from its name to the end is
    // exactly its own entry.
    EXPECT_EQ(saved().substr(saved().rfind("p005_bg")), "p005_bg:-1#");
    EXPECT_GE(waitForStarDialog(), 1);

    P005* again = enterRoom();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->photoBackground, nullptr);
    EXPECT_TRUE(again->photoBackground->isVisible()) << "the saved photo is the background";
    EXPECT_EQ(again->roomState["p005_bg"], -1);
    // Relies on filesWritten covering just the new entry, since the first visit did write this
    // path.
    EXPECT_FALSE(wrote(savedPhotoRecord())) << "a restored photo is not saved again";
    EXPECT_EQ(again->starProgressBar->getLitCount(), 0);
    screenshot("room_photo_relaunched");
}

TEST_F(RoomDecoration, AnItemDroppedOnItsPartChangesItAndOneDroppedElsewhereFliesBack) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    openCategory(room->scrollMenu, "p005_sofa");
    KXSprite* sofa = room->getSceneLayout()->getSubSprite("sofa");
    // A point away from the sofa: the drop must leave the picture, the state of the stars and thus
    // the score as they were.
    dragItemTo(room->scrollMenu, "p005_sofa", 4, pl::Vec2(200, 700));
    EXPECT_EQ(pictureOf(room, "sofa"), "game/03_minigame/p005/sofa/001.png");
    EXPECT_EQ(room->starProgressBar->getLitCount(), 0);

    double before = game().seconds();
    // The sprite fetched earlier still serves as the target, because a change swaps its picture
    // and keeps the node.
    dragItemTo(room->scrollMenu, "p005_sofa", 2, centreOf(sofa));
    EXPECT_EQ(pictureOf(room, "sofa"), "game/03_minigame/p005/sofa/002.png");
    EXPECT_EQ(room->roomState["p005_sofa"], 2);
    EXPECT_TRUE(game().heardSound("Common:014", before));
    EXPECT_EQ(room->starProgressBar->getLitCount(), 1);
}

TEST_F(RoomDecoration, SavedValuesOutsideTheirRangesAndAMissingPhotoLeaveTheLayoutsPictures) {
    // Three kinds of refused values: 9 is beyond the beds, abc is no number, and background 1 is
    // the photo item, which has no picture of its own. The messages are announced before the entry
    // that logs them.
    expectLog("saved room value p005_bed:9 ignored");
    expectLog("saved room value p005_sofa:abc ignored");
    expectLog("saved room value p005_bg:1 ignored");
    P005* room = enterRoom([] {
        // Good and bad values are mixed on purpose, so that a refused entry is seen not to stop
        // the ones after it. The window appears twice to show which value wins, and the mirror's
        // -1 is valid and leaves it blank.
        store("p005_bed:9#p005_sofa:abc#p005_window:3#p005_bg:1#p005_mirror:-1#p005_window:4#");
    });
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(pictureOf(room, "bed"), "game/03_minigame/p005/bed/001.png");
    EXPECT_EQ(pictureOf(room, "sofa"), "game/03_minigame/p005/sofa/001.png");
    EXPECT_EQ(pictureOf(room, "window"), "game/03_minigame/p005/window/003.png")
        << "a repeated key keeps its first value";
    EXPECT_EQ(pictureOf(room, "mirror"), "base/none.png");
    // Uses count because reading a missing key with [] would insert it with 0.
    EXPECT_EQ(room->roomState.count("p005_bed"), 0u);
    EXPECT_EQ(room->roomState["p005_window"], 3);

    P005* withoutPhoto = enterRoom([this] {
        expectLog("p005_bg.png\" not found");
        store("p005_bg:-1#");
    });
    ASSERT_NE(withoutPhoto, nullptr);
    // The state still says photo, but without its file no photo node is made and the layout's own
    // background stays in view.
    EXPECT_EQ(withoutPhoto->photoBackground, nullptr);
    EXPECT_TRUE(withoutPhoto->getSceneLayout()->getSubSprite("bg")->isVisible());
    EXPECT_EQ(withoutPhoto->roomState["p005_bg"], -1);
}

TEST_F(RoomDecoration, GuestsComeToFreeColumnsLeaveOnASecondTapAndTheTenthIsRefused) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    openCategory(room->scrollMenu, "p005_npc");
    // Columns of (window width - 200) / 9; the mascot stands near the middle of the fifth.
    float column = (1363.0f - 200) / 9;
    double before = game().seconds();
    tapItem(room->scrollMenu, "p005_npc", 1);
    Model* first = room->getModel("fguest_a");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(game().heardSound("P005:007", before));
    EXPECT_EQ(particlesPlaying("particles/character.plist"), 1);
    // roomModels includes the mascot, so one guest makes two.
    EXPECT_EQ(room->roomModels.size(), 2u);
    EXPECT_EQ(room->starProgressBar->getLitCount(), 1);
    pl::Vec2 firstAt = first->getParent()->convertToWorldSpace(first->getPosition());
    EXPECT_NEAR(firstAt.x, 3.5f * column, 1) << "the middle column is too near the mascot";

    tapItem(room->scrollMenu, "p005_npc", 4);
    Model* wren = room->getModel("wren");
    ASSERT_NE(wren, nullptr);
    EXPECT_TRUE(game().heardSound("P005:008", before));
    pl::Vec2 wrenAt = wren->getParent()->convertToWorldSpace(wren->getPosition());
    EXPECT_NEAR(wrenAt.x, 2.5f * column, 1) << "the next column clear of both";
    screenshot("room_guests");

    tapItem(room->scrollMenu, "p005_npc", 1);
    EXPECT_EQ(room->getModel("fguest_a"), nullptr) << "a second tap sends her away";
    // The mascot and wren remain.
    EXPECT_EQ(room->roomModels.size(), 2u);

    // Seven more guests join the mascot and wren, which makes nine, one for each column. Item 12
    // would be the tenth character.
    for (int item = 5; item <= 11; ++item) {
        tapItem(room->scrollMenu, "p005_npc", item);
    }
    ASSERT_EQ(room->roomModels.size(), 9u);
    // Taken anew, so that the refusal sound has to come from this last tap.
    before = game().seconds();
    tapItem(room->scrollMenu, "p005_npc", 12);
    EXPECT_EQ(room->roomModels.size(), 9u);
    EXPECT_TRUE(game().heardSound("Common:047", before));
    // The refused item must not stay marked, or the menu would show a guest who is not in the
    // room.
    EXPECT_FALSE(isItemSelected(room->scrollMenu, "p005_npc", 12));
    ASSERT_NE(room->crowdDialog, nullptr);
    EXPECT_TRUE(room->crowdDialog->isShowing());
    screenshot("room_full");
    EXPECT_EQ(room->changedCategories, std::vector<std::string>{"p005_npc"})
        << "all characters count as one category";
}

TEST_F(RoomDecoration, ACharacterStaysInsideTheRoom) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    Model* posy = room->posyModel;
    float height = posy->getBoundingBox().size.height;
    KXLayerJson* layout = room->getSceneLayout();
    // Both the argument and the result are in the layout's coordinates, while the limits are given
    // in the window's, hence the conversions on either side.
    pl::Vec2 top = room->moveTouchArea(layout->convertToNodeSpace(pl::Vec2(600, 5000)), posy);
    // The upper limit depends on the character's height: with a height of 400 she may rise to 868,
    // and the lower limit below would be -60.
    EXPECT_NEAR(layout->convertToWorldSpace(top).y, 768 + 0.25f * height, 1);
    pl::Vec2 low = room->moveTouchArea(layout->convertToNodeSpace(pl::Vec2(-400, -5000)), posy);
    pl::Vec2 lowWorld = layout->convertToWorldSpace(low);
    EXPECT_NEAR(lowWorld.x, 0, 1);
    EXPECT_NEAR(lowWorld.y, -0.15f * height, 1);

    // A finger drags her far up: she stops at the edge.
    pl::Vec2 from = centreOf(posy);
    // The same limit is tested through a real drag. The finger goes far past the top, and the
    // check allows one unit for rounding.
    game().drag(from, pl::Vec2(from.x, 2000), 0.6);
    game().wait(0.3);
    pl::Vec2 at = posy->getParent()->convertToWorldSpace(posy->getPosition());
    EXPECT_LE(at.y, 768 + 0.25f * height + 1);
    // Without this a character who did not move at all would pass the check above.
    EXPECT_GT(at.y, from.y);
}

TEST_F(RoomDecoration, AParticleItemSwitchesItsEffectOnAndOff) {
    P005* room = enterRoom();
    ASSERT_NE(room, nullptr);
    // The number at the end of the node's name matches the menu item tapped below.
    pl::Node* effect = room->particleLayout->getSubNode("particle_layer_2");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isVisible());
    openCategory(room->scrollMenu, "p005_particle");
    double before = game().seconds();
    tapItem(room->scrollMenu, "p005_particle", 2);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_TRUE(game().heardSound("Common:014", before));
    screenshot("room_sparkles");
    tapItem(room->scrollMenu, "p005_particle", 2);
    // Switching off must not hide the node at once, so visibility alone does not tell whether the
    // effect is on.
    EXPECT_TRUE(effect->isVisible()) << "its particles die out on screen";
    // Particle items stay out of changedCategories, so they neither light a star nor bring in the
    // next button.
    EXPECT_TRUE(room->changedCategories.empty()) << "effects earn no star";
    EXPECT_FALSE(room->nextButton->isVisible());
}

} // namespace
