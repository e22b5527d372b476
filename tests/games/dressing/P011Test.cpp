/*
 * Plays the photo booth, scene 11, through taps and drags on its menus, then reads the booth's own
 * fields, the sounds and the calls to the Java side to see what came of them. The booth goes from
 * posing to choosing faces to decorating the photo, led by the next button, the shutter and the
 * back button, so the taps have to come in that order. Menus and the photo move in over time,
 * which is why taps are often followed by a wait before the next check.
 */
#include "games/dressing/P011.h"

#include "core/components/DecorationLayer.h"
#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"
#include "tests/games/dressing/DecoratingRun.h"

#include <filesystem>
#include <string>

namespace {

const int SHARE_ACTION = 8;
const int CAMERA_ACTION = 30;
// The role items: 1 the device photo, then the guests and the pets ("fox" is the eighth).
const int FOX_ITEM = 8;

class PhotoBooth : public DecoratingRun {
protected:
    // ADD_FAILURE records the failure without ending the test, so a caller has to stop on null
    // itself.
    P011* enterBooth() {
        auto* booth = dynamic_cast<P011*>(enterScene(11));
        if (!booth) {
            ADD_FAILURE() << "the booth does not show";
            return nullptr;
        }
        // The role menu slides in after a second.
        game().wait(2);
        return booth;
    }
    // Posing done: the fox added, faces chosen for the mascot, the shutter tapped.
    void takePicture(P011* booth) {
        // This step and the next are left out when the booth already shows their result, so a test
        // may have added the fox or opened the faces before.
        if (!booth->getRole("fox")) {
            tapItem(booth->roleScroll, "p011_role", FOX_ITEM);
        }
        // The next button is tapped only while there is no face menu yet; the wait lets the menu
        // come in before its items are tapped.
        if (booth->nextStep == 1 && !booth->faceScroll) {
            tapNode(booth->nextButton);
            game().wait(2.5);
        }
        // The cast is unchecked and needs the face menu to be a ScrollDoubleLayer, which the first
        // test confirms with a dynamic_cast.
        openCategory(static_cast<ScrollDoubleLayer*>(booth->faceScroll), "p011_face_posy");
        tapItem(booth->faceScroll, "p011_face_posy", 1);
        // The shutter pops in.
        game().wait(0.6);
        tapNode(booth->smallCamera);
        // The photo spins in and the frame and stamp menu slides in.
        game().wait(2.0);
    }
    // The folder has to end with a separator, because the name is appended directly.
    std::string tempPhoto() { return game().temporaryFolder() + "temp_photo.png"; }
};

TEST_F(PhotoBooth, ThePosedPhotoIsFramedStampedSharedAndEndsWithThreeStars) {
    P011* booth = enterBooth();
    ASSERT_NE(booth, nullptr);
    ASSERT_GE(booth->models.size(), 2u) << "the mascot and the dialogue's guest";
    Model* guest = booth->models.at(1);
    EXPECT_EQ(guest->getOpacity(), 255);
    // The guest counts as chosen from the start: its model key leads to the tag of its menu item.
    EXPECT_TRUE(
        isItemSelected(booth->roleScroll, "p011_role", booth->getRoleUserTag(guest->modelKey)));
    game().wait(1);
    EXPECT_TRUE(game().heardSound("P011:005"));
    screenshot("booth_start");

    // Taken before the tap, so that an earlier playing of the sound cannot satisfy the check
    // below.
    double before = game().seconds();
    tapItem(booth->roleScroll, "p011_role", FOX_ITEM);
    Model* fox = booth->getRole("fox");
    ASSERT_NE(fox, nullptr);
    // The test does not choose the place of a tapped role, so it asks for a range: between the
    // layout's posy and guest nodes, both ends included.
    float posyX = booth->getSceneLayout()->getSubNode("posy")->getPositionX();
    float guestX = booth->getSceneLayout()->getSubNode("guest")->getPositionX();
    EXPECT_GE(fox->getPositionX(), posyX);
    EXPECT_LE(fox->getPositionX(), guestX);
    EXPECT_EQ(booth->starProgress->getLitCount(), 1);
    EXPECT_TRUE(game().heardSound("P003:013", before));
    EXPECT_TRUE(booth->nextButton->isVisible());

    tapNode(booth->nextButton);
    game().wait(2.5);
    ASSERT_NE(booth->faceScroll, nullptr);
    auto* faces = dynamic_cast<ScrollDoubleLayer*>(booth->faceScroll);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->categoryColumn->getItemCount(), 3) << "mascot, guests and pets";
    EXPECT_FALSE(booth->smallCamera->isEnabled()) << "the shutter waits for a face";
    openCategory(faces, "p011_face_posy");
    before = game().seconds();
    tapItem(faces, "p011_face_posy", 1);
    EXPECT_EQ(booth->posyModel->skeleton->getAnimationName(0), "aniFunnyface001");
    EXPECT_TRUE(game().heardSound("P011:006", before));
    EXPECT_TRUE(booth->smallCamera->isEnabled());
    game().wait(0.6);
    screenshot("booth_faces");

    before = game().seconds();
    tapNode(booth->smallCamera);
    game().wait(2.0);
    EXPECT_TRUE(game().heardSound("Common:camera", before));
    EXPECT_TRUE(game().heardSound("P011:009", before));
    EXPECT_FLOAT_EQ(booth->photoSprite->getScale(), 1);
    EXPECT_TRUE(booth->getSceneLayout()->getSubNode("save")->isVisible());
    EXPECT_TRUE(booth->decoScroll->isVisible());
    EXPECT_EQ(booth->grayLayer->getOpacity(), 127);
    // The stage node is faded, and the skeleton's displayed opacity shows that the fade also
    // reaches the models.
    EXPECT_EQ(booth->getSceneLayout()->getSubNode("character")->getOpacity(), 0);
    EXPECT_EQ(booth->posyModel->skeleton->getDisplayedOpacity(), 0) << "the characters vanish";

    openCategory(booth->decoScroll, "p011_frame");
    tapItem(booth->decoScroll, "p011_frame", 2);
    // The item number becomes the picture's three-digit file name, so item 2 gives 002.png.
    EXPECT_EQ(booth->frameSprite->getSpriteFileName(), "game/03_minigame/p011/frame/002.png");
    EXPECT_EQ(booth->nextStep, 2);
    EXPECT_EQ(booth->starProgress->getLitCount(), 1) << "a frame lights nothing";

    openCategory(booth->decoScroll, "p011_stamp");
    tapItem(booth->decoScroll, "p011_stamp", 1);
    EXPECT_EQ(booth->starProgress->getLitCount(), 2) << "a role and a stamp";
    // With stamps 2 to 5 added there are five on the photo and still two stars; the sixth, below,
    // lights the third.
    for (int stamp = 2; stamp <= 5; ++stamp) {
        tapItem(booth->decoScroll, "p011_stamp", stamp);
    }
    EXPECT_EQ(booth->starProgress->getLitCount(), 2);
    tapItem(booth->decoScroll, "p011_stamp", 6);
    // The count is six after six stamps and one frame, so the frame is not among the decorations
    // of this layer.
    EXPECT_EQ(booth->stampLayer->getDecorationsCount(nullptr), 6);
    EXPECT_EQ(booth->starProgress->getLitCount(), 3) << "more than four on the photo";
    screenshot("booth_photo");

    // Old calls are dropped so that the count below covers just these two taps. One frame is
    // stepped after each tap, which keeps the second tap well inside the second in which saving is
    // blocked.
    game().javaSide().clearCalls();
    tapNode(booth->getSceneLayout()->getSubNode("save"));
    game().step();
    tapNode(booth->getSceneLayout()->getSubNode("save"));
    game().step();
    std::vector<pl::JavaCall> shared = callsWithCode(SHARE_ACTION);
    ASSERT_EQ(shared.size(), 1u) << "a second tap within a second is ignored";
    // The shared text has to name the very file that is opened next.
    EXPECT_NE(shared.front().text.find(tempPhoto()), std::string::npos);
    auto* photo = new pl::Image();
    ASSERT_TRUE(photo->initWithImageFile(tempPhoto()));
    // 720 / 1.2 is 600 and 540 / 1.2 is 450, so the photo itself measures 600 by 450.
    EXPECT_EQ(photo->getWidth(), 720) << "1.2 times the photo";
    EXPECT_EQ(photo->getHeight(), 540);
    const unsigned char* corner = photo->getData();
    // Index 3 is the alpha byte of the first pixel, with four bytes to a pixel.
    EXPECT_EQ(corner[3], 0) << "a transparent margin";
    photo->release();

    tapNode(booth->nextButton);
    EXPECT_EQ(waitForStarDialog(), 3);
    screenshot("booth_stars");
    EXPECT_TRUE(waitForMainMap());
}

TEST_F(PhotoBooth, BackToPosingAndANewPhotoClearTheStampsButKeepTheFrame) {
    P011* booth = enterBooth();
    ASSERT_NE(booth, nullptr);
    takePicture(booth);
    openCategory(booth->decoScroll, "p011_frame");
    tapItem(booth->decoScroll, "p011_frame", 3);
    openCategory(booth->decoScroll, "p011_stamp");
    tapItem(booth->decoScroll, "p011_stamp", 1);
    // An assertion, because the single particle burst expected below stands for this one stamp.
    ASSERT_EQ(booth->stampLayer->getDecorationsCount(nullptr), 1);

    double before = game().seconds();
    tapNode(booth->backButton);
    // A single frame starts the burst without giving it time to end; the longer wait comes after
    // the particles are counted.
    game().step();
    EXPECT_EQ(particlesPlaying("particles/disappear.plist"), 1);
    game().wait(1.5);
    EXPECT_TRUE(game().heardSound("Common:button", before));
    EXPECT_FLOAT_EQ(booth->photoSprite->getScale(), 0);
    EXPECT_EQ(booth->getSceneLayout()->getSubNode("character")->getOpacity(), 255);
    EXPECT_TRUE(booth->faceScroll->isVisible());
    EXPECT_FALSE(booth->getSceneLayout()->getSubNode("save")->isVisible());
    EXPECT_TRUE(booth->smallCamera->isVisible());
    screenshot("booth_back");

    // No face is chosen again before this second photo, so the shutter has to be usable as soon as
    // the booth is back at posing.
    tapNode(booth->smallCamera);
    game().wait(2.0);
    EXPECT_EQ(booth->stampLayer->getDecorationsCount(nullptr), 0);
    EXPECT_EQ(booth->frameSprite->getSpriteFileName(), "game/03_minigame/p011/frame/003.png");
}

TEST_F(PhotoBooth, ADevicePhotoFromTheAlbumStandsBehindTheCharacters) {
    P011* booth = enterBooth();
    ASSERT_NE(booth, nullptr);
    // The picture is made before the album is asked for, since the answer below carries its path.
    std::string picture = devicePhoto(300, 200);
    tapItem(booth->roleScroll, "p011_role", 1);
    ASSERT_NE(booth->photoDialog, nullptr);
    EXPECT_TRUE(booth->photoDialog->isShowing());
    game().javaSide().clearCalls();
    ASSERT_TRUE(game().tap("load"));
    game().wait(0.3);
    std::vector<pl::JavaCall> asked = callsWithCode(CAMERA_ACTION);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front().text.find("OPEN_ALBUM"), std::string::npos);
    // The test plays the album's part and answers once the request is known to have gone out; the
    // wait gives the booth time to put the picture up.
    game().javaSide().answer(1, picture, CAMERA_ACTION);
    game().wait(1.0);
    ASSERT_NE(booth->bgPhoto, nullptr);
    EXPECT_EQ(booth->bgPhoto->getParent(), booth->getSceneLayout()->getSubNode("character"));
    EXPECT_LT(booth->bgPhoto->getLocalZOrder(), booth->posyModel->getLocalZOrder());
    // The smaller ratio wins, so the whole picture fits: 1363 / 300 is about 4.54 and 768 / 200 is
    // 3.84, which makes it 1152 by 768.
    EXPECT_NEAR(booth->bgPhoto->getScale(), std::min(1363.0f / 300, 768.0f / 200), 1e-3);
    EXPECT_TRUE(game().heardSound("Common:014"));
    screenshot("booth_device_photo");
}

TEST_F(PhotoBooth, ARoleDroppedOverTheMenuStandsOnTheStage) {
    P011* booth = enterBooth();
    ASSERT_NE(booth, nullptr);
    dragItemTo(booth->roleScroll, "p011_role", FOX_ITEM, pl::Vec2(1180, 300));
    Model* fox = booth->getRole("fox");
    ASSERT_NE(fox, nullptr);
    pl::Rect stage = booth->moveArea->getContentRectInWorld();
    // The fox's position is relative to its parent and the stage rectangle is in world
    // coordinates, so the position is converted first. The checks allow one unit of slack at
    // either edge.
    float x = fox->getParent()->convertToWorldSpace(fox->getPosition()).x;
    EXPECT_LE(x, stage.getMaxX() + 1);
    EXPECT_GE(x, stage.getMinX() - 1);
    EXPECT_EQ(booth->starProgress->getLitCount(), 1);
}

TEST_F(PhotoBooth, TheTenthCharacterIsRefusedAndItsItemDeselected) {
    P011* booth = enterBooth();
    ASSERT_NE(booth, nullptr);
    // Item 1 is left out because it opens the photo dialog instead of adding a role, and selected
    // items are skipped because their role is on the stage already. The loop also ends after item
    // 17, and the assertion below catches the items running out before nine models stand there.
    for (int item = 2; booth->models.size() < P011::MAX_MODELS && item <= 17; ++item) {
        if (!isItemSelected(booth->roleScroll, "p011_role", item)) {
            tapItem(booth->roleScroll, "p011_role", item);
        }
    }
    ASSERT_EQ(booth->models.size(), 9u);
    // Items were taken in ascending order, so the first unselected one is a role that is not yet
    // on the stage.
    int next = 2;
    while (isItemSelected(booth->roleScroll, "p011_role", next)) {
        ++next;
    }
    double before = game().seconds();
    tapItem(booth->roleScroll, "p011_role", next);
    EXPECT_EQ(booth->models.size(), 9u);
    // A refusal has to leave the item unselected as well as the models unchanged, or the menu
    // would show a role that is not there.
    EXPECT_FALSE(isItemSelected(booth->roleScroll, "p011_role", next));
    EXPECT_TRUE(game().heardSound("Common:047", before));
    screenshot("booth_full");
}

// A pack whose booth layout lost the place of the guest: the booth shows without its stage and
// the child can still go home.
TEST_F(PhotoBooth, ALayoutWithoutTheStageShowsNoRolesAndLetsTheChildGoHome) {
    // enterBooth is not used, as there is no role menu to wait for. An ASSERT inside the lambda
    // leaves the lambda only, not the test.
    P011* booth = dynamic_cast<P011*>(enterScene(11, [this] {
        std::string layout = pl::FileUtils::getInstance().getStringFromFile(P011::LAYOUT);
        std::string named = "\"Name\": \"guest\"";
        // The text has to match down to the space after the colon, and just the first match is
        // renamed.
        std::size_t at = layout.find(named);
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, named.size(), "\"Name\": \"someone\"");
        // The changed layout keeps its relative path below a folder of its own, so that looking up
        // P011::LAYOUT can find this copy once the folder is a search path.
        std::string folder = writableFolder() + "broken_pack/";
        std::filesystem::create_directories(folder + "game/json");
        ASSERT_TRUE(pl::FileUtils::writeFileAtomically(folder + P011::LAYOUT, layout));
        pl::FileUtils::getInstance().addSearchPath(folder, true);
    }));
    // Both lines are declared before the assertion on the scene, so they are registered even if
    // that one ends the test.
    expectLog("lacks the stage");
    expectLog("scene 11 did not initialise");
    // A failed initialisation still leaves the scene on show, which is what makes its home button
    // reachable.
    ASSERT_NE(booth, nullptr);
    EXPECT_EQ(booth->roleScroll, nullptr) << "no roles to choose";
    EXPECT_TRUE(booth->models.empty());
    game().wait(1);
    tapNode(booth->homeButton);
    EXPECT_TRUE(waitForMainMap());
}

} // namespace
