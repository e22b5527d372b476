/*
 * Draws a node's children through a picture cut into movable tiles, and supplies an action that
 * shakes those tiles. While a `NodeGrid` has an active grid, `visit` renders the children into an
 * offscreen picture the size of the grid rectangle, then queues one quad per tile, textured from
 * the tile's original corners and placed at its current ones. `ShakyTiles3D` installs a grid when
 * it starts, rewrites the tiles on each update and deactivates the grid when it stops, after which
 * the children draw directly again.
 */
#include "platform/render/NodeGrid.h"

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <cmath>

namespace pl {

namespace {

const char* const TAG = "pl.render";

} // namespace

// --- TiledGrid

TiledGrid* TiledGrid::create(int columns, int rows, const Size& size) {
    if (columns < 1 || rows < 1) {
        logPrint(LOG_ERROR, TAG, "no grid of %d x %d tiles", columns, rows);
        return nullptr;
    }
    auto* grid = new TiledGrid();
    grid->columns = columns;
    grid->rows = rows;
    grid->size = size;
    // Tiles are stored row by row from y = 0, so tile (x, y) is at y * columns + x. A 100 x 60
    // grid of 4 x 3 has tiles of 25 x 20; tile (1, 2) is at index 9 and spans x 25 to 50 and y 40
    // to 60.
    float w = size.width / float(columns), h = size.height / float(rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            float x0 = float(x) * w, y0 = float(y) * h;
            grid->originals.push_back({Vec3(x0, y0, 0), Vec3(x0 + w, y0, 0), Vec3(x0, y0 + h, 0),
                                       Vec3(x0 + w, y0 + h, 0)});
        }
    }
    // The tiles start undistorted. `originals` stays as built, since texture coordinates and each
    // new shake are worked out from it.
    grid->tiles = grid->originals;
    grid->autorelease();
    return grid;
}

void TiledGrid::setActive(bool on) {
    active = on;
    if (!on) {
        resetTiles();
    }
}

// Null outside the grid, so a caller must check or stay within the columns and rows.
const TileCorners* TiledGrid::getOriginalTile(int x, int y) const {
    bool inside = x >= 0 && y >= 0 && x < columns && y < rows;
    return inside ? &originals[std::size_t(y * columns + x)] : nullptr;
}

const TileCorners* TiledGrid::getTile(int x, int y) const {
    bool inside = x >= 0 && y >= 0 && x < columns && y < rows;
    return inside ? &tiles[std::size_t(y * columns + x)] : nullptr;
}

// Coordinates outside the grid are ignored.
void TiledGrid::setTile(int x, int y, const TileCorners& corners) {
    if (x >= 0 && y >= 0 && x < columns && y < rows) {
        tiles[std::size_t(y * columns + x)] = corners;
    }
}

// --- NodeGrid

NodeGrid* NodeGrid::create() {
    Size window = Director::getInstance().getWinSize();
    return create(Rect(0, 0, window.width, window.height));
}

NodeGrid* NodeGrid::create(const Rect& gridRect) {
    auto* node = new NodeGrid();
    node->init();
    node->gridRect = gridRect;
    node->autorelease();
    return node;
}

NodeGrid::~NodeGrid() {
    releaseAndClear(grid);
    releaseAndClear(picture);
}

void NodeGrid::setGrid(TiledGrid* value) {
    retainAssign(grid, value);
}

bool NodeGrid::ensurePicture() {
    // Rounds up so that a fractional rectangle still fits: a width of 100.5 needs 101 pixels.
    int w = int(std::ceil(gridRect.size.width)), h = int(std::ceil(gridRect.size.height));
    // The picture is kept from frame to frame and made again when the rectangle's rounded size
    // changes.
    if (picture && picture->getPixelsWide() == w && picture->getPixelsHigh() == h) {
        return true;
    }
    releaseAndClear(picture);
    picture = RenderTexture::create(w, h);
    if (picture) {
        // Holds the picture beyond this frame; the destructor or the next change of size releases
        // it.
        picture->retain();
    }
    return picture != nullptr;
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // `ensurePicture` comes last, so no picture is made without an active grid. If it fails, the
    // children are still drawn, without the tile effect.
    if (!visible || !renderer || !grid || !grid->isActive() || !ensurePicture()) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The children draw at their world places, moved so the grid rectangle's corner is the
    // picture's origin.
    Mat4 toPicture = Mat4::translation(-gridRect.origin.x, -gridRect.origin.y) * parentTransform;
    // Cleared to transparent, so places the children leave empty show what lies behind the grid.
    picture->beginWithClear(0, 0, 0, 0);
    // The children's matrices now include the shift into the picture, so they are marked dirty to
    // be worked out again. With the rectangle's origin at (100, 50), a point at (120, 70) lands at
    // (20, 20).
    Node::visit(renderer, toPicture, parentFlags | FLAGS_TRANSFORM_DIRTY);
    picture->end();
    queueTiles(renderer);
}

void NodeGrid::queueTiles(Renderer* renderer) {
    Texture2D* texture = picture->getTexture();
    // Texture coordinates are divided by the picture's size, not the rectangle's: in the 101-pixel
    // picture of a 100.5 wide grid, the last tile ends at 100.5 / 101, short of the unused edge.
    float w = float(picture->getPixelsWide()), h = float(picture->getPixelsHigh());
    Vec3 origin(gridRect.origin.x, gridRect.origin.y, 0);
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (int y = 0; y < grid->getRows(); ++y) {
        for (int x = 0; x < grid->getColumns(); ++x) {
            const TileCorners& from = *grid->getOriginalTile(x, y);
            const TileCorners& to = *grid->getTile(x, y);
            // The picture holds GL's order: texture row 0 is its bottom.
            auto vertex = [&](const Vec3& source, const Vec3& placed) {
                return V3F_C4B_T2F{placed + origin, Color4B::WHITE, {source.x / w, source.y / h}};
            };
            quads.push_back({vertex(from.tl, to.tl), vertex(from.bl, to.bl), vertex(from.tr, to.tr),
                             vertex(from.br, to.br)});
        }
    }
    // The picture already holds the children at their world places and `origin` undid the shift
    // into it, so the quads take the identity matrix. White vertices leave its colours unchanged.
    renderer->addQuads(globalZOrder, texture, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                       quads.size(), Mat4::IDENTITY);
}

// --- ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float seconds, const Size& gridSize, int range, bool shakeZ) {
    auto* action = new ShakyTiles3D();
    bool ok = action->initWithDuration(seconds);
    // Fractions are cut off, so 15.9 becomes 15 columns, and a size below 1 is refused at the end.
    // A negative range counts as its absolute value.
    action->columns = int(gridSize.width);
    action->rows = int(gridSize.height);
    action->range = range < 0 ? -range : range;
    action->shakeZ = shakeZ;
    return finishCreate(action, ok && action->columns >= 1 && action->rows >= 1);
}

void ShakyTiles3D::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // For any other kind of node this is null, and `update` and `stop` then leave the tiles alone.
    gridNode = dynamic_cast<NodeGrid*>(node);
    if (!gridNode) {
        logPrint(LOG_ERROR, TAG, "shaky tiles need a node grid as their target");
        return;
    }
    // Each start installs a new grid in place of the one the node had, cut to the node's rectangle
    // as it is now.
    gridNode->setGrid(TiledGrid::create(columns, rows, gridNode->getGridRect().size));
    gridNode->getGrid()->setActive(true);
}

float ShakyTiles3D::shake() const {
    // For a range of 5 the remainder is 0 to 9 and the result -5 to 4, so the upper end is not
    // reached. Zero is handled apart, as it would make the divisor zero.
    return range == 0 ? 0 : float(int(Random::next() % std::uint32_t(range * 2)) - range);
}

void ShakyTiles3D::update(float t) {
    TiledGrid* grid = gridNode ? gridNode->getGrid() : nullptr;
    if (!grid) {
        return;
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // Shaking starts from the original corners each time, so the offsets do not add up
            // over the updates. Corners move independently, which lets neighbouring tiles come
            // apart. The progress `t` has no effect on the strength.
            TileCorners corners = *grid->getOriginalTile(x, y);
            for (Vec3* corner : {&corners.bl, &corners.br, &corners.tl, &corners.tr}) {
                corner->x += shake();
                corner->y += shake();
                corner->z += shakeZ ? shake() : 0;
            }
            grid->setTile(x, y, corners);
        }
    }
}

void ShakyTiles3D::stop() {
    if (gridNode && gridNode->getGrid()) {
        // Also puts the tiles back, and `visit` returns to drawing the children directly.
        gridNode->getGrid()->setActive(false);
    }
    gridNode = nullptr;
    ActionInterval::stop();
}

// Copies the settings but not the target; the clone gets its own grid when it is started.
ShakyTiles3D* ShakyTiles3D::clone() const {
    return create(duration, Size(float(columns), float(rows)), range, shakeZ);
}

} // namespace pl
