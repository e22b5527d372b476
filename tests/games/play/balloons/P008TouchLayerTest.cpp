/*
 * Tries the stroke layer by itself, without a balloon game around it, and collects each text it
 * sends in a list. A stroke sends the text of its template, or 000_s if none matches, and the
 * layer remembers the outcome. A tap or a still hold sends the remembered one again; a single tap
 * waits for a short window to close, and a second tap cuts that wait short. The drawing sound and
 * the sparkle are checked against the finger going down, lifting or being cancelled.
 */
#include "games/play/balloons/P008TouchLayer.h"

#include "core/flow/Common.h"
#include "framework/utils/KXUtils.h"
#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "tables/OVAudioControllerT.h"
#include "tables/SoundTemplate.h"
#include "tests/games/play/balloons/BalloonRun.h"
#include "tests/games/play/balloons/ShapeStrokes.h"

#include <string>
#include <vector>

namespace {

const pl::Vec2 ANYWHERE(680, 380);

// The stroke layer alone on the running scene, with the pack's templates, telling the test
// every text it sends.
class StrokeLayerRun : public BalloonRun {
protected:
    void SetUp() override {
        // On the welcome scene, which stays until its play button is tapped.
        ASSERT_TRUE(startRunner());
        ASSERT_TRUE(game().waitForScene(13, 4));
        // The layer is given no templates by the test, so the shared store has to be filled before
        // any stroke is judged.
        ASSERT_GT(P008ReadParseJsonFile::getInstance()->readAllGraphicsFile(), 0);
        layer = P008TouchLayer::create(nullptr,
                                       [this](const std::string& text) { sent.push_back(text); });
        ASSERT_NE(layer, nullptr);
        pl::Director::getInstance().getRunningScene()->addChild(layer, 10000);
        // Touches go first to what the last frame drew on top: the canvas over the layer.
        game().step();
    }

    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no layer. It
        // is taken off first because its callback writes into this fixture. The store is destroyed
        // because a later scan would append to what it holds.
        if (layer) {
            layer->removeFromParent();
        }
        P008ReadParseJsonFile::destroyInstance();
        BalloonRun::TearDown();
    }

    // Down and up at one point with no move between, so the time held is what sets it apart from a
    // tap.
    void holdStill(double seconds) {
        game().touchDown(ANYWHERE);
        game().wait(seconds);
        game().touchUp(ANYWHERE);
        game().step();
    }

    // A paused sound counts as playing. A missing sound record gives false, so checks for silence
    // need a check that it played before them.
    static bool drawingSoundPlays() {
        const ConParam* record = Common::sound.findConParam(P008TouchLayer::DRAW_SOUND);
        return record && KXUtils::isEffectPlayingOrPaused(record->effectId);
    }

    // Not owned here: the scene holds it once it is added.
    P008TouchLayer* layer = nullptr;
    std::vector<std::string> sent;
};

using Texts = std::vector<std::string>;

TEST_F(StrokeLayerRun, EachTemplatesShapeSendsThatTemplatesText) {
    for (int id : {1, 5, 14, 19, 28}) {
        sent.clear();
        drawTemplate(id);
        EXPECT_EQ(sent, Texts{symbolText(id)}) << "template " << id;
    }
}

TEST_F(StrokeLayerRun, AStrokeMatchingNothingSendsTheTextForNoTemplate) {
    // A matched stroke goes first, to show that a miss replaces the kept 3 with 0 instead of
    // leaving it for the next tap.
    drawTemplate(3);
    drawStroke(ShapeStrokes::scribble());
    EXPECT_EQ(sent, (Texts{"003_s", "000_s"}));
    EXPECT_EQ(layer->getKeptId(), 0);
}

TEST_F(StrokeLayerRun, BeforeAnyStrokeATapSendsTheTextForNoTemplate) {
    game().tap(ANYWHERE);
    EXPECT_TRUE(sent.empty());
    game().wait(0.25);
    EXPECT_EQ(sent, Texts{"000_s"});
}

TEST_F(StrokeLayerRun, ATapSendsTheLastStrokeAgainOnceItsWindowCloses) {
    drawTemplate(7);
    sent.clear();
    game().tap(ANYWHERE);
    // The window is still open at 0.1 s and closed by 0.25 s; in between, the tap is pending and
    // nothing has been sent.
    game().wait(0.1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(layer->isTapPending());
    game().wait(0.15);
    EXPECT_EQ(sent, Texts{"007_s"});
    EXPECT_FALSE(layer->isTapPending());
}

TEST_F(StrokeLayerRun, ADoubleTapSendsTheLastStrokeOnceAtTheSecondTap) {
    drawTemplate(7);
    sent.clear();
    game().tap(ANYWHERE);
    // Two frames later the window is still open, so the second tap sends at once. The wait after
    // it shows that the first tap doesn't send a text of its own as well.
    game().step(2);
    game().tap(ANYWHERE);
    EXPECT_EQ(sent, Texts{"007_s"});
    game().wait(0.5);
    EXPECT_EQ(sent, Texts{"007_s"});
}

TEST_F(StrokeLayerRun, ATouchHeldStillSendsTheLastStrokeAgain) {
    drawTemplate(12);
    sent.clear();
    holdStill(0.3);
    EXPECT_EQ(sent, Texts{"012_s"});
}

TEST_F(StrokeLayerRun, TheDrawingSoundAndSparkleRunWhileTheFingerIsDownAndStopWhenItLifts) {
    game().touchDown(ANYWHERE);
    for (int step = 1; step <= 20; ++step) {
        // Ends at (200, 100) from the start, where the finger then lifts, so lifting adds no jump.
        game().touchMove(ANYWHERE + pl::Vec2(10.0f * float(step), 5.0f * float(step)));
        game().step();
    }
    EXPECT_TRUE(drawingSoundPlays());
    EXPECT_TRUE(layer->getSparkle()->isVisible());
    EXPECT_TRUE(layer->getSparkle()->isActive());
    screenshot("stroke_drawn");
    game().touchUp(ANYWHERE + pl::Vec2(200, 100));
    game().step();
    EXPECT_FALSE(drawingSoundPlays());
    EXPECT_FALSE(layer->getSparkle()->isActive());
    // The shape doesn't matter here, only that lifting sends exactly one text.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(StrokeLayerRun, ACancelledTouchSendsNothingAndStopsItsSoundAndSparkle) {
    game().touchDown(ANYWHERE);
    game().wait(0.1);
    game().touchMove(ANYWHERE + pl::Vec2(100, 0));
    game().wait(0.2);
    // Without this the silence after the cancel would prove nothing, as the sound might not have
    // started.
    ASSERT_TRUE(drawingSoundPlays());
    game().touchCancel(ANYWHERE + pl::Vec2(100, 0));
    game().wait(0.3);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(drawingSoundPlays());
    EXPECT_FALSE(layer->getSparkle()->isActive());
}

TEST_F(StrokeLayerRun, AStrokeBegunInsideATapsWindowIsJudgedOnItsLaterPointsOnly) {
    drawTemplate(9);
    sent.clear();
    game().tap(ANYWHERE);
    using Code = pl::EventTouch::Code;
    auto send = [this](Code code, const FingerRecognizer::Point2D& point) {
        game().sendTouchesPixels(code, {{0, pl::Vec2(float(point.x), float(point.y))}});
    };
    // A scrawl while the window is open; the tap's text goes when it closes, and the scrawl
    // with it, so the triangle drawn after is judged alone.
    FingerRecognizer::Path2D scrawl = ShapeStrokes::scribble(8);
    // Follows the tap with no wait, so the new touch begins while the tap is still pending.
    send(Code::BEGAN, scrawl.front());
    for (const FingerRecognizer::Point2D& point : scrawl) {
        send(Code::MOVED, point);
        game().step();
    }
    // Together with the frames of the scrawl this outlasts the window, with the finger still down.
    game().wait(0.1);
    EXPECT_EQ(sent, Texts{"009_s"});
    FingerRecognizer::Path2D triangle = ShapeStrokes::strokeOf(2, 60);
    // No new BEGAN is sent: the finger never lifted, and the triangle goes on in the same touch.
    // Were the scrawl's points kept, they would be judged along with it and 002_s might not come.
    for (const FingerRecognizer::Point2D& point : triangle) {
        send(Code::MOVED, point);
    }
    game().step();
    send(Code::ENDED, triangle.back());
    game().step();
    EXPECT_EQ(sent, (Texts{"009_s", "002_s"}));
}

} // namespace
