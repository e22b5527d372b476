#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Touch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class Node;
class Touch;

// Delivers touches, keys and custom events to registered listeners, on the engine thread.
//
// Order: fixed priorities below 0 (lowest first), then scene-graph listeners front to back (the
// node drawn last first, global z included), then fixed priorities above 0; ties in order of
// registration. Scene-graph listeners of a node that is not running get nothing.
//
// Listeners can be added and removed inside any callback: the listeners of one dispatch are
// taken when it starts, so an added one takes effect from the next event and a removed one gets
// no further call. The dispatcher holds a reference on each registered listener.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` must not be 0, which is the scene graph's.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    void setPriority(EventListener* listener, int fixedPriority);
    bool hasEventListener(EventListener* listener) const;
    std::vector<EventListener*> getListenersForTarget(Node* node) const;

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // Synchronous: the listeners run inside the call.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Touch injection, points in design units. Began adds the touches to the set currently down;
    // ended and cancelled take them out. Unknown ids in moved, ended or cancelled are ignored.
    void dispatchTouches(EventTouch::Code code, const std::vector<std::pair<int, Vec2>>& points);
    // Key injection: a press, then a release.
    void dispatchKey(int keyCode, bool pressed);
    // The touches currently down, in the order they went down.
    std::vector<Touch*> getTouchesDown() const;
    // Forgets every touch down without telling anyone; for a reset of the whole engine.
    void forgetTouches() { touchesDown.clear(); }

private:
    std::vector<EventListener*> listenersInOrder(EventListener::Type type) const;
    void dispatchTouchEvent(EventTouch* event);
    void dispatchToOneByOne(EventTouch* event, const std::vector<EventListener*>& listeners,
                            std::vector<Touch*>& remaining);
    void dispatchToAllAtOnce(EventTouch* event, const std::vector<EventListener*>& listeners,
                             const std::vector<Touch*>& remaining);
    void forget(EventListener* listener);

    std::vector<EventListener*> listeners;
    unsigned long long nextOrder = 0;
    bool enabled = true;
    std::vector<std::unique_ptr<Touch>> touchesDown;
};

} // namespace pl
