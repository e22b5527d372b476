/*
 * Checks which part of a picture a bar-type progress timer shows, how it is tinted, and how its
 * percentage is set and animated. The picture has four differently coloured quarters, so the
 * pixels tell whether a part was cut out of it or the whole was squeezed. timer() builds the bar
 * over that picture at a fixed place, drawn() returns the screen after a frame, and quarterAt()
 * gives the colour expected at a pixel. The remaining tests read the percentage itself, set
 * directly or moved by an action over stepped time.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B WHITE(255, 255, 255, 255);

// The sprite's picture is 40 x 20 in four quarters; it stands with its lower-left corner at
// screen pixel (10, 10).
constexpr int LEFT = 10;
constexpr int BOTTOM = 10;
constexpr int WIDTH = 40;
constexpr int HEIGHT = 20;

// Rows are written top first, so red and green form the upper half. The texture is handed to the
// autorelease pool; a caller that needs it for longer has to hold it, as a sprite does.
pl::Texture2D* quarters() {
    std::vector<unsigned char> bytes;
    for (int row = 0; row < HEIGHT; ++row) {
        for (int column = 0; column < WIDTH; ++column) {
            bool top = row < HEIGHT / 2;
            bool left = column < WIDTH / 2;
            pl::Color4B c = top ? (left ? RED : GREEN) : (left ? BLUE : WHITE);
            bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        }
    }
    auto* texture = new pl::Texture2D();
    texture->initWithData(bytes.data(), WIDTH, HEIGHT, true);
    // Nearest-pixel sampling keeps the quarters from blending at their borders, which the exact
    // colour comparisons need.
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// The quarter of the picture that screen pixel (x, y) falls in.
pl::Color4B quarterAt(int x, int y) {
    // The test uses the centre of the pixel. Pixel (24, 12) is 14.5 from the left and 2.5 from the
    // bottom, so it falls in the blue quarter. Screen rows count upwards while the picture's rows
    // count downwards, hence the reversed comparison for the top.
    bool left = x + 0.5f - LEFT < WIDTH / 2.0f;
    bool top = y + 0.5f - BOTTOM >= HEIGHT / 2.0f;
    return top ? (left ? RED : GREEN) : (left ? BLUE : WHITE);
}

} // namespace

class ProgressTimerTest : public RenderFixture {
protected:
    // The rate says along which axes the percentage shrinks the picture; an axis with rate 0 keeps
    // its full extent. The midpoint is the place, from 0 to 1 on each axis, that the shown part
    // grows from.
    pl::ProgressTimer* timer(const pl::Vec2& rate, const pl::Vec2& midpoint) {
        pl::ProgressTimer* made =
            pl::ProgressTimer::create(pl::Sprite::createWithTexture(quarters()));
        made->setType(pl::ProgressTimer::Type::BAR);
        made->setBarChangeRate(rate);
        made->setMidpoint(midpoint);
        // The default anchor would not put the lower-left corner at (LEFT, BOTTOM), on which the
        // boxes and quarterAt() rely.
        made->setAnchorPoint(pl::Vec2::ZERO);
        made->setPosition(LEFT, BOTTOM);
        return made;
    }
    ScreenInk drawn() {
        drawFrame();
        return ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    }
};

TEST_F(ProgressTimerTest, TheBarShowsThePartOfThePictureItsSettingsName) {
    struct Case {
        const char* title;
        pl::Vec2 rate;
        pl::Vec2 midpoint;
        ScreenInk::Box at37;
    };
    const ScreenInk::Box whole{LEFT, BOTTOM, LEFT + WIDTH, BOTTOM + HEIGHT};
    // From the left the edge is at 10 + 14.8 = 24.8, so pixel 24 is the last one shown and x1 is
    // 25. From the middle the part runs from 30 - 7.4 = 22.6 to 37.4: pixel 22 with its centre at
    // 22.5 is out, as is pixel 37 at 37.5, which leaves 23 to 37. Upper ends are exclusive.
    const Case cases[] = {
        // 37 % of 40 is 14.8 pixels, of 20 is 7.4; a pixel is shown when its centre is.
        {"along x from the left", {1, 0}, {0, 0.5f}, {10, 10, 25, 30}},
        {"along x from the right", {1, 0}, {1, 0.5f}, {35, 10, 50, 30}},
        {"along x from the middle", {1, 0}, {0.5f, 0.5f}, {23, 10, 37, 30}},
        {"along y from the bottom", {0, 1}, {0.5f, 0}, {10, 10, 50, 17}},
        {"along y from the top", {0, 1}, {0.5f, 1}, {10, 23, 50, 30}},
        {"along y from the middle", {0, 1}, {0.5f, 0.5f}, {10, 16, 50, 24}},
        {"both ways from the middle", {1, 1}, {0.5f, 0.5f}, {23, 16, 37, 24}},
    };
    for (const Case& c : cases) {
        pl::ProgressTimer* bar = timer(c.rate, c.midpoint);
        scene()->addChild(bar);
        // A new timer stands at 0 %, which must leave no ink at all, even on an axis whose rate is
        // 0.
        EXPECT_EQ(0, drawn().inkCount()) << c.title << " at 0 %";

        for (float percent : {37.0f, 100.0f}) {
            bar->setPercentage(percent);
            ScreenInk screen = drawn();
            ScreenInk::Box box = screen.inkBox();
            ScreenInk::Box expected = percent < 100 ? c.at37 : whole;
            EXPECT_EQ(expected.x0, box.x0) << c.title << " at " << percent << " %";
            EXPECT_EQ(expected.y0, box.y0) << c.title << " at " << percent << " %";
            EXPECT_EQ(expected.x1, box.x1) << c.title << " at " << percent << " %";
            EXPECT_EQ(expected.y1, box.y1) << c.title << " at " << percent << " %";
            EXPECT_EQ(expected.width() * expected.height(), screen.inkCount()) << c.title;
            // The shown part is the picture's own part, not the whole picture squeezed.
            for (int x : {box.x0, box.x1 - 1}) {
                for (int y : {box.y0, box.y1 - 1}) {
                    EXPECT_EQ(quarterAt(x, y), screen.at(x, y))
                        << c.title << " at " << percent << " %, pixel " << x << ", " << y;
                }
            }
        }
        bar->removeFromParent();
    }
}

TEST_F(ProgressTimerTest, TheTimersColourAndOpacityTintThePicture) {
    pl::ProgressTimer* bar = timer({1, 0}, {0, 0});
    bar->setPercentage(100);
    bar->setColor(pl::Color3B(0, 255, 255));
    pl::Node* holder = pl::Node::create();
    // The opacity is set on the holder, not on the bar, so this flag is needed for it to reach the
    // bar.
    holder->setCascadeOpacityEnabled(true);
    holder->addChild(bar);
    scene()->addChild(holder);
    ScreenInk tinted = drawn();
    // Pixel (45, 12) lies in the white quarter at the lower right, (12, 28) in the red one at the
    // upper left. Red has no green or blue for cyan to keep, so it turns black but stays opaque.
    EXPECT_EQ(pl::Color4B(0, 255, 255, 255), tinted.at(45, 12)) << "white times cyan";
    EXPECT_EQ(pl::Color4B(0, 0, 0, 255), tinted.at(12, 28)) << "red times cyan";
    holder->setOpacity(0);
    EXPECT_EQ(0, drawn().inkCount());
}

TEST_F(ProgressTimerTest, PercentagesAreHeldWithinTheBarAndNonNumbersIgnored) {
    expectLog("progress timer: percentage nan ignored");
    expectLog("progress timer: percentage inf ignored");
    expectLog("no progress timer without a sprite");
    pl::ProgressTimer* bar = timer({1, 0}, {0, 0});
    struct Case {
        float given;
        float kept;
    };
    // The order matters: the last two cases are ignored and so keep the 0 left by the -5 before
    // them. Infinity is not treated as a very large percentage, which would have given 100.
    for (Case c : {Case{37, 37}, Case{150, 100}, Case{-5, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0},
                   Case{std::numeric_limits<float>::infinity(), 0}}) {
        pl::LogCapture::clear();
        bar->setPercentage(c.given);
        EXPECT_EQ(c.kept, bar->getPercentage()) << c.given;
        // A log entry is wanted exactly when the number is not finite; holding 150 or -5 to the
        // range is silent.
        EXPECT_EQ(!std::isfinite(c.given), !pl::LogCapture::entries().empty()) << c.given;
    }
    bar->setMidpoint({2, -1});
    bar->setBarChangeRate({-1, 3});
    // Each component is held between 0 and 1 by itself, for the midpoint and the rate alike.
    EXPECT_EQ(pl::Vec2(1, 0), bar->getMidpoint());
    EXPECT_EQ(pl::Vec2(0, 1), bar->getBarChangeRate());
    EXPECT_EQ(nullptr, pl::ProgressTimer::create(nullptr));
}

TEST_F(ProgressTimerTest, ProgressToRunsFromTheCurrentPercentageToTheTarget) {
    pl::ProgressTimer* bar = timer({0, 1}, {1, 0});
    bar->setPercentage(30);
    scene()->addChild(bar);
    bar->runAction(pl::ProgressTo::create(1, 80));
    step(30, 1.0f / 60);
    // Half of the 1 s action has run, from 30 towards 80: 30 + 50 * 0.5 = 55. The start is not
    // passed to create() but taken from the bar.
    EXPECT_NEAR(55, bar->getPercentage(), 0.01);
    step(40, 1.0f / 60);
    // The steps go past the end, 70 frames or 1.17 s, so the value must land exactly on the target
    // and the action must be gone.
    EXPECT_EQ(80, bar->getPercentage());
    EXPECT_EQ(0u, bar->getNumberOfRunningActions());

    // The copy has to carry both duration and target; it brings the bar from 80 to 0 within the
    // 0.67 s stepped.
    pl::ProgressTo* cloned = pl::ProgressTo::create(0.5f, 0)->clone();
    bar->runAction(cloned);
    step(40, 1.0f / 60);
    EXPECT_EQ(0, bar->getPercentage());
}

// An action can be run on any node, so the kind of target is found out at run time; the mistake is
// logged and the node is left as it was.
TEST_F(ProgressTimerTest, ProgressToOnAnotherNodeDoesNothingButSaySo) {
    pl::Node* plain = pl::Node::create();
    scene()->addChild(plain);
    pl::LogCapture::clear();
    plain->runAction(pl::ProgressTo::create(0.1f, 50));
    step(10, 1.0f / 60);
    EXPECT_TRUE(pl::LogCapture::contains("progress action on a node that is no progress timer"));
    EXPECT_EQ(pl::Vec2::ZERO, plain->getPosition());
}
