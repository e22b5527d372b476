/*
 * Loads tile maps from fixture files and from small files written on the spot, then checks their
 * tile numbers, the drawn pixels and the refusals. For a good map the path runs from create
 * through getLayer to the cells, and through the scene to the screen. Broken maps must give null
 * together with a log line that tells the cause. Some of the refused files carry sizes or packed
 * data far larger than the map can use.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/TiledMap.h"
#include "tests/support/render/CompressedZeros.h"

#include <fstream>
#include <string>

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
    // Three by two tiles of 2 x 2 pixels.
    EXPECT_EQ(pl::Size(6, 4), map->getContentSize());
    pl::TiledMapLayer* ground = map->getLayer("ground");
    pl::TiledMapLayer* top = map->getLayer("top");
    ASSERT_TRUE(ground && top);
    EXPECT_EQ(nullptr, map->getLayer("sky"));
    EXPECT_EQ(1u, ground->getTileGIDAt(0, 0));
    EXPECT_EQ(2u, ground->getTileGIDAt(1, 0));
    EXPECT_EQ(0u, ground->getTileGIDAt(2, 0));
    // Six cells, of which the one at (2, 0) is empty: number 0 means no tile and gets no quad.
    EXPECT_EQ(5u, ground->getQuadCount());
    EXPECT_EQ(1u, top->getTileGIDAt(2, 0));
    // A cell outside the 3 x 2 map reads as empty.
    EXPECT_EQ(0u, top->getTileGIDAt(5, 5));

    // The map now covers x 10..15 and y 10..13. Cell (0, 0) is at x 10..11 and y 12..13, and the
    // second row of cells lies below it at y 10..11.
    map->setPosition(10, 10);
    scene()->addChild(map);
    drawFrame();
    // The top row of the map is the upper one on the screen.
    EXPECT_EQ(RED, screenPixel(10, 12));
    EXPECT_EQ(BLUE, screenPixel(12, 13));
    // This is cell (2, 0), which is empty in "ground", so the half-opaque red of "top" blends with
    // black: about 128.
    EXPECT_TRUE(colorNear(screenPixel(14, 12), {128, 0, 0, 255}, 2)); // half-opaque "top"
    EXPECT_EQ(BLUE, screenPixel(11, 10));
    EXPECT_EQ(RED, screenPixel(13, 11));
    EXPECT_EQ(RED, screenPixel(15, 10));
    // The first column to the right of the map.
    EXPECT_EQ(BLACK, screenPixel(16, 10));
}

TEST_F(TiledMapTest, MissingOrMalformedMapGivesNullAndALogLine) {
    expectLog("no tiled map from \"");
    EXPECT_EQ(nullptr, pl::TiledMap::create("maps/none.tmx"));
    EXPECT_TRUE(pl::LogCapture::contains("no tiled map from \"maps/none.tmx\""));
    // A property list in place of a map is refused in the same way as a missing file.
    EXPECT_EQ(nullptr, pl::TiledMap::create(GAME_FIXTURES_DIR "/nodes/cube_anim.plist"));
}

namespace {

// A 2 x 2 map without tile sets whose one layer holds `data` as written.
std::string mapWithLayer(const std::string& folder, const std::string& tileSet,
                         const std::string& data) {
    std::string path = folder + "layer.tmx";
    // The stream is a temporary that closes at the end of this statement, so the text is fully
    // written before the caller opens the path. Each call overwrites the same file in the folder.
    std::ofstream(path) << R"(<map width="2" height="2" tilewidth="2" tileheight="2">)" << tileSet
                        << R"(<layer name="bomb">)" << data << "</layer></map>";
    return path;
}

} // namespace

// A cell takes 4 bytes, so a layer of 2 x 2 cells needs 4 * 4 = 16. A megabyte of zeros packs into
// little data, and unpacking must stop with an error once it passes those 16 bytes, in both
// compressed forms.
TEST_F(TiledMapTest, ALayerInflatingBeyondItsTilesIsRefused) {
    for (bool gzip : {false, true}) {
        std::string data =
            R"(<data encoding="base64">)" + base64(compressedZeros(1 << 20, gzip)) + "</data>";
        pl::LogCapture::start();
        EXPECT_EQ(nullptr, pl::TiledMap::create(mapWithLayer(writableFolder(), "", data)));
        EXPECT_TRUE(
            pl::LogCapture::contains("compressed data inflates beyond the 16 bytes expected"));
        EXPECT_TRUE(pl::LogCapture::contains("tiled map \"" + writableFolder() +
                                             "layer.tmx\": layer \"bomb\" has broken data"));
    }
    // The counterpart: exactly 16 bytes are accepted, so the limit itself is still allowed. Zeros
    // mean empty cells.
    std::string exact =
        R"(<data encoding="base64">)" + base64(compressedZeros(16, false)) + "</data>";
    pl::TiledMap* map = pl::TiledMap::create(mapWithLayer(writableFolder(), "", exact));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(0u, map->getLayer("bomb")->getTileGIDAt(1, 1));
}

// Each tile set has one value that breaks size arithmetic. The width is the largest 32-bit int, so
// adding anything to it overflows; the spacing is negative; the margin is 2^30, and counted on
// both sides it makes 2^31, one more than such an int can hold.
TEST_F(TiledMapTest, SizesBeyondAnyPictureAreRefused) {
    const char* tileSets[] = {
        R"(<tileset firstgid="1" tilewidth="2147483647" tileheight="2"/>)",
        R"(<tileset firstgid="1" tilewidth="2" tileheight="2" spacing="-5"/>)",
        R"(<tileset firstgid="1" tilewidth="2" tileheight="2" margin="1073741824"/>)",
    };
    for (const char* tileSet : tileSets) {
        pl::LogCapture::start();
        std::string path = mapWithLayer(writableFolder(), tileSet, "");
        EXPECT_EQ(nullptr, pl::TiledMap::create(path)) << tileSet;
        EXPECT_TRUE(pl::LogCapture::contains("tiled map \"" + path +
                                             "\": a tile set with sizes beyond its picture"))
            << tileSet;
    }
    std::string wide = writableFolder() + "wide.tmx";
    // Here the map's own size is too large: 2 columns of 2000000000 pixels make 4000000000, beyond
    // the 2147483647 of a 32-bit int. There is neither a tile set nor a layer, so the refusal must
    // come from the map element itself.
    std::ofstream(wide) << R"(<map width="2" height="2" tilewidth="2000000000" tileheight="2"/>)";
    EXPECT_EQ(nullptr, pl::TiledMap::create(wide));
    EXPECT_TRUE(pl::LogCapture::contains("no tiled map from \"" + wide + "\""));
}
