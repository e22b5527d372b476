/*
 * Keeps a tree of nodes and carries state through it. Colour and opacity are pushed down to the
 * children when they change, while transforms are cached per node and multiplied up the parent
 * chain on request. A parent retains its children; they point back to it without retaining it.
 * Enter and exit calls walk down the tree, resuming or pausing each node in the scheduler and
 * action manager that the Director supplies. Drawing sorts the children by z order, then by
 * arrival, and visits those below zero before the node itself.
 */
#include "platform/engine/Node.h"

#include "platform/base/Log.h"

#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {
// Shared by all nodes and only ever counted up, so a child added or reordered later sorts after
// its siblings of equal z order.
unsigned long long nextArrival = 0;

float radians(float degrees) {
    return degrees * float(M_PI) / 180.0f;
}

Director& director() {
    return Director::getInstance();
}
} // namespace

Node* Node::create() {
    return pl::create<Node>();
}

Node::Node() = default;

Node::~Node() {
    // scheduleUpdate gives the scheduler a lambda that holds a plain this, so the node's entries
    // have to go before the node does.
    director().getEventDispatcher()->removeEventListenersForTarget(this);
    director().getScheduler()->unscheduleAllForTarget(this);
    for (Node* child : children) {
        // A child retained elsewhere outlives this node and must not keep a pointer to it.
        child->parent = nullptr;
        child->release();
    }
    releaseAndClear(userObject);
}

bool Node::init() {
    return true;
}

// --- Tree

void Node::addChild(Node* child) {
    // Null is passed on, so that the overload below reports it.
    addChild(child, child ? child->localZOrder : 0);
}

void Node::addChild(Node* child, int z, int childTag) {
    if (child) {
        child->tag = childTag;
    }
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& childName) {
    if (child) {
        child->name = childName;
    }
    addChild(child, z);
}

// The other overloads end here. A refused child is neither retained nor inserted; one that has a
// parent must be removed from it first.
void Node::addChild(Node* child, int z) {
    if (!PL_CHECK(child, ENGINE_LOG_TAG, "no child to add to %s", name.c_str()) ||
        !PL_CHECK(!child->parent, ENGINE_LOG_TAG, "%s already has a parent", child->name.c_str()) ||
        !PL_CHECK(child != this, ENGINE_LOG_TAG, "%s cannot be its own child", name.c_str())) {
        return;
    }
    insertChild(child, z);
    // A child joining a running parent missed the parent's own enter calls, so it gets both at
    // once.
    if (running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    // Inserting does not recompute displayed values; without these two steps the child would keep
    // those from before it had this parent.
    if (cascadeColor) {
        child->updateDisplayedColor(displayedColor);
    }
    if (cascadeOpacity) {
        child->updateDisplayedOpacity(displayedOpacity);
    }
}

// The retain is balanced by the release in detachChild or the destructor. Sorting waits until the
// order is needed, so adding many children costs one sort.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent = this;
    child->localZOrder = z;
    child->orderOfArrival = ++nextArrival;
    children.push_back(child);
    childrenSorted = false;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent != this) {
        return;
    }
    detachChild(child, cleanup);
}

// The child must be in children, since erasing the end iterator is undefined; removeChild checks
// the parent for this. Exit calls and cleanup run while the child is still attached, so they can
// reach its parent and scene.
void Node::detachChild(Node* child, bool cleanup) {
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and schedules. If it was running, onExit has
    // paused them, and onEnter resumes them once it is added to a running parent again.
    if (cleanup) {
        child->cleanup();
    }
    children.erase(std::find(children.begin(), children.end(), child));
    child->parent = nullptr;
    // Has to be last, as it may destroy the child.
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Looks at children afresh each round, so an exit handler may remove siblings. Taking the last
    // child leaves no others to shift when it is erased.
    while (!children.empty()) {
        detachChild(children.back(), cleanup);
    }
}

void Node::removeChildByTag(int childTag, bool cleanup) {
    // An unknown tag gives null, which removeChild ignores.
    removeChild(getChildByTag(childTag), cleanup);
}

void Node::removeChildByName(const std::string& childName, bool cleanup) {
    removeChild(getChildByName(childName), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent) {
        parent->removeChild(this, cleanup);
    }
}

// With duplicate tags the first match in the current order wins, and sortAllChildren can change
// that order.
Node* Node::getChildByTag(int childTag) const {
    for (Node* child : children) {
        if (child->tag == childTag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& childName) const {
    for (Node* child : children) {
        if (child->name == childName) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent) {
        node = node->parent;
    }
    // Null when the topmost node is not a Scene, as in a subtree that has not been added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent != this) {
        return;
    }
    child->localZOrder = z;
    // A new arrival number is given even if z stays the same. With siblings A (arrival 1) and B
    // (arrival 2), both at z 0, reordering A to 0 makes it arrival 3, so it is drawn after B.
    child->orderOfArrival = ++nextArrival;
    childrenSorted = false;
}

void Node::sortAllChildren() {
    if (childrenSorted) {
        return;
    }
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder != b->localZOrder) {
            return a->localZOrder < b->localZOrder;
        }
        return a->orderOfArrival < b->orderOfArrival;
    });
    childrenSorted = true;
}

// Goes through the parent, whose order is then marked stale. Without a parent the value is just
// kept, and addChild without a z picks it up later.
void Node::setLocalZOrder(int z) {
    if (parent) {
        parent->reorderChild(this, z);
    } else {
        localZOrder = z;
    }
}

// --- Properties

void Node::setPosition(const Vec2& value) {
    position = value;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
}

void Node::setContentSize(const Size& size) {
    contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float x, float y) {
    setScaleX(x);
    setScaleY(y);
}

void Node::setScaleX(float x) {
    scaleX = x;
    markTransformDirty();
}

void Node::setScaleY(float y) {
    scaleY = y;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    setRotationSkewX(degrees);
    setRotationSkewY(degrees);
}

void Node::setRotationSkewX(float degrees) {
    rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    rotationY = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY = degrees;
    markTransformDirty();
}

void Node::setVisible(bool value) {
    visible = value;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    cameraMask = mask;
    if (applyChildren) {
        for (Node* child : children) {
            child->setCameraMask(mask, true);
        }
    }
}

// --- Opacity and colour

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity = opacity;
    // realOpacity is what was asked for; the displayed value also includes the parent's. 255 is
    // the neutral factor when there is no parent or it does not cascade.
    std::uint8_t parentOpacity =
        parent && parent->isCascadeOpacityEnabled() ? parent->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow a byte before the division. The result
    // is rounded down: 128 under a parent at 128 gives 16384 / 255 = 64.
    displayedOpacity = std::uint8_t(realOpacity * parentOpacity / 255);
    if (cascadeOpacity) {
        for (Node* child : children) {
            child->updateDisplayedOpacity(displayedOpacity);
        }
    }
    onDisplayedColorOrOpacityChanged();
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity == on) {
        return;
    }
    cascadeOpacity = on;
    if (on) {
        // Setting the same opacity again recomputes this node and, with the flag now on, the
        // children too.
        setOpacity(realOpacity);
        return;
    }
    displayedOpacity = realOpacity;
    for (Node* child : children) {
        // 255 takes this node's share back out of the children, which would otherwise keep it.
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    realColor = color;
    Color3B parentColor =
        parent && parent->isCascadeColorEnabled() ? parent->getDisplayedColor() : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's and rounded down: 200 under 100 gives 78. White
    // leaves the colour as it is.
    displayedColor = Color3B(std::uint8_t(realColor.r * parentColor.r / 255),
                             std::uint8_t(realColor.g * parentColor.g / 255),
                             std::uint8_t(realColor.b * parentColor.b / 255));
    if (cascadeColor) {
        for (Node* child : children) {
            child->updateDisplayedColor(displayedColor);
        }
    }
    onDisplayedColorOrOpacityChanged();
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor == on) {
        return;
    }
    cascadeColor = on;
    if (on) {
        setColor(realColor);
        return;
    }
    displayedColor = realColor;
    for (Node* child : children) {
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

// --- Transforms

const Mat4& Node::getNodeToParentTransform() const {
    // The setters that affect the matrix only mark it dirty, so several changes in a row cost one
    // rebuild here. A new property that enters the matrix must do the same.
    if (!transformDirty) {
        return transform;
    }
    // (a, b) is where the node's x axis ends up and (c, d) its y axis, each turned by its own
    // angle. Equal angles give a plain rotation, different ones a shear. The negation makes
    // positive degrees turn clockwise where y points up.
    float rx = radians(-rotationX), ry = radians(-rotationY);
    float a = std::cos(rx) * scaleX, b = std::sin(rx) * scaleX;
    float c = -std::sin(ry) * scaleY, d = std::cos(ry) * scaleY;
    if (skewX != 0 || skewY != 0) {
        float tanX = std::tan(radians(skewX)), tanY = std::tan(radians(skewY));
        // Multiplies the skew in on the right, so it acts in the node's own axes before scale and
        // rotation. Each new value needs old ones, hence the temporaries.
        float a2 = a + c * tanY, b2 = b + d * tanY;
        float c2 = a * tanX + c, d2 = b * tanX + d;
        a = a2, b = b2, c = c2, d = d2;
    }
    float tx = position.x, ty = position.y;
    // Shifts the node so that its anchor point lands on position. A 100 x 40 node with anchor
    // (0.5, 0.5), scale 2 and position (300, 200) gets the translation (200, 160), which takes its
    // centre (50, 20) to (300, 200). When the anchor is ignored, the node's origin lands there
    // instead.
    if (!ignoreAnchorPointForPosition) {
        Vec2 anchor = getAnchorPointInPoints();
        tx -= a * anchor.x + c * anchor.y;
        ty -= b * anchor.x + d * anchor.y;
    }
    transform = Mat4::affine(a, b, c, d, tx, ty);
    transformDirty = false;
    return transform;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

// Only the local matrices are cached; the product is formed anew on each call, at a cost that
// grows with depth. Ancestors multiply on the left because the node's own transform applies first.
Mat4 Node::getNodeToWorldTransform() const {
    Mat4 result = getNodeToParentTransform();
    for (const Node* p = parent; p; p = p->parent) {
        result = p->getNodeToParentTransform() * result;
    }
    return result;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

// The AR conversions count from the anchor point instead of the node's origin: in a 100 x 40 node
// with anchor (0.5, 0.5), the centre is (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

// Covers the node's own content in its parent's space; children reaching beyond it do not count.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().transformRect(
        Rect(0, 0, contentSize.width, contentSize.height));
}

// --- Lifecycle

void Node::onEnter() {
    running = true;
    // Loops over a copy because a child's onEnter may change children. running is already true, so
    // a child added there gets its enter call from addChild, and it is not in the copy to get a
    // second one.
    for (Node* child : std::vector<Node*>(children)) {
        if (child->parent == this) {
            child->onEnter();
        }
    }
    // Also starts what runAction and the schedule methods registered as paused before the node was
    // running.
    director().getScheduler()->resumeTarget(this);
    director().getActionManager()->resumeTarget(this);
}

void Node::onEnterTransitionDidFinish() {
    for (Node* child : std::vector<Node*>(children)) {
        if (child->parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (Node* child : std::vector<Node*>(children)) {
        if (child->parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    director().getScheduler()->pauseTarget(this);
    director().getActionManager()->pauseTarget(this);
    // Cleared before the children exit, so a child added by one of their handlers is not entered.
    running = false;
    for (Node* child : std::vector<Node*>(children)) {
        if (child->parent == this) {
            child->onExit();
        }
    }
}

// Drops the actions and schedules of the whole subtree for good, where onExit only pauses them.
// The children stay attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(children)) {
        child->cleanup();
    }
}

// --- Drawing

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Hiding a node hides its whole subtree, since the children are reached only from here.
    if (!visible) {
        return;
    }
    modelViewTransform = parentTransform * getNodeToParentTransform();
    // Set on every visit, so draw and the children are told of a changed transform even when
    // nothing moved.
    std::uint32_t flags = parentFlags | FLAGS_TRANSFORM_DIRTY;
    sortAllChildren();
    std::size_t i = 0;
    // Relies on the sort above. Both loops share i: with children at z -2, 0 and 3, the first is
    // drawn, then this node, then the other two.
    for (; i < children.size() && children[i]->localZOrder < 0; ++i) {
        children[i]->visit(renderer, modelViewTransform, flags);
    }
    draw(renderer, modelViewTransform, flags);
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, modelViewTransform, flags);
    }
}

// Follows the same order as visit, so the two must be changed together. Later entries are drawn
// over earlier ones.
void Node::collectInDrawOrder(std::vector<const Node*>& out) const {
    if (!visible) {
        return;
    }
    const_cast<Node*>(this)->sortAllChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder < 0; ++i) {
        children[i]->collectInDrawOrder(out);
    }
    out.push_back(this);
    for (; i < children.size(); ++i) {
        children[i]->collectInDrawOrder(out);
    }
}

std::vector<const Node*> Node::runningRoots() {
    std::vector<const Node*> roots;
    if (Scene* scene = director().getRunningScene()) {
        roots.push_back(scene);
    }
    return roots;
}

// --- Actions

Action* Node::runAction(Action* action) {
    // An action given to a node outside the running tree waits for onEnter; one given to a node
    // stopped by pause waits for resume.
    bool paused = !running || director().getScheduler()->isTargetPaused(this);
    director().getActionManager()->addAction(action, this, paused);
    return action;
}

void Node::stopAllActions() {
    director().getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    director().getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int actionTag) {
    director().getActionManager()->removeActionByTag(actionTag, this);
}

void Node::stopAllActionsByTag(int actionTag) {
    director().getActionManager()->removeAllActionsByTag(actionTag, this);
}

Action* Node::getActionByTag(int actionTag) const {
    return director().getActionManager()->getActionByTag(actionTag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return director().getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- Schedules

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda does not retain the node; the destructor unschedules it.
    director().getScheduler()->scheduleUpdate(this, priority, !running,
                                              [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    director().getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, const std::string& key) {
    director().getScheduler()->schedule(callback, this, interval, !running, key);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
    director().getScheduler()->schedule(callback, this, interval, repeat, delay, !running, key);
}

void Node::scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key) {
    // With no interval and no repeats, only the delay times the single call.
    schedule(callback, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    director().getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return director().getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    director().getScheduler()->unscheduleAllForTarget(this);
}

// Affects this node alone, not its children, and the next onEnter undoes it.
void Node::pause() {
    director().getScheduler()->pauseTarget(this);
    director().getActionManager()->pauseTarget(this);
}

void Node::resume() {
    director().getScheduler()->resumeTarget(this);
    director().getActionManager()->resumeTarget(this);
}

} // namespace pl
