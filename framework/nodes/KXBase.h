#pragma once

#include "framework/nodes/KXTouchEvent.h"

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {
class Action;
class Event;
class EventListener;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Touch;
} // namespace pl

// The touch behaviour every framework node adds to an engine node as its second base (engine
// class first, KXBase second): clicks, double clicks, drags with axis locks and a clamp, a
// pressed effect, two-finger zoom and rotation, one owner per finger across the framework, and
// the node services (saved properties, enabled state, cloning, following, spaces).
//
// The node class supplies the pure operations and forwards its scene entry and exit to
// `doOnEnter` and `doOnExit`, before the engine's own processing. Engine thread only.
class KXBase {
public:
    using TouchCallback = std::function<void(pl::Node*, KXTouchEvent*)>;
    using TouchQuery = std::function<bool(pl::Node*, KXTouchEvent*)>;
    using SelectedCallback = std::function<void(pl::Node*, bool)>;
    using ActionCallback = std::function<void()>;

    // Kinds answered by `getKXInstanceType`.
    enum KXInstanceType {
        KXNone = 0,
        KXSpriteType = 1,
        KXLayerType = 2,
        KXSkeletonType = 3,
        KXSprite3DType = 4
    };

    // The touch id some framework node owns, -1 when none.
    static int globalMovingTouchId;

    KXBase();
    KXBase(const KXBase&) = delete;
    KXBase& operator=(const KXBase&) = delete;

    // --- Event hooks: the defaults call the callbacks when set
    virtual bool doEventTouchAble(KXTouchEvent* event);
    virtual void doEventClick(KXTouchEvent* event);
    virtual void doEventDblClick(KXTouchEvent* event);
    virtual bool doEventWillMoveTo(KXTouchEvent* event);
    virtual void doEventMoving(KXTouchEvent* event);
    virtual void doEventMoveEnded(KXTouchEvent* event);
    virtual void doEventSelected(bool selected);
    virtual void doEventTouchEnded(KXTouchEvent* event);
    virtual void doEventTouchCancelled(KXTouchEvent* event);
    // Scene entry registers the touch listeners, exit resets the touch and removes them.
    virtual void doOnEnter();
    virtual void doOnExit();
    // Leaves no listener and no scheduled callback behind, and gives up an owned touch.
    virtual ~KXBase();

    // --- Behaviour switches
    virtual std::int64_t getDoubleClickSpeed() const { return doubleClickSpeed; }
    virtual void setDoubleClickSpeed(std::int64_t ms) { doubleClickSpeed = ms; }
    virtual bool getClickEffect() const { return clickEffect; }
    virtual void setClickEffect(bool on) { clickEffect = on; }
    virtual bool getHorizontalMove() const { return horizontalMove; }
    virtual void setHorizontalMove(bool on) { horizontalMove = on; }
    virtual bool getVerticalMove() const { return verticalMove; }
    virtual void setVerticalMove(bool on) { verticalMove = on; }
    virtual bool getMoveEffect() const { return moveEffect; }
    virtual void setMoveEffect(bool on) { moveEffect = on; }
    // Clamp of dragged positions in the parent's space; none while width and height are 0.
    virtual const pl::Rect& getMoveAbleRect() const { return moveAbleRect; }
    virtual void setMoveAbleRect(const pl::Rect& rect) { moveAbleRect = rect; }
    virtual float getZoomMinScale() const { return zoomMinScale; }
    virtual void setZoomMinScale(float scale) { zoomMinScale = scale; }
    virtual float getZoomMaxScale() const { return zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { zoomMaxScale = scale; }
    virtual bool getEffectOpacityEnabled() const { return effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { effectOpacityEnabled = on; }
    virtual std::uint8_t getEffectOpacity() const { return effectOpacity; }
    virtual void setEffectOpacity(std::uint8_t opacity) { effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { effectColorEnabled = on; }
    virtual const pl::Color3B& getEffectColor() const { return effectColor; }
    virtual void setEffectColor(const pl::Color3B& color) { effectColor = color; }
    virtual bool getTouchOneNodeOnce() const { return touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { touchOneNodeOnce = on; }

    // --- Listeners
    // Registers the listeners the node's behaviours need, while automatic registration is on.
    virtual void autoAddTouchEventListener();
    // Registers the one-by-one listener (and the advertisement-start listener) and the
    // all-at-once listener when asked and not registered yet.
    virtual void addTouchEventListener(bool oneByOne, bool allAtOnce);
    // Unregisters every listener. A touch or two-finger gesture in progress ends with them, as
    // its end can no longer arrive: the touch is dropped as by `cancelThisTouch`.
    virtual void removeTouchEventListener();

    // --- Touch entry points, bound to the engine's listeners
    virtual bool containsTouchLocation(pl::Touch* touch);
    virtual bool touchBegan(pl::Touch* touch, pl::Event* event);
    virtual void touchMoved(pl::Touch* touch, pl::Event* event);
    virtual void touchEnded(pl::Touch* touch, pl::Event* event);
    virtual void touchCancelled(pl::Touch* touch, pl::Event* event);
    virtual void touchesBegan(const std::vector<pl::Touch*>& touches, pl::Event* event);
    virtual void touchesMoved(const std::vector<pl::Touch*>& touches, pl::Event* event);
    virtual void touchesEnded(const std::vector<pl::Touch*>& touches, pl::Event* event);
    virtual void touchesCancelled(const std::vector<pl::Touch*>& touches, pl::Event* event);

    virtual int getAnimationActionTag() const { return animationActionTag; }
    virtual void setAnimationActionTag(int tag) { animationActionTag = tag; }

    // --- Supplied by each node class
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual pl::Size getContentScaleSize() = 0;
    virtual pl::Rect getContentRectInWorld() = 0;
    virtual pl::Rect getContentRectInNode() = 0;

    // Sets the node's opacity or colour, and that of the children that do not receive it from
    // the node (framework children through their own call).
    virtual void setOpacityAndChildren(std::uint8_t opacity);
    virtual void setColorAndChildren(const pl::Color3B& color);

    // --- Canned actions (seconds), run through the node's action manager
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth,
                                 bool stopPrevious);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                               bool stopPrevious);
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                             bool stopPrevious);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth,
                                  bool stopPrevious);
    // `opacity`: 0..255, -1 the current opacity, -2 the saved one (both faded in from 0).
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                                 bool stopPrevious);
    virtual void runActionMoveIn(float duration, const pl::Vec2& offset, float delay);
    virtual void runActionMoveOut(float duration, const pl::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const pl::Vec2& point, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const ActionCallback& fn);
    virtual void runActionRepeat(float interval, int times, const ActionCallback& fn);
    // Returns the running action, so the caller may tag it.
    virtual pl::Action* runActionRepeatForever(float interval, const ActionCallback& fn);

    // A copy of the node (same class) in the release pool; `withTouch` also copies callbacks and
    // touch settings, `cloneOthers` also children that are not framework nodes.
    virtual KXBase* clone(bool withTouch, bool cloneOthers) = 0;
    // With `recursive`, every framework descendant follows.
    virtual void setEnabled(bool on, bool recursive);
    virtual bool isEnabled() const { return enabled; }
    // Grey drawing through the grey program; with `recursive` the framework children follow
    // and plain sprite children take the grey or the standard program.
    virtual void setGrayEnabled(bool gray, bool recursive);
    virtual bool isGrayEnabled() const { return grayEnabled; }
    virtual void loadSpriteTextureAddSuffix(const char* separator, const char* suffix,
                                            bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* separator, bool async) = 0;

    // --- Identity and user data
    // The engine node carrying the mixin; null while it is not part of one.
    pl::Node* nodeInstance() const;
    static KXBase* convertToKXBase(pl::Node* node);
    virtual int getKXInstanceType() const { return KXNone; }
    static int nodeKXInstanceType(pl::Node* node);
    void setUserTag(float tag) { userTag = tag; }
    float getUserTag() const { return userTag; }
    void setUserString(const std::string& text) { userString = text; }
    const std::string& getUserString() const { return userString; }
    // Held by reference while set.
    void setUserRef(pl::Ref* object) { pl::retainAssign(userRef, object); }
    pl::Ref* getUserRef() const { return userRef; }

    // --- Behaviours; turning one on in a running node registers the listeners it needs
    void setClickAble(bool on);
    bool isClickAble() const { return clickAble; }
    void setMoveAble(bool on);
    bool isMoveAble() const { return moveAble; }
    // Turning either on also makes the node clickable.
    void setZoomAble(bool on, bool atFingersCentre);
    bool isZoomAble() const { return zoomAble; }
    void setRotateAble(bool on, bool atFingersCentre);
    bool isRotateAble() const { return rotateAble; }
    // On: a drag adds each step to the position; off: the position follows the start offset.
    void setRelativeMove(bool on) { relativeMove = on; }
    bool isRelativeMove() const { return relativeMove; }
    // Takes touches while the node or an ancestor is hidden.
    void setInvisibleTouchAble(bool on) { invisibleTouchAble = on; }
    bool isInvisibleTouchAble() const { return invisibleTouchAble; }

    // --- Pressed effect and selection
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // The separator must outlive the mixin (a literal); a null suffix keeps the previous one.
    void setSelectedSpriteSuffix(const char* separator, const char* suffix, bool async);
    void setSelectedFileName(const char* name);
    void setDisabledSpriteSuffix(const char* separator, const char* suffix);
    void setDisabledFileName(const char* name);
    void setNormalFileName(const char* name);
    const char* getSelectedSeparator() const { return selectedSeparator; }
    const std::string& getSelectedSuffix() const { return selectedSuffix; }
    const char* getDisabledSeparator() const { return disabledSeparator; }
    const std::string& getDisabledSuffix() const { return disabledSuffix; }
    const std::string& getNormalFileName() const { return normalFileName; }
    void setEffect(bool on);
    void setIsSelected(bool on);
    bool isSelected() const { return selected; }

    // --- Hit rectangles
    void setCustomizeTouchRect(const pl::Rect& rect, bool inNodeSpace);
    const pl::Rect& getCustomizeTouchRect() const { return customTouchRect; }
    bool isCustomizeTouchRectEnabled() const { return customTouchRectEnabled; }
    bool isCustomizeTouchRectInNode() const { return customTouchRectInNode; }
    void cancelCustomizeTouchRect() { customTouchRectEnabled = false; }
    // Cut out of the custom rectangle, in its space; counts only while that one is on.
    void setCustomizeHollowTouchRect(const pl::Rect& rect);
    const pl::Rect& getCustomizeHollowTouchRect() const { return hollowTouchRect; }
    void cancelCustomizeHollowTouchRect() { hollowTouchRectEnabled = false; }

    // --- Listener settings
    // 0: scene-graph priority. Ignored while 0 and a touch listener is registered.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority; }
    void setTouchSwallowsTouches(bool on);
    bool isTouchSwallowsTouches() const { return touchSwallowsTouches; }
    // Whether listeners follow scene entry and exit; takes effect at the next entry or exit.
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isAutoRegisterTouchEventListener() const { return autoRegisterTouchEventListener; }
    pl::EventListenerTouchOneByOne* getOneByOneListener() const { return oneByOneListener; }
    pl::EventListenerTouchAllAtOnce* getAllAtOnceListener() const { return allAtOnceListener; }
    pl::EventListenerCustom* getEndTouchListener() const { return endTouchListener; }

    // --- Touch control from code
    // Ends the current touch as if the finger had been lifted, on the next scheduler tick; the
    // finger's later events are ignored.
    void endThisTouch(pl::Touch* touch);
    // Drops the current touch at once, without any event.
    void cancelThisTouch(pl::Touch* touch);
    bool isClick() const { return clickCandidate; }
    void setIsClick(bool click) { clickCandidate = click; }
    void resetVariable();
    // A record of the current touch, owned by the caller.
    std::unique_ptr<KXTouchEvent> newTouchEvent(pl::Touch* touch);

    // --- Touch state, for the node classes and tests
    bool isTouching() const { return touching; }
    bool isTwoFingerActive() const { return twoFingerActive; }
    bool isTwoFingerUsed() const { return twoFingerUsed; }
    int getTouchId() const { return touchId; }
    bool isTouchEndedByCode() const { return touchEndedByCode; }
    const pl::Vec2& getStartPosition() const { return startPosition; }
    bool isMovingRight() const { return movingRight; }
    bool isMovingUp() const { return movingUp; }

    // --- Callbacks; setting a click or double-click callback makes the node clickable when one
    // of them is set (and unclickable otherwise), a moving, will-move or move-ended callback
    // movable in the same way.
    void setOnClick(const TouchCallback& callback);
    const TouchCallback& getOnClick() const { return onClick; }
    void setOnDoubleClick(const TouchCallback& callback);
    void setOnMoveEnded(const TouchCallback& callback);
    void setOnMoving(const TouchCallback& callback);
    void setOnTouchAble(const TouchQuery& callback) { onTouchAble = callback; }
    void setOnSelected(const SelectedCallback& callback) { onSelected = callback; }
    void setOnTouchEnded(const TouchCallback& callback) { onTouchEnded = callback; }
    void setOnWillMoveTo(const TouchQuery& callback);
    void setOnTouchCancelled(const TouchCallback& callback) { onTouchCancelled = callback; }

    // --- Saved properties; restores with a duration > 0 animate and return at once
    void saveCurrentProperties();
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    // One sequence: enabled state `enabledBefore` (with the framework descendants when
    // `recursive`), wait `delay`, move home in `duration`, enabled state `enabledAfter`, `onDone`.
    void restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                              float delay, const ActionCallback& onDone);
    void saveCurrentScale();
    void restoreSavedScale(float duration);
    void saveCurrentRotation();
    void restoreSavedRotation(float duration);
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration);
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    // Saved as a whole number, the fraction cut off.
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    void saveCurrentVisible();
    void restoreSavedVisible();
    // With `recursive`, every framework descendant saves or restores its own value.
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);

    const pl::Vec2& getSavedPosition() const { return savedPosition; }
    void setSavedPosition(const pl::Vec2& position) { savedPosition = position; }
    float getSavedScale() const { return savedScaleX; }
    float getSavedScaleX() const { return savedScaleX; }
    void setSavedScaleX(float scale) { savedScaleX = scale; }
    float getSavedScaleY() const { return savedScaleY; }
    void setSavedScaleY(float scale) { savedScaleY = scale; }
    int getSavedZOrder() const { return savedZOrder; }
    void setSavedZOrder(int z) { savedZOrder = z; }
    int getSavedGlobalZOrder() const { return savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { savedGlobalZOrder = z; }
    float getSavedRotation() const { return savedRotation; }
    void setSavedRotation(float degrees) { savedRotation = degrees; }
    bool getSavedVisible() const { return savedVisible; }
    void setSavedVisible(bool visible) { savedVisible = visible; }
    std::uint8_t getSavedOpacity() const { return savedOpacity; }
    void setSavedOpacity(std::uint8_t opacity) { savedOpacity = opacity; }
    bool getSavedEnabled() const { return savedEnabled; }
    // With `recursive`, also the saved value of each direct framework child (one level).
    void setSavedEnabled(bool on, bool recursive);

    // --- Cloning
    // A copy added to `target` at local z `z` (-99999: this node's own), looking the same on
    // screen; null when no copy could be made.
    KXBase* cloneToNode(pl::Node* target, int z, bool withTouch, bool cloneOthers);
    static void copyProperties(KXBase* source, KXBase* target, bool withTouch);
    // Clones the direct framework children of `source` into `target`, with `cloneOthers` also
    // its plain sprites and colour and gradient layers (without their children).
    static void cloneSubNodes(KXBase* source, KXBase* target, bool withTouch, bool cloneOthers);
    // The same between any two nodes (a protected node and its copy's).
    static void cloneChildNodes(pl::Node* source, pl::Node* target, bool withTouch,
                                bool cloneOthers);

    // --- Following: each frame, while both nodes run, this node takes the followed node's
    // place (plus `offset`) and optionally its scale and rotation. Null ends the follow. The
    // followed node is held by reference while followed; a node nothing else holds any more
    // ends the follow.
    void followNode(pl::Node* node, const pl::Vec2& offset, bool followScale, bool followRotation);
    pl::Node* getFollowingNode() const { return followingNode; }

    // --- Spaces
    pl::Vec2 getPositionWorld() const;
    void setPositionWorld(const pl::Vec2& point);
    pl::Vec2 getPositionInNode(pl::Node* node) const;
    void setPositionFromNode(pl::Node* other);
    pl::Vec2 getPositionFromNode(pl::Node* other) const;
    pl::Vec2 getScaleInNode(pl::Node* node) const;
    pl::Vec2 getScaleFromNode(pl::Node* other) const;
    float getRotationInNode(pl::Node* node) const;
    float getRotationFromNode(pl::Node* other) const;
    pl::Vec2 getRotationInNodeXY(pl::Node* node) const;
    pl::Vec2 getRotationFromNodeXY(pl::Node* other) const;

protected:
    std::int64_t lastClickTime = 0;
    double pinchDistance = 0;
    double pinchAngle = 0;
    bool clickAble = false;
    bool moveAble = false;
    bool zoomAble = false;
    bool rotateAble = false;
    bool gestureAtFingersCentre = false;
    bool touchSwallowsTouches = true;
    int touchPriority = 0;
    bool touchEndedByCode = false;
    pl::Vec2 startPosition;
    pl::Vec2 startPoint;
    pl::Vec2 startPointWorld;
    pl::Vec2 lastPoint;
    pl::Vec2 lastPointWorld;
    pl::Vec2 turnPointWorld;
    pl::Vec2 maxDeltaWorld;
    bool relativeMove = true;
    std::int64_t startTime = 0;
    bool movingRight = false;
    bool movingUp = false;
    bool firstMove = false;
    int touchId = -1;
    int firstTouchId = -1;
    int secondTouchId = -1;
    bool touching = false;
    bool twoFingerActive = false;
    bool twoFingerUsed = false;
    bool clickCandidate = false;
    bool selected = false;
    bool customTouchRectEnabled = false;
    bool customTouchRectInNode = false;
    pl::Rect customTouchRect;
    bool hollowTouchRectEnabled = false;
    pl::Rect hollowTouchRect;
    bool enabled = true;
    bool invisibleTouchAble = false;
    bool grayEnabled = false;
    const char* selectedSeparator = nullptr;
    std::string selectedSuffix;
    bool selectedAsync = false;
    std::string normalFileName;
    const char* disabledSeparator = nullptr;
    std::string disabledSuffix;
    float userTag = -1.0f;
    std::string userString;
    pl::Ref* userRef = nullptr;
    pl::Vec2 savedPosition;
    float savedScaleX = 1.0f;
    float savedScaleY = 1.0f;
    int savedZOrder = 0;
    int savedGlobalZOrder = 0;
    float savedRotation = 0;
    bool savedEnabled = true;
    bool savedVisible = true;
    std::uint8_t savedOpacity = 255;
    pl::Node* followingNode = nullptr;
    pl::Vec2 followOffset;
    bool followScale = false;
    bool followRotation = false;
    pl::EventListenerTouchOneByOne* oneByOneListener = nullptr;
    pl::EventListenerTouchAllAtOnce* allAtOnceListener = nullptr;
    pl::EventListenerCustom* endTouchListener = nullptr;
    bool autoRegisterTouchEventListener = true;
    TouchCallback onClick;
    TouchCallback onDoubleClick;
    TouchCallback onMoveEnded;
    TouchCallback onMoving;
    TouchQuery onTouchAble;
    SelectedCallback onSelected;
    TouchCallback onTouchEnded;
    TouchQuery onWillMoveTo;
    TouchCallback onTouchCancelled;
    std::int64_t doubleClickSpeed = 250;
    bool clickEffect = true;
    bool horizontalMove = true;
    bool verticalMove = true;
    bool moveEffect = true;
    pl::Rect moveAbleRect;
    float zoomMinScale = 0.5f;
    float zoomMaxScale = 2.0f;
    bool effectOpacityEnabled = true;
    std::uint8_t effectOpacity = 200;
    bool effectColorEnabled = true;
    pl::Color3B effectColor = pl::Color3B::GRAY;
    bool touchOneNodeOnce = true;
    int animationActionTag = 0;

private:
    bool pressedEffectWanted() const;
    bool mayBeginTouch(pl::Touch* touch);
    void acceptTouch(pl::Touch* touch);
    void undoAcceptance();
    void trackDirection(const pl::Vec2& world);
    void dragStep(pl::Touch* touch, const pl::Vec2& inParent);
    pl::Vec2 proposedPosition(const pl::Vec2& inParent) const;
    pl::Vec2 clampToMoveAbleRect(pl::Vec2 position) const;
    void reportClick(KXTouchEvent* event);
    pl::Vec2 toParentSpace(const pl::Vec2& world, const pl::Vec2& fallback) const;
    void registerListener(pl::EventListener* listener);
    void addOneByOneListener();
    void addAllAtOnceListener();
    void onAdvertisementStarted();
    void unregisterListeners();
    void reanchorBetweenFingers(pl::Touch* second);
    void zoomBy(double distance);
    void rotateTo(double angle);
    void followStep();
    void endFollow();
    bool fadesItself() const;
};
