/*
 * Gives touch behaviour to a node class that also derives from this mixin: clicks, double clicks,
 * dragging and a pressed look. Entering the scene or enabling a behaviour on a running node
 * registers the listeners, unless automatic registration is off. One finger then passes through
 * `touchBegan`, `touchMoved` and `touchEnded`, each step handing the callbacks a record built by
 * `newTouchEvent`. `touchId` and `touching` tell which finger drives this node,
 * `globalMovingTouchId` is shared by all instances, and `touchEndedByCode` silences a finger that
 * code has ended.
 */
#include "framework/nodes/KXBase.h"

#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Touch.h"

#include <algorithm>
#include <cmath>

// The finger most recently accepted by an instance, or -1 when none is held; `mayBeginTouch` uses
// it to keep a second finger off other nodes.
int KXBase::globalMovingTouchId = -1;

namespace {

const char* const kLogTag = "KXUtils";
const char* const kAdvertisementStartedEvent = "_ovGetFreeStartedKXBase";
// A drag step changes the stored direction only beyond this many units.
constexpr float kDirectionThreshold = 20;
// A touch stays a click while it drifts less than this from its start, on both axes.
constexpr float kClickTolerance = 15;

// Counter behind the "EndTouchId" keys; engine thread only.
int endTouchKeyCounter = 0;

pl::EventDispatcher* dispatcher() {
    return pl::Director::getInstance().getEventDispatcher();
}

pl::Scheduler* scheduler() {
    return pl::Director::getInstance().getScheduler();
}

// Takes the pointer by reference so that it ends up null, which is what lets
// `addTouchEventListener` make a new listener later.
template <typename Listener> void dropListener(Listener*& listener) {
    if (listener) {
        dispatcher()->removeEventListener(listener);
        pl::releaseAndClear(listener);
    }
}

} // namespace

KXBase::KXBase() = default;

KXBase::~KXBase() {
    // The listeners and the end scheduled by `endThisTouch` capture a bare `this`, so both must be
    // gone before the object is.
    unregisterListeners();
    scheduler()->unscheduleAllForTarget(this);
    endFollow();
    // Gives the shared finger back; otherwise nodes with `touchOneNodeOnce` would go on refusing
    // other fingers.
    if (touching && globalMovingTouchId == touchId) {
        globalMovingTouchId = -1;
    }
    pl::releaseAndClear(userRef);
}

// --- Hooks

bool KXBase::doEventTouchAble(KXTouchEvent* event) {
    // Without a callback the answer is yes, so a node needs no query to be touchable.
    return onTouchAble ? onTouchAble(nodeInstance(), event) : true;
}

void KXBase::doEventClick(KXTouchEvent* event) {
    if (onClick) {
        onClick(nodeInstance(), event);
    }
}

void KXBase::doEventDblClick(KXTouchEvent* event) {
    if (onDoubleClick) {
        onDoubleClick(nodeInstance(), event);
    }
}

bool KXBase::doEventWillMoveTo(KXTouchEvent* event) {
    return onWillMoveTo ? onWillMoveTo(nodeInstance(), event) : true;
}

void KXBase::doEventMoving(KXTouchEvent* event) {
    if (onMoving) {
        onMoving(nodeInstance(), event);
    }
}

void KXBase::doEventMoveEnded(KXTouchEvent* event) {
    if (onMoveEnded) {
        onMoveEnded(nodeInstance(), event);
    }
}

void KXBase::doEventSelected(bool isOn) {
    if (onSelected) {
        onSelected(nodeInstance(), isOn);
    }
}

void KXBase::doEventTouchEnded(KXTouchEvent* event) {
    if (onTouchEnded) {
        onTouchEnded(nodeInstance(), event);
    }
}

void KXBase::doEventTouchCancelled(KXTouchEvent* event) {
    if (onTouchCancelled) {
        onTouchCancelled(nodeInstance(), event);
    }
}

void KXBase::doOnEnter() {
    autoAddTouchEventListener();
}

// `resetVariable` runs first, so `removeTouchEventListener` finds `touching` false and does not go
// through `cancelThisTouch`. With automatic registration off, the listeners outlive the exit and
// their owner must remove them.
void KXBase::doOnExit() {
    if (autoRegisterTouchEventListener) {
        resetVariable();
        removeTouchEventListener();
    }
}

// --- Identity

pl::Node* KXBase::nodeInstance() const {
    // A cross-cast: KXBase is not itself a node, so this works only when the full object derives
    // from both. Otherwise it gives null, which most callers test for.
    return dynamic_cast<pl::Node*>(const_cast<KXBase*>(this));
}

KXBase* KXBase::convertToKXBase(pl::Node* node) {
    return dynamic_cast<KXBase*>(node);
}

int KXBase::nodeKXInstanceType(pl::Node* node) {
    KXBase* base = convertToKXBase(node);
    return base ? base->getKXInstanceType() : KXNone;
}

// --- Behaviours

void KXBase::setClickAble(bool on) {
    clickAble = on;
    pl::Node* node = nodeInstance();
    // A node that is not running yet gets its listeners from `doOnEnter`. Switching off removes no
    // listener; `mayBeginTouch` refuses touches once both clicking and moving are off.
    if (on && node && node->isRunning()) {
        autoAddTouchEventListener();
    }
}

void KXBase::setMoveAble(bool on) {
    moveAble = on;
    pl::Node* node = nodeInstance();
    if (on && node && node->isRunning()) {
        autoAddTouchEventListener();
    }
}

// `zoomAble` has to be set before `setClickAble`, whose registration reads it to decide on the
// multi-touch listener. `gestureAtFingersCentre` is shared with `setRotateAble`, so the later call
// decides it for both.
void KXBase::setZoomAble(bool on, bool atFingersCentre) {
    zoomAble = on;
    gestureAtFingersCentre = atFingersCentre;
    if (on) {
        setClickAble(true);
    }
}

void KXBase::setRotateAble(bool on, bool atFingersCentre) {
    rotateAble = on;
    gestureAtFingersCentre = atFingersCentre;
    if (on) {
        setClickAble(true);
    }
}

// --- Pressed effect and selection

void KXBase::noClickMoveEffect() {
    moveEffect = clickEffect = effectOpacityEnabled = effectColorEnabled = false;
    effectColor = pl::Color3B::WHITE;
    effectOpacity = 255;
}

void KXBase::defaultClickMoveEffect() {
    moveEffect = clickEffect = effectOpacityEnabled = effectColorEnabled = true;
    effectColor = pl::Color3B::GRAY;
    effectOpacity = 180;
}

// A null separator turns the texture swap off in `setEffect`; a null suffix keeps the one set
// before.
void KXBase::setSelectedSpriteSuffix(const char* separator, const char* suffix, bool async) {
    selectedSeparator = separator;
    if (suffix) {
        selectedSuffix = suffix;
    }
    selectedAsync = async;
}

void KXBase::setSelectedFileName(const char* name) {
    setSelectedSpriteSuffix("|", name, false);
}

void KXBase::setDisabledSpriteSuffix(const char* separator, const char* suffix) {
    disabledSeparator = separator;
    if (suffix) {
        disabledSuffix = suffix;
    }
}

void KXBase::setDisabledFileName(const char* name) {
    setDisabledSpriteSuffix("|", name);
}

void KXBase::setNormalFileName(const char* name) {
    normalFileName = name ? name : "";
}

// Up to three independent changes: texture, colour and opacity. Switching off sets white and 255,
// not whatever the node had before the press.
void KXBase::setEffect(bool on) {
    if (selectedSeparator) {
        if (on) {
            loadSpriteTextureAddSuffix(selectedSeparator, selectedSuffix.c_str(), selectedAsync);
        } else {
            loadSpriteTextureRemoveSuffix(selectedSeparator, selectedAsync);
        }
    }
    if (effectColorEnabled) {
        setColorAndChildren(on ? effectColor : pl::Color3B::WHITE);
    }
    if (effectOpacityEnabled) {
        setOpacityAndChildren(on ? effectOpacity : 255);
    }
}

void KXBase::setOpacityAndChildren(std::uint8_t opacity) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    node->setOpacity(opacity);
    // A node that cascades its opacity stops the walk here, and nothing is set on its children.
    // Otherwise KXBase children recurse, while a plain child is set alone and its own children are
    // not visited.
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            base->setOpacityAndChildren(opacity);
        } else {
            child->setOpacity(opacity);
        }
    }
}

void KXBase::setColorAndChildren(const pl::Color3B& color) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    node->setColor(color);
    // The same walk as for opacity, with the colour cascade as the stopping test.
    if (node->isCascadeColorEnabled()) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            base->setColorAndChildren(color);
        } else {
            child->setColor(color);
        }
    }
}

// The flag is stored first so that the callback can read the new state. The callback runs even
// when the value has not changed.
void KXBase::setIsSelected(bool on) {
    selected = on;
    setEffect(on);
    doEventSelected(on);
}

// A texture separator counts as an effect of its own, so a swap works with the click and move
// effects off. Each effect matters only while its behaviour is on.
bool KXBase::pressedEffectWanted() const {
    return (clickAble && (clickEffect || selectedSeparator)) ||
           (moveAble && (moveEffect || selectedSeparator));
}

// --- Hit rectangles

void KXBase::setCustomizeTouchRect(const pl::Rect& rect, bool inNodeSpace) {
    customTouchRect = rect;
    customTouchRectInNode = inNodeSpace;
    customTouchRectEnabled = true;
}

void KXBase::setCustomizeHollowTouchRect(const pl::Rect& rect) {
    hollowTouchRect = rect;
    hollowTouchRectEnabled = true;
}

bool KXBase::containsTouchLocation(pl::Touch* touch) {
    pl::Node* node = nodeInstance();
    if (!touch || !node) {
        return false;
    }
    pl::Vec2 inNode = node->convertTouchToNodeSpace(touch);
    if (!customTouchRectEnabled) {
        return getContentRectInNode().containsPoint(inNode);
    }
    // The hollow rectangle is tested in the same space as the custom one, and only when a custom
    // one is set. With a custom rectangle from (0, 0) to (100, 100) and a hollow one from (40, 40)
    // to (60, 60), (10, 10) hits and (50, 50) does not.
    pl::Vec2 point = customTouchRectInNode ? inNode : touch->getLocation();
    return customTouchRect.containsPoint(point) &&
           !(hollowTouchRectEnabled && hollowTouchRect.containsPoint(point));
}

// --- Listeners

void KXBase::setTouchPriority(int priority) {
    bool registered = oneByOneListener || allAtOnceListener;
    // Priority 0 means the listeners were registered in scene order and have no fixed priority to
    // change. The call is then ignored as a whole; a priority meant to be fixed must be set before
    // registration.
    if (touchPriority == 0 && registered) {
        return;
    }
    touchPriority = priority;
    for (pl::EventListener* listener : {static_cast<pl::EventListener*>(oneByOneListener),
                                        static_cast<pl::EventListener*>(allAtOnceListener)}) {
        if (listener) {
            dispatcher()->setPriority(listener, priority);
        }
    }
}

void KXBase::setTouchSwallowsTouches(bool on) {
    if (on != touchSwallowsTouches && oneByOneListener) {
        oneByOneListener->setSwallowTouches(on);
    }
    // Stored even without a listener, as `addOneByOneListener` reads it when it makes one.
    touchSwallowsTouches = on;
}

void KXBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegisterTouchEventListener = on;
    pl::Node* node = nodeInstance();
    if (!recursive || !node) {
        return;
    }
    // The walk goes down through KXBase children only; anything below a plain node is not reached.
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            base->setAutoRegisterTouchEventListener(on, true);
        }
    }
}

void KXBase::autoAddTouchEventListener() {
    if (autoRegisterTouchEventListener) {
        addTouchEventListener(clickAble || moveAble, zoomAble || rotateAble);
    }
}

// Only adds what is missing and never removes, so it can be called again each time a behaviour is
// switched on.
void KXBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    if (oneByOne && !oneByOneListener) {
        addOneByOneListener();
    }
    if (allAtOnce && !allAtOnceListener) {
        addAllAtOnceListener();
    }
}

void KXBase::registerListener(pl::EventListener* listener) {
    if (touchPriority != 0) {
        dispatcher()->addEventListenerWithFixedPriority(listener, touchPriority);
    } else if (pl::Node* node = nodeInstance()) {
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    } else {
        pl::logPrint(pl::LOG_WARN, kLogTag, "touch listener of a mixin without a node");
    }
}

void KXBase::addOneByOneListener() {
    // The engine reports every claimed finger; only the one this node owns drives it, so a
    // finger left over from a touch ended from code cannot end a later touch.
    auto owns = [this](pl::Touch* touch) { return touch && touch->getID() == touchId; };
    auto* listener = pl::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(touchSwallowsTouches);
    // Not filtered by `owns`, since `touchId` does not name the new finger yet; `mayBeginTouch`
    // refuses it when a touch is already held.
    listener->onTouchBegan = [this](pl::Touch* touch, pl::Event* event) {
        return touchBegan(touch, event);
    };
    listener->onTouchMoved = [this, owns](pl::Touch* touch, pl::Event* event) {
        if (owns(touch)) {
            touchMoved(touch, event);
        }
    };
    listener->onTouchEnded = [this, owns](pl::Touch* touch, pl::Event* event) {
        if (owns(touch)) {
            touchEnded(touch, event);
        }
    };
    listener->onTouchCancelled = [this, owns](pl::Touch* touch, pl::Event* event) {
        if (owns(touch)) {
            touchCancelled(touch, event);
        }
    };
    // The member keeps its own reference, which `dropListener` gives back, so the pointer stays
    // usable for priority and swallow changes.
    pl::retainAssign(oneByOneListener, listener);
    registerListener(listener);
    auto* custom = pl::EventListenerCustom::create(
        kAdvertisementStartedEvent, [this](pl::EventCustom*) { onAdvertisementStarted(); });
    pl::retainAssign(endTouchListener, custom);
    dispatcher()->addEventListenerWithFixedPriority(custom, 1);
}

void KXBase::addAllAtOnceListener() {
    auto* listener = pl::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<pl::Touch*>& touches, pl::Event* event) {
        touchesBegan(touches, event);
    };
    listener->onTouchesMoved = [this](const std::vector<pl::Touch*>& touches, pl::Event* event) {
        touchesMoved(touches, event);
    };
    listener->onTouchesEnded = [this](const std::vector<pl::Touch*>& touches, pl::Event* event) {
        touchesEnded(touches, event);
    };
    listener->onTouchesCancelled = [this](const std::vector<pl::Touch*>& touches,
                                          pl::Event* event) { touchesCancelled(touches, event); };
    pl::retainAssign(allAtOnceListener, listener);
    registerListener(listener);
}

// A full-screen advertisement took the screen: end this node's own touch, or drop it when its
// finger is no longer down (its end will not come).
void KXBase::onAdvertisementStarted() {
    // A touch already ended by code has its end scheduled or done, and must not be ended twice.
    if (!touching || touchEndedByCode) {
        return;
    }
    for (pl::Touch* touch : dispatcher()->getTouchesDown()) {
        if (touch->getID() == touchId) {
            endThisTouch(touch);
            return;
        }
    }
    cancelThisTouch(nullptr);
}

void KXBase::removeTouchEventListener() {
    // Listeners go first; with them gone no end event can arrive, so a touch still held has to be
    // dropped here.
    unregisterListeners();
    if (touching) {
        cancelThisTouch(nullptr);
    } else {
        resetVariable();
    }
}

void KXBase::unregisterListeners() {
    dropListener(endTouchListener);
    dropListener(oneByOneListener);
    dropListener(allAtOnceListener);
}

// --- One finger

pl::Vec2 KXBase::toParentSpace(const pl::Vec2& world, const pl::Vec2& fallback) const {
    // Node positions live in the parent's space, so drags are measured there. Without a parent the
    // caller's fallback stands in, usually the last known point.
    pl::Node* node = nodeInstance();
    pl::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : fallback;
}

bool KXBase::mayBeginTouch(pl::Touch* touch) {
    pl::Node* node = nodeInstance();
    if (!touch || !node || !(clickAble || moveAble) || !enabled) {
        return false;
    }
    if (!invisibleTouchAble && !KXUtils::isVisibleInParent(node)) {
        return false;
    }
    // With finger 0 held elsewhere, finger 1 is refused here if `touchOneNodeOnce` is set. Finger
    // 0 itself passes, so one finger may drive several nodes when it is not swallowed.
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getID() && touchOneNodeOnce) {
        return false;
    }
    return !touching && !twoFingerUsed && containsTouchLocation(touch);
}

// Sets every starting value that `newTouchEvent` and the drag steps measure from, so it must run
// before the first record is made. The node is used unchecked: `mayBeginTouch` has already ruled
// out null.
void KXBase::acceptTouch(pl::Touch* touch) {
    touchId = touch->getID();
    touchEndedByCode = false;
    touching = true;
    globalMovingTouchId = touchId;
    firstTouchId = touchId;
    secondTouchId = -1;
    startPosition = nodeInstance()->getPosition();
    startPointWorld = touch->getLocation();
    startPoint = toParentSpace(startPointWorld, startPointWorld);
    maxDeltaWorld = pl::Vec2::ZERO;
    lastPoint = startPoint;
    lastPointWorld = startPointWorld;
    startTime = KXUtils::millisecond();
    pinchDistance = pinchAngle = 0;
    firstMove = true;
    clickCandidate = true;
    turnPointWorld = startPointWorld;
}

// Puts back the free state after a refusal, so that the next touch is not turned away by
// `touching` or the shared finger.
void KXBase::undoAcceptance() {
    globalMovingTouchId = -1;
    touchId = -1;
    touching = false;
    twoFingerUsed = false;
}

bool KXBase::touchBegan(pl::Touch* touch, pl::Event*) {
    if (!mayBeginTouch(touch)) {
        return false;
    }
    acceptTouch(touch);
    std::unique_ptr<KXTouchEvent> record = newTouchEvent(touch);
    bool accepted = doEventTouchAble(record.get());
    // The callback may itself have ended the touch. `accepted` is still returned, but with
    // `touchId` back at -1 the `owns` test filters out the finger's later events.
    if (!accepted || touchEndedByCode) {
        undoAcceptance();
        return accepted;
    }
    if (pressedEffectWanted()) {
        setEffect(true);
    }
    return true;
}

void KXBase::touchMoved(pl::Touch* touch, pl::Event*) {
    if (!touch) {
        return;
    }
    pl::Vec2 world = touch->getLocation();
    pl::Vec2 inParent = toParentSpace(world, lastPoint);
    // During a two-finger gesture nothing is dragged, yet the last points below still advance, so
    // a relative drag does not jump when it resumes.
    if (!twoFingerActive && !touchEndedByCode) {
        if (clickCandidate) {
            // Once lost, the click does not come back within this touch. From x = 100, a move to
            // 114 keeps it; 115 loses it, even if the finger then returns.
            clickCandidate = !twoFingerUsed &&
                             std::fabs(world.x - startPointWorld.x) < kClickTolerance &&
                             std::fabs(world.y - startPointWorld.y) < kClickTolerance;
        }
        if (moveAble) {
            dragStep(touch, inParent);
        }
        // A node that only clicks drops its pressed look as soon as the click is lost; a movable
        // one keeps it until the touch ends.
        if (clickAble && !moveAble && !clickCandidate && (clickEffect || selectedSeparator)) {
            setEffect(selected);
        }
    }
    // Updated last, because the direction, the relative drag and the record above all measure from
    // the previous point.
    lastPoint = inParent;
    lastPointWorld = world;
}

// Compares the step since the last event, not the whole drag. While moving right, a step of -5
// keeps the direction; -25 flips it and makes the previous point the turning point. The first step
// of a touch sets no turning point, since the stored direction may come from an earlier touch.
void KXBase::trackDirection(const pl::Vec2& world) {
    pl::Vec2 step = world - lastPointWorld;
    bool right = step.x > kDirectionThreshold    ? true
                 : step.x < -kDirectionThreshold ? false
                                                 : movingRight;
    bool up = step.y > kDirectionThreshold    ? true
              : step.y < -kDirectionThreshold ? false
                                              : movingUp;
    if (!firstMove && (right != movingRight || up != movingUp)) {
        turnPointWorld = lastPointWorld;
    }
    movingRight = right;
    movingUp = up;
    firstMove = false;
}

// Absolute mode adds the whole drag to the start position; relative mode adds the last step to the
// current one. They differ at a limit. With x limited to 200 and the finger 20 past it, moving
// back 10 leaves an absolute drag at 200 but takes a relative one to 190.
pl::Vec2 KXBase::proposedPosition(const pl::Vec2& inParent) const {
    pl::Vec2 from = relativeMove ? nodeInstance()->getPosition() : startPosition;
    pl::Vec2 delta = inParent - (relativeMove ? lastPoint : startPoint);
    return pl::Vec2(horizontalMove ? from.x + delta.x : from.x,
                    verticalMove ? from.y + delta.y : from.y);
}

pl::Vec2 KXBase::clampToMoveAbleRect(pl::Vec2 position) const {
    // Zero width and height together mean no limit. If only one is zero, that axis is pinned to
    // the rectangle's edge.
    if (moveAbleRect.size.width == 0 && moveAbleRect.size.height == 0) {
        return position;
    }
    position.x = std::clamp(position.x, moveAbleRect.getMinX(), moveAbleRect.getMaxX());
    position.y = std::clamp(position.y, moveAbleRect.getMinY(), moveAbleRect.getMaxY());
    return position;
}

void KXBase::dragStep(pl::Touch* touch, const pl::Vec2& inParent) {
    // Made before `trackDirection`, so a turn found in this step shows in `deltaFromTurn` only
    // from the next record on.
    std::unique_ptr<KXTouchEvent> record = newTouchEvent(touch);
    trackDirection(touch->getLocation());
    // With both axes locked the node stays put and no permission is asked; `onMoving` just gets
    // the finger's point in the parent's space.
    if (!horizontalMove && !verticalMove) {
        record->point = inParent;
        doEventMoving(record.get());
        return;
    }
    // From here `point` is the proposed node position, no longer the finger's. `onWillMoveTo` may
    // change it, and the changed value is used without clamping it again.
    record->point = clampToMoveAbleRect(proposedPosition(inParent));
    // `moveAble` and `touchEndedByCode` are read after the callback, which may have switched off
    // moving or ended the touch.
    if (!doEventWillMoveTo(record.get()) || !moveAble || touchEndedByCode) {
        return;
    }
    if (pl::Node* node = nodeInstance()) {
        node->setPosition(record->point);
    }
    doEventMoving(record.get());
}

// The first click of a pair has already been reported as a single one. If `doubleClickSpeed` is
// 300, clicks at 1000, 1200 and 1400 ms give a click and two double clicks, as each click restarts
// the interval. The time is taken before the callbacks, so a slow one does not lengthen it.
void KXBase::reportClick(KXTouchEvent* event) {
    std::int64_t now = KXUtils::millisecond();
    if (now - lastClickTime <= doubleClickSpeed && onDoubleClick) {
        doEventDblClick(event);
    } else {
        doEventClick(event);
    }
    lastClickTime = now;
}

void KXBase::touchEnded(pl::Touch* touch, pl::Event*) {
    if (touchEndedByCode || !touching) {
        return;
    }
    if (pressedEffectWanted()) {
        setEffect(selected);
    }
    // Built while the touch state is still intact and handed to each callback below.
    std::unique_ptr<KXTouchEvent> record = newTouchEvent(touch);
    if (clickAble && clickCandidate && !twoFingerUsed && enabled) {
        reportClick(record.get());
    }
    // On a node that both clicks and moves, a small drift ends as a click and a larger one as a
    // move end. A node that only moves gets the move end even for a tap.
    if (moveAble && (!clickCandidate || !clickAble)) {
        doEventMoveEnded(record.get());
    }
    if (globalMovingTouchId == touchId) {
        globalMovingTouchId = -1;
    }
    touching = false;
    twoFingerUsed = false;
    touchId = -1;
    // The first finger's end also ends a gesture whose second finger is still down, so the
    // next touch can drag.
    twoFingerActive = false;
    pinchDistance = pinchAngle = 0;
    // Called last, with the state cleared, so the callback finds the node free for another touch.
    doEventTouchEnded(record.get());
}

// `touchEnded` does the clean-up, so unless the touch was ended in the meantime, `onTouchEnded`
// follows `onTouchCancelled`.
void KXBase::touchCancelled(pl::Touch* touch, pl::Event* event) {
    pl::logPrint(pl::LOG_DEBUG, kLogTag, "%s: %s", "touchCancelled", "touch cancelled");
    std::unique_ptr<KXTouchEvent> record = newTouchEvent(touch);
    doEventTouchCancelled(record.get());
    record.reset();
    touchEnded(touch, event);
}

// --- Touch control from code

void KXBase::endThisTouch(pl::Touch* touch) {
    // Set at once so that the finger's further moves and its real end are ignored, while the end
    // itself runs later from the scheduler, outside the calling callback.
    touchEndedByCode = true;
    // Copied because the caller's touch may be gone when the scheduler runs. Without one, the last
    // known point stands in.
    pl::Touch copy = touch ? *touch : pl::Touch(touchId, lastPointWorld);
    std::string key = KXUtils::stringAddInt("EndTouchId", ++endTouchKeyCounter, 1);
    scheduler()->schedule(
        [this, copy](float) mutable {
            // `touchEnded` refuses to run while this flag is set, so it is lifted for the one
            // call. It then stays set until `acceptTouch` clears it for a new touch.
            touchEndedByCode = false;
            touchEnded(&copy, nullptr);
            touchEndedByCode = true;
        },
        this, 0, 0, 0, false, key);
}

// Unlike `endThisTouch`, this takes effect immediately and calls none of the end, move-end or
// cancel callbacks; only the pressed look is put back.
void KXBase::cancelThisTouch(pl::Touch*) {
    if (pressedEffectWanted()) {
        setEffect(selected);
    }
    touchEndedByCode = true;
    resetVariable();
}

void KXBase::resetVariable() {
    // Compared before `touchId` is cleared, and only an own finger is given back: another node may
    // hold the shared one.
    if (globalMovingTouchId == touchId) {
        globalMovingTouchId = -1;
    }
    touchId = -1;
    touching = twoFingerUsed = twoFingerActive = false;
    pinchDistance = pinchAngle = 0;
}

// Not a pure read: each call also widens `maxDeltaWorld`. After a drag from x = 100 to 160 and
// back to 110, `deltaFromStartWorld.x` is 10 but `maxDeltaWorld.x` is 60. `point` and
// `deltaFromStart` are in the parent's space, the other deltas in world space.
std::unique_ptr<KXTouchEvent> KXBase::newTouchEvent(pl::Touch* touch) {
    auto record = std::make_unique<KXTouchEvent>();
    pl::Vec2 world = touch ? touch->getLocation() : lastPointWorld;
    record->point = toParentSpace(world, lastPoint);
    record->deltaFromStart = record->point - startPoint;
    record->deltaFromStartWorld = world - startPointWorld;
    maxDeltaWorld.x = std::max(maxDeltaWorld.x, std::fabs(record->deltaFromStartWorld.x));
    maxDeltaWorld.y = std::max(maxDeltaWorld.y, std::fabs(record->deltaFromStartWorld.y));
    record->maxDeltaWorld = maxDeltaWorld;
    record->deltaFromLast = world - lastPointWorld;
    record->deltaFromTurn = world - turnPointWorld;
    record->duration = KXUtils::millisecond() - startTime;
    // Borrowed, and possibly the scheduled copy from `endThisTouch`, so callbacks must not keep
    // the pointer.
    record->touch = touch;
    record->sender = this;
    return record;
}

// --- Callbacks

void KXBase::setOnClick(const TouchCallback& callback) {
    onClick = callback;
    // Clicking follows the two callbacks: clearing one leaves it on while the other is set, and
    // clearing both switches it off, even after an explicit `setClickAble(true)`.
    setClickAble(onClick || onDoubleClick);
}

void KXBase::setOnDoubleClick(const TouchCallback& callback) {
    onDoubleClick = callback;
    setClickAble(onClick || onDoubleClick);
}

void KXBase::setOnMoveEnded(const TouchCallback& callback) {
    onMoveEnded = callback;
    // Moving likewise stays on while at least one of the three move callbacks is set.
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}

void KXBase::setOnMoving(const TouchCallback& callback) {
    onMoving = callback;
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}

void KXBase::setOnWillMoveTo(const TouchQuery& callback) {
    onWillMoveTo = callback;
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}
