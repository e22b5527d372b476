#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"
#include "platform/engine/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pl {

class Action;
class Renderer;
class Scene;
class Touch;

// Flags passed down a visit.
enum : std::uint32_t { FLAGS_TRANSFORM_DIRTY = 1, FLAGS_CONTENT_SIZE_DIRTY = 2 };

// A node of the scene graph. Children are held by reference and kept ordered by (local z,
// arrival). Rotations are in degrees, counted clockwise; the rotation's x part turns the node's
// x axis and its y part the y axis (equal parts rotate rigidly). Positions are in the parent's
// space, in design units with y up. Engine thread only.
class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    virtual bool init();

    // --- Tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children; }
    std::size_t getChildrenCount() const { return children.size(); }
    Node* getParent() const { return parent; }
    // The scene this node is in, or null.
    Scene* getScene() const;
    virtual void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();

    // --- Properties
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position; }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
    void setPositionY(float y) { setPosition(Vec2(position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize; }
    virtual void setScale(float scale);
    void setScale(float x, float y);
    virtual void setScaleX(float x);
    virtual void setScaleY(float y);
    // The x scale; equal to the y scale unless they were set apart.
    float getScale() const { return scaleX; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotationX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotationX; }
    float getRotationSkewY() const { return rotationY; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX; }
    float getSkewY() const { return skewY; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder; }
    virtual void setGlobalZOrder(float z) { globalZOrder = z; }
    float getGlobalZOrder() const { return globalZOrder; }
    void setTag(int value) { tag = value; }
    int getTag() const { return tag; }
    void setName(const std::string& value) { name = value; }
    const std::string& getName() const { return name; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition; }
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    // Held by reference.
    void setUserObject(Ref* object) { retainAssign(userObject, object); }
    Ref* getUserObject() const { return userObject; }
    unsigned long long getOrderOfArrival() const { return orderOfArrival; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return cameraMask; }

    // --- Opacity and colour; with cascading on, a child shows its own value times its
    // parent's displayed one.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return realOpacity; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity; }
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor; }
    const Color3B& getDisplayedColor() const { return displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor; }
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // --- Transforms and conversions
    virtual const Mat4& getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The node's content rectangle in its parent's space.
    virtual Rect getBoundingBox() const;

    // --- Lifecycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions and schedules, and its children's.
    virtual void cleanup();
    bool isRunning() const { return running; }

    // --- Drawing: children with z < 0, then the node, then the rest.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {}
    // Appends this node and its visible descendants in drawing order; nodes that draw more than
    // their children (a node drawn among them) append it where they draw it.
    virtual void collectInDrawOrder(std::vector<const Node*>& out) const;
    // Roots whose nodes are running: the running scene.
    static std::vector<const Node*> runningRoots();

    // --- Actions (through the director's action manager; paused while not running)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- Schedules (through the director's scheduler, with this node as target)
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(const Scheduler::Callback& callback, float interval, const std::string& key);
    void schedule(const Scheduler::Callback& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes the node's actions, schedules and scene-graph listeners.
    virtual void pause();
    virtual void resume();

protected:
    friend class Creation;
    Node();
    // Runs each time the displayed colour or opacity is worked out again (the node's own value or
    // a cascading parent's changed), after its children had theirs: a node that draws with them
    // updates its vertices here.
    virtual void onDisplayedColorOrOpacityChanged() {}
    void markTransformDirty() { transformDirty = true; }
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);

    Vec2 position;

private:
    // Next to the position, so a move writes one cache line of the node.
    mutable bool transformDirty = true;

protected:
    Vec2 anchorPoint;
    Size contentSize;
    float scaleX = 1;
    float scaleY = 1;
    float rotationX = 0;
    float rotationY = 0;
    float skewX = 0;
    float skewY = 0;
    bool visible = true;
    int localZOrder = 0;
    float globalZOrder = 0;
    int tag = -1;
    std::string name;
    bool ignoreAnchorPointForPosition = false;
    Node* parent = nullptr;
    std::vector<Node*> children;
    bool childrenSorted = true;
    bool running = false;
    std::uint8_t realOpacity = 255;
    std::uint8_t displayedOpacity = 255;
    Color3B realColor;
    Color3B displayedColor;
    bool cascadeOpacity = false;
    bool cascadeColor = false;
    unsigned short cameraMask = 1;
    void* userData = nullptr;
    Ref* userObject = nullptr;
    unsigned long long orderOfArrival = 0;
    // The model-view transform of the last visit.
    Mat4 modelViewTransform;

private:
    mutable Mat4 transform;
};

} // namespace pl
