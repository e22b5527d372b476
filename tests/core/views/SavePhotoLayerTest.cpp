/*
 * Runs the photo card inside a whole scene and checks what its buttons send out. The fixture fills
 * the stage with two colours, captures it and opens the card over it; the tests then tap the
 * card's nodes by name and let the runner's time pass. Results are read from what the runner
 * records, namely sounds, written files and calls to the Java side, as well as from the card's own
 * nodes. Much depends on timing, because saves have a waiting time and closing reports back only
 * after its animation.
 */
#include "core/views/SavePhotoLayer.h"

#include "core/flow/Common.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/TextConfig.h"
#include "tests/core/support/StageApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const pl::Color3B GREEN(0, 200, 0);
const pl::Color3B BLUE(0, 0, 200);

// The dress-up room on the stage, captured as the last screenshot, and the photo card opened
// over it, in a scene the game runner starts and steps as the glue does.
class SavePhotoScene : public testing::Test {
protected:
    void SetUp() override {
        // The screen: green on the left half, blue on the right.
        StageApp::fill() = [](pl::Scene* scene) {
            pl::Size half(scene->getContentSize().width / 2, scene->getContentSize().height);
            for (int side = 0; side < 2; ++side) {
                pl::Color3B colour = side == 0 ? GREEN : BLUE;
                auto* layer = pl::LayerColor::create(pl::Color4B(colour.r, colour.g, colour.b, 255),
                                                     half.width, half.height);
                layer->setPosition(side * half.width, 0);
                scene->addChild(layer);
            }
        };
        // The scene is filled as the runner starts it, so the fill function has to be set before
        // this call. It is shared static state, which is why TearDown clears it again.
        runner = StageApp::startRunner();
        ASSERT_EQ(runner->sceneNumber(), 1);
        // A frame has to run before the capture, and the capture has to come before show, because
        // the card takes its picture from the last screenshot.
        runner->step();
        ASSERT_NE(KXUtils::captureScreen(runningScene(), false), nullptr);
        card = SavePhotoLayer::show([this] { ++closedCalls; });
        ASSERT_NE(card, nullptr);
        // The card eases in.
        runner->wait(0.8);
    }
    void TearDown() override {
        runner.reset();
        StageApp::fill() = nullptr;
    }

    static pl::Scene* runningScene();
    pl::Node* cardNode(const char* name) const { return card->getLayout()->getSubNode(name); }
    void tapCard(const char* name) { runner->tap(centreOf(cardNode(name))); }
    static pl::Vec2 centreOf(pl::Node* node) {
        const pl::Size& size = node->getContentSize();
        return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
    }
    // Searches the runner's whole record, so a repeated action shows up as a growing count and not
    // as a fresh list.
    std::vector<pl::JavaCall> callsWithCode(int code) const {
        std::vector<pl::JavaCall> found;
        for (const pl::JavaCall& call : runner->javaCalls()) {
            if (call.code == code) {
                found.push_back(call);
            }
        }
        return found;
    }
    int timesWritten(const std::string& path) const {
        int count = 0;
        for (const FileWritten& file : runner->filesWritten()) {
            count += file.path == path ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<GameRunner> runner;
    SavePhotoLayer* card = nullptr;
    int closedCalls = 0;
};

pl::Scene* SavePhotoScene::runningScene() {
    return pl::Director::getInstance().getRunningScene();
}

TEST(SavePhotoFrames, TheFrameFollowsTheWindowsShape) {
    // Only width divided by height matters: 1363 / 768 and 1920 / 1080 are both about 1.78, 960 /
    // 640 is 1.5, and the two 4:3 windows give 1.33 whatever their size.
    const std::pair<pl::Size, const char*> cases[] = {{{1363, 768}, "iphone5"},
                                                      {{1024, 768}, "ipad"},
                                                      {{960, 640}, "iphone4"},
                                                      {{2048, 1536}, "ipad"},
                                                      {{1920, 1080}, "iphone5"}};
    for (const auto& [window, frame] : cases) {
        EXPECT_STREQ(SavePhotoLayer::frameForAspect(window.width / window.height), frame)
            << window.width << " x " << window.height;
    }
}

TEST_F(SavePhotoScene, TheCardShowsTheScreenshotCroppedToTheFrame) {
    EXPECT_EQ(card->getFrameName(), "photo_iphone5") << "the window is 16:9";
    EXPECT_TRUE(cardNode("border_iphone5")->isVisible());
    for (const char* hidden : {"photo_ipad", "photo_iphone4", "border_ipad", "border_iphone4"}) {
        EXPECT_FALSE(cardNode(hidden)->isVisible()) << hidden;
    }
    pl::RenderTexture* photo = card->getPhotoRender();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getPixelsWide(), int(cardNode("photo_iphone5")->getContentSize().width));
    EXPECT_EQ(centreOf(photo), centreOf(cardNode("photo_iphone5"))) << "where the frame stands";

    // The image is given up with release and not with delete, so the pointer carries its own
    // deleter; that also covers an assertion that ends the test early.
    std::unique_ptr<pl::Image, void (*)(pl::Image*)> picture(
        photo->newImage(true), [](pl::Image* image) { image->release(); });
    ASSERT_NE(picture, nullptr);
    // Takes fractions from 0 to 1, scaled by the size minus one so that 1 still falls on the last
    // pixel. In a picture 401 wide, 0.25 reads column 100 and 0.75 column 300, on either side of
    // the seam. A pixel has four bytes, and the fourth is not compared.
    auto pixel = [&picture](float x, float y) {
        int column = int(x * float(picture->getWidth() - 1));
        int row = int(y * float(picture->getHeight() - 1));
        const unsigned char* at = picture->getData() + (row * picture->getWidth() + column) * 4;
        return pl::Color3B(at[0], at[1], at[2]);
    };
    // The colours change only from left to right, so the order of the rows does not matter here;
    // the three heights show that the picture reaches from top to bottom.
    for (float y : {0.02f, 0.5f, 0.98f}) {
        EXPECT_EQ(pixel(0.02f, y), GREEN) << "the left of the screen on the left, to the edge";
        EXPECT_EQ(pixel(0.25f, y), GREEN);
        EXPECT_EQ(pixel(0.75f, y), BLUE);
        EXPECT_EQ(pixel(0.98f, y), BLUE);
    }
    runner->screenshot(StageApp::screenPath("save_photo_card"));
}

TEST_F(SavePhotoScene, TheGamesAlbumKeepsThePhotoAndItsIconOnce) {
    // Sounds are looked for from this moment on. At 0.3 s the small copy is visible, and by 0.8 s
    // both sounds have played and the photo and its icon are written. The repeated tap then falls
    // inside the 2.5 s, while the third comes about 3.3 s after the first and gets the next
    // number, alter_2.
    double saved = runner->seconds();
    tapCard("togame");
    runner->wait(0.3);
    EXPECT_TRUE(runner->heardSound("Common:button", saved));
    EXPECT_TRUE(card->getIconRender()->isVisible()) << "a small copy flies to the album";
    EXPECT_GT(card->getAlbumIcon()->getOpacity(), 200);
    runner->screenshot(StageApp::screenPath("save_photo_flying"));
    runner->wait(0.5);
    EXPECT_NE(card->getAlbumIcon()->getChildByName("particles/magic002.plist"), nullptr);
    EXPECT_TRUE(runner->heardSound("Common:037", saved));
    EXPECT_TRUE(runner->heardSound("Common:044", saved));
    EXPECT_EQ(timesWritten("writable/alter_1.jpg"), 1);
    EXPECT_EQ(timesWritten("writable/alter_1_icon.png"), 1);
    EXPECT_EQ(DataManager::getPhotos(false), std::vector<std::string>{"alter_1.jpg"});
    EXPECT_TRUE(SavePhotoLayer::isSavedPhotos());

    tapCard("togame");
    runner->wait(1);
    EXPECT_EQ(DataManager::getPhotos(false).size(), 1u)
        << "a second tap within 2.5 s saves nothing";
    EXPECT_FALSE(card->getIconRender()->isVisible());
    runner->wait(1.5);
    tapCard("togame");
    runner->wait(0.5);
    EXPECT_EQ(DataManager::getPhotos(false),
              (std::vector<std::string>{"alter_1.jpg", "alter_2.jpg"}));
}

TEST_F(SavePhotoScene, TheDeviceAlbumTakesThePhotoOnceInTwoSeconds) {
    tapCard("toipad");
    runner->wait(0.5);
    tapCard("toipad");
    runner->wait(0.5);
    EXPECT_EQ(callsWithCode(KXJavaAction::ADD_TO_ALBUM).size(), 1u);
    EXPECT_TRUE(runner->heardSound("Common:044"));
    // The third tap comes about 2.2 s after the first but only 1.7 s after the second, so the
    // ignored tap must not start the two seconds again.
    runner->wait(1.2);
    tapCard("toipad");
    runner->wait(0.2);
    EXPECT_EQ(callsWithCode(KXJavaAction::ADD_TO_ALBUM).size(), 2u);
}

TEST_F(SavePhotoScene, TheContestMailGoesOnlyOnYes) {
    tapCard("show");
    runner->wait(0.2);
    std::vector<pl::JavaCall> boxes = callsWithCode(KXJavaAction::MESSAGE_YES_NO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ConfigDataTemplate<TextConfig>::Tem("contest_alter")->text);
    // The tap only opens the question; the mail depends on the answer given under the contest
    // code. NO has to leave the record without a mail before YES is tried, because the calls add
    // up over the test.
    runner->javaSide().answer(KXJavaAnswer::CONTEST_CODE, "NO", KXJavaAction::MESSAGE_YES_NO);
    runner->wait(0.3);
    EXPECT_TRUE(callsWithCode(KXJavaAction::SEND_EMAIL).empty()) << "no means no mail";

    tapCard("show");
    runner->wait(0.2);
    runner->javaSide().answer(KXJavaAnswer::CONTEST_CODE, "YES", KXJavaAction::MESSAGE_YES_NO);
    runner->wait(0.3);
    std::vector<pl::JavaCall> mails = callsWithCode(KXJavaAction::SEND_EMAIL);
    ASSERT_EQ(mails.size(), 1u);
    const std::string& text = ConfigDataTemplate<TextConfig>::Tem("contest_email")->text;
    // Both ends of the text are checked: it opens with the configured wording and closes with the
    // photo's file name.
    EXPECT_EQ(mails[0].text.substr(0, text.size()), text);
    EXPECT_TRUE(KXUtils::endWith(mails[0].text, ".jpg")) << "the photo is attached";
}

TEST_F(SavePhotoScene, SharingAndMailCarryThePhoto) {
    tapCard("share");
    runner->wait(0.2);
    std::vector<pl::JavaCall> shares = callsWithCode(KXJavaAction::SHARE_PHOTO);
    ASSERT_EQ(shares.size(), 1u);
    // The call packs its values into one text split by '|', with the application id as the first
    // part.
    EXPECT_EQ(shares[0].text.substr(0, shares[0].text.find('|')),
              Common::getAppSetting("SHARE_APP_ID"))
        << "the network's application id from the settings";
    tapCard("email");
    runner->wait(0.2);
    std::vector<pl::JavaCall> mails = callsWithCode(KXJavaAction::SEND_EMAIL);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(KXUtils::endWith(mails[0].text, ".jpg"));
    EXPECT_NE(mails[0].text.find(Common::getAppSetting("THIS_APP_STORE_URL_LONG")),
              std::string::npos);
}

TEST_F(SavePhotoScene, CancelClosesTheCardAndCallsBackAfterIt) {
    // The card is looked at about 0.4 s and 0.9 s after the tap, on either side of the moment the
    // callback runs. The scene is then searched by type, since the card pointer may no longer be
    // valid.
    double closing = runner->seconds();
    tapCard("cancel");
    runner->wait(0.4);
    EXPECT_TRUE(runner->heardSound("Common:close", closing));
    EXPECT_EQ(closedCalls, 0) << "0.7 s after closing starts";
    runner->wait(0.5);
    EXPECT_EQ(closedCalls, 1);
    for (pl::Node* child : runningScene()->getChildren()) {
        EXPECT_EQ(dynamic_cast<SavePhotoLayer*>(child), nullptr) << "the card leaves the scene";
    }
}

TEST_F(SavePhotoScene, TheBackKeyClosesTheCard) {
    runner->keyBack();
    // Long enough for the closing animation and the callback that follows it.
    runner->wait(1);
    EXPECT_EQ(closedCalls, 1);
}

TEST_F(SavePhotoScene, TouchesBesideTheCardSparkle) {
    pl::Vec2 beside(60, 60);
    runner->touchDown(beside);
    runner->step();
    // The particle system hangs in the card's layout under the name of its file. Its position is
    // therefore in the layout's space and has to be converted before it is compared with the
    // finger's point.
    auto* sparkle = dynamic_cast<pl::ParticleSystem*>(
        card->getLayout()->getChildByName("particles/change01.plist"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_TRUE(sparkle->isActive());
    runner->touchMove(pl::Vec2(160, 90));
    runner->step();
    EXPECT_EQ(card->getLayout()->convertToWorldSpace(sparkle->getPosition()), pl::Vec2(160, 90))
        << "the sparkle follows the finger";
    // Lifting the finger makes the system inactive but must not count as a tap that closes the
    // card.
    runner->touchUp(pl::Vec2(160, 90));
    runner->step();
    EXPECT_FALSE(sparkle->isActive());
    EXPECT_TRUE(card->getDialog()->isShowing()) << "the card stays";
    EXPECT_EQ(closedCalls, 0);
}

} // namespace
