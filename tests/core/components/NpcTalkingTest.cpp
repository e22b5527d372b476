/*
 * Checks the dialogue overlay in steps of simulated time: how its row is chosen, how it is built,
 * how its two lines follow each other and how it ends. A test normally picks the row through
 * dialogue(), which writes the static index and then shows the overlay over the activity, and
 * moves on with run(). The index outlives an overlay and changes when one leaves the scene, so
 * tests set or clear it before they rely on it. The end callback raises a counter, which tells a
 * finished dialogue from one left through the home button.
 */
#include "core/components/NpcTalking.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Label.h"
#include "platform/render/RenderTexture.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ConfigLanguageSetting.h"
#include "tests/core/CorePackFixture.h"
#include "tests/core/flow/LoadingFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An activity's layout in the running scene, as the scene base puts it, with the dialogue of
// game 3 over it; the dialogue index of each game is chosen by the test.
class NpcTalkingTest : public CorePackFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because the activity is added to its scene.
        CorePackFixture::SetUp();
        activity = KXLayerJson::create("game/json/p003_face_paint.json");
        ASSERT_NE(activity, nullptr);
        activity->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
        activity->setIgnoreAnchorPointForPosition(false);
        activity->setPosition(SCREEN_WIDTH / 2.0f, SCREEN_HEIGHT / 2.0f);
        scene()->addChild(activity);
    }
    NpcTalking* dialogue(int game, int index) {
        // The index is stored under the dialogue key and not the game number, so games that share
        // a key share the index: 11 and 12 both write P011.
        NpcTalking::talkIndexes[NpcTalking::convertGameNoToString(GameNumber(game))] = index;
        NpcTalking* shown = NpcTalking::show(activity, GameNumber(game), [this] { ++ended; });
        EXPECT_NE(shown, nullptr);
        return shown;
    }

    static std::string playing(Model* model, int track) {
        return model->skeleton->getPlayingAnimationName(track);
    }
    static bool sounding(const std::string& key) {
        // Asks about the latest effect started for the key. A key that has not been played gives
        // -1.
        return KXUtils::isEffectPlaying(lastEffectOf(key));
    }
    static const AnimeTemplate* rowOf(const std::string& key) {
        return ConfigDataTemplate<AnimeTemplate>::Tem(key);
    }
    void tap(pl::Node* node) {
        // Down and up land on the same point with no frame between them, so the touch cannot turn
        // into a drag.
        pl::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        touchDown(1, at);
        touchUp(1, at);
    }

    KXLayerJson* activity = nullptr;
    int ended = 0;
};

TEST_F(NpcTalkingTest, GameNumbersNameTheirDialogues) {
    // Games 11, 12 and 22 share P011, and the numbers below 3, zero and negative ones included,
    // fall to P002.
    const std::pair<int, const char*> cases[] = {
        {3, "P003"},  {7, "P007"}, {10, "P010"}, {11, "P011"}, {12, "P011"},
        {22, "P011"}, {2, "P002"}, {1, "P002"},  {0, "P002"},  {-4, "P002"}};
    for (const auto& [number, key] : cases) {
        EXPECT_EQ(NpcTalking::convertGameNoToString(GameNumber(number)), key) << number;
    }
}

TEST_F(NpcTalkingTest, FirstVisitPicksAtRandomAndLaterVisitsAlternate) {
    std::vector<int> firsts;
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L}) {
        ::srand48(seed);
        NpcTalking::talkIndexes.clear();
        std::string key = NpcTalking::getConfigKey(GameNumber(5));
        EXPECT_TRUE(key == "P005_1" || key == "P005_2") << key;
        EXPECT_EQ(NpcTalking::getConfigKey(GameNumber(5)), key) << "asking fixes the index";
        // The key ends in the index digit, so "P005_2" gives '2' - '0' = 2.
        firsts.push_back(key.back() - '0');
    }
    // Both dialogues have to turn up among the eight seeds, or the pick would not be random.
    EXPECT_NE(std::count(firsts.begin(), firsts.end(), 1), 0);
    EXPECT_NE(std::count(firsts.begin(), firsts.end(), 2), 0);

    NpcTalking::talkIndexes.clear();
    NpcTalking::setNextTalkIndex("P005");
    EXPECT_EQ(NpcTalking::getTalkIndex("P005"), 1) << "an absent index goes to 1";
    NpcTalking::setNextTalkIndex("P005");
    EXPECT_EQ(NpcTalking::getTalkIndex("P005"), 2);
    NpcTalking::setNextTalkIndex("P005");
    EXPECT_EQ(NpcTalking::getTalkIndex("P005"), 1);
}

TEST_F(NpcTalkingTest, OverlayLeavingTheSceneAdvancesToTheOtherDialogue) {
    NpcTalking* first = dialogue(3, 2);
    EXPECT_EQ(first->configKey, "P003_2");
    // Showing the dialogue leaves the index alone; it is the removal that moves it on, here from 2
    // to 1.
    first->removeFromParent();
    EXPECT_EQ(NpcTalking::getConfigKey(GameNumber(3)), "P003_1");
    // Shown without dialogue(), which would overwrite the index that the removal has just set.
    NpcTalking* second = NpcTalking::show(activity, GameNumber(3), nullptr);
    EXPECT_EQ(second->configKey, "P003_1");
    second->removeFromParent();
    EXPECT_EQ(NpcTalking::getConfigKey(GameNumber(3)), "P003_2");
}

TEST_F(NpcTalkingTest, IsBuiltHiddenOverTheBlurredActivity) {
    NpcTalking* overlay = dialogue(3, 1);
    EXPECT_EQ(overlay->getParent(), scene());
    EXPECT_EQ(overlay->getLocalZOrder(), 10000);
    ASSERT_NE(overlay->blurTexture, nullptr);
    EXPECT_EQ(overlay->blurTexture->getParent(), overlay);
    EXPECT_EQ(overlay->blurTexture->getLocalZOrder(), 10);
    // The new image belongs to the caller, which is why it is released below.
    pl::Image* picture = overlay->blurTexture->newImage(true);
    ASSERT_NE(picture, nullptr);
    // An opaque pixel in the middle shows that the texture was really filled, since an untouched
    // one would be transparent there.
    EXPECT_EQ(picture->getPixel(picture->getWidth() / 2, picture->getHeight() / 2).a, 255)
        << "the activity is drawn into it";
    picture->release();
    EXPECT_EQ(overlay->posyModel->modelKey, "posy");
    EXPECT_EQ(overlay->guestModel->modelKey, "fguest_b");
    EXPECT_EQ(overlay->posyModel->getOpacity(), 0);
    EXPECT_EQ(overlay->guestModel->getOpacity(), 0);
    ASSERT_NE(overlay->skipButton, nullptr);
    ASSERT_NE(overlay->homeButton, nullptr);
    EXPECT_EQ(overlay->skipButton->getOpacity(), 0);
    EXPECT_FALSE(overlay->skipButton->isEnabled());
    // Comparing the two positions catches the buttons being swapped, which the checks for null
    // would not.
    EXPECT_GT(overlay->skipButton->getPositionX(), overlay->homeButton->getPositionX());
    EXPECT_EQ(overlay->guestNamePlate->getOpacity(), 0);
    // The name plate starts 80 units below its saved place, from where it can rise when its
    // speaker's turn comes.
    EXPECT_FLOAT_EQ(overlay->guestNamePlate->getPositionY(),
                    overlay->guestNamePlate->getSavedPosition().y - 80);
    EXPECT_EQ(overlay->talkLabel->getString(), rowOf("P003_1")->guestText)
        << "the guest speaks first in this row";
    EXPECT_EQ(overlay->layout->getSubSprite("name2")->getSpriteFileName(),
              "game/01_common/ui/Brackenmoor.png");
}

// Follows one dialogue from start to end. The waits add up: the figures are in at 0.25 s, the
// buttons, text and name plate at 1.05 s, and the voice is running at 1.25 s.
TEST_F(NpcTalkingTest, TwoLinesWithVoicesAndAnimationsThenTheEnd) {
    const AnimeTemplate* row = rowOf("P003_1");
    NpcTalking* overlay = dialogue(3, 1);
    run(0.25f);
    EXPECT_EQ(overlay->guestModel->getOpacity(), 255);
    run(0.8f);
    EXPECT_TRUE(overlay->skipButton->isEnabled());
    EXPECT_EQ(overlay->talkLabel->getOpacity(), 255);
    EXPECT_EQ(overlay->guestNamePlate->getOpacity(), 255);
    run(0.2f);
    EXPECT_EQ(playing(overlay->guestModel, 0), row->guestAnimation);
    // Track 0 carries the row's body animation and track 1 the mouth, so a silent figure has
    // nothing on track 1.
    EXPECT_EQ(playing(overlay->guestModel, 1), "aniTalk");
    EXPECT_TRUE(sounding(row->guestVoice));
    EXPECT_EQ(playing(overlay->posyModel, 1), "") << "the mascot listens";
    screenshot("npc_talking_first_line");

    // 0.45 s after the first line the text has already changed and the guest's plate is gone, but
    // the next voice is only checked after another 0.55 s.
    run(row->guestSeconds + 0.45f);
    EXPECT_EQ(overlay->talkLabel->getString(), row->mascotText);
    EXPECT_EQ(overlay->guestNamePlate->getOpacity(), 0);
    run(0.55f);
    EXPECT_EQ(playing(overlay->posyModel, 0), row->mascotAnimation);
    EXPECT_EQ(playing(overlay->posyModel, 1), "aniTalk");
    EXPECT_GE(lastEffectOf(row->mascotVoice), 1);
    EXPECT_EQ(overlay->posyNamePlate->getOpacity(), 255);
    EXPECT_EQ(ended, 0);

    // The overlay removes itself at the end. The extra reference keeps it alive for the checks
    // that follow, and release() below gives it back.
    overlay->retain();
    run(row->mascotSeconds + 0.15f);
    EXPECT_TRUE(overlay->ended);
    EXPECT_FALSE(overlay->isVisible()) << "faded out in 0.1 s";
    // The overlay is marked as ended and hidden before the callback comes, so there is a moment
    // when the dialogue is over and the activity has not been told.
    EXPECT_EQ(ended, 0);
    run(0.5f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(overlay->getParent(), nullptr);
    run(2);
    EXPECT_EQ(ended, 1) << "called back once";
    overlay->release();
}

TEST_F(NpcTalkingTest, SkipDuringTheFirstLineEndsAtOnce) {
    const AnimeTemplate* row = rowOf("P003_1");
    NpcTalking* overlay = dialogue(3, 1);
    // By 1.4 s the first voice is running and the buttons take touches, so the skip lands in the
    // middle of the line.
    run(1.4f);
    ASSERT_TRUE(sounding(row->guestVoice));
    tap(overlay->skipButton);
    EXPECT_TRUE(overlay->ended);
    EXPECT_GE(lastEffectOf("Common:button"), 1);
    EXPECT_FALSE(sounding(row->guestVoice)) << "both voices stop";
    run(0.15f);
    EXPECT_FALSE(overlay->isVisible());
    run(0.5f);
    EXPECT_EQ(ended, 1);
    // Runs past the point where the first line would have ended, to show that no pending step
    // calls back again or starts the second voice.
    run(row->guestSeconds + 2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(lastEffectOf(row->mascotVoice), -1) << "the second line never starts";
}

TEST_F(NpcTalkingTest, ButtonsWaitForTheirFadeIn) {
    NpcTalking* overlay = dialogue(3, 2);
    // At 0.85 s the button is still fading in and ignores the tap. The further 0.2 s makes 1.05 s,
    // when it is enabled.
    run(0.85f);
    tap(overlay->skipButton);
    EXPECT_FALSE(overlay->ended) << "still fading in";
    run(0.2f);
    tap(overlay->skipButton);
    EXPECT_TRUE(overlay->ended);
}

TEST_F(NpcTalkingTest, HomeLeavesForTheMainMapWithoutTheCallback) {
    StandInScenes::registerWhereMissing(GameNumber(14));
    NpcTalking* overlay = dialogue(3, 1);
    run(1.1f);
    tap(overlay->homeButton);
    // The overlay is switched off at once, so a second tap cannot start another change of scene.
    EXPECT_FALSE(overlay->isEnabled());
    EXPECT_GE(lastEffectOf("Common:button"), 1);
    EXPECT_TRUE(Loading::s_isLoading) << "on its way to the main map";
    // The callback normally comes well within a second of the end, so a count of 0 after this wait
    // means it was dropped and not just late.
    run(1);
    EXPECT_EQ(ended, 0);
}

TEST_F(NpcTalkingTest, MouthMovesAboutAsLongAsTheLine) {
    // This is the shared table row itself, not a copy. The overlay reads the changed seconds from
    // it, so the original value is put back at the end.
    AnimeTemplate* row = ConfigDataTemplate<AnimeTemplate>::Tem("P011_2");
    float shipped = row->guestSeconds;
    for (float seconds : {0.3f, 1.6f}) {
        row->guestSeconds = seconds;
        NpcTalking* overlay = dialogue(11, 2);
        run(1.2f + 0.05f);
        int loops = overlay->talkLoops;
        // The mouth moves in whole loops of half a second: 0.3 s of speech gets one loop and 1.6 s
        // gets three.
        EXPECT_EQ(loops, seconds < 0.5f ? 1 : 3) << seconds;
        // Talking starts at about 1.2 s, so 0.05 s has already passed. With three loops this wait
        // leads to 1.45 s of the 1.5 s, still talking, and the next one to 1.6 s, when the track
        // is empty.
        run(0.5f * float(loops) - 0.1f);
        EXPECT_EQ(playing(overlay->guestModel, 1), "aniTalk") << seconds;
        run(0.15f);
        EXPECT_EQ(playing(overlay->guestModel, 1), "") << seconds;
        // Taken out by hand so that the next length starts with a new overlay. This also moves the
        // index on, but dialogue() sets it again.
        overlay->removeFromParent();
    }
    row->guestSeconds = shipped;
}

struct RowCase {
    int game;
    int index;
    const char* guest;
};

// The cases cover rows with different guests, and the row itself says who opens, so the expected
// text and voice are picked from it.
TEST_F(NpcTalkingTest, EachDialogueShowsItsGuestAndFirstLine) {
    const RowCase cases[] = {{5, 1, "fguest_a"},
                             {5, 2, "fguest_b"},
                             {11, 1, "mguest_a"},
                             {11, 2, "wren"},
                             {3, 2, "mguest_a"}};
    for (const RowCase& c : cases) {
        NpcTalking* overlay = dialogue(c.game, c.index);
        const AnimeTemplate* row = rowOf(overlay->configKey);
        EXPECT_EQ(overlay->guestModel->modelKey, c.guest) << overlay->configKey;
        EXPECT_EQ(overlay->talkLabel->getString(),
                  row->mascotFirst ? row->mascotText : row->guestText);
        run(1.25f);
        EXPECT_TRUE(sounding(row->mascotFirst ? row->mascotVoice : row->guestVoice))
            << overlay->configKey;
        // Called directly, without a sender or a touch, to end this dialogue. The wait after it
        // lets the overlay go before the next case.
        overlay->skipTalking(nullptr, nullptr);
        run(0.7f);
    }
}

TEST_F(NpcTalkingTest, ChineseTextIsDrawnWithAFontThatHasItsGlyphs) {
    NpcTalking* overlay = dialogue(3, 1);
    EXPECT_EQ(overlay->talkLabel->getTTFConfig().fontFilePath, "fonts/DroidSansFallbackFull.ttf");
    // The label is made at twice the row's font size and scaled by half, so a size of 30 is drawn
    // at 60 and shown at 30, which keeps the glyphs sharp.
    EXPECT_FLOAT_EQ(overlay->talkLabel->getTTFConfig().fontSize, rowOf("P003_1")->fontSize * 2.0f);
    EXPECT_FLOAT_EQ(overlay->talkLabel->getScale(), 0.5f);
    // The replacement label takes over the layout's name, so a lookup by name finds it and not the
    // label it replaced.
    EXPECT_EQ(overlay->layout->getSubLabel("talk_lbl"), overlay->talkLabel);
    // The text has to be laid out and drawn once before its texture and line count can be read.
    drawFrame();
    ASSERT_NE(overlay->talkLabel->getTexture(), nullptr) << "the line has ink";
    EXPECT_GT(overlay->talkLabel->getStringNumLines(), 0u);
}

TEST_F(NpcTalkingTest, OtherLanguagesKeepTheLayoutLabelInTheirFont) {
    // The language is changed before show(), because the overlay picks its label and font while it
    // is being built.
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    pl::Label* placed = nullptr;
    NpcTalking::talkIndexes["P003"] = 1;
    // Also shows that a dialogue can be built without an end callback.
    NpcTalking* overlay = NpcTalking::show(activity, GameNumber(3), nullptr);
    ASSERT_NE(overlay, nullptr);
    placed = overlay->layout->getSubLabel("talk_lbl");
    EXPECT_EQ(overlay->talkLabel, placed);
    EXPECT_EQ(placed->getTTFConfig().fontFilePath, "fonts/Monotype Corsiva.TTF");
    EXPECT_EQ(placed->getString(), rowOf("P003_1")->guestText);
    EXPECT_FALSE(placed->isLineBreakWithoutSpace());
}

} // namespace
