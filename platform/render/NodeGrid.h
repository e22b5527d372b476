#pragma once

#include "platform/base/Ref.h"
#include "platform/engine/IntervalActions.h"
#include "platform/engine/Node.h"

#include <vector>

namespace pl {

class RenderTexture;

// The corners of one tile, in the grid rectangle's space.
struct TileCorners {
    Vec3 bl, br, tl, tr;
};

// A picture cut into columns x rows tiles, each of which a grid action can move on its own.
// Tile (x, y) counts from the lower left. Inactive grids draw nothing of their own.
class TiledGrid : public Ref {
public:
    // Null and a log line for fewer than one column or row.
    static TiledGrid* create(int columns, int rows, const Size& size);

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    const Size& getSize() const { return size; }
    bool isActive() const { return active; }
    // Switching off puts every tile back in place.
    void setActive(bool on);

    // Null outside the grid.
    const TileCorners* getOriginalTile(int x, int y) const;
    const TileCorners* getTile(int x, int y) const;
    void setTile(int x, int y, const TileCorners& corners);
    void resetTiles() { tiles = originals; }
    const std::vector<TileCorners>& getTiles() const { return tiles; }

private:
    TiledGrid() = default;

    int columns = 0;
    int rows = 0;
    Size size;
    bool active = false;
    std::vector<TileCorners> originals;
    std::vector<TileCorners> tiles;
};

// A node whose children, while it has an active grid, are drawn into a picture of its grid
// rectangle (world space, by default the window) and shown through the grid's tiles. Without an
// active grid it draws like a plain node. The picture has one pixel per design unit, so on a
// frame larger than the design the children show at design resolution while a grid runs.
// Engine (GL) thread only.
class NodeGrid : public Node {
public:
    static NodeGrid* create();
    static NodeGrid* create(const Rect& gridRect);
    ~NodeGrid() override;

    void setGrid(TiledGrid* grid);
    TiledGrid* getGrid() const { return grid; }
    void setGridRect(const Rect& rect) { gridRect = rect; }
    const Rect& getGridRect() const { return gridRect; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

private:
    NodeGrid() = default;
    bool ensurePicture();
    void queueTiles(Renderer* renderer);

    TiledGrid* grid = nullptr;
    Rect gridRect;
    RenderTexture* picture = nullptr;
};

// Shakes every tile of a node grid: each corner of each tile moves by a whole number of units
// in [-range, range) on x and y (and z with `shakeZ`), drawn anew at every step from
// pl::Random. The action gives its target a fresh grid of columns x rows tiles when it starts;
// when it ends or is stopped the tiles go back and the grid is switched off, so the children
// draw as they did before. A target that is not a node grid is refused with a log line.
class ShakyTiles3D : public ActionInterval {
public:
    static ShakyTiles3D* create(float seconds, const Size& gridSize, int range, bool shakeZ);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ShakyTiles3D* clone() const override;

private:
    ShakyTiles3D() = default;
    float shake() const;

    int columns = 1;
    int rows = 1;
    int range = 0;
    bool shakeZ = false;
    NodeGrid* gridNode = nullptr;
};

} // namespace pl
