/*
 * Places, shows, greys and hit-tests scene nodes. Placement goes by way of world space: a point is
 * taken out of one node's space and brought into another's by the small converters at the top, for
 * which a null node stands for the world itself. The overlap tests build on each other, from the
 * cross product through the segment test to the test on two nodes, which the edge slide asks
 * before it moves anything. The grey program is the one thing kept between calls, in the program
 * cache under its name.
 */
#include "core/helpers/HVUtils.h"

#include "core/helpers/CoreLog.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXBase.h"
#include "framework/nodes/KXSprite.h"
#include "framework/paint/KXGraphics.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <array>

namespace {

// A world point in the node's space; the point itself for no node (the world).
pl::Vec2 intoSpaceOf(const pl::Node* node, const pl::Vec2& world) {
    return node ? node->convertToNodeSpace(world) : world;
}

pl::Vec2 toWorldFrom(const pl::Node* node, const pl::Vec2& point) {
    return node ? node->convertToWorldSpace(point) : point;
}

// The box around a world rectangle's corners in the node's space.
pl::Rect rectIntoSpaceOf(const pl::Node* node, const pl::Rect& world) {
    // All four corners are converted, since under a turned node two opposite ones no longer give
    // the extremes. In an unscaled node turned by 90 degrees, a 200 x 100 world rectangle becomes
    // a box of 100 x 200.
    std::array<pl::Vec2, 4> corners = {intoSpaceOf(node, {world.getMinX(), world.getMinY()}),
                                       intoSpaceOf(node, {world.getMinX(), world.getMaxY()}),
                                       intoSpaceOf(node, {world.getMaxX(), world.getMaxY()}),
                                       intoSpaceOf(node, {world.getMaxX(), world.getMinY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const pl::Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return pl::Rect(minX, minY, maxX - minX, maxY - minY);
}

pl::Rect visibleScreen() {
    const pl::Director& director = pl::Director::getInstance();
    return pl::Rect(director.getVisibleOrigin(), director.getVisibleSize());
}

// The closed outline of a content rectangle: (0, 0), (0, h), (w, h), (w, 0), (0, 0).
std::array<pl::Vec2, 5> outline(const pl::Size& size) {
    // The first corner is repeated at the end so that edge i is always the pair i, i + 1, for i
    // from 0 to 3.
    return {pl::Vec2(0, 0), pl::Vec2(0, size.height), pl::Vec2(size.width, size.height),
            pl::Vec2(size.width, 0), pl::Vec2(0, 0)};
}

// Positive when v lies counterclockwise of u with y up, negative when clockwise, 0 when they are
// parallel: (1, 0) and (0, 1) give 1. The segment test uses the sign to tell the sides of a line
// apart.
double crossOf(const pl::Vec2& u, const pl::Vec2& v) {
    return double(u.x) * v.y - double(u.y) * v.x;
}

pl::GLProgram* grayProgram() {
    auto& cache = pl::GLProgramCache::getInstance();
    if (pl::GLProgram* cached = cache.getGLProgram(HVUtils::GRAY_PROGRAM)) {
        return cached;
    }
    pl::GLProgram* program =
        pl::GLProgram::createWithFilenames("shader/gray.vsh", "shader/gray.fsh");
    // A failed build is not cached, so the next call tries again and logs again.
    if (!program || !program->isLinked()) {
        CORE_LOG(pl::LOG_ERROR, "the grey program does not build");
        return nullptr;
    }
    cache.addGLProgram(program, HVUtils::GRAY_PROGRAM);
    return program;
}

} // namespace

void HVUtils::reorderNodeToOtherParent(pl::Node* node, pl::Node* parent, int z) {
    if (!node || !parent) {
        return;
    }
    pl::Node* oldParent = node->getParent();
    // Position, scale and rotation are all read before the node leaves its old parent, because its
    // world values change once it is detached. Without an old parent its position already counts
    // as a world point.
    pl::Vec2 position = intoSpaceOf(parent, toWorldFrom(oldParent, node->getPosition()));
    pl::Vec2 nodeScale = KXUtils::getNodeToWorldScale(node);
    pl::Vec2 parentScale = KXUtils::getNodeToWorldScale(parent);
    float rotation =
        KXUtils::getNodeToWorldRotation(node) - KXUtils::getNodeToWorldRotation(parent);
    // The old parent may hold the last reference; this one keeps the node alive between the
    // removal and the adding.
    node->retain();
    if (oldParent) {
        // Without cleanup, so that the node's running actions survive the move.
        oldParent->removeChild(node, false);
    }
    parent->addChild(node, z == -1 ? node->getLocalZOrder() : z);
    node->release();
    node->setPosition(position);
    // The new parent's share is divided out of the scale, as it was subtracted from the rotation.
    // A node at world scale 2 under a parent at 0.5 gets 4; one turned 90 under a parent turned 30
    // gets 60.
    node->setScale(nodeScale.x / parentScale.x, nodeScale.y / parentScale.y);
    node->setRotation(rotation);
}

void HVUtils::setNodeOutScreen(pl::Node* node, _eDirection side) {
    if (!node) {
        return;
    }
    node->setVisible(true);
    node->setOpacity(255);
    pl::Size size = node->getContentSize();
    if (size.width < 5) {
        size = pl::Size(600, 600);
    }
    pl::Rect screen = visibleScreen();
    pl::Node* parent = node->getParent();
    switch (side) {
    case eDirectionLeft:
    case eDirectionRight: {
        // A whole width beyond the edge, whatever the anchor between 0 and 1, for an unscaled
        // node. With a screen from 0 to 960 and a width of 100, x is -100 on the left and 1060 on
        // the right.
        float x =
            side == eDirectionLeft ? screen.getMinX() - size.width : screen.getMaxX() + size.width;
        node->setPositionX(intoSpaceOf(parent, {x, 0}).x);
        break;
    }
    // Top is told apart below; the bottom and the diagonal both go under the screen.
    default: {
        float y =
            side == eDirectionTop ? screen.getMaxY() + size.height : screen.getMinY() - size.height;
        node->setPositionY(intoSpaceOf(parent, {0, y}).y);
        break;
    }
    }
}

void HVUtils::setNodeJustMoveAbleInScreen(pl::Node* node, pl::Node*) {
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        return;
    }
    pl::Node* parent = node->getParent();
    pl::Rect content = rectIntoSpaceOf(parent, base->getContentRectInWorld());
    pl::Rect screen = rectIntoSpaceOf(parent, visibleScreen());
    const pl::Vec2& anchor = node->getAnchorPoint();
    // The rectangle limits the anchor point, not the content, so it starts at the anchor's share
    // of the content and is smaller than the screen by the content size. With a 960 wide screen,
    // 100 wide content and an anchor of 0.5, x runs from 50 to 910.
    base->setMoveAbleRect(pl::Rect(screen.getMinX() + anchor.x * content.size.width,
                                   screen.getMinY() + anchor.y * content.size.height,
                                   screen.size.width - content.size.width,
                                   screen.size.height - content.size.height));
}

void HVUtils::setNodeNewAnchorPoint(pl::Node* node, const pl::Vec2& anchor) {
    if (!node) {
        return;
    }
    if (node->getParent()) {
        KXUtils::setNodeAnchorPoint2(node, anchor);
    } else {
        node->setAnchorPoint(anchor);
    }
}

void HVUtils::adjustNodePostion(pl::Node* node, pl::Node* other, const pl::Rect&) {
    if (!node || !other || isNodeIntersectsAnotherNode(node, other)) {
        return;
    }
    pl::Node* parent = node->getParent();
    const pl::Size& edges = other->getContentSize();
    const pl::Size& own = node->getContentSize();
    // The fallback when no edge middle is near enough: the node's own centre, in its parent's
    // space.
    pl::Vec2 target =
        intoSpaceOf(parent, node->convertToWorldSpace({own.width / 2, own.height / 2}));
    double best = 1000;
    for (const pl::Vec2& middle :
         {pl::Vec2(0, edges.height / 2), pl::Vec2(edges.width, edges.height / 2),
          pl::Vec2(edges.width / 2, edges.height), pl::Vec2(edges.width / 2, 0)}) {
        pl::Vec2 candidate = intoSpaceOf(parent, other->convertToWorldSpace(middle));
        double distance = candidate.distance(node->getPosition());
        // Strictly nearer, so on a tie the earlier one stays, in the order left, right, top,
        // bottom.
        if (distance < best) {
            best = distance;
            target = candidate;
        }
    }
    pl::FiniteTimeAction* slide = pl::MoveTo::create(0.2f, target);
    KXBase* base = KXBase::convertToKXBase(node);
    // A node that is already disabled slides without the closing callback, which would otherwise
    // enable it.
    if (!base || !base->isEnabled()) {
        node->runAction(slide);
        return;
    }
    base->setEnabled(false, true);
    node->runAction(pl::Sequence::create(
        slide, pl::CallFunc::create([base] { base->setEnabled(true, true); })));
}

void HVUtils::setIsShowLayerJsonNodeList(KXLayerJson* layout, bool visible,
                                         const std::vector<const char*>& names) {
    if (!layout) {
        return;
    }
    for (const char* name : names) {
        // Null names and names the layout lacks are passed over, so one list can serve several
        // layouts.
        if (pl::Node* node = name ? layout->getSubNode(name) : nullptr) {
            node->setVisible(visible);
        }
    }
}

void HVUtils::setNodeGrayEffect(pl::Node* node, bool on) {
    // The cast also gives null for a null node, so both cases end here.
    auto* holder = dynamic_cast<pl::ProgramHolder*>(node);
    if (!holder) {
        return;
    }
    if (!on) {
        holder->setGLProgram(nullptr);
    } else if (pl::GLProgram* gray = grayProgram()) {
        holder->setGLProgram(gray);
    }
}

void HVUtils::replaceSpritePic(KXSprite* sprite, const char* file) {
    if (!sprite || !file) {
        return;
    }
    sprite->loadSpriteTexture(file, false, true);
    // Runs after the load, when the sprite has let go of its old picture. The sweep covers the
    // whole cache, so textures loaded ahead but not yet in use go too.
    pl::TextureCache::getInstance().removeUnusedTextures();
}

void HVUtils::addTestLayerColorToNode(pl::Node* node) {
    if (!node) {
        return;
    }
    const pl::Size& size = node->getContentSize();
    // Each call adds one more layer, and nothing here takes an earlier one away.
    node->addChild(pl::LayerColor::create(pl::Color4B(255, 0, 0, 100), size.width, size.height),
                   100);
}

void HVUtils::makeNodeChildrenPerformCallback(pl::Node* node,
                                              const std::function<void(pl::Node*)>& callback) {
    if (!node || !callback) {
        return;
    }
    // The callback may add or remove children, which would upset a loop over the node's own list.
    KXRefList<pl::Node> children;
    for (pl::Node* child : node->getChildren()) {
        children.pushBack(child);
    }
    for (pl::Node* child : children) {
        callback(child);
    }
}

// --- Tests

bool HVUtils::isSegmentIntersect(const pl::Vec2& a, const pl::Vec2& b, const pl::Vec2& c,
                                 const pl::Vec2& d) {
    // Segments whose bounding boxes are apart cannot meet. This also settles collinear ones, for
    // which every cross product below is 0: (0,0)-(1,1) and (2,2)-(3,3) are refused here because 1
    // < 2.
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(a.y, b.y) < std::min(c.y, d.y) ||
        std::max(c.x, d.x) < std::min(a.x, b.x) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    // A positive product puts c and d on the same side of the line a-b. For (0,0)-(4,4) and
    // (0,4)-(4,0) the products are 16 and -16, so the test goes on to ask the same of a and b
    // against c-d.
    if (crossOf(b - a, c - a) * crossOf(b - a, d - a) > 0) {
        return false;
    }
    return crossOf(d - c, a - c) * crossOf(d - c, b - c) <= 0;
}

bool HVUtils::isNodeIntersectsAnotherNode(pl::Node* a, pl::Node* b) {
    if (!a || !b) {
        return false;
    }
    std::array<pl::Vec2, 5> aInB = outline(a->getContentSize());
    for (pl::Vec2& corner : aInB) {
        // Both outlines are compared in b's space, where b is an upright rectangle however either
        // node is turned or scaled.
        corner = b->convertToNodeSpace(a->convertToWorldSpace(corner));
    }
    std::array<pl::Vec2, 5> bOwn = outline(b->getContentSize());
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            if (isSegmentIntersect(aInB[i], aInB[i + 1], bOwn[j], bOwn[j + 1])) {
                return true;
            }
        }
    }
    // With no edges meeting, the rectangles are either apart or one lies wholly inside the other,
    // so a single corner of each is enough to tell.
    pl::Vec2 bOriginInA = a->convertToNodeSpace(b->convertToWorldSpace(pl::Vec2::ZERO));
    return pl::Rect(pl::Vec2::ZERO, a->getContentSize()).containsPoint(bOriginInA) ||
           pl::Rect(pl::Vec2::ZERO, b->getContentSize()).containsPoint(aInB[0]);
}

bool HVUtils::isPointTransparentInImage(const pl::Vec2& point, const pl::Image* image) {
    if (!image) {
        return true;
    }
    float width = float(image->getWidth());
    float height = float(image->getHeight());
    // The borders count as outside: a y of 0 would turn into the row just past the last one.
    if (point.x <= 0 || point.x >= width || point.y <= 0 || point.y >= height) {
        return true;
    }
    // Rows count from the top, hence the flip: in an image 100 high, y 99.5 reads row 0 and y 0.5
    // row 99. Alpha is the top byte of the colour, so one comparison tests it whatever the other
    // bytes hold.
    return KXGraphics::getImagePointColor(image, int(point.x), int(height - point.y)) < 0x05000000u;
}
