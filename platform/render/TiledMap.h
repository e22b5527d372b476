#pragma once

#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pl {

class Texture2D;

// One tile layer of a tiled map: a grid of global tile ids (0 = no tile), rows from the top of
// the map, drawn as textured quads from the tile sets' pictures.
class TiledMapLayer : public Node {
public:
    struct TileSet {
        std::uint32_t firstGid = 1;
        int tileWidth = 0;
        int tileHeight = 0;
        int spacing = 0;
        int margin = 0;
        Texture2D* texture = nullptr; // held by the map
    };

    // The id at column x, row y counted from the top, flip bits removed; 0 outside the layer.
    std::uint32_t getTileGIDAt(int x, int y) const;
    int getLayerWidth() const { return columns; }
    int getLayerHeight() const { return rows; }
    std::size_t getQuadCount() const { return quads.size(); }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    friend class TiledMap;
    TiledMapLayer() = default;
    void build(const std::vector<TileSet>& sets, const Size& tileSize);

    int columns = 0;
    int rows = 0;
    std::vector<std::uint32_t> gids;
    struct Batch {
        Texture2D* texture;
        std::size_t first;
        std::size_t count;
    };
    std::vector<Batch> batches;
    std::vector<V3F_C4B_T2F_Quad> quads;
};

// An orthogonal map read from a TMX file: its size in tiles, the tile size, the tile sets
// (each with its picture next to the map) and its tile layers, which become children named
// after the layers in file order. Layer data may be CSV, base64 (optionally zlib or gzip
// compressed) or one element per tile. The content size is the map's size in units; the anchor
// is the lower-left corner.
class TiledMap : public Node {
public:
    // Null and a log line when the file is missing or not a map this reader understands.
    static TiledMap* create(const std::string& tmxFile);
    ~TiledMap() override;

    const Size& getMapSize() const { return mapSize; }
    const Size& getTileSize() const { return tileSize; }
    // Null when there is no layer of that name.
    TiledMapLayer* getLayer(const std::string& name) const;

private:
    TiledMap() = default;
    bool initWithFile(const std::string& tmxFile);

    Size mapSize;
    Size tileSize;
    std::vector<TiledMapLayer::TileSet> tileSets;
};

} // namespace pl
