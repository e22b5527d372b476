/*
 * Draws motion streaks into a small frame and checks the ribbon by the pixels it leaves on the
 * screen and by the number of points it keeps. A streak comes from streak(), is put into the scene
 * by the test, and is then led along a path by trace(), which returns the picture of the last
 * frame. Age matters as much as position, since steps of a known length decide how far the older
 * end has faded. The last test covers creation with bad arguments, where the result is null and a
 * log line.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/MotionStreak.h"

#include <limits>
#include <vector>

namespace {

// At this step the 0.1 s fade of streak() lasts six frames, so a path of three points is still
// wholly visible when it is captured.
constexpr float FRAME_TIME = 1.0f / 60;

} // namespace

class MotionStreakTest : public RenderFixture {
protected:
    // A white ribbon 8 wide that fades in 0.1 s, on a plain white texture.
    pl::MotionStreak* streak(const pl::Color3B& color = pl::Color3B::WHITE) {
        pl::MotionStreak* made = pl::MotionStreak::create(
            0.1f, 2, 8, color, solidTexture(2, 2, pl::Color4B(255, 255, 255, 255)));
        EXPECT_NE(nullptr, made);
        return made;
    }
    // Puts the streak at each point in turn, one frame apiece, and reads the last frame.
    ScreenInk trace(pl::MotionStreak* ribbon, const std::vector<pl::Vec2>& points) {
        // One frame has to pass between two positions, because the streak picks up its points as
        // time is stepped; positions set without a step between them would leave just the last
        // one.
        for (const pl::Vec2& point : points) {
            ribbon->setPosition(point);
            step(1, FRAME_TIME);
        }
        return ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    }
};

TEST_F(MotionStreakTest, TheRibbonFollowsThePathStrokeWideAndFadesTowardsItsTail) {
    // The box has exclusive upper ends. Head and tail are pixels just inside the two ends of the
    // path, where the newest and the oldest colour show.
    struct Case {
        const char* title;
        std::vector<pl::Vec2> path;
        ScreenInk::Box box;
        pl::Vec2 head;
        pl::Vec2 tail;
    };
    // The stroke of 8 lies half on either side of the path: along y 24 it covers 20 to 28, and the
    // ends are cut square at x 10 and x 50.
    const Case cases[] = {
        {"across", {{10, 24}, {30, 24}, {50, 24}}, {10, 20, 50, 28}, {49, 24}, {11, 24}},
        {"up", {{32, 4}, {32, 24}, {32, 44}}, {28, 4, 36, 44}, {32, 43}, {32, 5}},
    };
    for (const Case& c : cases) {
        pl::MotionStreak* ribbon = streak();
        scene()->addChild(ribbon);
        ScreenInk screen = trace(ribbon, c.path);
        ScreenInk::Box box = screen.inkBox();
        EXPECT_EQ(c.box.x0, box.x0) << c.title;
        EXPECT_EQ(c.box.y0, box.y0) << c.title;
        EXPECT_EQ(c.box.x1, box.x1) << c.title;
        EXPECT_EQ(c.box.y1, box.y1) << c.title;
        // Ink equal to the area of the box, 40 * 8 = 320 pixels, shows that the segments join
        // without holes.
        EXPECT_EQ(c.box.width() * c.box.height(), screen.inkCount()) << c.title << ": no gaps";
        // Drawn last, the head is new; the tail is two frames old of a 0.1 s fade.
        pl::Color4B head = screen.at(int(c.head.x), int(c.head.y));
        pl::Color4B tail = screen.at(int(c.tail.x), int(c.tail.y));
        EXPECT_GE(head.r, 245) << c.title;
        // Two frames are 0.033 s, a third of the fade, which leaves about 255 * 2/3 = 170 at the
        // very end. The sampled pixel lies slightly nearer the head and is therefore a little
        // brighter.
        EXPECT_NEAR(tail.r, 175, 8) << c.title;
        // A ribbon left in the scene would add its ink to the next case's box.
        ribbon->removeFromParent();
        step(1, FRAME_TIME);
    }
}

TEST_F(MotionStreakTest, TheRibbonTakesTheStreaksColour) {
    pl::MotionStreak* ribbon = streak(pl::Color3B(50, 220, 255));
    scene()->addChild(ribbon);
    ScreenInk screen = trace(ribbon, {{10, 24}, {30, 24}, {50, 24}});
    EXPECT_TRUE(colorNear(screen.at(49, 24), pl::Color4B(50, 220, 255, 255), 3));
}

// The expected box is the one of the plain path moved by the parent's (4, 2): x 10 to 50 becomes
// 14 to 54, y 20 to 28 becomes 22 to 30. Had the scale of 3 counted, the stroke would be 24 wide.
TEST_F(MotionStreakTest, ItLiesInTheParentsSpaceWhateverTheStreaksOwnScale) {
    pl::Node* parent = pl::Node::create();
    parent->setPosition(4, 2);
    scene()->addChild(parent);
    pl::MotionStreak* ribbon = streak();
    ribbon->setScale(3);
    parent->addChild(ribbon);
    ScreenInk::Box box = trace(ribbon, {{10, 24}, {30, 24}, {50, 24}}).inkBox();
    EXPECT_EQ(14, box.x0);
    EXPECT_EQ(54, box.x1);
    EXPECT_EQ(22, box.y0);
    EXPECT_EQ(30, box.y1);
}

TEST_F(MotionStreakTest, AStandingStreakFadesAwayAndShortMovesAddNoPoint) {
    pl::MotionStreak* ribbon = streak();
    scene()->addChild(ribbon);
    trace(ribbon, {{10, 24}, {30, 24}});
    EXPECT_EQ(2u, ribbon->getPointCount());
    // Seven frames are 0.117 s, just longer than the fade, so the older point expires. The one
    // that remains has no second point to span a ribbon to, hence no ink.
    EXPECT_EQ(0, trace(ribbon, std::vector<pl::Vec2>(7, {30, 24})).inkCount());
    EXPECT_EQ(1u, ribbon->getPointCount()) << "only where it stands";

    std::vector<std::size_t> counts;
    // Distances are measured from the point kept at x 30, not from the previous frame: 0.5, 1 and
    // 1.5 fall short of the segment length 2, and x 32 reaches it.
    for (float x : {30.5f, 31.0f, 31.5f, 32.0f}) {
        trace(ribbon, {{x, 24}});
        counts.push_back(ribbon->getPointCount());
    }
    EXPECT_EQ((std::vector<std::size_t>{1, 1, 1, 2}), counts) << "a point every 2 units";
    ribbon->reset();
    EXPECT_EQ(0u, ribbon->getPointCount());
}

TEST_F(MotionStreakTest, AMissingTextureOrNonsenseNumbersMakeNoStreak) {
    expectLog("refused a motion streak (fade 0.000000, segment 2.000000, stroke 8.000000)");
    expectLog("refused a motion streak (fade 0.300000, segment -1.000000, stroke 8.000000)");
    expectLog("refused a motion streak (fade 0.300000, segment 2.000000, stroke 0.000000)");
    expectLog("refused a motion streak (fade nan, segment 2.000000, stroke 8.000000)");
    expectLog("no texture: file \"none.png\" not found");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pl::Texture2D* white = solidTexture(2, 2, pl::Color4B(255, 255, 255, 255));
    struct Case {
        float fade, segment, stroke;
    };
    for (Case c : {Case{0, 2, 8}, Case{0.3f, -1, 8}, Case{0.3f, 2, 0}, Case{nan, 2, 8}}) {
        // Clearing before each case makes the count of one entry below belong to that case alone.
        pl::LogCapture::clear();
        EXPECT_EQ(nullptr,
                  pl::MotionStreak::create(c.fade, c.segment, c.stroke, pl::Color3B::WHITE, white));
        EXPECT_EQ(1u, pl::LogCapture::entries().size());
    }
    // Creation by file name fails in two logged stages: the texture loader reports the file, then
    // the streak reports that it has no texture.
    EXPECT_EQ(nullptr, pl::MotionStreak::create(0.3f, 2, 20, pl::Color3B::WHITE, "none.png"));
    EXPECT_TRUE(pl::LogCapture::contains("no motion streak without its texture \"none.png\""));
}
