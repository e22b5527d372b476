/*
 * Reads a TMX map into TiledMap and turns its layers into child nodes that draw themselves.
 * initWithFile() checks the map's sizes, loads the tile sets with their pictures, then decodes
 * each layer's ids through readData() and has TiledMapLayer::build() turn them into quads. The
 * tile sets must come first, since build() looks up each id in them. The layers keep plain
 * pointers to the textures, while the map holds the references and releases them in its
 * destructor, so a layer must not be drawn after its map is gone.
 */
#include "platform/render/TiledMap.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Compression.h"
#include "platform/render/Image.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace pl {

namespace {

const char* const TAG = "pl.render";
// The top bits of a tile id hold its flips.
constexpr std::uint32_t GID_MASK = 0x1FFFFFFF;
// More tiles than any map of the game; a larger size is a broken file.
constexpr long long MAX_TILES = 1 << 18;

using tinyxml2::XMLElement;

// Splits at commas only. strtoul skips leading white space, so line breaks between rows do no
// harm: "1,2,\n3" gives 1, 2, 3. An item without a number gives 0, which means no tile.
std::vector<std::uint32_t> readCsv(const char* text) {
    std::vector<std::uint32_t> out;
    std::stringstream in(text ? text : "");
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(std::uint32_t(std::strtoul(item.c_str(), nullptr, 10)));
    }
    return out;
}

// Null when the text inflates to more than `tiles` ids or its compressed stream is broken.
std::optional<std::vector<std::uint32_t>> readBase64(const char* text, std::size_t tiles) {
    std::vector<unsigned char> encoded = decodeBase64(text ? text : "");
    // Four bytes make one id, so the layer's grid sets the cap on the inflated size.
    std::vector<unsigned char> bytes = inflateIfCompressed(encoded, tiles * 4);
    // Input without output is a failure. An empty text is not: it gives no ids, and the layer
    // stays blank.
    if (bytes.empty() && !encoded.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> out;
    // Ids are stored low byte first: 05 00 00 80 becomes 0x80000005, tile 5 with a flip bit. Each
    // byte is widened before its shift, because a byte of 128 or more shifted by 24 would overflow
    // a signed int. One to three bytes left over at the end are dropped.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        out.push_back(std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
                      std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
    }
    return out;
}

// Picks the reader by the encoding attribute. The number of ids returned may differ from `tiles`;
// the caller brings it to the grid's size. A missing data element gives an empty list, not an
// error.
std::optional<std::vector<std::uint32_t>> readData(const XMLElement* data, std::size_t tiles) {
    if (!data) {
        return std::vector<std::uint32_t>();
    }
    const char* encoding = data->Attribute("encoding");
    if (encoding && std::string(encoding) == "csv") {
        return readCsv(data->GetText());
    }
    if (encoding && std::string(encoding) == "base64") {
        return readBase64(data->GetText(), tiles);
    }
    // Without a known encoding the ids come from tile elements; one without a gid counts as 0.
    std::vector<std::uint32_t> out;
    for (const XMLElement* tile = data->FirstChildElement("tile"); tile;
         tile = tile->NextSiblingElement("tile")) {
        out.push_back(tile->UnsignedAttribute("gid"));
    }
    return out;
}

// Tile and spacing sizes in pixels of a tile set's picture, which is at most Image::MAX_SIDE a
// side; larger numbers are a broken file (and would overflow the tile arithmetic).
bool plausibleTileSet(const TiledMapLayer::TileSet& set) {
    // Zero passes here; build() skips the tiles of a set whose tile size is zero.
    for (int value : {set.tileWidth, set.tileHeight, set.spacing, set.margin}) {
        if (value < 0 || value > Image::MAX_SIDE) {
            return false;
        }
    }
    return true;
}

} // namespace

// --- TiledMapLayer

std::uint32_t TiledMapLayer::getTileGIDAt(int x, int y) const {
    // Relies on gids holding exactly columns * rows entries, which initWithFile() ensures. Rows
    // lie one after another: with 10 columns, x 3 and y 2 read entry 23.
    if (x < 0 || y < 0 || x >= columns || y >= rows) {
        return 0;
    }
    return gids[std::size_t(y) * std::size_t(columns) + std::size_t(x)] & GID_MASK;
}

// Makes one quad for each tile that can be drawn and groups neighbours by texture. It appends to
// quads and batches, so it must run once, after columns, rows and gids are set.
void TiledMapLayer::build(const std::vector<TileSet>& sets, const Size& tileSize) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            std::uint32_t gid = getTileGIDAt(x, y);
            // The set with the largest first id not above the tile's.
            const TileSet* set = nullptr;
            for (const TileSet& candidate : sets) {
                if (gid >= candidate.firstGid && (!set || candidate.firstGid > set->firstGid)) {
                    set = &candidate;
                }
            }
            // Skips empty cells, ids below every set's first id and sets whose picture did not
            // load. The size checks also keep the divisions below from dividing by zero.
            if (gid == 0 || !set || !set->texture || set->tileWidth <= 0 || set->tileHeight <= 0 ||
                set->tileWidth + set->spacing <= 0 || set->tileHeight + set->spacing <= 0) {
                continue;
            }
            int wide = set->texture->getPixelsWide(), high = set->texture->getPixelsHigh();
            // The last column has no spacing after it, so one spacing is added before dividing.
            // With margin 1, spacing 2, tiles of 32 and a picture 272 wide, (272 - 2 + 2) / 34
            // gives 8 per row. At least 1 is kept, as a picture narrower than a tile would give 0
            // and break the division by perRow.
            int perRow = std::max(1, (wide - 2 * set->margin + set->spacing) /
                                         (set->tileWidth + set->spacing));
            // In 64 bits: an id far beyond the picture's tiles still has a place, off the picture.
            std::int64_t index = gid - set->firstGid;
            // With the numbers above, index 9 is column 1 of row 1, so both sx and sy are 1 + 34 =
            // 35.
            float sx = float(set->margin + (index % perRow) * (set->tileWidth + set->spacing));
            float sy = float(set->margin + (index / perRow) * (set->tileHeight + set->spacing));
            float left = sx / float(wide), right = (sx + float(set->tileWidth)) / float(wide);
            float top = sy / float(high), bottom = (sy + float(set->tileHeight)) / float(high);
            float x0 = float(x) * tileSize.width;
            // Map rows count from the top but node coordinates rise from the bottom, so row 0 gets
            // the highest y. A tile larger than the grid cell keeps its lower-left corner in the
            // cell and reaches out to the right and upwards.
            float y0 = float(rows - 1 - y) * tileSize.height;
            float x1 = x0 + float(set->tileWidth), y1 = y0 + float(set->tileHeight);
            V3F_C4B_T2F_Quad quad{};
            quad.bl = {Vec3(x0, y0, 0), Color4B::WHITE, {left, bottom}};
            quad.br = {Vec3(x1, y0, 0), Color4B::WHITE, {right, bottom}};
            quad.tl = {Vec3(x0, y1, 0), Color4B::WHITE, {left, top}};
            quad.tr = {Vec3(x1, y1, 0), Color4B::WHITE, {right, top}};
            // Only runs of the same texture are joined, which keeps the tile order. Textures A, A,
            // B, A give three batches, starting at quads 0, 2 and 3. A batch stores an index and
            // not a pointer, because quads may move in memory while it grows.
            if (batches.empty() || batches.back().texture != set->texture) {
                batches.push_back({set->texture, quads.size(), 0});
            }
            quads.push_back(quad);
            ++batches.back().count;
        }
    }
}

void TiledMapLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer) {
        return;
    }
    Color4B tint = quadColor(displayedColor, displayedOpacity, true);
    // All quads carry the same tint, so the first one tells whether the colour or opacity has
    // changed since the last draw. Otherwise the loop over every quad is skipped.
    if (!quads.empty() && quads.front().bl.colors != tint) {
        for (V3F_C4B_T2F_Quad& quad : quads) {
            quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = tint;
        }
    }
    for (const Batch& batch : batches) {
        renderer->addQuads(globalZOrder, batch.texture, nullptr, BlendFunc::ALPHA_PREMULTIPLIED,
                           &quads[batch.first], batch.count, transform);
    }
}

// --- TiledMap

TiledMap* TiledMap::create(const std::string& tmxFile) {
    auto* map = new TiledMap();
    if (!map->initWithFile(tmxFile)) {
        // The destructor releases the pictures loaded before the failure.
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

TiledMap::~TiledMap() {
    for (TiledMapLayer::TileSet& set : tileSets) {
        releaseAndClear(set.texture);
    }
}

bool TiledMap::initWithFile(const std::string& tmxFile) {
    std::string path = FileUtils::getInstance().fullPathForFilename(tmxFile);
    std::string text = path.empty() ? "" : FileUtils::getInstance().getStringFromFile(path);
    tinyxml2::XMLDocument document;
    const XMLElement* root = nullptr;
    // A file that is missing, empty or not XML leaves root null and ends in the same error below
    // as a bad size.
    if (!text.empty() && document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS) {
        root = document.FirstChildElement("map");
    }
    int columns = root ? root->IntAttribute("width") : 0;
    int rows = root ? root->IntAttribute("height") : 0;
    int tileWide = root ? root->IntAttribute("tilewidth") : 0;
    int tileHigh = root ? root->IntAttribute("tileheight") : 0;
    // The product is taken in 64 bits, since two large int sizes could overflow before the
    // comparison. A tile size of 0 is accepted.
    if (!root || columns <= 0 || rows <= 0 || (long long)columns * rows > MAX_TILES ||
        tileWide < 0 || tileWide > Image::MAX_SIDE || tileHigh < 0 || tileHigh > Image::MAX_SIDE) {
        logPrint(LOG_ERROR, TAG, "no tiled map from \"%s\"", tmxFile.c_str());
        return false;
    }
    Node::init();
    mapSize = Size(float(columns), float(rows));
    tileSize = Size(float(tileWide), float(tileHigh));
    setContentSize(Size(mapSize.width * tileSize.width, mapSize.height * tileSize.height));
    // Picture paths are relative to the map: "maps/a.tmx" gives "maps/". Without a slash
    // find_last_of() returns npos, and adding 1 wraps to 0, which leaves the folder empty.
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (const XMLElement* set = root->FirstChildElement("tileset"); set;
         set = set->NextSiblingElement("tileset")) {
        const XMLElement* image = set->FirstChildElement("image");
        const char* source = image ? image->Attribute("source") : nullptr;
        // A set without its own tile size takes the map's.
        TiledMapLayer::TileSet loaded{set->UnsignedAttribute("firstgid", 1),
                                      set->IntAttribute("tilewidth", int(tileSize.width)),
                                      set->IntAttribute("tileheight", int(tileSize.height)),
                                      set->IntAttribute("spacing"),
                                      set->IntAttribute("margin"),
                                      nullptr};
        // Tested before the texture is retained, so this return leaves no reference behind.
        if (!plausibleTileSet(loaded)) {
            logPrint(LOG_ERROR, TAG, "tiled map \"%s\": a tile set with sizes beyond its picture",
                     tmxFile.c_str());
            return false;
        }
        retainAssign(loaded.texture,
                     source ? TextureCache::getInstance().addImage(folder + source) : nullptr);
        if (!loaded.texture) {
            logPrint(LOG_ERROR, TAG, "tiled map \"%s\": a tile set without its picture",
                     tmxFile.c_str());
        }
        // A set without a picture is still stored. Its ids then find this set and are skipped;
        // without it they would fall to the set with the next lower first id and draw wrong tiles.
        tileSets.push_back(loaded);
    }
    int z = 0;
    for (const XMLElement* layer = root->FirstChildElement("layer"); layer;
         layer = layer->NextSiblingElement("layer")) {
        auto* node = new TiledMapLayer();
        node->init();
        // Given to the autorelease pool at once, so the return on broken data needs no delete.
        node->autorelease();
        node->columns = columns;
        node->rows = rows;
        const char* name = layer->Attribute("name");
        std::size_t tiles = std::size_t(columns) * std::size_t(rows);
        std::optional<std::vector<std::uint32_t>> gids =
            readData(layer->FirstChildElement("data"), tiles);
        if (!gids) {
            logPrint(LOG_ERROR, TAG, "tiled map \"%s\": layer \"%s\" has broken data",
                     tmxFile.c_str(), name ? name : "");
            return false;
        }
        node->gids = std::move(*gids);
        // Pads short data with empty tiles and cuts long data, so getTileGIDAt() can index without
        // checking the size.
        node->gids.resize(tiles, 0);
        node->setVisible(layer->IntAttribute("visible", 1) != 0);
        // The clamp keeps the product within a byte; the cast rounds down, so 0.5 gives 127.
        node->setOpacity(
            std::uint8_t(std::clamp(layer->FloatAttribute("opacity", 1), 0.f, 1.f) * 255));
        node->build(tileSets, tileSize);
        // z rises with file order. The name is what getLayer() searches for.
        addChild(node, z++, std::string(name ? name : ""));
    }
    return true;
}

TiledMapLayer* TiledMap::getLayer(const std::string& name) const {
    // The cast also gives null for a child of that name that is not a tile layer.
    return dynamic_cast<TiledMapLayer*>(getChildByName(name));
}

} // namespace pl
