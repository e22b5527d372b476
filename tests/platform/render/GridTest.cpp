/*
 * Draws a sprite under a node grid and compares the screen pixel by pixel with an earlier capture,
 * to check both the grid and the shaky tiles action that moves its tiles. The tests build the same
 * small scene through addGridWithSprite(), take a capture at rest with frame(), then advance time
 * with step() and capture again. The resting capture has to be taken before the action starts, as
 * it is the reference for "nothing moved". One test reads tile corners instead of pixels, to check
 * the limits of the movement.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Scene.h"
#include "platform/render/NodeGrid.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <vector>

namespace {

// 16 x 16, rows top first: a stripe of every colour, so any move shows in the pixels.
pl::Texture2D* stripesTexture() {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The largest index gives 15 * 16 = 240, so the casts lose nothing. Blue stays at 200,
            // which keeps even the texel at (0, 0) visible against a black screen.
            bytes.insert(bytes.end(), {static_cast<unsigned char>(x * 16),
                                       static_cast<unsigned char>(y * 16), 200, 255});
        }
    }
    auto* texture = new pl::Texture2D();
    texture->initWithData(bytes.data(), 16, 16, true);
    texture->setAliasTexParameters();
    // The caller gets a texture it need not release, so the sprite has to take it before the pool
    // is drained.
    texture->autorelease();
    return texture;
}

} // namespace

class GridTest : public RenderFixture {
protected:
    pl::NodeGrid* addGridWithSprite() {
        pl::NodeGrid* grid = pl::NodeGrid::create();
        pl::Sprite* sprite = pl::Sprite::createWithTexture(stripesTexture());
        sprite->setPosition(32, 24);
        grid->addChild(sprite);
        scene()->addChild(grid);
        return grid;
    }
    ScreenInk frame() {
        drawFrame();
        return ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    }
};

TEST_F(GridTest, WithoutAnActiveGridChildrenDrawAsPlainNodes) {
    pl::NodeGrid* grid = addGridWithSprite();
    EXPECT_EQ(pl::Rect(0, 0, FRAME_WIDTH, FRAME_HEIGHT), grid->getGridRect());
    ScreenInk plain = frame();
    // The sprite is drawn at its own size, 16 * 16 = 256 pixels, each of them inked.
    EXPECT_EQ(256, plain.inkCount());
    // An active grid whose tiles are in place shows the same pixels.
    grid->setGrid(pl::TiledGrid::create(4, 3, grid->getGridRect().size));
    grid->getGrid()->setActive(true);
    EXPECT_EQ(0, frame().differences(plain));
}

TEST_F(GridTest, ShakyTilesChangePixelsWhileRunningAndEndClean) {
    // A fixed seed makes the shakes the same on each run, so the count of shaken frames is
    // repeatable.
    pl::Random::seed(5);
    pl::NodeGrid* grid = addGridWithSprite();
    ScreenInk clean = frame();
    grid->runAction(pl::ShakyTiles3D::create(0.5f, pl::Size(1, 1), 2, false));
    int shakenFrames = 0;
    for (int i = 0; i < 20; ++i) {
        step(1);
        shakenFrames += frame().differences(clean) > 0 ? 1 : 0;
    }
    // A shake may happen to leave the picture unchanged, so more than half of the 20 frames is
    // enough.
    EXPECT_GT(shakenFrames, 10);
    // The grid is dereferenced next, so a null one has to end the test here.
    ASSERT_NE(nullptr, grid->getGrid());
    EXPECT_TRUE(grid->getGrid()->isActive());
    // The action is still running after the first 20 steps and over after 40. Its grid object
    // remains but is inactive, and the picture is back to the resting one.
    step(20);
    EXPECT_EQ(0u, grid->getNumberOfRunningActions());
    EXPECT_FALSE(grid->getGrid()->isActive());
    EXPECT_EQ(0, frame().differences(clean));
}

TEST_F(GridTest, ShakesStayWithinTheRangeAndZStaysFlatUnlessAsked) {
    pl::Random::seed(9);
    pl::NodeGrid* grid = addGridWithSprite();
    grid->runAction(pl::ShakyTiles3D::create(1, pl::Size(3, 2), 2, false));
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        step(1);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const pl::TileCorners& from = *grid->getGrid()->getOriginalTile(x, y);
                const pl::TileCorners& to = *grid->getGrid()->getTile(x, y);
                // The shake is measured from the original tile, not from the last frame, so
                // offsets that piled up over frames would break the bounds. With range 2 an offset
                // lies in [-2, 2).
                pl::Vec3 d = to.tr - from.tr;
                EXPECT_GE(d.x, -2);
                EXPECT_LT(d.x, 2);
                EXPECT_GE(d.y, -2);
                EXPECT_LT(d.y, 2);
                EXPECT_EQ(0, d.z);
                moved = moved || d.x != 0 || d.y != 0;
            }
        }
    }
    // Without this, tiles that never moved would pass all the range checks above.
    EXPECT_TRUE(moved);
}

TEST_F(GridTest, StoppingEarlyEndsCleanAndAPlainTargetIsRefused) {
    pl::NodeGrid* grid = addGridWithSprite();
    ScreenInk clean = frame();
    grid->runAction(pl::ShakyTiles3D::create(2, pl::Size(1, 1), 2, false));
    step(5);
    // Stopping part way must put the picture back just as running to the end does.
    grid->stopAllActions();
    EXPECT_EQ(0, frame().differences(clean));

    pl::Node* plain = pl::Node::create();
    scene()->addChild(plain);
    plain->runAction(pl::ShakyTiles3D::create(0.1f, pl::Size(1, 1), 2, false));
    step(10);
    EXPECT_TRUE(pl::LogCapture::contains("shaky tiles need a node grid as their target"));
    // A grid with no columns is refused at creation, before there is a target.
    EXPECT_EQ(nullptr, pl::ShakyTiles3D::create(1, pl::Size(0, 1), 2, false));
}
