/*
 * Takes snapshots as a child would and checks what is in the picture, what the preview's buttons
 * send to the Java side and how the scene comes back after closing. The Snapshot tests start a
 * scene with the home and camera buttons in place, tap the camera, wait for the preview and then
 * tap its buttons by tag. Files go to the run's own folders, and the calls recorded on the Java
 * side show which text and path were handed over. The SharingText tests at the end need no scene
 * and check how the share text is put together.
 */
#include "core/flow/PhotoSharing.h"

#include "core/flow/Common.h"
#include "core/helpers/HVTipHelper.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "tables/CommonTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/TextConfig.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The snapshot as a child takes it: the camera button, the preview with its sharing buttons,
// and the close that gives the scene back.
class Snapshot : public BaseSceneRun {
protected:
    BaseTestScene* start(int number = 5) {
        TestSceneSetup setup;
        setup.number = GameNumber(number);
        BaseTestScene* scene = startScene(setup);
        // A failed start returns null to the test, whose ASSERT then reports it; without this
        // check the button calls would crash first.
        if (scene) {
            scene->showCommonButton(scene->homeButton, 0, eButtonActionTypeJump);
            scene->showCommonButton(scene->cameraButton, 0, eButtonActionTypeJump);
            game().step(2);
        }
        return scene;
    }
    // Takes the snapshot with the camera button and waits until the preview takes taps.
    void takeSnapshot() {
        tapNode(scene()->cameraButton);
        game().wait(0.7);
    }
    KXButton* snapshotButton(int tag) const {
        // Gives null when the tag is absent or belongs to another kind of node.
        return dynamic_cast<KXButton*>(scene()->snapshotLayer->getChildByTag(tag));
    }
    // The colour at a point in design units of the picture the snapshot kept (y up).
    static pl::Color4B shotPixel(const pl::Vec2& at) {
        pl::Image* shot = KXUtils::getLastScreenShotImage();
        // Image rows count from the top while y counts from the bottom, so the row is turned
        // round: in a picture 768 high, y = 300 reads row 767 - 300 = 467.
        return shot->getPixel(int(at.x), shot->getHeight() - 1 - int(at.y));
    }
    static pl::Color4B pictureCentre(const char* file) {
        auto* image = new pl::Image();
        EXPECT_TRUE(image->initWithImageFile(pl::FileUtils::getInstance().fullPathForFilename(file),
                                             false));
        pl::Color4B centre = image->getPixel(image->getWidth() / 2, image->getHeight() / 2);
        // The image was made with new and belongs to this function, so it is released once the
        // colour has been copied out.
        image->release();
        return centre;
    }
    // The e-mails sent since the scene showed.
    std::vector<pl::JavaCall> emails() const { return callsWithCode(KXJavaAction::SEND_EMAIL); }
};

bool sameColour(const pl::Color4B& a, const pl::Color4B& b) {
    // Two steps of slack per channel allow for rounding in drawing; alpha is not compared.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length is compared first, because the subtraction on the next line would wrap round for
    // a shorter text and compare would then throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(Snapshot, TheCameraShowsThePictureWithTheAppIconAndWithoutButtonsOrHints) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    pl::Vec2 fingerAt(300, 300);
    // Puts a hint on the screen before the photo, at a point whose colour can be read back from
    // the picture later.
    KXSprite* finger = HVTipHelper::playFingerTouchTip(scene->getSceneLayout(), fingerAt, 0);
    ASSERT_NE(finger, nullptr);
    game().wait(0.3);
    double tapped = game().seconds();
    takeSnapshot();

    EXPECT_TRUE(heardSince("Common:camera", tapped));
    EXPECT_EQ(scene->snapshotsTaken, 1);
    EXPECT_TRUE(scene->snapshotLayer->isVisible());
    EXPECT_FALSE(scene->homeButton->isVisible());
    EXPECT_FALSE(scene->cameraButton->isVisible());
    EXPECT_FALSE(finger->isVisible());
    pl::Sprite* picture = scene->snapshotLayer->getSnapshotSprite();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getBlendFunc(), pl::BlendFunc::DISABLE);
    EXPECT_TRUE(picture->isOpacityModifyRGB());

    pl::Color4B icon = pictureCentre("appIcon.png");
    pl::Size iconSize = KXSprite::create("appIcon.png", true)->getContentSize();
    // The icon sits 15 units from the right and bottom edges, and its centre is compared. For an
    // icon of 100 x 100 that would be the point (1298, 65).
    EXPECT_TRUE(sameColour(
        shotPixel(pl::Vec2(1363 - 15 - iconSize.width / 2, 15 + iconSize.height / 2)), icon))
        << "the icon is stamped into the picture";
    // The icon may be in the scene while the picture is drawn, but no child of the scene may show
    // it afterwards.
    for (pl::Node* child : scene->getChildren()) {
        auto* sprite = dynamic_cast<KXSprite*>(child);
        EXPECT_FALSE(sprite && sprite->getSpriteFileName() == "appIcon.png")
            << "and only into the picture";
    }
    EXPECT_FALSE(sameColour(shotPixel(fingerAt), pictureCentre(HVTipHelper::FINGER_FILE)))
        << "no finger in the picture";
    EXPECT_TRUE(screenshot("snapshot_preview"));
}

TEST_F(Snapshot, ClosingThePreviewGivesTheSceneBackAsItWas) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    KXSprite* finger = HVTipHelper::playFingerTouchTip(scene->getSceneLayout(), {300, 300}, 0);
    // Remembered so that the test can tell restoring from switching everything on: the back button
    // must return to this value, and the next button, which was hidden, must stay hidden.
    bool backVisible = scene->backButton->isVisible();
    takeSnapshot();
    double closed = game().seconds();
    tapNode(scene->snapshotLayer->getCloseButton());
    game().wait(0.2);

    EXPECT_TRUE(heardSince("Common:close", closed));
    EXPECT_EQ(scene->snapshotsClosed, 1);
    EXPECT_TRUE(scene->homeButton->isVisible());
    EXPECT_TRUE(scene->cameraButton->isVisible());
    EXPECT_TRUE(scene->cameraButton->isEnabled());
    EXPECT_EQ(scene->backButton->isVisible(), backVisible);
    EXPECT_FALSE(scene->nextButton->isVisible());
    EXPECT_TRUE(finger->isVisible());
    ASSERT_EQ(callsWithCode(KXJavaAction::SHOW_INTERSTITIAL).size(), 1u);
    EXPECT_EQ(callsWithCode(KXJavaAction::SHOW_INTERSTITIAL).front().text, "0");
    // The scene is usable 0.2 s after the close, while the preview itself may take until 0.8 s to
    // disappear.
    game().wait(0.6);
    EXPECT_FALSE(scene->snapshotLayer->isVisible());
}

TEST_F(Snapshot, TheEmailButtonSendsTheShareTextWithTheSavedPicture) {
    ASSERT_NE(start(), nullptr);
    takeSnapshot();
    tapNode(snapshotButton(102));
    ASSERT_EQ(emails().size(), 1u);
    std::string path = game().temporaryFolder() + "screenshot.jpg";
    // The path follows the share text directly, with nothing between them, so the receiver gets
    // both in one string.
    EXPECT_EQ(emails().front().text, PhotoSharing::shareEmailText() + path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_NE(PhotoSharing::shareEmailText().find(Common::getAppSetting("THIS_APP_STORE_URL_LONG")),
              std::string::npos);
}

TEST_F(Snapshot, TheShareAndAlbumButtonsHandOverThePicture) {
    ASSERT_NE(start(), nullptr);
    // Points the album at a folder of this run and creates it, so that saving works and the file
    // can be looked up below.
    java().setAnswer(KXJavaAction::ALBUM_FOLDER, game().temporaryFolder() + "album/");
    fs::create_directories(game().temporaryFolder() + "album");
    takeSnapshot();
    tapNode(snapshotButton(104));
    ASSERT_EQ(callsWithCode(KXJavaAction::SHARE_PHOTO).size(), 1u);
    EXPECT_NE(callsWithCode(KXJavaAction::SHARE_PHOTO)
                  .front()
                  .text.find(game().temporaryFolder() + "screenshot.jpg"),
              std::string::npos);
    EXPECT_NE(callsWithCode(KXJavaAction::SHARE_PHOTO)
                  .front()
                  .text.find(Common::getAppSetting("SHARE_APP_ID")),
              std::string::npos);

    // Three taps test the 2 s limit. The second comes after 1 s and saves nothing; the third comes
    // 2.1 s after the first and saves again. As it is just 1.1 s after the second, the limit must
    // count from the save and not from the ignored tap.
    tapNode(snapshotButton(110));
    game().wait(1);
    tapNode(snapshotButton(110));
    ASSERT_EQ(callsWithCode(KXJavaAction::ADD_TO_ALBUM).size(), 1u) << "one save within 2 s";
    std::string saved = callsWithCode(KXJavaAction::ADD_TO_ALBUM).front().text;
    EXPECT_NE(saved.find("album/Moonquilt"), std::string::npos);
    EXPECT_TRUE(endsWith(saved, ".jpg"));
    EXPECT_TRUE(fs::exists(saved));
    game().wait(1.1);
    tapNode(snapshotButton(110));
    EXPECT_EQ(callsWithCode(KXJavaAction::ADD_TO_ALBUM).size(), 2u);
}

TEST_F(Snapshot, TheContestTipShowsTheFirstTimeAndTheEmailComesAtOnceAfterwards) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    takeSnapshot();
    double asked = game().seconds();
    tapNode(snapshotButton(115));
    game().wait(0.6);
    EXPECT_TRUE(heardSince("Common:055", asked));
    // The mark that the tip has been shown is stored as soon as it appears, before the child
    // answers.
    EXPECT_TRUE(pl::UserDefault::getInstance().getBoolForKey("game005_contest_tip"));
    EXPECT_TRUE(emails().empty());
    KXLayerJson* tip = layoutOf(sceneDialog());
    ASSERT_NE(tip, nullptr) << "the tip shows over the preview";
    EXPECT_TRUE(screenshot("snapshot_contest_tip"));
    // Up to here no e-mail has gone out; this tap sends it and also completes the photo
    // achievement.
    tapNode(tip->getSubSprite("go"));
    ASSERT_EQ(emails().size(), 1u);
    const TextConfig* text = ConfigDataTemplate<TextConfig>::Tem("contest_email");
    EXPECT_EQ(emails().front().text, text->text + game().temporaryFolder() + "screenshot.jpg");
    EXPECT_TRUE(DataManager::getAchievementInfo("photo").finished);

    game().wait(1);
    // With the mark stored, the same button skips the tip and sends the second e-mail at once.
    tapNode(snapshotButton(115));
    EXPECT_EQ(emails().size(), 2u) << "no tip the second time";
}

TEST_F(Snapshot, TheContestTipsCancelSendsNothing) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    takeSnapshot();
    tapNode(snapshotButton(115));
    game().wait(0.6);
    KXLayerJson* tip = layoutOf(sceneDialog());
    ASSERT_NE(tip, nullptr);
    tapNode(tip->getSubSprite("cancel"));
    game().wait(1);
    EXPECT_TRUE(emails().empty());
    // The achievement depends on going through with the contest, so opening the tip and cancelling
    // must not complete it.
    EXPECT_FALSE(DataManager::getAchievementInfo("photo").finished);
}

TEST_F(Snapshot, TheJavaSidesYesToTheContestStartsTheEmail) {
    BaseTestScene* scene = start();
    ASSERT_NE(scene, nullptr);
    takeSnapshot();
    // Tag and answer both count: first the contest's tag comes with a no, then another tag with a
    // yes, and neither may send anything. The third call has both right.
    scene->messageAlterButtonDone(115, "N");
    scene->messageAlterButtonDone(114, "Y");
    EXPECT_TRUE(emails().empty());
    scene->messageAlterButtonDone(115, "Yes");
    EXPECT_EQ(emails().size(), 1u);
}

TEST_F(Snapshot, ThePhotoBoothsContestAttachesItsOwnPhotoWhenThereIsOne) {
    BaseTestScene* scene = start(11);
    ASSERT_NE(scene, nullptr);
    takeSnapshot();
    scene->showContest();
    ASSERT_EQ(emails().size(), 1u);
    // Without a booth photo, scene 11 falls back on the ordinary snapshot.
    EXPECT_TRUE(endsWith(emails().back().text, game().temporaryFolder() + "screenshot.jpg"));

    std::string icon = pl::FileUtils::getInstance().fullPathForFilename("appIcon.png");
    // Same file name but the wrong folder, which shows that the photo is looked for by its full
    // path and not by name across folders.
    fs::copy_file(icon, game().writableFolder() + "temp_photo.png");
    scene->showContest();
    ASSERT_EQ(emails().size(), 2u);
    EXPECT_TRUE(endsWith(emails().back().text, "screenshot.jpg"))
        << "a photo in the writable folder is not the booth's";

    std::string photo = game().temporaryFolder() + "temp_photo.png";
    fs::copy_file(icon, photo);
    scene->showContest();
    // The total grows by one with each showContest, and back() reads the newest e-mail, so an
    // older attachment cannot satisfy the check.
    ASSERT_EQ(emails().size(), 3u);
    EXPECT_TRUE(endsWith(emails().back().text, photo)) << emails().back().text;
}

struct ReplaceCase {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
};

using SharingText = CoreFixture;

TEST_F(SharingText, EachPlaceholderIsReplacedOnceFromLeftToRight) {
    // The second case puts the mark into its own replacement: a search that started again at the
    // inserted text would never finish. The expected result, with both new marks left in place,
    // requires the search to go on behind what it inserted.
    for (ReplaceCase replace :
         {ReplaceCase{"a %s b %s", "%s", "X", "a X b X"},
          ReplaceCase{"%s", "%s", "%s and %s", "%s and %s"}, ReplaceCase{"%s%s", "%s", "", ""},
          ReplaceCase{"no mark", "%s", "X", "no mark"}, ReplaceCase{"keep", "", "X", "keep"}}) {
        EXPECT_EQ(PhotoSharing::replaceEachOnce(replace.text, replace.from, replace.to),
                  replace.expected)
            << replace.text;
    }
}

TEST_F(SharingText, AStoreAddressHoldingThePlaceholderEndsUpInTheTextAsItIs) {
    CommonTemplate* address =
        ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_STORE_URL_LONG");
    ASSERT_NE(address, nullptr);
    // Changes the table row in place, so the share text built next picks up an address that itself
    // holds the placeholder.
    address->value = "https://store.example/app?ref=%s";
    std::string text = PhotoSharing::shareEmailText();
    EXPECT_NE(text.find("https://store.example/app?ref=%s"), std::string::npos);
    int marks = 0;
    // Moves on by 2, the length of the mark, after each find, so that no mark is counted twice;
    // npos ends the loop.
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) {
        ++marks;
    }
    EXPECT_EQ(marks, 1) << "the template's own mark is gone, the address's stays";
}

} // namespace
