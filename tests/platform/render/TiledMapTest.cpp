#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/TiledMap.h"

namespace {

const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B BLACK(0, 0, 0, 255);

} // namespace

class TiledMapTest : public RenderFixture {};

TEST_F(TiledMapTest, LayersReadEveryEncodingAndDrawTheirTiles) {
    pl::TiledMap* map = pl::TiledMap::create(GAME_FIXTURES_DIR "/nodes/map.tmx");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(pl::Size(3, 2), map->getMapSize());
    EXPECT_EQ(pl::Size(6, 4), map->getContentSize());
    pl::TiledMapLayer* ground = map->getLayer("ground");
    pl::TiledMapLayer* top = map->getLayer("top");
    ASSERT_TRUE(ground && top);
    EXPECT_EQ(nullptr, map->getLayer("sky"));
    EXPECT_EQ(1u, ground->getTileGIDAt(0, 0));
    EXPECT_EQ(2u, ground->getTileGIDAt(1, 0));
    EXPECT_EQ(0u, ground->getTileGIDAt(2, 0));
    EXPECT_EQ(5u, ground->getQuadCount());
    EXPECT_EQ(1u, top->getTileGIDAt(2, 0));
    EXPECT_EQ(0u, top->getTileGIDAt(5, 5));

    map->setPosition(10, 10);
    scene()->addChild(map);
    drawFrame();
    // The top row of the map is the upper one on the screen.
    EXPECT_EQ(RED, screenPixel(10, 12));
    EXPECT_EQ(BLUE, screenPixel(12, 13));
    EXPECT_TRUE(colorNear(screenPixel(14, 12), {128, 0, 0, 255}, 2)); // half-opaque "top"
    EXPECT_EQ(BLUE, screenPixel(11, 10));
    EXPECT_EQ(RED, screenPixel(13, 11));
    EXPECT_EQ(RED, screenPixel(15, 10));
    EXPECT_EQ(BLACK, screenPixel(16, 10));
}

TEST_F(TiledMapTest, MissingOrMalformedMapGivesNullAndALogLine) {
    expectLog("no tiled map from \"");
    EXPECT_EQ(nullptr, pl::TiledMap::create("maps/none.tmx"));
    EXPECT_TRUE(pl::LogCapture::contains("no tiled map from \"maps/none.tmx\""));
    EXPECT_EQ(nullptr, pl::TiledMap::create(GAME_FIXTURES_DIR "/nodes/cube_anim.plist"));
}
