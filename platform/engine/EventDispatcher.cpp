/*
 * Keeps the registered listeners and delivers touch, key and custom events to them in priority
 * order. Raw input and named events are wrapped in an event on the stack and go through
 * dispatchEvent, which works on a sorted copy of the listener list. Callbacks may therefore add or
 * remove listeners during delivery: removed ones are recognised by their registered flag and
 * skipped, and added ones wait for a later dispatch. Each entry in the list holds one reference on
 * its listener, and Touch objects are owned here from their beginning until their end has been
 * delivered.
 */
#include "platform/engine/EventDispatcher.h"

#include "platform/base/Log.h"

#include "platform/engine/Node.h"
#include "platform/engine/Touch.h"

#include <algorithm>
#include <unordered_map>

namespace pl {

namespace {

// Position of each running node in drawing order, global z first.
std::unordered_map<const Node*, std::size_t> drawOrderOf(const std::vector<EventListener*>& ls) {
    std::unordered_map<const Node*, std::size_t> order;
    std::vector<const Node*> nodes;
    for (EventListener* listener : ls) {
        if (Node* node = listener->getSceneGraphNode()) {
            nodes.push_back(node);
        }
    }
    // With fixed-priority listeners alone, the walk over the scene graph is saved.
    if (nodes.empty()) {
        return order;
    }
    std::vector<const Node*> drawn;
    for (const Node* root : Node::runningRoots()) {
        root->collectInDrawOrder(drawn);
    }
    // The sort is stable, so nodes with the same global z keep the order in which the tree draws
    // them.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Node* a, const Node* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        order[drawn[i]] = i;
    }
    return order;
}

// Calling an empty std::function throws, so a callback that was not set is passed over.
void callTouch(const std::function<void(Touch*, Event*)>& callback, Touch* touch, Event* event) {
    if (callback) {
        callback(touch, event);
    }
}

} // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // The null test has to come first, as the second condition reads the listener. Refusing a
    // registered listener keeps it to one list entry and one reference.
    if (!PL_CHECK(listener && node, ENGINE_LOG_TAG, "a listener needs a node") ||
        !PL_CHECK(!listener->registered, ENGINE_LOG_TAG, "the listener is registered already")) {
        return;
    }
    // Paired with the release in forget().
    listener->retain();
    listener->registered = true;
    listener->node = node;
    listener->fixedPriority = 0;
    // The running number breaks ties between equal ranks, so earlier registrations are called
    // first.
    listener->order = nextOrder++;
    listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!PL_CHECK(listener, ENGINE_LOG_TAG, "no listener") ||
        !PL_CHECK(!listener->registered, ENGINE_LOG_TAG, "the listener is registered already") ||
        !PL_CHECK(priority != 0, ENGINE_LOG_TAG, "fixed priority 0 is the scene graph's")) {
        return;
    }
    listener->retain();
    listener->registered = true;
    listener->node = nullptr;
    listener->fixedPriority = priority;
    listener->order = nextOrder++;
    listeners.push_back(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 puts it behind custom listeners that are bound to nodes or have a negative
    // priority.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Ends a registration once the listener is off the list. The release comes last because it may
// destroy the listener.
void EventDispatcher::forget(EventListener* listener) {
    listener->registered = false;
    listener->node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // The pointer is only compared, so null or an unregistered listener simply finds nothing.
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end()) {
        return;
    }
    listeners.erase(it);
    forget(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    // Collected first, because removeEventListener erases from listeners and would upset a loop
    // running over it.
    std::vector<EventListener*> doomed = getListenersForTarget(node);
    for (EventListener* listener : doomed) {
        removeEventListener(listener);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> doomed;
    for (EventListener* listener : listeners) {
        // The type test guards the cast, since only custom listeners have an event name. Matches
        // are gathered before removal for the same reason as in removeEventListenersForTarget.
        if (listener->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener)->getEventName() == eventName) {
            doomed.push_back(listener);
        }
    }
    for (EventListener* listener : doomed) {
        removeEventListener(listener);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> doomed;
    // The member list is already empty when the releases start, so code that runs from a
    // listener's destruction sees no entry that is about to go.
    doomed.swap(listeners);
    for (EventListener* listener : doomed) {
        forget(listener);
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    // Listeners bound to a node are left alone, since their rank comes from the drawing order. A
    // dispatch under way keeps the order it was sorted in.
    if (listener && listener->registered && !listener->node && fixedPriority != 0) {
        listener->fixedPriority = fixedPriority;
    }
}

bool EventDispatcher::hasEventListener(EventListener* listener) const {
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

std::vector<EventListener*> EventDispatcher::getListenersForTarget(Node* node) const {
    std::vector<EventListener*> found;
    for (EventListener* listener : listeners) {
        if (listener->node == node) {
            found.push_back(listener);
        }
    }
    return found;
}

std::vector<EventListener*> EventDispatcher::listenersInOrder(EventListener::Type type) const {
    std::vector<EventListener*> selected;
    for (EventListener* listener : listeners) {
        // Listeners of nodes that are not running are left out; those without a node need only be
        // enabled.
        if (listener->getType() == type && listener->isEnabled() &&
            (!listener->node || listener->node->isRunning())) {
            selected.push_back(listener);
        }
    }
    auto drawOrder = drawOrderOf(selected);
    // Rank: fixed negatives, then the scene graph (front first), then fixed positives.
    auto rank = [&](const EventListener* l) -> std::pair<int, long long> {
        if (l->node) {
            auto it = drawOrder.find(l->node);
            // Negated so that what is drawn last, and so lies in front, sorts first: positions 0,
            // 1, 2 become 0, -1, -2. A node that was not drawn gets 0, level with the rearmost
            // one.
            long long front = it == drawOrder.end() ? 0 : -(long long)(it->second);
            return {1, front};
        }
        // Pairs compare by group first: priority -5 gives {0, -5}, a node {1, ...} and priority 3
        // {2, 3}, which is also the order of the calls.
        return {l->fixedPriority < 0 ? 0 : 2, l->fixedPriority};
    };
    std::stable_sort(selected.begin(), selected.end(),
                     [&](const EventListener* a, const EventListener* b) {
                         auto ra = rank(a), rb = rank(b);
                         if (ra != rb) {
                             return ra < rb;
                         }
                         return a->order < b->order;
                     });
    return selected;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled || !event) {
        return;
    }
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    auto type = event->getType() == Event::Type::KEYBOARD ? EventListener::Type::KEYBOARD
                                                          : EventListener::Type::CUSTOM;
    std::vector<EventListener*> snapshot = listenersInOrder(type);
    // A callback may remove any listener in the snapshot. The extra reference keeps the object
    // alive so its registered flag can still be read.
    for (EventListener* l : snapshot) {
        l->retain();
    }
    for (EventListener* listener : snapshot) {
        // Tested before each call, because an earlier callback may have stopped the event or
        // removed this listener.
        if (event->isStopped() || !listener->registered) {
            continue;
        }
        event->setCurrentTarget(listener->node);
        if (type == EventListener::Type::KEYBOARD) {
            auto* keyboard = static_cast<EventListenerKeyboard*>(listener);
            auto* keyEvent = static_cast<EventKeyboard*>(event);
            auto& callback =
                keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
            if (callback) {
                callback(keyEvent->getKeyCode(), event);
            }
        } else {
            auto* custom = static_cast<EventListenerCustom*>(listener);
            auto* customEvent = static_cast<EventCustom*>(event);
            // The snapshot holds custom listeners for all names, so the name is matched here.
            if (custom->getEventName() == customEvent->getEventName() && custom->onEvent) {
                custom->onEvent(customEvent);
            }
        }
    }
    for (EventListener* l : snapshot) {
        l->release();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and delivery is finished on return, so a listener must not keep
    // the pointer.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // Both lists are fixed before the first callback, so what one-by-one listeners change does not
    // alter who is in the second list; removed listeners are still skipped.
    std::vector<EventListener*> oneByOne = listenersInOrder(EventListener::Type::TOUCH_ONE_BY_ONE);
    std::vector<EventListener*> allAtOnce =
        listenersInOrder(EventListener::Type::TOUCH_ALL_AT_ONCE);
    for (EventListener* l : oneByOne) {
        l->retain();
    }
    for (EventListener* l : allAtOnce) {
        l->retain();
    }
    // A copy, so that swallowed touches can be struck out while the event keeps its full list.
    std::vector<Touch*> remaining = event->getTouches();
    dispatchToOneByOne(event, oneByOne, remaining);
    dispatchToAllAtOnce(event, allAtOnce, remaining);
    for (EventListener* l : oneByOne) {
        l->release();
    }
    for (EventListener* l : allAtOnce) {
        l->release();
    }
}

// Takes each touch through the listeners before the next one. In the BEGAN phase a listener claims
// the touch by returning true, and the later phases go only to those that claimed it. If the front
// listener claims touch 4 and swallows it, those behind are never asked, get none of its later
// phases, and the touch leaves remaining.
void EventDispatcher::dispatchToOneByOne(EventTouch* event,
                                         const std::vector<EventListener*>& ordered,
                                         std::vector<Touch*>& remaining) {
    const EventTouch::Code code = event->getEventCode();
    for (Touch* touch : event->getTouches()) {
        for (EventListener* base : ordered) {
            if (!base->registered) {
                continue;
            }
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            event->setCurrentTarget(listener->node);
            bool delivered = false;
            if (code == EventTouch::Code::BEGAN) {
                if (listener->onTouchBegan && listener->onTouchBegan(touch, event)) {
                    listener->claimed.insert(touch->getID());
                    delivered = true;
                }
            } else if (listener->claimed.count(touch->getID())) {
                delivered = true;
                if (code == EventTouch::Code::MOVED) {
                    callTouch(listener->onTouchMoved, touch, event);
                } else {
                    // The claim is dropped before the callback runs, so the ID is already free to
                    // be claimed anew if the callback starts another dispatch.
                    listener->claimed.erase(touch->getID());
                    callTouch(code == EventTouch::Code::ENDED ? listener->onTouchEnded
                                                              : listener->onTouchCancelled,
                              touch, event);
                }
            }
            if (delivered && listener->isSwallowTouches()) {
                // Needed in every phase, since remaining starts from the event's full list each
                // time; otherwise the moves of a swallowed touch would reach the all-at-once
                // listeners.
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch),
                                remaining.end());
                // Swallowing keeps others from claiming the touch; every listener that claimed
                // it still follows it to its end, even when the order changed meanwhile (a
                // claimer hidden during the touch ranks behind).
                if (code == EventTouch::Code::BEGAN) {
                    break;
                }
            }
        }
    }
}

void EventDispatcher::dispatchToAllAtOnce(EventTouch* event,
                                          const std::vector<EventListener*>& ordered,
                                          const std::vector<Touch*>& remaining) {
    // When every touch was swallowed, these listeners are not called at all.
    if (remaining.empty()) {
        return;
    }
    for (EventListener* base : ordered) {
        if (!base->registered || event->isStopped()) {
            continue;
        }
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        event->setCurrentTarget(listener->node);
        // Points at the listener's own callback to avoid copying it. The switch covers all four
        // codes, so it is set before it is read.
        const EventListenerTouchAllAtOnce::Callback* callback = nullptr;
        switch (event->getEventCode()) {
        case EventTouch::Code::BEGAN:
            callback = &listener->onTouchesBegan;
            break;
        case EventTouch::Code::MOVED:
            callback = &listener->onTouchesMoved;
            break;
        case EventTouch::Code::ENDED:
            callback = &listener->onTouchesEnded;
            break;
        case EventTouch::Code::CANCELLED:
            callback = &listener->onTouchesCancelled;
            break;
        }
        if (*callback) {
            (*callback)(remaining, event);
        }
    }
}

void EventDispatcher::dispatchTouches(EventTouch::Code code,
                                      const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> touches;
    // Keeps touches that end or are cancelled alive until this function returns. They have left
    // touchesDown by then, and the event holds only plain pointers to them.
    std::vector<std::unique_ptr<Touch>> finished;
    for (const auto& [id, location] : points) {
        auto it = std::find_if(touchesDown.begin(), touchesDown.end(),
                               [id = id](const auto& t) { return t->getID() == id; });
        if (code == EventTouch::Code::BEGAN) {
            // A second BEGAN for an ID that is still down is ignored, so an ID has at most one
            // Touch.
            if (it != touchesDown.end()) {
                continue;
            }
            // Each Touch is allocated on its own, so the plain pointers stay valid when
            // touchesDown grows or closes a gap.
            touchesDown.push_back(std::make_unique<Touch>(id, location));
            touches.push_back(touchesDown.back().get());
            continue;
        }
        // Moves and ends of an ID that is not down are dropped.
        if (it == touchesDown.end()) {
            continue;
        }
        (*it)->moveTo(location);
        touches.push_back(it->get());
        if (code != EventTouch::Code::MOVED) {
            // Ownership moves out before the empty slot is erased. With 1 and 2 down, ENDED for 1
            // leaves only 2 in touchesDown, which is what getTouchesDown reports during the
            // callbacks.
            finished.push_back(std::move(*it));
            touchesDown.erase(it);
        }
    }
    // If every point was ignored, no event is sent.
    if (touches.empty()) {
        return;
    }
    EventTouch event(code, touches);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    dispatchEvent(&event);
}

// The pointers are borrowed: a Touch is destroyed once the dispatch of its end returns.
std::vector<Touch*> EventDispatcher::getTouchesDown() const {
    std::vector<Touch*> down;
    for (const auto& touch : touchesDown) {
        down.push_back(touch.get());
    }
    return down;
}

} // namespace pl
