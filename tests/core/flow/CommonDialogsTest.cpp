/*
 * Opens the info dialog and the crowd notice from a running test scene and uses them as a player
 * would, by taps and the back key. What they do is read from outside: the sounds heard, the calls
 * that reach the Java side, and whether a dialog is still shown. Waits stand between the steps
 * because dialogs take time to come and go.
 */
#include "core/flow/CommonDialogs.h"

#include "core/flow/Common.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/widgets/OVModalDialog.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

namespace {

class SceneDialog : public BaseSceneRun {
protected:
    // Looked up anew on each call, so null after a close means that no visible dialog is left.
    KXLayerJson* shownLayout() const { return layoutOf(sceneDialog()); }
};

TEST_F(SceneDialog, TheInfoDialogWritesToUsAsksForARatingAndCloses) {
    nextRunJava().setAnswer(KXJavaAction::FEEDBACK_TEXT, " 1.0 (test device)");
    BaseTestScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    // Taken before the dialog opens, so that its opening sound falls inside the time searched.
    double opened = game().seconds();
    scene->showInfoDialog();
    game().wait(0.8);
    EXPECT_TRUE(heardSince("Common:popup", opened));
    KXLayerJson* info = shownLayout();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getSubNode("close")->getTag(), OVModalDialog::CLOSE_BUTTON_TAG);
    EXPECT_TRUE(screenshot("dialog_info"));

    tapNode(info->getSubNode("contactUs"));
    // Has to stop the test when there is no call, because front() of an empty vector is undefined.
    ASSERT_EQ(callsWithCode(KXJavaAction::SEND_EMAIL).size(), 1u);
    // The mail text is the address from the settings followed directly by the Java side's answer,
    // which brings its own leading space.
    EXPECT_EQ(callsWithCode(KXJavaAction::SEND_EMAIL).front().text,
              Common::getAppSetting("EMAIL_FEEDBACK") + " 1.0 (test device)");
    tapNode(info->getSubNode("rateUs"));
    ASSERT_EQ(callsWithCode(KXJavaAction::PROMPT_RATING).size(), 1u);
    // Only the store address has to occur in the text; the rest of the call is left open.
    EXPECT_NE(callsWithCode(KXJavaAction::PROMPT_RATING)
                  .front()
                  .text.find(Common::getAppSetting("THIS_APP_STORE_URL")),
              std::string::npos);

    double closing = game().seconds();
    // With the dialog open, the key goes to its close button and does not leave the scene, whose
    // number is still 5 afterwards.
    game().keyBack();
    EXPECT_TRUE(heardSince("Common:close", closing)) << "the back key presses close";
    game().wait(1);
    EXPECT_EQ(shownLayout(), nullptr);
    EXPECT_EQ(game().sceneNumber(), 5) << "the scene stays";
}

TEST_F(SceneDialog, TheCrowdNoticeSpeaksAndItsCancelClosesIt) {
    BaseTestScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    double opened = game().seconds();
    scene->showCrowdDialog();
    game().wait(0.8);
    EXPECT_TRUE(heardSince("Common:popup", opened));
    // Besides the popup sound, this notice has a second one of its own, searched from the same
    // moment.
    EXPECT_TRUE(heardSince("Common:047", opened));
    KXLayerJson* crowd = shownLayout();
    ASSERT_NE(crowd, nullptr);
    tapNode(crowd->getSubSprite("cancel"));
    game().wait(1);
    EXPECT_EQ(shownLayout(), nullptr);
}

} // namespace
