/*
 * Answers geometry questions about points and nodes, walks the node tree, starts particle effects,
 * copies point lists and turns path files into curves. A path file goes through
 * preReadBezierPlist, which checks the text of its points and builds one list of bezier nodes per
 * usable curve. Two readers build on that result: one samples the curves into points, the other
 * turns them into move actions. The helpers at the top check the text before it is parsed, so a
 * malformed node costs the curves that use it and not the whole file. No state is kept here
 * between calls.
 */
#include "framework/utils/KXUtils.h"

#include "framework/nodes/KXBase.h"
#include "platform/base/Log.h"
#include "platform/engine/InstantActions.h"
#include "platform/engine/MoveActions.h"
#include "platform/engine/Node.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

const char* const TAG = "KXUtils";
constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float RADIANS_PER_DEGREE = 0.017453292f;
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
// More points than any screen path needs: a longer estimate means broken coordinates, and the
// segment gets no points rather than exhausting memory.
constexpr float MAX_SEGMENT_POINTS = 1 << 20;

// The middle of the node's content: its content rectangle for a framework node.
pl::Vec2 contentCentre(pl::Node* node) {
    // A framework node's content rectangle need not start at 0,0, so its midpoints are used; for
    // other nodes half the size is enough.
    if (auto* base = dynamic_cast<KXBase*>(node)) {
        pl::Rect rect = base->getContentRectInNode();
        return {rect.getMidX(), rect.getMidY()};
    }
    const pl::Size& size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

// Cubic Bezier in its weighted form: t = 0 gives p0, t = 1 gives p3, and p1 and p2 only pull the
// curve. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
pl::Vec2 cubicPoint(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2, const pl::Vec2& p3,
                    float t) {
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Tests the direct children first and descends only when none of them matches, so a child wins
// over a grandchild. Below that level the search goes child by child, and the first subtree with a
// match ends it. The starting node itself is not tested.
template <typename Matches> pl::Node* findInSubtrees(const pl::Node* node, const Matches& matches) {
    if (!node) {
        return nullptr;
    }
    const auto& children = node->getChildren();
    auto direct = std::find_if(children.begin(), children.end(), matches);
    if (direct != children.end()) {
        return *direct;
    }
    for (const pl::Node* child : children) {
        if (pl::Node* found = findInSubtrees(child, matches)) {
            return found;
        }
    }
    return nullptr;
}

// --- Path files

// A finite decimal number with nothing but blanks around it.
bool isNumberText(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    float value = std::strtof(begin, &end);
    // An unmoved end means strtof read no number; the finite test turns away "inf", "nan" and
    // values too large for a float.
    if (end == begin || !std::isfinite(value)) {
        return false;
    }
    // The check runs to the text's full size, not to the first zero byte, so "12x" fails and so
    // does text after an embedded zero. The cast is needed because isspace is undefined for
    // negative char values.
    return std::all_of(static_cast<const char*>(end), begin + text.size(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// "{x,y}" with finite numbers.
bool isPointText(const std::string& text) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    std::size_t comma = text.find(',');
    // For "{1,2}" the comma is at 2, so the parts are "1" and "2". The braces are already checked,
    // so the comma is at least at 1 and neither length can wrap below zero. With a second comma,
    // as in "{1,2,3}", the last part is "2,3" and fails.
    return comma != std::string::npos && isNumberText(text.substr(1, comma - 1)) &&
           isNumberText(text.substr(comma + 1, text.size() - comma - 2));
}

// Expects text that isPointText has accepted: parsePositionCString reports no error of its own.
pl::Vec2 readPoint(const std::string& text) {
    pl::Vec2 point;
    KXUtils::parsePositionCString(text.c_str(), point.x, point.y);
    return point;
}

// Anchor, incoming handle and outgoing handle, cut at the first two bars; nothing when the text
// is not three points.
std::optional<KXBezierNode> readNode(const std::string& text) {
    std::size_t first = text.find('|');
    std::size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    // The third part keeps everything after the second bar, so a fourth field is not dropped
    // silently: it makes that part fail the point check.
    std::string parts[] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                           text.substr(second + 1)};
    if (!std::all_of(std::begin(parts), std::end(parts), isPointText)) {
        return std::nullopt;
    }
    return KXBezierNode{readPoint(parts[0]), readPoint(parts[1]), readPoint(parts[2])};
}

// Gives null when the key is missing or holds something other than an array. The result points
// into root, so root must outlive it.
const pl::ValueVector* arrayAt(const pl::ValueMap& root, const char* key) {
    auto found = root.find(key);
    if (found == root.end() || found->second.getType() != pl::Value::Type::VECTOR) {
        return nullptr;
    }
    return &found->second.asValueVector();
}

// The nodes of one curve string; nothing when it uses a malformed node. Indices outside the
// node list are left out.
std::optional<std::vector<KXBezierNode>>
readCurve(const char* file, std::size_t curve, const std::string& text,
          const std::vector<std::optional<KXBezierNode>>& nodes) {
    std::vector<int> indices;
    KXUtils::parseIntString(text.c_str(), indices);
    std::vector<KXBezierNode> result;
    // Pieces that are not numbers arrive from parseIntString as 0 and so name node 0: "0,,2" uses
    // nodes 0, 0 and 2. An empty text gives no indices and therefore an empty curve, which still
    // counts as a curve.
    for (int index : indices) {
        if (index < 0 || std::size_t(index) >= nodes.size()) {
            pl::logPrint(pl::LOG_WARN, TAG, "path %s: curve %zu names node %d of %zu; left out",
                         file, curve, index, nodes.size());
            continue;
        }
        if (!nodes[std::size_t(index)]) {
            pl::logPrint(pl::LOG_WARN, TAG,
                         "path %s: curve %zu uses node %d, which is not {x,y}|{x,y}|{x,y}; "
                         "curve skipped",
                         file, curve, index);
            return std::nullopt;
        }
        result.push_back(*nodes[std::size_t(index)]);
    }
    return result;
}

} // namespace

// --- Angles and rectangles

float KXUtils::radianToDegree(float radians) {
    return radians * DEGREES_PER_RADIAN;
}

float KXUtils::degreeToRadian(float degrees) {
    return degrees * RADIANS_PER_DEGREE;
}

// The slope angle of the line through both points, from -PI/2 to PI/2. Swapping a and b does not
// change it; twoPointRadianNormal adds the direction. The vertical case is handled apart to avoid
// dividing by zero, and two equal points give 0.
float KXUtils::twoPointRadian(const pl::Vec2& a, const pl::Vec2& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    if (dx == 0) {
        return dy != 0 ? PI / 2 : 0;
    }
    return dy == 0 ? 0 : std::atan(dy / dx);
}

// The direction from b to a, counted from the positive x axis towards positive y, in the range 0
// to 2 PI. The slope angle is right or half a turn off, so the side on which a lies decides what
// to add. With a = (1,0) and b = (0,1) the slope is -PI/4 and a is on the right, which gives 7
// PI/4. Two equal points give PI.
float KXUtils::twoPointRadianNormal(const pl::Vec2& a, const pl::Vec2& b) {
    float r = twoPointRadian(a, b);
    if (a.x > b.x) {
        return a.y > b.y || r >= 0 ? r : r + TWO_PI;
    }
    return a.y <= b.y || r < 0 ? r + PI : r;
}

float KXUtils::twoPointDegreeNormal(const pl::Vec2& a, const pl::Vec2& b) {
    return twoPointRadianNormal(a, b) * DEGREES_PER_RADIAN;
}

// The smaller angle between two directions, without a sign. For 10 and 350 the difference is -340,
// which becomes 20; for 350 and 10 it is 340, which becomes 20 as well.
float KXUtils::subDegree(float a, float b) {
    // Whole turns first, so that directions many turns apart still fold into 0..180.
    float d = std::fmod(a - b, 360.0f);
    if (d < -180) {
        return d + 360;
    }
    if (d < 0) {
        return -d;
    }
    return d > 180 ? 360 - d : d;
}

void KXUtils::zoomRect(pl::Rect& rect, float scale) {
    // The rectangle grows around its centre: at scale 2 a width of 10 moves the origin by -5. The
    // origin goes first because it needs the old size.
    rect.origin.x -= rect.size.width * (scale - 1) / 2;
    rect.origin.y -= rect.size.height * (scale - 1) / 2;
    rect.size.width *= scale;
    rect.size.height *= scale;
}

pl::Rect KXUtils::calculateAABBInWorld(const pl::Node* node) {
    if (!node) {
        return pl::Rect::ZERO;
    }
    pl::Rect box = node->getBoundingBox();
    const pl::Node* parent = node->getParent();
    // The bounding box is in the parent's space, so it is the parent's transform that takes it to
    // the world. A node without a parent has its box returned as it is.
    return parent ? parent->getNodeToWorldTransform().transformRect(box) : box;
}

void KXUtils::combineAABBInWorld(pl::Rect& rect, const pl::Node* node) {
    if (node) {
        rect = rect.unionWithRect(calculateAABBInWorld(node));
    }
}

// The list ends at its first null entry, and nodes after that are not counted. An empty list or a
// null first entry gives the zero rectangle. The first node's box starts the union, so that a zero
// rectangle does not pull the result towards the origin.
pl::Rect KXUtils::combineAABBInWorld(const std::vector<const pl::Node*>& nodes) {
    if (nodes.empty() || !nodes.front()) {
        return pl::Rect::ZERO;
    }
    pl::Rect result = calculateAABBInWorld(nodes.front());
    for (auto node = nodes.begin() + 1; node != nodes.end() && *node; ++node) {
        combineAABBInWorld(result, *node);
    }
    return result;
}

// --- The node tree

pl::Node* KXUtils::findChildByTag(const pl::Node* node, int tag) {
    return findInSubtrees(node, [tag](const pl::Node* child) { return child->getTag() == tag; });
}

// An empty prefix matches the first child. A name shorter than the prefix does not match.
pl::Node* KXUtils::findChildByNameStartWith(const pl::Node* node, const std::string& prefix) {
    return findInSubtrees(node, [&prefix](const pl::Node* child) {
        return child->getName().compare(0, prefix.size(), prefix) == 0;
    });
}

// Moves the position along with the anchor so that the node stays where it is drawn, working from
// size and scale. With a width of 100, a scale of 2 and the anchor going from 0 to 0.5, x grows by
// 100. When the node ignores its anchor for positioning, the position is left alone.
void KXUtils::setNodeAnchorPoint(pl::Node* node, const pl::Vec2& anchor) {
    if (!node) {
        return;
    }
    if (!node->isIgnoreAnchorPointForPosition()) {
        pl::Vec2 change = node->getAnchorPoint() - anchor;
        const pl::Size& size = node->getContentSize();
        node->setPosition(node->getPositionX() - change.x * size.width * node->getScaleX(),
                          node->getPositionY() - change.y * size.height * node->getScaleY());
    }
    node->setAnchorPoint(anchor);
}

void KXUtils::setNodeAnchorPoint2(pl::Node* node, const pl::Vec2& anchor) {
    if (!node) {
        return;
    }
    if (!node->isIgnoreAnchorPointForPosition()) {
        // Where the new anchor is now, in the parent's space (the node-to-parent transform is
        // the world round trip in one step, and needs no parent).
        const pl::Size& size = node->getContentSize();
        pl::Vec2 inNode(size.width * anchor.x, size.height * anchor.y);
        node->setPosition(node->getNodeToParentTransform().transformPoint(inNode));
    }
    // The anchor changes last, because the transform read above depends on the old one.
    node->setAnchorPoint(anchor);
}

void KXUtils::pauseNodeTree(pl::Node* node) {
    if (!node) {
        return;
    }
    node->pause();
    for (pl::Node* child : node->getChildren()) {
        pauseNodeTree(child);
    }
}

// Nodes that are not running are left as they are, but their children are still visited.
void KXUtils::resumeNodeTree(pl::Node* node) {
    if (!node) {
        return;
    }
    if (node->isRunning()) {
        node->resume();
    }
    for (pl::Node* child : node->getChildren()) {
        resumeNodeTree(child);
    }
}

// --- Particles

pl::ParticleSystem* KXUtils::playParticle(const char* file, pl::Node* parent, int z,
                                          bool autoRemove, bool center, const pl::Vec2& position,
                                          float scale, float rotation) {
    if (!parent || !file) {
        pl::logPrint(pl::LOG_ERROR, TAG, "playParticle: no parent or file for \"%s\"",
                     file ? file : "");
        return nullptr;
    }
    pl::ParticleSystem* particle = pl::ParticleSystem::create(file);
    if (!particle) {
        pl::logPrint(pl::LOG_ERROR, TAG, "playParticle: cannot load \"%s\"", file);
        return nullptr;
    }
    particle->setAutoRemoveOnFinish(autoRemove);
    // With center set, the position argument is ignored.
    particle->setPosition(center ? contentCentre(parent) : position);
    particle->setScale(scale);
    particle->setRotation(rotation);
    parent->addChild(particle, z, file);
    return particle;
}

// --- Point lists

std::unique_ptr<KXPointList> KXUtils::cloneCcpArray(const KXPointList* list) {
    if (!list) {
        return nullptr;
    }
    auto copy = std::make_unique<KXPointList>();
    copy->reserve(list->size());
    for (const auto& point : *list) {
        copy->push_back(std::make_unique<pl::Vec2>(*point));
    }
    return copy;
}

// Empties the list but keeps the list object, while releaseCcpArray destroys it and leaves the
// caller's pointer null.
void KXUtils::clearCcpArray(KXPointList* list) {
    if (list) {
        list->clear();
    }
}

void KXUtils::releaseCcpArray(std::unique_ptr<KXPointList>& list) {
    list.reset();
}

// --- Curved paths

void KXUtils::getPointVector(std::vector<pl::Vec2>& out, const pl::Vec2& p0, const pl::Vec2& p1,
                             const pl::Vec2& p2, const pl::Vec2& p3, int spacing, int steps) {
    // With a single step only t = 0 would be sampled and the length would be 0. A spacing of at
    // least 1 keeps the division below valid.
    steps = std::max(steps, 2);
    spacing = std::max(spacing, 1);
    // The chords stop one step short of the end, as the paths' spacing was tuned with.
    float length = 0;
    pl::Vec2 previous = p0;
    float t = 0;
    for (int i = 0; i < steps; ++i, t += 1.0f / float(steps)) {
        pl::Vec2 point = cubicPoint(p0, p1, p2, p3, t);
        length += (point - previous).length();
        previous = point;
    }
    float count = length / float(spacing);
    // Written as a negated comparison so that a count that is not a number, from broken
    // coordinates, also ends here and never reaches the conversion to int.
    if (!(count < MAX_SEGMENT_POINTS)) {
        pl::logPrint(pl::LOG_WARN, TAG, "curve segment %g long at spacing %d: no points",
                     double(length), spacing);
        return;
    }
    // Points are appended at equal steps of t, so spacing is an average distance. The start p0 is
    // included and the end p3 is left to the caller. On a straight line of 100 with evenly placed
    // handles and 4 steps, the measured length is 75; a spacing of 10 then gives 7 points, at t =
    // 0, 1/7 and on to 6/7. A segment shorter than the spacing adds nothing.
    int n = int(count);
    t = 0;
    for (int i = 0; i < n; ++i, t += 1.0f / float(n)) {
        out.push_back(cubicPoint(p0, p1, p2, p3, t));
    }
}

std::vector<std::vector<KXBezierNode>> KXUtils::preReadBezierPlist(const char* file) {
    if (!file) {
        pl::logPrint(pl::LOG_WARN, TAG, "path file without a name");
        return {};
    }
    pl::Value root = pl::PropertyList::readFile(file);
    if (root.getType() != pl::Value::Type::MAP) {
        pl::logPrint(pl::LOG_WARN, TAG, "path %s is not a dictionary: no curves", file);
        return {};
    }
    const pl::ValueVector* points = arrayAt(root.asValueMap(), "points");
    const pl::ValueVector* curves = arrayAt(root.asValueMap(), "curves");
    if (!points || !curves) {
        pl::logPrint(pl::LOG_WARN, TAG, "path %s lacks \"points\" or \"curves\": no curves", file);
        return {};
    }
    std::vector<std::optional<KXBezierNode>> nodes;
    for (const pl::Value& point : *points) {
        // A malformed node keeps its place as an empty entry, so the indices in the curves still
        // name the right nodes.
        nodes.push_back(readNode(point.asString()));
    }
    std::vector<std::vector<KXBezierNode>> result;
    for (std::size_t i = 0; i < curves->size(); ++i) {
        // A skipped curve leaves no gap: if curve 1 of three is malformed, the file's curve 2
        // becomes entry 1 of the result.
        if (auto curve = readCurve(file, i, (*curves)[i].asString(), nodes)) {
            result.push_back(std::move(*curve));
        }
    }
    return result;
}

std::vector<std::vector<pl::Vec2>> KXUtils::readBezierPonitsFromPlist(const char* file, int spacing,
                                                                      int steps) {
    std::vector<std::vector<pl::Vec2>> result;
    for (const auto& nodes : preReadBezierPlist(file)) {
        std::vector<pl::Vec2> points;
        for (std::size_t j = 1; j < nodes.size(); ++j) {
            getPointVector(points, nodes[j - 1].anchor, nodes[j - 1].outgoing, nodes[j].incoming,
                           nodes[j].anchor, spacing, steps);
        }
        // Each segment stops before its end anchor, which the next segment may supply as its
        // start; the last anchor has no successor and is added here. A curve with fewer than two
        // nodes gives an empty list of points but keeps its entry.
        if (nodes.size() > 1) {
            points.push_back(nodes.back().anchor);
        }
        result.push_back(std::move(points));
    }
    return result;
}

std::vector<KXRefList<pl::FiniteTimeAction>>
KXUtils::readBezierActionPlist(const char* file, float duration, bool closed) {
    // Tested before the file is read, so such a call returns no curves at all.
    if (std::isnan(duration)) {
        pl::logPrint(pl::LOG_WARN, TAG, "path %s: the move duration is not a number",
                     file ? file : "");
        return {};
    }
    std::vector<KXRefList<pl::FiniteTimeAction>> result;
    for (const auto& nodes : preReadBezierPlist(file)) {
        KXRefList<pl::FiniteTimeAction> moves;
        if (!nodes.empty()) {
            // Puts the target on the first anchor, since the bezier moves start from wherever it
            // stands.
            moves.pushBack(pl::Place::create(nodes.front().anchor));
        }
        for (std::size_t k = 1; k < nodes.size(); ++k) {
            // A closed path ends its last move at the first node, using that node's anchor and
            // incoming handle in place of the last node's. Nodes A, B, C give the moves A to B and
            // B to A when closed, and A to B and B to C otherwise. The duration is for each move,
            // not for the whole path.
            bool closing = closed && k + 1 == nodes.size();
            const KXBezierNode& end = closing ? nodes.front() : nodes[k];
            moves.pushBack(pl::BezierTo::create(
                duration, pl::BezierConfig{end.anchor, nodes[k - 1].outgoing, end.incoming}));
        }
        result.push_back(std::move(moves));
    }
    return result;
}
